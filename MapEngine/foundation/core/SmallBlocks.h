// Heap blocks for the small counted objects: strings, answer models, attribute lists. An answer makes and
// later releases hundreds of them at a time, which the general heap serves slowly once its own small caches
// overflow; so freed blocks of up to kMaxSmallBlock bytes wait in free lists by size (one set of lists per
// thread: counts are plain and an object is touched by one thread at a time, so the lists need no lock)
// and the next object of that size takes one. What a thread keeps is bounded, and given back to the heap
// when the thread ends.
//
// Every block comes from the global operator new. Under a sanitizer blocks are not kept, so that a use
// after release is still caught, and each goes back with its exact size, so that a wrong size is too.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KIVO_KEEP_SMALL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KIVO_KEEP_SMALL_BLOCKS 0
#endif
#endif
#ifndef KIVO_KEEP_SMALL_BLOCKS
#define KIVO_KEEP_SMALL_BLOCKS 1
#endif

constexpr std::size_t kMaxSmallBlock = 512;

// At least bytes bytes (aligned as the global operator new aligns); null when memory runs out.
inline void* allocateSmallBlock(std::size_t bytes) noexcept;
// A block of allocateSmallBlock with the same byte count; a null block is ignored.
inline void freeSmallBlock(void* block, std::size_t bytes) noexcept;
// What the calling thread keeps for later blocks, in bytes.
std::size_t smallBlocksKept() noexcept;

namespace small_blocks {

constexpr bool kKeep = KIVO_KEEP_SMALL_BLOCKS;
constexpr std::size_t kGranule = 16; // the global operator new's alignment
constexpr std::size_t kClasses = kMaxSmallBlock / kGranule;
// Enough for the largest answers' strings and models; more goes back to the heap at once.
constexpr std::size_t kMaxKeptBytes = 256 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

enum ListsState : unsigned char {
    kNothingKept = 0,
    kKeeping = 1,      // the thread's end gives the blocks back
    kThreadEnding = 2, // blocks go straight back to the heap
};

struct Lists {
    FreeBlock* heads[kClasses];
    std::size_t kept;
    ListsState state;
};

// Constant-initialised and trivially destructible: reaching it costs no guard.
extern constinit thread_local Lists tLists;

inline std::size_t classOf(std::size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / kGranule;
}

inline std::size_t classBytes(std::size_t index) {
    return (index + 1) * kGranule;
}

// The heap's side: a new block, and a block that is not kept.
void* allocate(std::size_t bytes) noexcept;
void release(void* block, std::size_t bytes) noexcept;

} // namespace small_blocks

inline void* allocateSmallBlock(std::size_t bytes) noexcept {
    using namespace small_blocks;
    if (kKeep && bytes <= kMaxSmallBlock) {
        const std::size_t index = classOf(bytes);
        Lists& lists = tLists;
        if (FreeBlock* block = lists.heads[index]) {
            FreeBlock* next = block->next;
            lists.heads[index] = next;
            lists.kept -= classBytes(index);
            // The next object of this size reads that block's link: have it near by then.
            __builtin_prefetch(next);
            return block;
        }
    }
    return allocate(bytes);
}

inline void freeSmallBlock(void* block, std::size_t bytes) noexcept {
    using namespace small_blocks;
    if (kKeep && block && bytes <= kMaxSmallBlock) {
        const std::size_t index = classOf(bytes);
        Lists& lists = tLists;
        if (lists.state == kKeeping && lists.kept + classBytes(index) <= kMaxKeptBytes) {
            auto* free = static_cast<FreeBlock*>(block);
            free->next = lists.heads[index];
            lists.heads[index] = free;
            lists.kept += classBytes(index);
            return;
        }
    }
    release(block, bytes);
}
