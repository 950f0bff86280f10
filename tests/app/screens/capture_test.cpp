// Map capture: the JPEG written from the GL frame shows the frame upright and in its own colours.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "map/camera/ViewConfiguration.h"
#include "map/gl/EglContext.h"
#include "platform/fs.h"
#include "platform/imaging.h"
#include "screens/capture/MapCapture.h"
#include "ui_harness.h"

namespace {

// Draws a known two-colour frame into a small window through EGL, has the map capture write it as
// a JPEG, and decodes that file to check size, orientation and channel order. SetUp goes from
// window to device context to EGL context and makes the context current, which the GL calls in the
// tests depend on. TearDown ends the context before it gives back the device context and the
// window. The view size lives in a shared ViewConfiguration, so it is set to match the window and
// put back afterwards.
class MapCaptureTest : public ::testing::Test {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 48;
    void SetUp() override {
        testui::start();
        _spy = new testui::MessageSpy();
        _window = _spy->create(WS_POPUP | WS_VISIBLE, 0, 0, kW, kH);
        testui::pump();
        _dc = GetDC(_window);
        _egl = EglContext::create();
        // This reference is the one that TearDown releases.
        _egl->retain();
        ASSERT_TRUE(_egl->init(_window, _dc));
        _egl->makeCurrent(true);
        ViewConfiguration::instance()->setSize(kW, kH);
    }
    void TearDown() override {
        ViewConfiguration::instance()->setSize(kDefaultScreenWidth, kDefaultScreenHeight);
        if (_egl) {
            _egl->terminate();
            _egl->release();
        }
        ReleaseDC(_window, _dc);
        delete _spy;
        testui::stop();
    }
    static std::vector<uint8_t> readFile(const std::wstring& path) {
        std::ifstream in(platform::nativePath(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    AutoreleasePoolScope _pool;
    testui::MessageSpy* _spy = nullptr;
    HWND _window = nullptr;
    HDC _dc = nullptr;
    EglContext* _egl = nullptr;
};

TEST_F(MapCaptureTest, TheJpegShowsTheFrameUprightWithRedAndBlueInPlace) {
    // GL's rows count from the bottom: the upper half of the picture is GL y 24..47.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // glClear respects the scissor box, so the second clear paints just GL rows 24 to 47 red and
    // leaves rows 0 to 23 blue.
    glScissor(0, kH / 2, kW, kH / 2);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    ASSERT_TRUE(captureMapJpeg(L"\\map.jpg"));
    std::vector<uint8_t> bytes = readFile(L"\\map.jpg");
    platform::Image image;
    ASSERT_TRUE(platform::decodeImage(bytes.data(), bytes.size(), 0, 0, image));
    ASSERT_EQ(image.width, kW);
    ASSERT_EQ(image.height, kH);
    // JPEG is lossy, so each of the three colour bytes may be off by up to 24; the alpha byte is
    // ignored. Swapped red and blue would differ by 255 and fail.
    auto near = [](uint32_t argb, uint32_t rgb) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int((argb >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 24) {
                return false;
            }
        }
        return true;
    };
    // Away from the edge, where JPEG's blocks blur the two colours together.
    EXPECT_TRUE(near(image.pixel(kW / 2, 6), 0xFF0000)) << std::hex << image.pixel(kW / 2, 6);
    EXPECT_TRUE(near(image.pixel(kW / 2, kH - 6), 0x0000FF)) << std::hex << image.pixel(kW / 2, kH - 6);
}

TEST_F(MapCaptureTest, AnEmptyViewOrAnUnwritablePathFails) {
    EXPECT_FALSE(captureMapJpeg(L"\\missing folder\\map.jpg"));
    ViewConfiguration::instance()->setSize(0, 0);
    // This path lies in the root folder, where the first test could write, so the failure comes
    // from the 0 x 0 view.
    EXPECT_FALSE(captureMapJpeg(L"\\empty.jpg"));
}

} // namespace
