// Runs the pumpworks executable itself, as a user would from a shell, and hands back its exit
// status and what it wrote to each stream.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is passed on so that the child gets the test's
// own environment.
extern char** environ;

namespace pwtest {

// status stays -1 when the program could not be started or was ended by a signal; otherwise it is
// the exit code.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// args leaves out the program's name, which is put in front here. The call blocks until the
// program ends.
inline ProgramRun RunPumpworks(std::vector<std::string> args) {
    namespace fs = std::filesystem;
    args.insert(args.begin(), PUMPWORKS_EXE);
    std::vector<char*> argv;
    // These pointers lead into args, which must not change until the spawn is done.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path base = fs::temp_directory_path() / ("pumpworks-program-" + std::to_string(::getpid()));
    const std::string outPath = base.string() + ".out", errPath = base.string() + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // With files instead of pipes the child cannot block on a full pipe, so its output can be read
    // after the wait.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    ProgramRun r;
    if (posix_spawn(&pid, PUMPWORKS_EXE, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    r.out = read(outPath);
    r.err = read(errPath);
    std::error_code ec;
    fs::remove(outPath, ec);
    fs::remove(errPath, ec);
    return r;
}

}  // namespace pwtest
