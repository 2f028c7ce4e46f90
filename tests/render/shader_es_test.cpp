// The world's shaders compile and link as GLSL ES 3.00 too (for a later phone or browser build), on
// an ES 3.0 context of Mesa under the virtual display; and a broken shader's error names the
// program, the stage and the driver's log.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render/gl.h"
#include "render/shaders.h"
#include "render/world_renderer.h"

namespace {

// Opens a hidden window with an ES 3.0 context for each test, since shaders can only be compiled
// while a context is current.
class EsContext : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The attributes must be set before the window and context are created, as SDL reads them
        // then.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("es", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window_) << SDL_GetError();
        gl_ = SDL_GL_CreateContext(window_);
        // A driver without ES 3.0 skips the test, whereas a failing SDL or window above fails it.
        if (!gl_) GTEST_SKIP() << "the driver offers no ES 3.0 context: " << SDL_GetError();
    }
    // Runs even when SetUp() skipped or failed, so either handle may still be null. The context
    // goes before its window, and both before SDL_Quit().
    void TearDown() override {
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        // Keeps the ES profile from carrying over to windows that later tests in this process
        // open.
        SDL_GL_ResetAttributes();
        SDL_Quit();
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
};

TEST_F(EsContext, TheWorldsShadersBuildAsGlslEs300) {
    EXPECT_EQ(render::CurrentShaderLanguage(), render::ShaderLanguage::Es300);
    struct Pair {
        std::string name, vertex, fragment;
    } pairs[] = {
        {"world", render::shaders::kSceneVertex, render::SceneFragmentSource(false)},
        {"world, light frame", render::shaders::kSceneVertex, render::SceneFragmentSource(true)},
        {"shadow", render::shaders::kShadowVertex, render::shaders::kShadowFragment},
        {"sky", render::shaders::kSkyVertex, render::shaders::kSkyFragment},
        {"stretch", render::shaders::kStretchVertex, render::shaders::kStretchFragment},
    };
    for (const Pair& p : pairs) {
        std::string error;
        GLuint program = render::CompileProgram(p.name, p.vertex, p.fragment, error);
        // A failure here does not end the loop, so one run reports every pair that fails. Deleting
        // program 0 afterwards is ignored by GL.
        EXPECT_NE(program, 0u) << p.name << ": " << error;
        glDeleteProgram(program);
    }
    EXPECT_TRUE(render::CheckGlError("es shaders"));
}

TEST_F(EsContext, ABrokenShaderNamesItsProgramAndStage) {
    std::string error;
    // The vertex shader is the working one, so the undeclared name in the fragment shader is what
    // must be reported.
    EXPECT_EQ(render::CompileProgram("sky", render::shaders::kSkyVertex, "void main() { oops; }", error), 0u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("sky: fragment shader: ", 0), 0u) << error;
    // More than three characters must follow the prefix, so a message without the driver's log
    // fails.
    EXPECT_GT(error.size(), std::string("sky: fragment shader: ").size() + 3) << error;
}

}  // namespace
