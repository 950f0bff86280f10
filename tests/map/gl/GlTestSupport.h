// Shared fixture of the GL tests: a window of the layer with the engine's EGL context current on it (a
// Mesa pbuffer behind, llvmpipe without a GPU), the program pushed and the view's ortho projection set,
// an autorelease pool, and read-backs in GL coordinates (origin bottom left).
#pragma once

#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "map/gl/EglContext.h"
#include "map/gl/Gles2Program.h"
#include "map/graphics/Graphics2D.h"
#include "map/graphics/GraphicsContext.h"
#include "map/graphics/MapGraphicsRendererOpenGles2.h"
#include "platform/console.h"
#include "ui_harness.h"

// Mesa's software driver keeps allocations for the process and is unloaded at eglTerminate, which leaves
// the leak checker with frames it cannot name. The tests keep it loaded and leave its allocations out.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libglapi\n";
}

namespace gltest {

// Call with an EGL display initialised.
inline void keepDriverLoaded() {
    static bool kept = false;
    if (kept) {
        return;
    }
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        size_t slash = line.find('/');
        if (slash != std::string::npos && line.find("_dri.so") != std::string::npos) {
            kept = dlopen(line.substr(slash).c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;
            return;
        }
    }
}

struct Rgba {
    int r, g, b, a;
};

inline bool near(const Rgba& p, int r, int g, int b, int tolerance = 1) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

inline ::testing::AssertionResult rgbNear(const Rgba& p, int r, int g, int b, int tolerance = 1) {
    if (near(p, r, g, b, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ") is not (" << r << ", " << g
           << ", " << b << ") +-" << tolerance;
}

// Runs body with the console captured and answers what was written.
template <class F> std::string captureConsole(F body) {
    platform::beginConsoleCapture();
    body();
    return platform::endConsoleCapture();
}

class GlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 256;

    void SetUp() override {
        testui::start(480, 800);
        _pool = new AutoreleasePoolScope();
        _spy = new testui::MessageSpy(); // after start: the window system starts afresh there
        _window = _spy->create(WS_POPUP | WS_VISIBLE, 0, 0, _surfaceWidth, _surfaceHeight);
        testui::pump();
        _dc = GetDC(_window);
        _egl = EglContext::create();
        _egl->retain();
        ASSERT_TRUE(_egl->init(_window, _dc));
        keepDriverLoaded();
        _egl->makeCurrent(true);
        _renderer = MapGraphicsRendererOpenGles2::create();
        _renderer->retain();
        _renderer->initGlState();
        ASSERT_NE(Gles2Program::current(), nullptr);
        _renderer->onViewSizeChanged(FloatPair(_surfaceWidth, _surfaceHeight));
        setCurrentGraphicsContext(GraphicsContextOpenGles2::create());
        _graphics = Graphics2D::create();
        _graphics->retain();
    }

    void TearDown() override {
        releaseAndClear(_graphics);
        setCurrentGraphicsContext(nullptr);
        if (_renderer) {
            _renderer->terminate();
        }
        releaseAndClear(_renderer);
        delete _pool; // drains what the test made while the context is still current
        _pool = nullptr;
        if (_egl) {
            _egl->terminate();
        }
        releaseAndClear(_egl);
        if (_dc) {
            ReleaseDC(_window, _dc);
        }
        delete _spy;
        _spy = nullptr;
        testui::stop();
    }

    // Clears to an opaque colour (0..255).
    void clearTo(int r, int g, int b) {
        glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    Rgba pixel(int x, int y) {
        uint8_t p[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Rgba{p[0], p[1], p[2], p[3]};
    }

    // The whole surface, bottom row first.
    std::vector<uint8_t> frame() {
        std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    // A fixture of another surface size sets these in its constructor (frame() reads kWidth x kHeight).
    int _surfaceWidth = kWidth;
    int _surfaceHeight = kHeight;
    testui::MessageSpy* _spy = nullptr;
    HWND _window = nullptr;
    HDC _dc = nullptr;
    EglContext* _egl = nullptr;
    MapGraphicsRendererOpenGles2* _renderer = nullptr;
    Graphics2D* _graphics = nullptr;
    AutoreleasePoolScope* _pool = nullptr;
};

} // namespace gltest
