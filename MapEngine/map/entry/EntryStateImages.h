// The per-state drawing items of markers and image buttons: 16 retained items indexed by state.
#pragma once

#include <cstdint>

// Image states.
constexpr int32_t kEntryImageNormal = 0;
constexpr int32_t kEntryImageShadow = 1;
constexpr int32_t kEntryImageSelected = 2;
constexpr int32_t kEntryImageAnimating = 3;

// Item is the drawing item class (a counted object with retain and release).
template <class Item> class EntryStateImages {
public:
    static constexpr int32_t kCount = 16;

    EntryStateImages() = default;
    EntryStateImages(const EntryStateImages&) = delete;
    EntryStateImages& operator=(const EntryStateImages&) = delete;
    virtual ~EntryStateImages() {
        for (Item*& item : _items) {
            Item* old = item;
            item = nullptr;
            if (old) {
                old->release();
            }
        }
    }

    Item* get(int32_t index) const { return index >= 0 && index < kCount ? _items[index] : nullptr; }
    Item* getFirst() const { return _items[0]; }
    // Negative indexes are ignored; the old item is released and the new one retained.
    void set(Item* item, int32_t index) {
        if (index < 0 || index >= kCount || _items[index] == item) {
            return;
        }
        if (item) {
            item->retain();
        }
        Item* old = _items[index];
        _items[index] = item;
        if (old) {
            old->release();
        }
    }
    void setFirst(Item* item) { set(item, 0); }
    Item* getSecond() const { return _items[1]; }
    void setSecond(Item* item) { set(item, 1); }
    void setThird(Item* item) { set(item, 2); }
    void setFourth(Item* item) { set(item, 3); }

    // The image an image button shows: state 2 when selectable and selected, or highlighted; else state 3
    // while an animation runs; the first item when that state's entry is empty or neither applies.
    Item* imageButtonImage(bool selectableAndSelected, bool highlighted, bool animating) const {
        Item* chosen = nullptr;
        if (selectableAndSelected || highlighted) {
            chosen = _items[kEntryImageSelected];
        } else if (animating) {
            chosen = _items[kEntryImageAnimating];
        }
        return chosen ? chosen : _items[0];
    }

private:
    Item* _items[kCount] = {};
};
