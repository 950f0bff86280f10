// The base of every answer class and the read-only list view through which answers hand out their lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/BaseObject.h"

class ResultListView;

// Only the binder tables write the answers' fields.
struct AnswerSchemaAccess;

class ResultBase : public BaseObject {
public:
    // A new autoreleased view of the answer's principal list, or null for an answer without one.
    virtual ResultListView* list() = 0;

protected:
    ~ResultBase() override = default;
};

class ResultList : public BaseObject {
public:
    virtual int32_t count() const = 0;
    virtual BaseObject* itemAt(int32_t index) const = 0;
    virtual BaseObject* next() = 0;
    virtual bool hasNext() const = 0;
    virtual void reset() = 0;
    virtual const std::vector<BaseObject*>* vector() const = 0;

protected:
    ~ResultList() override = default;
};

// A view of one vector inside an answer. It does not retain the answer: it is valid while the answer lives,
// and keeps the count the vector had when the view was made.
class ResultListView : public ResultList {
    KIVO_RUNTIME_INFO(ResultListView)

public:
    // Autoreleased.
    static ResultListView* create(const std::vector<BaseObject*>* vector);

    int32_t count() const override { return _count; }
    BaseObject* itemAt(int32_t index) const override;
    BaseObject* next() override;
    bool hasNext() const override { return _vector && _cursor < _count; }
    void reset() override { _cursor = 0; }
    const std::vector<BaseObject*>* vector() const override { return _vector; }

protected:
    explicit ResultListView(const std::vector<BaseObject*>* vector);
    ~ResultListView() override = default;

private:
    int32_t _count;
    int32_t _cursor = 0;
    const std::vector<BaseObject*>* _vector;
};

// A list that owns its items: each appended item is retained, and released with the list.
class RetainedResultList : public ResultList {
public:
    int32_t count() const override { return static_cast<int32_t>(_items.size()); }
    BaseObject* itemAt(int32_t index) const override;
    BaseObject* next() override;
    bool hasNext() const override { return _cursor < count(); }
    void reset() override { _cursor = 0; }
    const std::vector<BaseObject*>* vector() const override { return &_items; }
    void releaseAll();

protected:
    RetainedResultList() = default;
    ~RetainedResultList() override;
    void appendObject(BaseObject* item);

private:
    std::vector<BaseObject*> _items;
    int32_t _cursor = 0;
};

// Releases every element once and empties the vector.
void releaseAll(std::vector<BaseObject*>& items);

// The fields between separators: every field is followed by a separator; text after the last one is not a
// field, and a text without a separator yields none. A null or empty text yields no fields.
void splitString(std::vector<std::wstring>& out, const wchar_t* text, wchar_t separator);
// A float from wide text by stream extraction in the classic locale; 0 when it holds no number.
float readFloat(const std::wstring& text);
