// The table-driven binder of the update description: element rows say which record an element makes or
// which field of the current record its text fills; the binding reader follows the SAX events with a
// stack of the open records.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "updater/description/UpdateRecords.h"

// Value kinds and roles of a row.
constexpr int kXmlText = 0;
constexpr int kXmlInteger = 1;
constexpr int kXmlRecord = 4;
constexpr int kXmlRoleRoot = 0;
constexpr int kXmlRoleField = 1;
constexpr int kXmlRoleList = 2;

// Where a row's value goes in a record: the address of a text or integer field, or (for a list row) the
// list a new record is appended to. Null when the record has no such field.
typedef void* (*XmlFieldAccess)(BoundRecord* record);

struct XmlAttributeDesc {
    const wchar_t* name;
    int kind; // kXmlText or kXmlInteger
    size_t size;
    XmlFieldAccess field; // a field of the element's own record
};

struct XmlElementDesc {
    const wchar_t* name;
    int kind;
    int role;
    size_t size;              // the size of the record a record row makes
    BoundRecord::Kind parent; // the kind of record the row writes into (not used by the root row)
    XmlFieldAccess field;     // in the current record: the field (leaf rows) or the list (list rows)
    const XmlAttributeDesc* attributes;
    int attributeCount;
    BoundRecord* (*factory)(); // makes a record row's record; a record row without one is not bound
};

class XmlBindingReader {
public:
    XmlBindingReader() = default;
    ~XmlBindingReader(); // releases a root that nobody took
    XmlBindingReader(const XmlBindingReader&) = delete;
    XmlBindingReader& operator=(const XmlBindingReader&) = delete;

    void setTable(const XmlElementDesc* rows, int count);
    const XmlElementDesc* findDescriptor(const std::wstring& name) const;

    // Forgets the records of an earlier document.
    void reset();
    void startElement(const std::wstring& name,
                      const std::vector<std::pair<std::wstring, std::wstring>>& attributes);
    void characters(const std::wstring& text);
    void endElement(const std::wstring& name);

    // The root record; the reference passes to the caller.
    BoundRecord* takeRoot();

private:
    // One open element: its row when it is bound (null for unknown and misplaced ones), whether it made a
    // record, and its text so far (the parser may hand one text over in pieces).
    struct OpenElement {
        const XmlElementDesc* row;
        bool pushedRecord;
        std::wstring text;
    };

    void setAttributes(BoundRecord* record, const XmlElementDesc& row,
                       const std::vector<std::pair<std::wstring, std::wstring>>& attributes);
    static void convertText(void* field, const std::wstring& text, int kind);
    bool attach(BoundRecord* record, const XmlElementDesc& row);

    BoundRecord* _root = nullptr;
    BoundRecord* _current = nullptr;
    const XmlElementDesc* _currentRow = nullptr;
    std::vector<BoundRecord*> _records; // the open records, innermost last
    std::vector<OpenElement> _open;
    std::map<std::wstring, const XmlElementDesc*> _rows;
};
