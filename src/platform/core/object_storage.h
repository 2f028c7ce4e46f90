// Where scene objects and components live. Each one is allocated with a small header that says
// where its memory came from: the heap, or a block shared by the objects of one copy of a
// template. A copy asks for one block big enough for its whole tree (objects, transforms,
// components and the objects' lists), so a copy of a hundred objects costs one allocation
// instead of several hundred. Objects are still destroyed one at a time, whenever the game
// destroys them: a block counts its residents and goes back when the last one is gone, to a
// short list of kept blocks that later copies of the same size reuse.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace pw::detail {

class StorageBlock;

// The room one placed piece of `bytes` takes in a block (its header included).
constexpr std::size_t kStorageHeader = 16;
constexpr std::size_t PlacedBytes(std::size_t bytes) {
    return kStorageHeader + ((bytes + 15) & ~std::size_t{15});
}

// While a scope lives, every Object made is placed in its block, as far as the block has room
// (what does not fit comes from the heap). Scopes nest; the innermost one places.
class PlacementScope {
public:
    explicit PlacementScope(std::size_t bytes);
    ~PlacementScope();
    PlacementScope(const PlacementScope&) = delete;
    PlacementScope& operator=(const PlacementScope&) = delete;

    // Lists of scene objects reserved while this is alive go into the innermost scope's block
    // too. Kept apart from the objects' placement: a list that grows while a copy is made
    // (the copy's parent taking it in, say) belongs to an object outside the copy.
    class Lists {
    public:
        Lists();
        ~Lists();
        Lists(const Lists&) = delete;
        Lists& operator=(const Lists&) = delete;

    private:
        StorageBlock* outer_;
        bool outerCounting_;
    };

private:
    StorageBlock* block_;
    StorageBlock* outer_;
};

// The room asked for by lists made inside a PlacementScope::Lists so far (placed or not): a copy
// learns from it how much its block should hold the next time.
std::size_t ListBytesAsked();

void* AllocateObject(std::size_t bytes);
void* AllocateList(std::size_t bytes);
void FreeStorage(void* p) noexcept;  // either kind

// Blocks kept for reuse and their bytes, and giving them all back to the heap (for tests and
// benchmarks).
std::size_t KeptBlocks();
std::size_t KeptBytes();
void ReleaseKeptBlocks();

// The allocator of a scene object's lists of components and children.
template <class T>
struct ListAllocator {
    using value_type = T;
    ListAllocator() = default;
    template <class U>
    ListAllocator(const ListAllocator<U>&) {}  // NOLINT: rebinding
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateList(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { FreeStorage(p); }
    friend bool operator==(const ListAllocator&, const ListAllocator&) { return true; }
};

}  // namespace pw::detail

namespace pw {

// A list that lives where its component does: in the block of a copy while the copy's fields
// are written, on the heap otherwise. For the lists engine components keep in their fields.
template <class T>
using PlacedVector = std::vector<T, detail::ListAllocator<T>>;

}  // namespace pw
