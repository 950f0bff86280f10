// The EGL context on windows of the layer: initialisation and its refusals, the configuration fallback,
// surface recreation on resize, error texts, and frames reaching only the window's visible region.
#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include "GlTestSupport.h"
#include "foundation/core/AutoreleasePool.h"
#include "map/gl/EglContext.h"
#include "platform/egl.h"

using gltest::captureConsole;

namespace {

class EglContextTest : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        _pool = new AutoreleasePoolScope();
        _spy = new testui::MessageSpy();
    }
    void TearDown() override {
        delete _spy;
        delete _pool;
        testui::UiTest::TearDown();
    }

    EglContext* initOn(HWND window) {
        EglContext* context = EglContext::create();
        HDC dc = GetDC(window);
        bool ok = context->init(window, dc);
        gltest::keepDriverLoaded();
        ReleaseDC(window, dc);
        return ok ? context : nullptr;
    }

    void clearFrame(float r, float g, float b) {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    testui::MessageSpy* _spy = nullptr;
    AutoreleasePoolScope* _pool = nullptr;
};

TEST_F(EglContextTest, RefusesNullHandlesAndASecondInit) {
    HWND window = _spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
    EglContext* context = EglContext::create();
    std::string out = captureConsole([&] { EXPECT_FALSE(context->init(nullptr, GetDC(window))); });
    EXPECT_NE(out.find("ERROR:Invalid hWnd or hDC"), std::string::npos) << out;
    EXPECT_FALSE(context->isInitialized());

    HDC dc = GetDC(window);
    out = captureConsole([&] { ASSERT_TRUE(context->init(window, dc)); });
    gltest::keepDriverLoaded();
    EXPECT_NE(out.find("egl version : 1."), std::string::npos) << out;
    EXPECT_NE(out.find("matching config count : "), std::string::npos) << out;
    EXPECT_GE(context->colorBits(), 16);
    EGLSurface surface = context->surface();
    out = captureConsole([&] { EXPECT_TRUE(context->init(window, dc)); });
    EXPECT_NE(out.find("WARN :Already inited!!"), std::string::npos) << out;
    EXPECT_EQ(context->surface(), surface);
    ReleaseDC(window, dc);

    context->makeCurrent(true);
    EXPECT_EQ(currentEglContext(), context);
    context->makeCurrent(false);
    EXPECT_EQ(currentEglContext(), nullptr);
    // Terminated, it may be initialised again.
    context->terminate();
    EXPECT_FALSE(context->isInitialized());
    EXPECT_NE(initOn(window), nullptr);
}

TEST_F(EglContextTest, FallsBackToTheNextConfigurationAndKeepsIt) {
    HWND window = _spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
    platform::eglFailWindowSurfaces(1);
    EglContext* context = nullptr;
    std::string out = captureConsole([&] { context = initOn(window); });
    ASSERT_NE(context, nullptr) << out;
    EXPECT_NE(out.find("EGL Error : A NativeWindowType argument does not refer to a valid native window."),
              std::string::npos)
        << out;
    EXPECT_EQ(context->configIndex(), 1);
    // Recreation tries only the configuration in use.
    SetWindowPos(window, nullptr, 0, 0, 100, 40, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_TRUE(context->recreateSurface());
    EXPECT_EQ(context->configIndex(), 1);
    EGLint width = 0, height = 0;
    eglQuerySurface(context->display(), context->surface(), EGL_WIDTH, &width);
    eglQuerySurface(context->display(), context->surface(), EGL_HEIGHT, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(currentEglContext(), context);
    context->terminate();
}

// The panorama host has a context of its own on the same display: ending it must leave the map's working.
TEST_F(EglContextTest, TerminatingOneContextLeavesAnotherWorking) {
    HWND mapWindow = _spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
    HWND otherWindow = _spy->create(WS_POPUP | WS_VISIBLE, 100, 0, 64, 64);
    testui::pump();
    EglContext* map = initOn(mapWindow);
    ASSERT_NE(map, nullptr);
    EglContext* other = initOn(otherWindow);
    ASSERT_NE(other, nullptr);
    other->makeCurrent(true);
    other->terminate();

    std::string out = captureConsole([&] { map->makeCurrent(true); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(currentEglContext(), map);
    clearFrame(0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(map->swapBuffers());
    EXPECT_EQ(testui::screen().at(30, 30), 0x00FF00u);
    map->terminate();
}

TEST_F(EglContextTest, ErrorTexts) {
    EXPECT_STREQ(EglContext::eglErrorText(EGL_BAD_ALLOC),
                 L"EGL failed to allocate resources for the requested operation.");
    EXPECT_STREQ(EglContext::eglErrorText(EGL_BAD_PARAMETER), L"One or more argument values are invalid.");
    EXPECT_STREQ(EglContext::eglErrorText(EGL_SUCCESS), L"UNKNOWN errorCode");
    EXPECT_STREQ(EglContext::eglErrorText(0x1234), L"UNKNOWN errorCode");
}

// A child window's frame shows only inside its visible region: not outside its rectangle, and not under
// a popup that overlaps it.
TEST_F(EglContextTest, SwapReachesOnlyTheVisibleRegion) {
    testui::SpyOptions grey;
    grey.background = 0x202020;
    HWND parent = _spy->create(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 300, nullptr, grey);
    HWND child = _spy->create(WS_CHILD | WS_VISIBLE, 50, 60, 120, 100, parent);
    testui::SpyOptions blue;
    blue.background = 0x0000FF;
    HWND popup = _spy->create(WS_POPUP | WS_VISIBLE, 140, 130, 60, 60, nullptr, blue);
    testui::pump();

    EglContext* context = initOn(child);
    ASSERT_NE(context, nullptr);
    context->makeCurrent(true);
    glViewport(0, 0, 120, 100);
    clearFrame(1.0f, 0.0f, 0.0f);
    // A green stripe along the bottom rows of the GL frame: it must land at the child's bottom.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 120, 10);
    clearFrame(0.0f, 1.0f, 0.0f);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(context->swapBuffers());

    platform::ScreenImage shot = testui::screen();
    testui::saveScreen("egl_child_swap");
    EXPECT_EQ(shot.at(60, 70), 0xFF0000u);   // inside the child, upper part
    EXPECT_EQ(shot.at(100, 155), 0x00FF00u); // the child's bottom rows
    EXPECT_EQ(shot.at(165, 150), 0x0000FFu); // under the popup: the popup stays
    EXPECT_EQ(shot.at(20, 20), 0x202020u);   // the parent outside the child
    EXPECT_EQ(shot.at(200, 100), 0x202020u); // right of the child
    EXPECT_TRUE(testui::solid(shot, RECT{50, 60, 140, 130}, 0xFF0000));
    EXPECT_TRUE(testui::solid(shot, RECT{50, 150, 140, 160}, 0x00FF00));
    context->terminate();
    (void)popup;
}

} // namespace
