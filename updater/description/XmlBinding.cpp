// The binding reader. Elements bind by name into the record that is current, but only into a record of
// the row's kind: a result element met inside an item (or the reverse) is skipped like an unknown one.
#include "updater/description/XmlBinding.h"

#include "platform/text.h"

namespace {

// Turns a stream of element events into records, guided by the rows given to setTable. Each start
// pushes one entry on _open, bound or not, and each end pops one, so the two must come in pairs.
// Open records have a stack of their own, and fields are written into the current one. Text
// gathers in the open entry and is converted when its element ends. The root leaves through
// takeRoot; otherwise reset or the destructor releases it.
bool hasNonBlank(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c != L' ' && c != L'\t' && c != L'\n' && c != L'\r') {
            return true;
        }
    }
    return false;
}

} // namespace

XmlBindingReader::~XmlBindingReader() {
    reset();
}

// The map keeps pointers into the caller's rows, so the table must outlive its use here. When two
// rows share a name, the first one stays.
void XmlBindingReader::setTable(const XmlElementDesc* rows, int count) {
    _rows.clear();
    for (int i = 0; i < count; ++i) {
        _rows.emplace(rows[i].name, &rows[i]);
    }
}

const XmlElementDesc* XmlBindingReader::findDescriptor(const std::wstring& name) const {
    auto it = _rows.find(name);
    return it == _rows.end() ? nullptr : it->second;
}

void XmlBindingReader::reset() {
    // Only the root is released: items belong to its list, and _current and _records merely point
    // at records. The table in _rows survives a reset.
    if (_root) {
        _root->release();
    }
    _root = nullptr;
    _current = nullptr;
    _currentRow = nullptr;
    _records.clear();
    _open.clear();
}

BoundRecord* XmlBindingReader::takeRoot() {
    BoundRecord* root = _root;
    _root = nullptr;
    return root;
}

void XmlBindingReader::convertText(void* field, const std::wstring& text, int kind) {
    if (!field) {
        return;
    }
    // _wtol reads the leading number: "12ab" gives 12, and text that starts with no number gives
    // 0.
    if (kind == kXmlText) {
        *static_cast<std::wstring*>(field) = text;
    } else if (kind == kXmlInteger) {
        *static_cast<int32_t*>(field) = _wtol(text.c_str());
    }
}

void XmlBindingReader::setAttributes(BoundRecord* record, const XmlElementDesc& row,
                                     const std::vector<std::pair<std::wstring, std::wstring>>& attributes) {
    // Attributes the row does not list are dropped. A blank value is still converted, unlike blank
    // element text, so it turns an integer field into 0.
    for (const auto& [name, value] : attributes) {
        for (int i = 0; i < row.attributeCount; ++i) {
            if (name == row.attributes[i].name) {
                convertText(row.attributes[i].field(record), value, row.attributes[i].kind);
                break;
            }
        }
    }
}

// Every check comes before the record is stored, so after false the caller still owns it. After
// true the root slot or the list holds its first reference.
bool XmlBindingReader::attach(BoundRecord* record, const XmlElementDesc& row) {
    if (row.role == kXmlRoleRoot) {
        if (_root) {
            return false; // one root per document
        }
        _root = record;
        return true;
    }
    if (!_current || _current->kind() != row.parent) {
        return false;
    }
    void* field = row.field(_current);
    if (!field) {
        return false;
    }
    // An integer field is zeroed as its element opens, so an empty element gives 0, while an empty
    // text element keeps the earlier text.
    if (row.kind == kXmlRecord) {
        if (row.role != kXmlRoleList) {
            return false;
        }
        static_cast<std::vector<UpdateItem*>*>(field)->push_back(static_cast<UpdateItem*>(record));
    } else if (row.kind == kXmlInteger) {
        *static_cast<int32_t*>(field) = 0;
    }
    return true;
}

void XmlBindingReader::startElement(const std::wstring& name,
                                    const std::vector<std::pair<std::wstring, std::wstring>>& attributes) {
    const XmlElementDesc* row = findDescriptor(name);
    if (row && row->kind == kXmlRecord) {
        // The root row only at the top, and a list row only inside its parent kind.
        const bool placed =
            row->role == kXmlRoleRoot ? _open.empty() : (_current && _current->kind() == row->parent);
        BoundRecord* record = placed && row->factory ? row->factory() : nullptr;
        if (record && attach(record, *row)) {
            setAttributes(record, *row, attributes);
            _records.push_back(record);
            _current = record;
            _currentRow = row;
            _open.push_back({row, true, {}});
            return;
        }
        if (record) {
            record->release();
        }
        row = nullptr;
    } else if (row && !attach(nullptr, *row)) {
        row = nullptr;
    }
    _currentRow = row;
    // Unbound elements are pushed with a null row, so that their end pops their own entry.
    // _current stays as it was, so a known field inside an unknown wrapper still binds.
    _open.push_back({row, false, {}});
}

void XmlBindingReader::characters(const std::wstring& text) {
    if (!_open.empty() && _open.back().row && _open.back().row->kind != kXmlRecord) {
        _open.back().text += text;
    }
}

void XmlBindingReader::endElement(const std::wstring&) {
    if (_open.empty()) {
        return;
    }
    OpenElement element = std::move(_open.back());
    _open.pop_back();
    if (!element.row) {
        return;
    }
    if (element.pushedRecord) {
        _records.pop_back();
        // Ending an item makes the result current again. When the root ends, the stack is empty
        // and _current stays on the root.
        _current = _records.empty() ? _current : _records.back();
        return;
    }
    // Text made only of blanks leaves the field as it was.
    if (_current && _current->kind() == element.row->parent && hasNonBlank(element.text)) {
        convertText(element.row->field(_current), element.text, element.row->kind);
    }
}
