#include "foundation/core/BasicData.h"

#include <cmath>
#include <cstring>
#include <new>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"

namespace {
// Largest buffer: powers of two above it no longer fit the 32-bit length and capacity.
constexpr int64_t kMaxDataLength = int64_t(1) << 30;
} // namespace

BasicData::~BasicData() {
    delete[] _bytes;
}

BasicData* BasicData::create(uint8_t* bytes, int32_t length) {
    // Without bytes there is nothing to read, whatever length says.
    BasicData* data = new (std::nothrow) BasicData(kAdopted, bytes, length < 0 || !bytes ? 0 : length);
    if (data) {
        autorelease(data);
    }
    return data;
}

MutableBasicData* MutableBasicData::create(int32_t capacity) {
    MutableBasicData* data = new (std::nothrow) MutableBasicData(capacity < 0 ? 0 : capacity);
    if (data) {
        autorelease(data);
    }
    return data;
}

void MutableBasicData::append(const void* bytes, int32_t n) {
    if (n <= 0 || !bytes) {
        return;
    }
    int64_t newLength = int64_t(_length) + n;
    if (newLength > kMaxDataLength) {
        logError(L"data too large : %d + %d bytes", _length, n);
        return;
    }
    if (newLength > _capacity) {
        reserve(static_cast<int32_t>(std::pow(2.0, std::ceil(std::log2(static_cast<double>(newLength))))));
    } else if (!_bytes) {
        reserve(_capacity);
    }
    if (!_bytes || _capacity < newLength) {
        logError(L"cannot allocate %d bytes", static_cast<int32_t>(newLength));
        return;
    }
    std::memcpy(_bytes + _length, bytes, static_cast<size_t>(n));
    _length = static_cast<int32_t>(newLength);
}

void MutableBasicData::reserve(int32_t capacity) {
    if (_bytes) {
        if (capacity <= _capacity) {
            return;
        }
        uint8_t* grown = new (std::nothrow) uint8_t[static_cast<size_t>(capacity)];
        if (!grown) {
            return;
        }
        if (_length > 0) {
            std::memcpy(grown, _bytes, static_cast<size_t>(_length));
        }
        delete[] _bytes;
        _bytes = grown;
        _capacity = capacity;
        return;
    }
    int32_t size = capacity > _capacity ? capacity : _capacity;
    if (size <= 0) {
        return;
    }
    _bytes = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    if (_bytes) {
        _capacity = size;
    }
}
