/*
 * Gives indexed and sequential access to answer lists, either through a view that borrows a vector
 * or through a list that retains its items. In both, a bad index or an exhausted cursor yields
 * null. The helpers release whole vectors and turn answer text into fields and numbers.
 */
#include "services/model/ResultList.h"

#include <locale>
#include <sstream>

#include "foundation/core/AutoreleasePool.h"

ResultListView* ResultListView::create(const std::vector<BaseObject*>* vector) {
    auto* view = new ResultListView(vector);
    autorelease(view);
    return view;
}

ResultListView::ResultListView(const std::vector<BaseObject*>* vector)
    : _count(vector ? static_cast<int32_t>(vector->size()) : 0), _vector(vector) {}

BaseObject* ResultListView::itemAt(int32_t index) const {
    // Both the saved count and the present size are checked: if a vector of 5 has shrunk to 3,
    // indexes 3 and 4 give null.
    if (!_vector || index < 0 || index > _count - 1 || static_cast<size_t>(index) >= _vector->size()) {
        return nullptr;
    }
    return (*_vector)[static_cast<size_t>(index)];
}

BaseObject* ResultListView::next() {
    if (!_vector || _cursor >= _count) {
        return nullptr;
    }
    BaseObject* item = itemAt(_cursor);
    _cursor += 1;
    return item;
}

void releaseAll(std::vector<BaseObject*>& items) {
    // The vector is emptied before anything is released, so a destructor that reaches back into it
    // finds no item to release twice.
    std::vector<BaseObject*> held;
    held.swap(items);
    for (BaseObject* item : held) {
        if (item) {
            item->release();
        }
    }
}

void splitString(std::vector<std::wstring>& out, const wchar_t* text, wchar_t separator) {
    out.clear();
    if (!text) {
        return;
    }
    std::wstring field;
    for (const wchar_t* p = text; *p; ++p) {
        // With a comma as separator, "a,b,c" yields a and b; c is never pushed. "a,," yields a and
        // an empty field.
        if (*p == separator) {
            out.push_back(field);
            field.clear();
        } else {
            field += *p;
        }
    }
}

RetainedResultList::~RetainedResultList() {
    releaseAll();
}

void RetainedResultList::appendObject(BaseObject* item) {
    if (item) {
        item->retain();
        _items.push_back(item);
    }
}

BaseObject* RetainedResultList::itemAt(int32_t index) const {
    return index >= 0 && index < count() ? _items[static_cast<size_t>(index)] : nullptr;
}

BaseObject* RetainedResultList::next() {
    return hasNext() ? _items[static_cast<size_t>(_cursor++)] : nullptr;
}

void RetainedResultList::releaseAll() {
    ::releaseAll(_items);
    _cursor = 0;
}

float readFloat(const std::wstring& text) {
    std::wistringstream in(text);
    // Fixes the decimal point whatever the global locale: "12.5" reads as 12.5, while "12,5" stops
    // at the comma and gives 12.
    in.imbue(std::locale::classic());
    float value = 0;
    if (!(in >> value)) {
        return 0;
    }
    return value;
}
