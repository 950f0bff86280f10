// Counted byte buffers: BasicData (read-only view of its bytes) and the growable MutableBasicData.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

class BasicData : public BaseObject {
    KIVO_RUNTIME_INFO(BasicData)

public:
    enum StorageKind : int32_t { kGrowable = 1, kAdopted = 3 };

    // Adopts a new[] array of length bytes (freed with delete[] by the buffer); autoreleased. A null
    // array gives an empty buffer.
    static BasicData* create(uint8_t* bytes, int32_t length);

    const uint8_t* bytes() const { return _bytes; }
    int32_t length() const { return _length; }
    int32_t storageKind() const { return _kind; }

protected:
    BasicData(int32_t kind, uint8_t* bytes, int32_t length) : _kind(kind), _bytes(bytes), _length(length) {}
    ~BasicData() override;

    int32_t _kind;
    uint8_t* _bytes;
    int32_t _length;
};

class MutableBasicData : public BasicData {
    KIVO_RUNTIME_INFO(MutableBasicData)

public:
    // An empty buffer with that capacity and no storage yet; autoreleased.
    static MutableBasicData* create(int32_t capacity);

    // Nothing for n <= 0. Beyond the capacity, the capacity becomes the next power of two of the new
    // length. A length that would pass 2^30 bytes is refused with an error line (nothing changes).
    void append(const void* bytes, int32_t n);
    // Grows the storage to capacity (never shrinks).
    void reserve(int32_t capacity);
    // Length 0; storage and capacity stay.
    void clear() { _length = 0; }

    int32_t capacity() const { return _capacity; }
    uint8_t* mutableBytes() { return _bytes; }

protected:
    explicit MutableBasicData(int32_t capacity) : BasicData(kGrowable, nullptr, 0), _capacity(capacity) {}

private:
    int32_t _capacity;
};
