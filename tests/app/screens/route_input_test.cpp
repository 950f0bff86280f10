// The route search input on its own, over the route manager's points: what the fields show when it opens
// (the current position with GPS on, the placeholders without), a Back that empties "현재 위치" at once,
// typing that reaches the start field only, the swap keeping the placeholders in place, and a cancel that
// keeps a point the user changed but restores the rest.
#include "StoreTestSupport.h"
#include "core/Settings.h"
#include "platform/controls.h"
#include "screens/common/PageHelpers.h"
#include "screens/route/RouteSearchInput.h"
#include "ui_harness.h"

namespace {

class RouteInput : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        _pool = std::make_unique<AutoreleasePoolScope>();
        _core = new FakeCorePlatform();
        _core->setResourceDirectory(kProgramFolder);
        _core->setDocumentDirectory(kDocumentFolder);
        MapCore::getInstance()->set(_core);
        setModuleInstance(GetModuleHandleW(nullptr));
        LocalizedTextTable::instance()->initialize();
        setMapMode(kMapModeCarRoute);
        for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
            setRoutePointName(kind, nullptr);
            setRoutePointSet(kind, false);
        }
    }
    void TearDown() override {
        if (RouteSearchInput::current()) {
            ::DestroyWindow(RouteSearchInput::current()->m_hWnd);
            testui::pump();
        }
        Settings::instance()->setGpsEnabled(0);
        MapCore::getInstance()->set(nullptr);
        _core->release();
        setModuleInstance(nullptr);
        _pool.reset();
        testui::UiTest::TearDown();
    }

    void open(bool gps) {
        Settings::instance()->setGpsEnabled(gps ? 1 : 0);
        screen = RouteSearchInput::open(nullptr);
        ASSERT_NE(screen, nullptr);
        testui::pump();
    }
    static std::wstring text(HWND field) {
        wchar_t buffer[300] = {};
        GetWindowTextW(field, buffer, 300);
        return buffer;
    }
    static std::wstring name(int32_t kind) {
        BasicString* n = routePointName(kind);
        return n && n->c_str() ? n->c_str() : L"";
    }
    static void place(int32_t kind, const wchar_t* title, double x) {
        setRoutePoint(kind, BasicString::create(title), CoordPoint(x, 1100000, kCoordSystemCong));
    }

    RouteSearchInput* screen = nullptr;
    std::unique_ptr<AutoreleasePoolScope> _pool;
    FakeCorePlatform* _core = nullptr;
};

TEST_F(RouteInput, WithGpsOnTheMissingStartIsTheCurrentPositionAndOneBackEmptiesIt) {
    open(true);
    EXPECT_EQ(text(screen->startWindow()), L"현재 위치");
    EXPECT_EQ(name(kPointKindStart), L"현재 위치");
    EXPECT_FALSE(isRoutePointSet(kPointKindStart)) << "a name alone does not set a point";
    EXPECT_EQ(text(screen->endWindow()), L"도착:");
    SetFocus(screen->startWindow());
    testui::pump();
    SendMessageW(screen->startWindow(), WM_KEYDOWN, VK_BACK, 0);
    testui::pump();
    EXPECT_EQ(text(screen->startWindow()), L"");
}

TEST_F(RouteInput, WithGpsOffThePlaceholdersShowAndTypingGoesToTheStartOnly) {
    open(false);
    EXPECT_EQ(text(screen->startWindow()), L"출발:");
    EXPECT_EQ(text(screen->endWindow()), L"도착:");
    testui::typeText(L"서울");
    EXPECT_EQ(text(screen->startWindow()), L"서울");
    EXPECT_EQ(text(screen->endWindow()), L"도착:");
}

TEST_F(RouteInput, SwappingExchangesThePointsAndKeepsThePlaceholdersInTheirFields) {
    place(kPointKindStart, L"덕수궁", 500000);
    open(false);
    EXPECT_EQ(text(screen->startWindow()), L"덕수궁");
    SendMessageW(screen->m_hWnd, WM_COMMAND, RouteSearchInput::kSwapButtonId, 0);
    testui::pump();
    EXPECT_EQ(text(screen->endWindow()), L"덕수궁");
    // The start field took the focus for typing: its own placeholder went, the end's never came.
    EXPECT_EQ(text(screen->startWindow()), L"");
    EXPECT_EQ(GetFocus(), screen->startWindow());
    EXPECT_TRUE(isRoutePointSet(kPointKindEnd));
    EXPECT_FALSE(isRoutePointSet(kPointKindStart));
}

TEST_F(RouteInput, CancelKeepsAChangedPointAndRestoresAnUnchangedOne) {
    place(kPointKindStart, L"덕수궁", 500000);
    place(kPointKindEnd, L"명동성당", 502000);
    open(false);
    place(kPointKindStart, L"서울시청", 501000); // chosen while the screen was open
    SendMessageW(screen->m_hWnd, WM_COMMAND, RouteSearchInput::kCancelKey, 0);
    testui::pump();
    EXPECT_EQ(RouteSearchInput::current(), nullptr);
    EXPECT_EQ(name(kPointKindStart), L"서울시청");
    EXPECT_TRUE(isRoutePointSet(kPointKindStart));
    EXPECT_EQ(name(kPointKindEnd), L"명동성당");
    EXPECT_TRUE(isRoutePointSet(kPointKindEnd));
}

} // namespace
