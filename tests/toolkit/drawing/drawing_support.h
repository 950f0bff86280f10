// Fixtures of the toolkit's drawing tests: a canvas whose pixels are read directly, and a resource module
// of small generated bitmaps and PNGs with known colours, installed as the program's resources.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "platform/classlib.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/imaging.h"
#include "platform/resources.h"

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace toolkittest {

// 0x00RRGGBB as the canvas reads it, from a COLORREF.
inline uint32_t rgb(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

struct Canvas {
    Canvas(int w, int h, COLORREF fill = 0xFFFFFF) : width(w), height(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        clear(fill);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, width, height};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    uint32_t at(int x, int y) const { return static_cast<const uint32_t*>(bits)[y * width + x] & 0xFFFFFF; }
    // The box of pixels that differ from the colour (0x00RRGGBB); empty when none do.
    RECT inkBox(uint32_t background, RECT within) const {
        RECT r{within.right, within.bottom, within.left, within.top};
        for (int y = within.top; y < within.bottom; ++y) {
            for (int x = within.left; x < within.right; ++x) {
                if (at(x, y) != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
            }
        }
        if (r.right <= r.left) {
            r = RECT{0, 0, 0, 0};
        }
        return r;
    }
    RECT inkBox(uint32_t background) const { return inkBox(background, RECT{0, 0, width, height}); }

    int width;
    int height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void* bits = nullptr;
};

// A picture for a resource: pixel (x, y) -> 0xAARRGGBB.
using Painter = std::function<uint32_t(int x, int y)>;

// Generated resources under their ids; the module becomes the class library's resource instance, so the
// toolkit finds them as the program's own.
class Resources {
public:
    explicit Resources(const wchar_t* module = L"toolkit-test") : _module(module) {}
    ~Resources() {
        if (_registered) {
            platform::unregisterResourceTable(&_table);
            setClassLibResourceInstance(nullptr);
        }
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // A 32-bit BI_RGB packed DIB, bottom-up as bitmap files are.
    void bitmap(WORD id, int w, int h, const Painter& paint) {
        std::vector<uint8_t> data(sizeof(BITMAPINFOHEADER) + (size_t)w * h * 4);
        BITMAPINFOHEADER hdr{};
        hdr.biSize = sizeof hdr;
        hdr.biWidth = w;
        hdr.biHeight = h;
        hdr.biPlanes = 1;
        hdr.biBitCount = 32;
        std::memcpy(data.data(), &hdr, sizeof hdr);
        uint8_t* px = data.data() + sizeof hdr;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t c = paint(x, y);
                uint8_t* p = px + ((size_t)(h - 1 - y) * w + x) * 4;
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
                p[3] = 0;
            }
        }
        add(nullptr, 2, id, std::move(data));
    }
    void png(WORD id, int w, int h, const Painter& paint) {
        std::vector<uint8_t> pixels((size_t)w * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t c = paint(x, y);
                uint8_t* p = pixels.data() + ((size_t)y * w + x) * 4;
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
                p[3] = (c >> 24) & 0xFF;
            }
        }
        std::vector<uint8_t> out;
        EXPECT_TRUE(platform::encodePng(pixels.data(), w, h, w * 4, out));
        add(L"PNG", 0, id, std::move(out));
    }
    void string(WORD id, const std::wstring& text) { _strings.push_back({id, text}); }
    // Registers what was added; call once, after the last resource.
    HINSTANCE install() {
        _items.clear();
        for (auto& b : _blobs) {
            _items.push_back({b.type, b.typeId, nullptr, b.id, b.data.data(), b.data.size()});
        }
        _strings.sort([](const Str& a, const Str& b) { return a.id < b.id; });
        _stringItems.clear();
        for (auto& s : _strings) {
            _stringItems.push_back({s.id, s.text.c_str(), s.text.size()});
        }
        _table = platform::ResourceTable{_module, _items.data(), _items.size(), _stringItems.data(),
                                         _stringItems.size()};
        HINSTANCE module = platform::registerResourceTable(&_table);
        _registered = true;
        setClassLibResourceInstance(module);
        return module;
    }

private:
    struct Blob {
        const wchar_t* type;
        WORD typeId;
        WORD id;
        std::vector<uint8_t> data;
    };
    struct Str {
        WORD id;
        std::wstring text;
    };
    void add(const wchar_t* type, WORD typeId, WORD id, std::vector<uint8_t> data) {
        _blobs.push_back({type, typeId, id, std::move(data)});
    }
    const wchar_t* _module;
    std::list<Blob> _blobs;
    std::list<Str> _strings;
    std::vector<platform::ResourceItem> _items;
    std::vector<platform::ResourceString> _stringItems;
    platform::ResourceTable _table{};
    bool _registered = false;
};

// Collects the debug output while it lives.
class DebugLog {
public:
    DebugLog() {
        platform::setDebugSink([this](const std::wstring& s) { _text += s; });
    }
    ~DebugLog() { platform::setDebugSink(nullptr); }
    const std::wstring& text() const { return _text; }

private:
    std::wstring _text;
};

inline Painter solid(uint32_t argb) {
    return [argb](int, int) { return argb; };
}

} // namespace toolkittest
