#include "platform/core/object_storage.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define PW_STORAGE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PW_STORAGE_ASAN 1
#endif
#endif
#ifdef PW_STORAGE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace pw::detail {

// A block's own header, then its room. Objects are made and destroyed on the game's thread
// only (as everything about them), so none of this is locked.
class StorageBlock {
public:
    std::size_t capacity;   // bytes of room
    std::size_t used;       // bytes handed out, from the start of the room
    std::size_t residents;  // pieces handed out and not yet freed, and one per scope placing here
    StorageBlock* nextKept;

    unsigned char* Room() { return reinterpret_cast<unsigned char*>(this) + kBlockHeader; }
    static constexpr std::size_t kBlockHeader = 32;
};
static_assert(sizeof(StorageBlock) <= StorageBlock::kBlockHeader);

namespace {

// In front of every scene object, component and list of one: where its memory came from.
struct PieceHeader {
    StorageBlock* block;  // null: the heap
    std::size_t bytes;    // the piece's room in its block, header included
#if UINTPTR_MAX == 0xFFFFFFFFu
    // 32-bit targets (wasm32): padded to the same 16 bytes, so what follows keeps the heap's alignment
    std::uint32_t padding[2];
#endif
};
static_assert(sizeof(PieceHeader) == kStorageHeader);

// Kept blocks: at most this many, of at most this many bytes in all, none bigger than a block a
// copy of a few hundred objects needs (a copy looks through them for one of its size). Past any
// of these, a block whose residents are gone goes back to the heap.
constexpr std::size_t kKeptBlocksMost = 256;
constexpr std::size_t kKeptBytesMost = std::size_t{8} << 20;
constexpr std::size_t kKeptBlockMost = std::size_t{1} << 20;

StorageBlock* objectBlock = nullptr;  // the innermost PlacementScope's
StorageBlock* listBlock = nullptr;    // set by PlacementScope::Lists
bool countingLists = false;           // inside a PlacementScope::Lists
std::size_t listBytesAsked = 0;
StorageBlock* keptHead = nullptr;
std::size_t keptBlocks = 0;
std::size_t keptBytes = 0;

void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#ifdef PW_STORAGE_ASAN
    ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#ifdef PW_STORAGE_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

StorageBlock* TakeBlock(std::size_t bytes) {
    // A kept block that fits without wasting much: copies of one template ask for one size.
    for (StorageBlock** at = &keptHead; *at; at = &(*at)->nextKept) {
        StorageBlock* b = *at;
        if (b->capacity >= bytes && b->capacity - bytes <= bytes / 4 + 256) {
            *at = b->nextKept;
            --keptBlocks;
            keptBytes -= b->capacity;
            b->used = 0;
            b->residents = 0;
            b->nextKept = nullptr;
            return b;
        }
    }
    void* raw = ::operator new(StorageBlock::kBlockHeader + bytes);
    auto* b = static_cast<StorageBlock*>(raw);
    b->capacity = bytes;
    b->used = 0;
    b->residents = 0;
    b->nextKept = nullptr;
    Poison(b->Room(), bytes);
    return b;
}

void Retire(StorageBlock* b) {
    if (keptBlocks < kKeptBlocksMost && b->capacity <= kKeptBlockMost &&
        keptBytes + b->capacity <= kKeptBytesMost) {
        b->nextKept = keptHead;
        keptHead = b;
        ++keptBlocks;
        keptBytes += b->capacity;
        return;
    }
    Unpoison(b->Room(), b->capacity);
    ::operator delete(static_cast<void*>(b));
}

void Release(StorageBlock* b) {
    if (--b->residents == 0) Retire(b);
}

void* Place(StorageBlock* b, std::size_t bytes) {
    const std::size_t need = PlacedBytes(bytes);
    PieceHeader* h = nullptr;
    if (b && b->capacity - b->used >= need) {
        h = reinterpret_cast<PieceHeader*>(b->Room() + b->used);
        Unpoison(h, need);
        b->used += need;
        ++b->residents;
        h->block = b;
        h->bytes = need;
    } else {
        h = static_cast<PieceHeader*>(::operator new(kStorageHeader + bytes));
        h->block = nullptr;
        h->bytes = 0;
    }
    return h + 1;
}

}  // namespace

PlacementScope::PlacementScope(std::size_t bytes) : block_(nullptr), outer_(objectBlock) {
    if (bytes > 0) {
        block_ = TakeBlock(bytes);
        ++block_->residents;  // the scope's own hold, so an empty block is not retired meanwhile
    }
    objectBlock = block_;
}

PlacementScope::~PlacementScope() {
    objectBlock = outer_;
    if (block_) Release(block_);
}

PlacementScope::Lists::Lists() : outer_(listBlock), outerCounting_(countingLists) {
    listBlock = objectBlock;
    countingLists = true;
}

PlacementScope::Lists::~Lists() {
    listBlock = outer_;
    countingLists = outerCounting_;
}

std::size_t ListBytesAsked() {
    return listBytesAsked;
}

void* AllocateObject(std::size_t bytes) {
    return Place(objectBlock, bytes);
}

void* AllocateList(std::size_t bytes) {
    if (countingLists) listBytesAsked += PlacedBytes(bytes);
    return Place(listBlock, bytes);
}

void FreeStorage(void* p) noexcept {
    if (!p) return;
    PieceHeader* h = static_cast<PieceHeader*>(p) - 1;
    StorageBlock* b = h->block;
    if (!b) {
        ::operator delete(static_cast<void*>(h));
        return;
    }
    Poison(h, h->bytes);
    Release(b);
}

std::size_t KeptBlocks() {
    return keptBlocks;
}
std::size_t KeptBytes() {
    return keptBytes;
}

void ReleaseKeptBlocks() {
    while (StorageBlock* b = keptHead) {
        keptHead = b->nextKept;
        Unpoison(b->Room(), b->capacity);
        ::operator delete(static_cast<void*>(b));
    }
    keptBlocks = 0;
    keptBytes = 0;
}

}  // namespace pw::detail
