// Ordered lists of counted objects (the stores' rows among them): each element is retained while it is in
// the list.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BaseObject.h"

// Places a new object in the current autorelease pool and answers it.
template <class T> T* autoreleased(T* object) {
    autorelease(object);
    return object;
}

template <class T> class RetainedList : public BaseObject {
public:
    int32_t count() const { return static_cast<int32_t>(_items.size()); }
    // Null outside 0..count-1.
    T* objectAt(int32_t index) const {
        return (index >= 0 && index < count()) ? _items[static_cast<size_t>(index)] : nullptr;
    }
    void add(T* item) {
        if (item) {
            item->retain();
            _items.push_back(item);
        }
    }
    // Index clamped to 0..count.
    void insertAt(int32_t index, T* item) {
        if (!item) {
            return;
        }
        item->retain();
        const int32_t at = index < 0 ? 0 : (index > count() ? count() : index);
        _items.insert(_items.begin() + at, item);
    }

protected:
    ~RetainedList() override {
        for (T* item : _items) {
            item->release();
        }
    }

private:
    std::vector<T*> _items;
};
