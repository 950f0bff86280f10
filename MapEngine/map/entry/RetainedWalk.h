// Walks a copy of a list of counted objects, each held for the walk, so that a callback may add to or
// remove from the list, or release its own last reference elsewhere, without upsetting the walk.
#pragma once

#include <vector>

template <class T, class Fn> void forEachRetained(std::vector<T*> items, Fn fn) {
    for (T* item : items) {
        item->retain();
    }
    for (T* item : items) {
        fn(item);
    }
    for (T* item : items) {
        item->release();
    }
}
