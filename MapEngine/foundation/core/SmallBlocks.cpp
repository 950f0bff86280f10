#include "foundation/core/SmallBlocks.h"

#include <new>

namespace small_blocks {

constinit thread_local Lists tLists{};

namespace {

// The size the heap was asked for: any block of a class serves every size of it.
std::size_t heapBytes(std::size_t bytes) {
    return kKeep && bytes <= kMaxSmallBlock ? classBytes(classOf(bytes)) : bytes;
}

// With its size where the compiler offers that, so that a sanitizer checks it.
void heapDelete(void* block, std::size_t bytes) {
#if defined(__cpp_sized_deallocation)
    ::operator delete(block, bytes);
#else
    (void)bytes;
    ::operator delete(block);
#endif
}

void giveBack(Lists& lists) {
    for (std::size_t index = 0; index < kClasses; ++index) {
        while (FreeBlock* block = lists.heads[index]) {
            lists.heads[index] = block->next;
            heapDelete(block, classBytes(index));
        }
    }
    lists.kept = 0;
}

// Objects released after this thread's end has begun (by later thread-local destructors, or static ones
// on the main thread) go straight back to the heap.
struct ThreadEnd {
    ~ThreadEnd() {
        giveBack(tLists);
        tLists.state = kThreadEnding;
    }
};

} // namespace

void* allocate(std::size_t bytes) noexcept {
    return ::operator new(heapBytes(bytes), std::nothrow);
}

void release(void* block, std::size_t bytes) noexcept {
    if (!block) {
        return;
    }
    if (kKeep && bytes <= kMaxSmallBlock && tLists.state == kNothingKept) {
        static thread_local ThreadEnd end; // the first block this thread keeps
        tLists.state = kKeeping;
        freeSmallBlock(block, bytes);
        return;
    }
    heapDelete(block, heapBytes(bytes));
}

} // namespace small_blocks

std::size_t smallBlocksKept() noexcept {
    return small_blocks::tLists.kept;
}
