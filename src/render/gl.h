// Small OpenGL plumbing shared by the window's drawing code: the GL entry points (Mesa's headers,
// linked against the system's libGL), shader programs with their info log in the error text, a GL
// error check, and a read-back of the frame for screenshots and tests.
//
// Shaders are written once without a version line; CompileProgram puts "#version 330 core" in
// front on a desktop context and "#version 300 es" (with default precisions) on an ES one, so the
// same text serves a later phone or browser build. Keep them to what both languages share.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// A rectangle of the window in pixels, origin bottom-left (as glViewport takes it).
struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
};

enum class ShaderLanguage { Desktop330, Es300 };

// The language of the current context (an "OpenGL ES" version string means ES).
ShaderLanguage CurrentShaderLanguage();
// The first line(s) CompileProgram puts in front of a shader's text.
std::string ShaderPreamble(ShaderLanguage language);

// Compiles and links a program. On failure returns 0 and sets `error` to "<name>: <stage> <log>".
// Attribute locations are given by `layout(location = N)` in the shaders themselves.
GLuint CompileProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                      std::string& error);
GLuint CompileProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                      ShaderLanguage language, std::string& error);

// Drains the GL error queue. True when there was none; otherwise false and, when `error` is given,
// appends "<where>: GL error 0x...." for each one.
bool CheckGlError(std::string_view where, std::string* error = nullptr);

// Reads the given rectangle of the current read framebuffer as RGBA, 8 bits a channel, rows from
// the top down (as an image file stores them). An empty rectangle gives an empty vector.
std::vector<std::uint8_t> ReadFramePixels(Viewport area);

}  // namespace render
