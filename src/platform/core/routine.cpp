#include "platform/core/routine.h"

#include <vector>

#include "platform/core/runtime.h"

namespace pw {
namespace {
// Free lists of coroutine frames by size class (64-byte steps): a routine that restarts itself
// every second reuses the same block instead of going to the allocator.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 32;
std::vector<void*>& FreeList(std::size_t c) {
    // Never destroyed: frames may still be freed while the program shuts down.
    static auto* lists = new std::vector<void*>[kClasses];
    return lists[c];
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t c = (size + kClass - 1) / kClass;
    if (c < kClasses) {
        auto& fl = FreeList(c);
        if (!fl.empty()) {
            void* p = fl.back();
            fl.pop_back();
            return p;
        }
        return ::operator new(c* kClass);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t c = (size + kClass - 1) / kClass;
    if (c < kClasses) {
        FreeList(c).push_back(p);
        return;
    }
    ::operator delete(p);
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    auto& rt = Runtime::Get();
    wakeGameTime = rt.NowSeconds() + static_cast<double>(w.seconds);
    waitFrame = rt.FrameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wakeGameTime = -1e300;
    waitFrame = Runtime::Get().FrameCount();
    return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

}  // namespace pw
