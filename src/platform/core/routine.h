// Timed routines: C++20 coroutines that wait in game time and resume between frames.
//
//   pw::Routine Wait_For_RESET_speed() {
//       co_await pw::WaitSeconds{1.0f};
//       ...
//       StartRoutine(Wait_For_RESET_speed());  // the next one; this one ends
//   }
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace pw {

class Behaviour;

// Resumes in the first frame step whose game time has moved at least `seconds` past the wait.
struct WaitSeconds {
    float seconds;
};
// Resumes in the next frame step.
struct NextFrame {};

class Routine {
public:
    struct promise_type {
        // Filled by the waits; read by the runtime.
        double wakeGameTime = 0;
        int64_t waitFrame = 0;
        bool killed = false;
        bool running = false;
        uint64_t serial = 0;       // start order, given by the runtime
        uint64_t ownerObject = 0;  // instance id of the object the routine belongs to
        const Behaviour* starter = nullptr;
        std::exception_ptr failure;
        const char* function = nullptr;  // the routine's own name, for messages

        // The name of the function whose body is the routine: the default argument is taken
        // where the coroutine makes its promise, inside that function.
        struct FunctionName {
            explicit FunctionName(const char* n) : name(n) {}
            const char* name;
        };
        explicit promise_type(FunctionName f = FunctionName(__builtin_FUNCTION())) : function(f.name) {}

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(NextFrame);

        // Frames come from a pool: a repeating timer allocates nothing once it runs.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_;
};

}  // namespace pw
