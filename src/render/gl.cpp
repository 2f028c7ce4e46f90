/*
 * Builds shader programs and reads errors and pixels back from OpenGL. A build picks the preamble
 * for the context's language, compiles the two stages, links them and hands back either a program
 * or 0 with an error text, deleting the objects of a failed build on the way. These functions call
 * GL directly, so a context must be current on the calling thread.
 */
#include "render/gl.h"

#include <cstdio>
#include <cstring>

namespace render {

ShaderLanguage CurrentShaderLanguage() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString gives null when it fails, and that case counts as desktop.
    return version && std::strstr(version, "OpenGL ES") ? ShaderLanguage::Es300 : ShaderLanguage::Desktop330;
}

std::string ShaderPreamble(ShaderLanguage language) {
    // ES fragment shaders have no default precision for float or sampler2DShadow, so it is
    // declared here. The version line must come first in the source.
    if (language == ShaderLanguage::Es300)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
               "precision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing zero, so 1 means an empty log.
    if (length <= 1) return "(no log)";
    std::string log(static_cast<size_t>(length), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

GLuint CompileStage(GLenum stage, const std::string& preamble, std::string_view source, std::string& log) {
    GLuint shader = glCreateShader(stage);
    const char* parts[2] = {preamble.c_str(), source.data()};
    // Explicit lengths are needed because a string_view need not end in a zero.
    GLint lengths[2] = {static_cast<GLint>(preamble.size()), static_cast<GLint>(source.size())};
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    // The log has to be read before the shader that owns it is deleted.
    log = InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GLuint CompileProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                      std::string& error) {
    return CompileProgram(name, vertexSource, fragmentSource, CurrentShaderLanguage(), error);
}

GLuint CompileProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                      ShaderLanguage language, std::string& error) {
    const std::string preamble = ShaderPreamble(language);
    std::string log;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, preamble, vertexSource, log);
    if (!vs) {
        error = std::string(name) + ": vertex shader: " + log;
        return 0;
    }
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, preamble, fragmentSource, log);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string(name) + ": fragment shader: " + log;
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion, so the program keeps working and the shaders
    // go when it does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string(name) + ": link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool CheckGlError(std::string_view where, std::string* error) {
    bool clean = true;
    // A lost context can keep reporting; a handful of codes is all anyone needs to read.
    for (int i = 0; i < 16; ++i) {
        // Each call returns one recorded code and clears it, hence the loop.
        GLenum code = glGetError();
        if (code == GL_NO_ERROR) break;
        clean = false;
        if (error) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%04x", code);
            // Text already in `error` is kept, so several checks can collect into one string.
            if (!error->empty()) error->append("; ");
            error->append(where).append(": GL error ").append(hex);
        }
    }
    return clean;
}

std::vector<std::uint8_t> ReadFramePixels(Viewport area) {
    if (area.w <= 0 || area.h <= 0) return {};
    const size_t row = static_cast<size_t>(area.w) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<size_t>(area.h));
    // Rows are packed without padding, matching the buffer's size; the setting stays in force
    // after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x, area.y, area.w, area.h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // GL delivers the bottom row first, so rows are copied in reverse: with a height of 3, output
    // row 0 comes from row 2.
    for (int y = 0; y < area.h; ++y)
        std::memcpy(topDown.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(area.h - 1 - y) * row, row);
    return topDown;
}

}  // namespace render
