// Writing dialog templates in the binary layout.
#include <cstring>

#include "platform/dialog.h"

namespace platform {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void putText(std::vector<uint8_t>& out, const std::wstring& s) {
    for (wchar_t c : s) {
        if (uint32_t(c) > 0xFFFF) { // beyond the 16-bit plane: a surrogate pair
            uint32_t v = uint32_t(c) - 0x10000;
            put16(out, uint16_t(0xD800 + (v >> 10)));
            put16(out, uint16_t(0xDC00 + (v & 0x3FF)));
        } else {
            put16(out, uint16_t(c));
        }
    }
    put16(out, 0);
}

template <class T> void putRaw(std::vector<uint8_t>& out, const T& v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

void alignTo4(std::vector<uint8_t>& out) {
    while (out.size() % 4) {
        out.push_back(0);
    }
}

} // namespace

DialogTemplate::DialogTemplate(DWORD style, DWORD exStyle, short x, short y, short cx, short cy,
                               const std::wstring& title)
    : _title(title) {
    _head.style = style;
    _head.dwExtendedStyle = exStyle;
    _head.x = x;
    _head.y = y;
    _head.cx = cx;
    _head.cy = cy;
}

DialogTemplate& DialogTemplate::font(WORD points, const std::wstring& face) {
    _head.style |= DS_SETFONT;
    _points = points;
    _face = face;
    return *this;
}

DialogTemplate& DialogTemplate::item(WORD predefinedClass, const std::wstring& text, WORD id, DWORD style,
                                     short x, short y, short cx, short cy, DWORD exStyle) {
    _items.push_back(Item{DLGITEMTEMPLATE{style, exStyle, x, y, cx, cy, id}, predefinedClass, L"", text});
    return *this;
}

DialogTemplate& DialogTemplate::item(const std::wstring& className, const std::wstring& text, WORD id,
                                     DWORD style, short x, short y, short cx, short cy, DWORD exStyle) {
    _items.push_back(Item{DLGITEMTEMPLATE{style, exStyle, x, y, cx, cy, id}, 0, className, text});
    return *this;
}

std::vector<uint8_t> DialogTemplate::bytes() const {
    std::vector<uint8_t> out;
    DLGTEMPLATE head = _head;
    head.cdit = WORD(_items.size());
    putRaw(out, head);
    put16(out, 0); // no menu
    put16(out, 0); // the dialog class
    putText(out, _title);
    if (head.style & DS_SETFONT) {
        put16(out, _points);
        putText(out, _face);
    }
    for (const Item& it : _items) {
        alignTo4(out);
        putRaw(out, it.head);
        if (it.ordinal) {
            put16(out, 0xFFFF);
            put16(out, it.ordinal);
        } else {
            putText(out, it.className);
        }
        putText(out, it.text);
        put16(out, 0); // no creation data
    }
    return out;
}

LPCDLGTEMPLATEW DialogTemplate::get() {
    std::vector<uint8_t> b = bytes();
    _storage.assign((b.size() + 3) / 4, 0);
    memcpy(_storage.data(), b.data(), b.size());
    return reinterpret_cast<LPCDLGTEMPLATEW>(_storage.data());
}

} // namespace platform
