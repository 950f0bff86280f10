#include "services/xml/XmlBinder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

#include "foundation/core/BasicString.h"
#include "platform/text.h"
#include "services/xml/SaxReader.h"

namespace {

// _wtol's rules on bytes: bytes of other characters are neither blanks nor digits.
long long utf8ToInt(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' ||
           *text == '\r') {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text++ == '-';
    }
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > 1LL + INT32_MAX) {
            value = 1LL + INT32_MAX;
        }
    }
    value = negative ? -value : value;
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value;
}

// The common coordinate text (sign, at most 15 digits with a point, no exponent) without the library:
// the digits and the power of ten are exact doubles, so one division rounds once, to the same nearest
// double from_chars gives. False for anything else.
bool shortDecimal(const char* text, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const auto digitAt = [](const char* at) { return static_cast<unsigned>(*at - '0'); };
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    const char* const first = p;
    uint64_t digits = 0;
    for (unsigned d; (d = digitAt(p)) <= 9; ++p) {
        digits = digits * 10 + d;
    }
    const char* const point = p;
    if (*p == '.') {
        for (unsigned d; (d = digitAt(++p)) <= 9;) {
            digits = digits * 10 + d;
        }
    }
    const long scale = *point == '.' ? p - point - 1 : 0;
    const long count = (point - first) + scale;
    // Past 15 digits the sum may no longer be exact (and would soon overflow).
    if (count == 0 || count > 15 || *p == 'e' || *p == 'E') {
        return false;
    }
    const double magnitude = static_cast<double>(digits) / kPowers[scale];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

XmlText::XmlText(BasicString* text) : _string(text) {
    _utf8 = text ? text->utf8() : nullptr;
    _length = _utf8 ? std::strlen(_utf8) : 0;
}

int32_t XmlText::toInt() const {
    if (_string) {
        return _string->toInt();
    }
    return _utf8 ? static_cast<int32_t>(utf8ToInt(_utf8)) : 0;
}

float XmlText::toFloat() const {
    const float value = parseFloat();
    if (!std::isfinite(value)) {
        _notANumber = true;
        return 0.0f;
    }
    return value;
}

float XmlText::parseFloat() const {
    if (!_utf8) {
        return 0.0f;
    }
    // Plain decimal texts in place, by the same rule (sign, digits, point, digits, exponent); anything
    // else, and values out of range, take the platform's road.
    const char* p = _utf8;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') {
        ++p;
    }
    const char* number = *p == '+' ? p + 1 : p;
    const char* first = *number == '-' && *p != '+' ? number + 1 : number;
    const bool starts =
        (*first >= '0' && *first <= '9') || (*first == '.' && first[1] >= '0' && first[1] <= '9');
    if (starts) {
        double value = 0;
        if (shortDecimal(number, value)) {
            return static_cast<float>(value);
        }
        auto [end, ec] = std::from_chars(number, _utf8 + _length, value, std::chars_format::general);
        if (ec == std::errc()) {
            return static_cast<float>(value);
        }
    }
    // Written out as not a number: atof would read it as 0, a place that is not there either.
    const char* word = *number == '-' ? number + 1 : number;
    if (strncasecmp(word, "nan", 3) == 0 || strncasecmp(word, "inf", 3) == 0) {
        return NAN;
    }
    return static_cast<float>(platform::atofC(_utf8));
}

bool XmlText::toBool() const {
    if (!_utf8) {
        return false;
    }
    const std::string_view text(_utf8, _length);
    return text == "true" || text == "TRUE" || text == "t" || text == "T";
}

BasicString* XmlText::newString() const {
    if (_string) {
        _string->retain();
        return _string;
    }
    // Decoded straight into the string's own block, the only allocation.
    return BasicString::newFromUtf8(_utf8, _length);
}

void assignXmlField(BasicString*& field, const XmlText* value) {
    BasicString* next = value ? value->newString() : nullptr;
    BasicString* old = field;
    field = next;
    if (old) {
        old->release();
    }
}

void assignXmlField(int32_t& field, const XmlText* value) {
    field = value ? value->toInt() : 0;
}

void assignXmlField(float& field, const XmlText* value) {
    field = value ? value->toFloat() : 0.0f;
}

void assignXmlField(uint8_t& field, const XmlText* value) {
    field = value && value->toBool() ? 1 : 0;
}

// Answers nest a few levels: the stacks never grow during a parse.
XmlBinder::XmlBinder() {
    _stack.reserve(16);
}

XmlBinder::~XmlBinder() {
    releaseAndClear(_root);
    for (BaseObject* object : _retired) {
        object->release();
    }
}

void XmlBinder::addTable(const ElementDescriptor* rows, int32_t count) {
    if (!rows || count <= 0) {
        return;
    }
    static std::mutex mutex;
    static std::map<std::pair<const ElementDescriptor*, int32_t>, NameIndex> built;
    std::lock_guard<std::mutex> lock(mutex);
    auto [entry, made] = built.try_emplace({rows, count});
    if (made) {
        for (int32_t i = 0; i < count; ++i) {
            if (rows[i].name) {
                entry->second.emplace(rows[i].name, &rows[i]); // a repeated name keeps its first row
            }
        }
    }
    _indexes.push_back(&entry->second); // map nodes stay where they are
}

const ElementDescriptor* XmlBinder::findDescriptor(const char* name) const {
    if (!name) {
        return nullptr;
    }
    // The parser hands out one pointer per distinct name, kept for the whole document, so a remembered
    // pointer is the same name (the cache is emptied at every document's start). Names sit side by side in
    // the parser's pool, so the address is mixed before it picks a slot, and a few neighbouring slots are
    // tried before a remembered name is displaced.
    const size_t home = (reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> kNameCacheShift;
    for (size_t probe = 0; probe < kNameCacheProbes; ++probe) {
        const NameCacheEntry& cached = _nameCache[(home + probe) % kNameCacheSize];
        if (!cached.name) {
            break;
        }
        if (cached.name == name) {
            return cached.descriptor;
        }
    }
    for (const NameIndex* index : _indexes) {
        auto found = index->find(std::string_view(name));
        if (found != index->end()) {
            remember(home, name, found->second);
            return found->second;
        }
    }
    return nullptr;
}

void XmlBinder::remember(size_t home, const char* name, const ElementDescriptor* descriptor) const {
    _remembered = true;
    for (size_t probe = 0; probe < kNameCacheProbes; ++probe) {
        NameCacheEntry& entry = _nameCache[(home + probe) % kNameCacheSize];
        if (!entry.name || entry.name == name) {
            entry = {name, descriptor};
            return;
        }
    }
    _nameCache[home % kNameCacheSize] = {name, descriptor};
}

void XmlBinder::retire(BaseObject* object) {
    if (object) {
        _retired.push_back(object);
    }
}

void XmlBinder::onStartDocument() {
    if (_remembered) {
        std::fill(std::begin(_nameCache), std::end(_nameCache), NameCacheEntry{});
        std::fill(std::begin(_attributeNames), std::end(_attributeNames), AttributeNameEntry{});
        _remembered = false;
    }
    retire(_root);
    _root = nullptr;
    _current = nullptr;
    _depth = 0;
    _descriptor = nullptr;
    _stack.clear();
}

void XmlBinder::onStartElement(const char*, const char* name, const char*, SaxAttributes* attributes) {
    if (!name) {
        return;
    }
    _depth += 1;
    const ElementDescriptor* d = findDescriptor(name);
    if (!d) {
        _descriptor = nullptr;
        _stack.push_back({_current, nullptr});
        return;
    }
    BaseObject* object = d->factory ? d->factory() : nullptr;
    switch (d->level) {
    case kXmlRoot:
        // A second root replaces the first, which stays alive: the open elements may still point at it.
        retire(_root);
        _root = object;
        break;
    case kXmlField:
        if (object) {
            retire(object); // no field holds an object
        } else if (_current && d->field) {
            d->field(_current, nullptr);
        }
        break;
    case kXmlListElement:
        if (!object || !_current || !d->list || !d->list(_current, object)) {
            retire(object); // placed nowhere
        }
        break;
    }
    if (object && d->attributeCount > 0) {
        bindAttributes(d, object, attributes);
    }
    BaseObject* next = object ? object : _current;
    _stack.push_back({next, d});
    _current = next;
    _descriptor = d;
}

void XmlBinder::bindAttributes(const ElementDescriptor* d, BaseObject* object, SaxAttributes* attributes) {
    if (!attributes) {
        return;
    }
    // Answers list attributes in table order, so the search starts after the row matched last; it still
    // takes the first row of that name, as the names in a table are distinct.
    const int32_t rows = d->attributeCount;
    int32_t next = 0;
    for (int32_t i = 0; i < attributes->count(); ++i) {
        const char* name = attributes->nameAt(i);
        const char* value = attributes->utf8ValueAt(i);
        if (!name || !value) {
            continue;
        }
        for (int32_t step = 0, k = next; step < rows; ++step, k = k + 1 == rows ? 0 : k + 1) {
            const AttributeDescriptor& row = d->attributes[k];
            if (matches(row, name)) {
                next = k + 1 == rows ? 0 : k + 1;
                if (row.field) {
                    const XmlText text(value, attributes->utf8LengthAt(i));
                    row.field(object, &text);
                    if (text.notANumber()) {
                        _failed = true;
                    }
                }
                break;
            }
        }
    }
}

bool XmlBinder::matchesText(const AttributeDescriptor& row, const char* name) {
    if (!row.name || std::strcmp(row.name, name) != 0) {
        return false;
    }
    _attributeNames[attributeSlot(row)] = {&row, name};
    _remembered = true;
    return true;
}

void XmlBinder::setText(const XmlText& text) {
    if (_descriptor && _current && _descriptor->kind != kXmlObject && _descriptor->field) {
        _descriptor->field(_current, &text);
        if (text.notANumber()) {
            _failed = true;
        }
    }
}

void XmlBinder::onCharacters(BasicString* text) {
    if (text) {
        setText(XmlText(text));
    }
}

void XmlBinder::onText(const char* utf8, size_t length) {
    if (utf8) {
        setText(XmlText(utf8, length));
    }
}

void XmlBinder::onEndElement(const char*, const char* name) {
    if (!name) {
        return;
    }
    _depth -= 1;
    if (!_stack.empty()) {
        _stack.pop_back();
    }
    if (!_stack.empty()) {
        _current = _stack.back().object;
    }
    // Text after a closed element belongs to the enclosing one, never to the element just closed.
    _descriptor = _stack.empty() ? nullptr : _stack.back().descriptor;
}

BaseObject* XmlBinder::takeRoot() {
    if (_failed) {
        return nullptr; // released with the binder
    }
    BaseObject* root = _root;
    _root = nullptr;
    return root;
}
