// Linked into what the web build runs in Node (the tests, the command line): the process's own
// pid, where emscripten's C library gives every process 42. Tests name their temporary folders
// after it, and CTest runs them side by side.
#include <emscripten.h>
#include <sys/types.h>

EM_JS(int, pw_node_pid, (), { return typeof process == "object" ? process.pid : 42; });

extern "C" pid_t getpid(void) {
    return pw_node_pid();
}
