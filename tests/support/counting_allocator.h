// Counts heap allocations by replacing the global operator new for one program. Include it in
// exactly ONE source file of a test or benchmark program (the replacements are definitions).
//
// Every plain (non-aligned) form is replaced, so that whatever allocates through one form frees
// through a matching one (the sanitizers check the pairs). Kept out of line: inlined into a
// caller, GCC takes the malloc/free pair for a new/free mismatch.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace pwtest {
inline std::atomic<long> allocationCount{0};
// Heap allocations made by the program so far.
inline long Allocations() {
    return allocationCount.load(std::memory_order_relaxed);
}
}  // namespace pwtest

namespace pwtest::detail {
[[gnu::noinline]] inline void* CountedAlloc(std::size_t size) noexcept {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace pwtest::detail

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = pwtest::detail::CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    if (void* p = pwtest::detail::CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return pwtest::detail::CountedAlloc(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return pwtest::detail::CountedAlloc(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
