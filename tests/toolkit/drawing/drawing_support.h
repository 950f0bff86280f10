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

#include "dib_canvas.h"
#include "generated_images.h"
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

using Canvas = testsupport::DibCanvas;

// A picture for a resource: pixel (x, y) -> 0xAARRGGBB.
using Painter = testsupport::Painter;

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
        add(nullptr, 2, id, testsupport::packedDib(w, h, paint));
    }
    void png(WORD id, int w, int h, const Painter& paint) {
        add(L"PNG", 0, id, testsupport::pngFile(w, h, paint));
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
