/*
 * Keeps a heap block and a write position that moves with it: append asks grow for room until the
 * bytes fit with at least one to spare, and free empties the record, after which append and grow
 * return false.
 */
#include "services/request/ByteBuffer.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kSmallestCapacity = 16;
constexpr uint32_t kLargestCapacity = 0x80000000u;

} // namespace

ByteBuffer* ByteBuffer::create(uint32_t capacity) {
    if (capacity == 0) {
        capacity = kSmallestCapacity;
    }
    auto* block = static_cast<uint8_t*>(std::calloc(capacity, 1));
    if (!block) {
        return nullptr;
    }
    auto* buffer = new ByteBuffer();
    buffer->begin = block;
    buffer->writePosition = block;
    buffer->capacity = capacity;
    return buffer;
}

bool ByteBuffer::append(const uint8_t* bytes, uint32_t count) {
    if (!begin) {
        return false;
    }
    const uint64_t used = static_cast<uint64_t>(writePosition - begin);
    // The 64-bit sum cannot wrap, and >= keeps one byte over: with capacity 16 and 10 bytes used,
    // 6 more make 16, so the block grows to 32.
    while (used + count >= capacity) {
        if (!grow()) {
            return false;
        }
    }
    if (count > 0) {
        std::memcpy(writePosition, bytes, count);
    }
    writePosition += count;
    length += count;
    return true;
}

bool ByteBuffer::grow() {
    // Doubling 0x80000000 would wrap a uint32_t to 0.
    if (!begin || capacity >= kLargestCapacity) {
        return false;
    }
    const uint32_t next = capacity * 2;
    // realloc may move the block, so the write position is carried over as an offset.
    const size_t offset = static_cast<size_t>(writePosition - begin);
    auto* block = static_cast<uint8_t*>(std::realloc(begin, next));
    if (!block) {
        return false; // the old block stays valid and owned
    }
    begin = block;
    writePosition = block + offset;
    capacity = next;
    return true;
}

void ByteBuffer::free() {
    std::free(begin);
    begin = nullptr;
    writePosition = nullptr;
    capacity = 0;
    length = 0;
}
