// The table-driven binder: turns the SAX events of one answer into its model objects without a document
// tree. A table of element descriptors (one table per request type) says what each element or attribute
// becomes: a new model object, a field of the current object, or an element of one of its lists.
//
// Fields and lists are written through typed bindings: a row names the class whose field it fills, and an
// element found where the table did not expect it (a field of an item directly under the answer's root, a
// list element inside another item) never writes into an object of another class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "foundation/core/BaseObject.h"

#include "foundation/core/BasicString.h"
class SaxAttributes;

enum XmlValueKind : int32_t {
    kXmlString = 0,
    kXmlInteger = 1,
    kXmlFloat = 2,
    kXmlBoolean = 3,
    kXmlObject = 4,
};

enum XmlElementLevel : int32_t {
    kXmlRoot = 0,
    kXmlField = 1,
    kXmlListElement = 2,
};

// A text of the document as the parser gave it (length bytes of UTF-8, followed by a byte that is no part
// of a number: a NUL, or the "<" of the markup after it), read as a number or a boolean in
// place and made into a BasicString only when a text field takes it. The rules are BasicString's.
class XmlText {
public:
    XmlText(const char* utf8, size_t length) : _utf8(utf8), _length(length) {}
    // A value that already is a string (kept, not retained).
    explicit XmlText(BasicString* text);

    int32_t toInt() const; // _wtol's rules
    // C-locale atof. A value that is not finite as a float (NaN, an infinity, out of range) reads as 0 and
    // marks the text as not a number, which fails the answer: such a coordinate would only blank the map.
    float toFloat() const;
    bool notANumber() const { return _notANumber; }
    bool toBool() const; // exactly "true", "TRUE", "t" or "T"
    // A new string with one reference for the caller; a null string when the bytes are not UTF-8.
    BasicString* newString() const;

private:
    float parseFloat() const;

    const char* _utf8 = nullptr;
    size_t _length = 0;
    BasicString* _string = nullptr;
    mutable bool _notANumber = false;
};

// Sets a field of an object of the row's class from a value by the field's kind (a null value zeroes it:
// null text, 0, 0.0, false); false, with nothing written, when the object is of another class.
typedef bool (*XmlFieldStore)(BaseObject* object, const XmlText* value);
// Appends a child, taking its reference, to a list of a parent of the row's class; false otherwise.
typedef bool (*XmlListAppend)(BaseObject* parent, BaseObject* child);
// A new model object with one reference.
typedef BaseObject* (*XmlObjectFactory)();

struct AttributeDescriptor {
    const char* name;
    XmlValueKind kind;
    XmlFieldStore field;
};

struct ElementDescriptor {
    const char* name; // the qualified name as written, prefix included ("rout:link")
    XmlValueKind kind;
    XmlElementLevel level;
    XmlFieldStore field; // a field row's field; for a root of a non-object kind, the root's text field
    XmlListAppend list;  // a list element row's list
    const AttributeDescriptor* attributes;
    int32_t attributeCount;
    XmlObjectFactory factory;
};

class XmlBinder {
public:
    XmlBinder();
    // Releases the root unless it was taken, and every object that ended up placed nowhere.
    ~XmlBinder();
    XmlBinder(const XmlBinder&) = delete;
    XmlBinder& operator=(const XmlBinder&) = delete;

    // Inserts each row under its name unless the name is already present.
    void addTable(const ElementDescriptor* rows, int32_t count);
    // name is the parser's: one pointer per distinct name, unchanged for the document.
    const ElementDescriptor* findDescriptor(const char* name) const;

    void onStartDocument();
    void onStartElement(const char* uri, const char* name, const char* qName, SaxAttributes* attributes);
    void onCharacters(BasicString* text);
    // The same from the parser's bytes (zero-terminated UTF-8).
    void onText(const char* utf8, size_t length);
    void onEndElement(const char* uri, const char* name);

    BaseObject* root() const { return _root; }
    // The root with the binder's reference, which passes to the caller; null when there is none or the
    // answer failed.
    BaseObject* takeRoot();
    // The answer is a failed one (a bound of the reader, a value that is not a number): it has no root.
    void fail() { _failed = true; }
    bool failed() const { return _failed; }
    BaseObject* currentObject() const { return _current; }
    int32_t depth() const { return _depth; }

private:
    void bindAttributes(const ElementDescriptor* descriptor, BaseObject* object, SaxAttributes* attributes);
    void setText(const XmlText& text);
    // Keeps an object alive until the binder goes: children may still bind into it.
    void retire(BaseObject* object);

    BaseObject* _root = nullptr;
    BaseObject* _current = nullptr;
    int32_t _depth = 0;
    const ElementDescriptor* _descriptor = nullptr;
    bool _failed = false;
    // Per open element: the current object and the descriptor it was opened with.
    struct OpenElement {
        BaseObject* object;
        const ElementDescriptor* descriptor;
    };
    std::vector<OpenElement> _stack;
    // The name index of each registered table, built once per table for the process (tables are constant);
    // an earlier table's row wins over a later one of the same name.
    using NameIndex = std::unordered_map<std::string_view, const ElementDescriptor*>;
    std::vector<const NameIndex*> _indexes;
    std::vector<BaseObject*> _retired;

    struct NameCacheEntry {
        const char* name = nullptr;
        const ElementDescriptor* descriptor = nullptr;
    };
    static constexpr size_t kNameCacheSize = 128; // a power of two: the top bits of a mixed address
    static constexpr int kNameCacheShift = 64 - 7;
    static constexpr size_t kNameCacheProbes = 8;
    void remember(size_t home, const char* name, const ElementDescriptor* descriptor) const;
    mutable NameCacheEntry _nameCache[kNameCacheSize];

    // Attribute names are the parser's too: a row remembers the name it matched last, so that the next
    // attribute of that name matches it without comparing the text.
    bool matches(const AttributeDescriptor& row, const char* name) {
        const AttributeNameEntry& seen = _attributeNames[attributeSlot(row)];
        return (seen.row == &row && seen.name == name) || matchesText(row, name);
    }
    bool matchesText(const AttributeDescriptor& row, const char* name);
    static size_t attributeSlot(const AttributeDescriptor& row) {
        return (reinterpret_cast<uintptr_t>(&row) / sizeof(AttributeDescriptor)) % kAttributeNameSlots;
    }
    struct AttributeNameEntry {
        const AttributeDescriptor* row = nullptr;
        const char* name = nullptr;
    };
    static constexpr size_t kAttributeNameSlots = 64;
    AttributeNameEntry _attributeNames[kAttributeNameSlots];
    mutable bool _remembered = false; // either cache holds a name (they are emptied at a document's start)
};

// The typed bindings of the tables: one instance per (class, member).
void assignXmlField(BasicString*& field, const XmlText* value);
void assignXmlField(int32_t& field, const XmlText* value);
void assignXmlField(float& field, const XmlText* value);
void assignXmlField(uint8_t& field, const XmlText* value); // boolean

// The model classes are the tables' leaves: an exact type match is the common, cheap case.
template <class C> C* xmlTarget(BaseObject* object) {
    if (!object) {
        return nullptr;
    }
    // The same type record is the usual case and decides at once; otherwise the names are compared.
    const std::type_info& type = typeid(*object);
    if (&type == &typeid(C) || type == typeid(C)) {
        return static_cast<C*>(object);
    }
    return dynamic_cast<C*>(object);
}

template <class C, auto Member> bool xmlStore(BaseObject* object, const XmlText* value) {
    C* target = xmlTarget<C>(object);
    if (!target) {
        return false;
    }
    assignXmlField(target->*Member, value);
    return true;
}

template <class Parent, class Child, auto List> bool xmlAppend(BaseObject* parent, BaseObject* child) {
    Parent* owner = xmlTarget<Parent>(parent);
    if (!owner || !xmlTarget<Child>(child)) {
        return false;
    }
    auto& list = owner->*List;
    if (list.empty()) {
        list.reserve(8); // a list of an answer seldom holds only one or two
    }
    list.push_back(child);
    return true;
}

template <class C> BaseObject* xmlMake() {
    return new C();
}
