#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/command_line.h"

namespace {

// The window is an executable of its own beside this one (pumpworks-window), so that no command
// but `play` loads the window's libraries (SDL, GL, the X client). Empty when this build
// has none.
std::string WindowExecutable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path window = self.parent_path() / "pumpworks-window";
    return ::access(window.c_str(), X_OK) == 0 ? window.string() : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    app::WindowRunner window;
    if (std::string exe = WindowExecutable(); !exe.empty())
        // `play` becomes the window's executable with the same command line; it opens the window,
        // or plays headless itself when there is no display.
        window = [exe, argv](const app::PlayOptions&, std::ostream& out, std::ostream& err, bool& opened) {
            out.flush();
            err.flush();
            ::execv(exe.c_str(), argv);
            opened = true;  // it is there but would not start: say so rather than play headless
            err << "pumpworks: cannot start " << exe << ": " << std::strerror(errno) << "\n";
            return 1;
        };
    return app::Main(argc, argv, std::cout, std::cerr, window);
}
