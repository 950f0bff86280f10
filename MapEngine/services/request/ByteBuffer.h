// The growable byte block in which an answer body is collected. The capacity doubles as needed and the
// block never fills to its last byte, so a reader may always terminate it.
#pragma once

#include <cstdint>

struct ByteBuffer {
    uint8_t* begin = nullptr;
    uint8_t* writePosition = nullptr;
    uint32_t capacity = 0;
    uint32_t length = 0;

    // A new record (delete it after free); null when the block cannot be had. A capacity of 0 starts at
    // the smallest block instead, so that doubling always grows.
    static ByteBuffer* create(uint32_t capacity);
    // False (and nothing appended) when the block cannot grow to hold the bytes.
    bool append(const uint8_t* bytes, uint32_t count);
    // Doubles the capacity; false when it cannot.
    bool grow();
    // Frees the block; the record stays for the caller to delete.
    void free();
};
