// Shared set-up of the screen tests: a window system on the virtual clock, an EGL context for map
// captures, the map service pointed at a closed loopback port, and a recorder in place of the boxes.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/engine/EngineGlobals.h"
#include "map/camera/ViewConfiguration.h"
#include "map/gl/EglContext.h"
#include "platform/controls.h"
#include "screens/common/ScreenBox.h"
#include "ui_harness.h"

namespace screentest {

// Gives a screen test a desktop to run in and records what its screens ask the user. SetUp brings
// up the window system, a parent window and a GL context, then installs a hook that copies a
// message box into boxes and returns answer as the pressed button. A test therefore sets answer
// before the action and reads boxes after it. A derived fixture calls the base SetUp first and the
// base TearDown last, since its own windows need what lies between the two.
struct Box {
    std::wstring text;
    std::wstring title;
    int style;
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::start();
        platform::registerControlClasses();
        setServiceHosts(L"127.0.0.1:9", L"127.0.0.1:9");
        _spy = new testui::MessageSpy();
        _frame = _spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800);
        _glWindow = _spy->create(WS_POPUP, 0, 0, 64, 48);
        _dc = GetDC(_glWindow);
        _egl = EglContext::create();
        _egl->retain();
        ASSERT_TRUE(_egl->init(_glWindow, _dc));
        _egl->makeCurrent(true);
        ViewConfiguration::instance()->setSize(64, 48);
        glClearColor(0.2f, 0.6f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        setScreenBoxHook([this](const wchar_t* text, const wchar_t* title, int style, MessageBoxOptions*) {
            // A null text or title is recorded as an empty string, because a std::wstring cannot
            // be built from a null pointer.
            boxes.push_back({text ? text : L"", title ? title : L"", style});
            return answer;
        });
        testui::pump();
    }
    void TearDown() override {
        // The hook captures this, so it must go before the fixture does.
        setScreenBoxHook(nullptr);
        ViewConfiguration::instance()->setSize(kDefaultScreenWidth, kDefaultScreenHeight);
        Settings::destroyInstance();
        // Still null when SetUp stopped before creating the context.
        if (_egl) {
            _egl->terminate();
            _egl->release();
        }
        ReleaseDC(_glWindow, _dc);
        delete _spy;
        testui::stop();
    }

    AutoreleasePoolScope _pool;
    std::vector<Box> boxes;
    int answer = 0;
    testui::MessageSpy* _spy = nullptr;
    HWND _frame = nullptr;
    HWND _glWindow = nullptr;
    HDC _dc = nullptr;
    EglContext* _egl = nullptr;
};

} // namespace screentest
