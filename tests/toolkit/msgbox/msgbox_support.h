// Fixtures of the message-box tests: a resource module with the box's templates, plain-coloured images
// and the product name; a host that counts the map frames drawn at once; and a script of steps that run
// inside the box's own message loop, each after its delay on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <list>
#include <vector>

#include "generated_images.h"
#include "platform/classlib.h"
#include "platform/dialog.h"
#include "platform/imaging.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "toolkit/ToolkitHost.h"
#include "ui_harness.h"

namespace msgboxtest {

// Colours of the generated images (0x00RRGGBB).
constexpr uint32_t kTop = 0x203060, kSeparator = 0x405080, kBody = 0xF0F0F0, kBottom = 0x304070;
constexpr uint32_t kFrames[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
constexpr uint32_t kButton = 0xC0C0C0, kButtonPressed = 0x303030, kUnchecked = 0xA0A0A0, kChecked = 0x10A010;
constexpr uint32_t kMap = 0x808080;

class BoxResources {
public:
    BoxResources() {
        for (WORD id : {365, 366}) {
            platform::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 100, 100);
            t.font(8, L"MS Shell Dlg");
            add(nullptr, 5, id, t.bytes());
        }
        png(622, 404, 74, kTop);
        png(623, 404, 5, kSeparator);
        png(624, 404, 10, kBody);
        png(625, 404, 20, kBottom);
        for (int i = 0; i < 4; ++i) {
            png(678 + i, 54, 54, kFrames[i]);
        }
        bitmap(371, 168, 52, kButton);
        bitmap(367, 168, 52, kButtonPressed);
        bitmap(673, 30, 30, kUnchecked);
        bitmap(672, 30, 30, kChecked);
        for (auto& b : _blobs) {
            _items.push_back({b.type, b.typeId, nullptr, b.id, b.data.data(), b.data.size()});
        }
        _table = platform::ResourceTable{L"msgbox-test", _items.data(), _items.size(), nullptr, 0};
        setClassLibResourceInstance(platform::registerResourceTable(&_table));
        // The string table is the program's own.
        _stringTable = platform::ResourceTable{nullptr, nullptr, 0, _strings, 1};
        platform::registerResourceTable(&_stringTable);
    }
    ~BoxResources() {
        platform::unregisterResourceTable(&_stringTable);
        platform::unregisterResourceTable(&_table);
        setClassLibResourceInstance(nullptr);
    }

private:
    struct Blob {
        const wchar_t* type;
        WORD typeId;
        WORD id;
        std::vector<uint8_t> data;
    };
    void add(const wchar_t* type, WORD typeId, WORD id, std::vector<uint8_t> data) {
        _blobs.push_back({type, typeId, id, std::move(data)});
    }
    // Opaque in the PNGs; the bitmaps' alpha bytes stay 0.
    void png(WORD id, int w, int h, uint32_t rgb) {
        add(L"PNG", 0, id, testsupport::pngFile(w, h, [rgb](int, int) { return 0xFF000000 | rgb; }));
    }
    void bitmap(WORD id, int w, int h, uint32_t rgb) {
        add(nullptr, 2, id, testsupport::packedDib(w, h, [rgb](int, int) { return rgb; }));
    }
    std::list<Blob> _blobs;
    std::vector<platform::ResourceItem> _items;
    platform::ResourceString _strings[1] = {{1, L"Kivo 지도", 7}};
    platform::ResourceTable _table{};
    platform::ResourceTable _stringTable{};
};

class FrameHost : public ToolkitHost {
public:
    bool pumpMessage() override {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        return true;
    }
    const MSG& messageRecord() const override { return msg; }
    void tick() override {}
    HWND mainFrameWindow() const override { return mainFrame; }
    void renderMapFrameNow() override { ++framesDrawn; }

    MSG msg{};
    HWND mainFrame = nullptr;
    int framesDrawn = 0;
};

// Lets a modal loop that blocks move the virtual clock on to the next timer (never back: a step may have
// jumped it past timers not yet handled). platform::setWaitHook(nullptr) ends it.
inline void moveTheClockWhileLoopsWait() {
    platform::setWaitHook([](uint32_t timeoutMs) {
        uint64_t due = timeoutMs ? platform::nextTimerDueMs() : 0;
        if (due > GetTickCount()) {
            platform::setVirtualClock(due);
        }
    });
}

// Steps run one after another by a timer of a window of the test; each step's timer is armed before the
// step runs, so a step may itself open a box whose loop then plays the following steps.
class Script {
public:
    explicit Script(testui::MessageSpy& spy, HWND window) : _window(window) {
        spy.setHandler(window, [this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_TIMER || wParam != kTimer) {
                return std::nullopt;
            }
            KillTimer(_window, kTimer);
            if (!_steps.empty()) {
                auto step = std::move(_steps.front());
                _steps.pop_front();
                armNext();
                step.second();
            }
            return 0;
        });
    }
    // Runs `step` `delayMs` after the previous step (or after the next message wait, for the first).
    Script& then(uint64_t delayMs, std::function<void()> step) {
        _steps.emplace_back(delayMs, std::move(step));
        if (_steps.size() == 1) {
            armNext();
        }
        return *this;
    }
    bool finished() const { return _steps.empty(); }

private:
    static constexpr UINT_PTR kTimer = 0x5C;
    void armNext() {
        if (!_steps.empty()) {
            SetTimer(_window, kTimer, (UINT)std::max<uint64_t>(_steps.front().first, 10), nullptr);
        }
    }
    HWND _window;
    std::deque<std::pair<uint64_t, std::function<void()>>> _steps;
};

} // namespace msgboxtest
