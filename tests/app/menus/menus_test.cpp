/*
 * Drives the real main frame with posted messages, taps and held presses, and checks its toolbar,
 * popup menus, input screens and web page screen. The MapScreen fixture builds a new frame over
 * new settings for each test, starting in search mode. Rows are tapped at points worked out from a
 * list of row heights, so those lists have to agree with the menus' models. Effects are read back
 * from window handles, settings, the map mode and screen pixels. Results that come from other
 * threads are awaited with pumpUntil, and the route and search managers are singletons, so a test
 * that fills them clears them again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/App.h"
#include "core/MainFrame.h"
#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineGlobals.h"
#include "map/camera/MapViewUiModel.h"
#include "map/layer/LayerRegistry.h"
#include "map/view/MapViewManager.h"
#include "msgbox_support.h"
#include "platform/controls.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "real_time.h"
#include "screens/menu/MenuBuilders.h"
#include "screens/menu/MenuEntryPage.h"
#include "screens/route/RouteSearchInput.h"
#include "screens/search/PlaceSearchInput.h"
#include "services/route/RouteManager.h"
#include "standin/Pages.h"
#include "standin/StandinProcess.h"
#include "toolkit/CaptionRows.h"
#include "toolkit/GdiKit.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/menu/PopupMenu.h"
#include "ui_harness.h"

namespace {

RECT windowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

POINT centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Pumps until the condition holds (the popup's closer thread, the HTTP workers and the stand-in run in
// real time); false when it did not within the generous limit.
template <class Condition> bool pumpUntil(Condition done) {
    // Messages already queued are handled before the first check. The second callback pumps
    // between checks, because what the threads hand to the window thread takes effect when its
    // messages run.
    testui::pump();
    return testsupport::waitUntil(done, [] { testui::pump(); });
}

class MapScreen : public testui::UiTest {
protected:
    // The settings and the map mode are set before the frame is created, so the toolbar comes up
    // with its place search button on; the drawing test relies on that. The hook captures this
    // fixture, so TearDown has to remove it.
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::startShell();
        Settings::destroyInstance();
        setMapMode(kMapModeSearch);
        MainFrame::setNotAvailableHook([this](UINT command) { notAvailable.push_back(command); });
        frame = std::make_unique<MainFrame>();
        RECT r{0, 52, 480, 748};
        ASSERT_NE(frame->Create(nullptr, r, L"Kivo 지도", WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
                  nullptr);
        // The long-press test recognises its menu by the foreground window no longer being the
        // frame, so the frame has to be in front to begin with.
        SetForegroundWindow(frame->m_hWnd);
        testui::pump();
    }
    // Screens are cleared while the frame they may have been opened for still exists. The hook
    // stays until the frame is gone. The autorelease pool goes after the layers have stopped and
    // the queue is pumped, so that objects released on the way still have a pool.
    void TearDown() override {
        ScreenManager::instance().clear();
        frame.reset();
        MainFrame::setNotAvailableHook(nullptr);
        Settings::destroyInstance();
        LayerRegistry::instance()->stop();
        testui::pump();
        destroyGlobalAutoreleasePool();
        testui::UiTest::TearDown();
    }

    MainToolbar& toolbar() { return frame->toolbar(); }
    POINT buttonCentre(UINT id) { return centre(windowRect(toolbar().button(id).m_hWnd)); }
    void tapButton(UINT id) {
        const POINT at = buttonCentre(id);
        testui::tap(at.x, at.y);
    }
    // The input screen a button or command opened: 1 place search, 2 route; 0 for none. It is closed.
    static int closeInputScreen() {
        // Should both screens be open, both are closed and the route's 2 is returned. Tests that
        // tap the toolbar again depend on the closing, since an open input screen would be in the
        // way.
        int shown = 0;
        if (PlaceSearchInput* place = PlaceSearchInput::current()) {
            shown = 1;
            DestroyWindow(place->m_hWnd);
        }
        if (RouteSearchInput* route = RouteSearchInput::current()) {
            shown = 2;
            DestroyWindow(route->m_hWnd);
        }
        testui::pump();
        return shown;
    }
    // The screen point of a menu's row, by its index, from the rows' heights.
    static POINT rowPoint(HWND menu, const std::vector<int>& heights, int index) {
        const RECT r = windowRect(menu);
        int top = 0;
        for (int i = 0; i < index; ++i) {
            top += heights[static_cast<size_t>(i)];
        }
        // Adds the heights of the rows before the index and half of the row's own. For index 3 of
        // the main menu that is 11 + 70 + 70 = 151, plus 35, so 186 below the menu's top. The
        // index has to lie within the list.
        return POINT{r.left + 100, r.top + top + heights[static_cast<size_t>(index)] / 2};
    }

    std::unique_ptr<MainFrame> frame;
    std::vector<UINT> notAvailable;
};

TEST_F(MapScreen, TheMainMenuHangsFromTheRightEdgeAboveItsPanelAndToggles) {
    ::PostMessageW(frame->m_hWnd, WM_USER, 0, 0); // the right soft key
    testui::pump();
    HWND menu = toolbar().mainMenuWindow();
    ASSERT_TRUE(menu && IsWindowVisible(menu));
    RECT panel{};
    toolbar().panelRect(&panel);
    const RECT r = windowRect(menu);
    // Eight rows of 70 between two spacers of 11 make 582, the same rows that the next test lists
    // as its model.
    EXPECT_EQ(r.bottom - r.top, 2 * 11 + 8 * 70);
    EXPECT_EQ(r.right, 480);
    EXPECT_EQ(r.bottom, panel.top);

    HDC dc = GetDC(frame->m_hWnd);
    int widest = 0;
    {
        // The text has to be measured with the menu's own font selected, or the widths would
        // differ from the menu's. The font selector works on the device context, so its block ends
        // before the context is released.
        FontSelector font(dc);
        font.select(kPopupMenuFontHeight, FW_NORMAL);
        for (const wchar_t* label : {L"지도이미지 저장", L"CCTV 보기", L"환경설정"}) {
            SIZE size{};
            GetTextExtentPoint32W(dc, label, static_cast<int>(wcslen(label)), &size);
            widest = std::max(widest, static_cast<int>(size.cx));
        }
    }
    ReleaseDC(frame->m_hWnd, dc);
    // The menu is as wide as its widest label plus a fixed 100, so a new label longer than the
    // three measured here would have to join the list.
    EXPECT_EQ(r.right - r.left, widest + 100);

    ::PostMessageW(frame->m_hWnd, WM_USER, 0, 0);
    testui::pump();
    EXPECT_FALSE(IsWindow(menu));
}

TEST_F(MapScreen, AMainMenuRowSendsItsCommandOnceAndSpacersNothing) {
    ::PostMessageW(frame->m_hWnd, WM_USER, 0, 0);
    testui::pump();
    HWND menu = toolbar().mainMenuWindow();
    ASSERT_TRUE(menu);
    // Indices 0 and 9 are the spacers, the eight between them the commands. The heights add up to
    // the 582 checked in the test before.
    const std::vector<int> model{11, 70, 70, 70, 70, 70, 70, 70, 70, 11};
    for (int spacer : {0, 9}) {
        const POINT at = rowPoint(menu, model, spacer);
        testui::tap(at.x, at.y);
        EXPECT_TRUE(IsWindowVisible(menu)) << spacer;
    }
    const POINT route = rowPoint(menu, model, 3); // "길찾기"
    testui::tap(route.x, route.y);
    // After a choice the popup's closer thread ends the menu in real time, so a single pump would
    // not do, unlike when the menu is toggled shut.
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(menu); }));
    EXPECT_TRUE(notAvailable.empty());
    EXPECT_EQ(closeInputScreen(), 2) << "the route input opens";
}

TEST_F(MapScreen, TheMapTypeButtonTwiceClosesItsMenuAndAChosenKindIsSaved) {
    // Starts from the normal map alone, so the switch to the aerial map shows in both flags at the
    // end.
    Settings* settings = Settings::instance();
    settings->setNormalMap(1);
    settings->setAerialMap(0);
    settings->setHybridMap(0);
    tapButton(MainToolbar::kMapTypeButton);
    HWND menu = toolbar().mapTypeMenuWindow();
    ASSERT_TRUE(menu && IsWindowVisible(menu));
    RECT button{};
    toolbar().toolbarRect(&button);
    EXPECT_EQ(windowRect(menu).bottom, button.top);
    // The second tap falls on the button outside the open menu. It has to close the menu without
    // opening another and without changing the kind of map.
    tapButton(MainToolbar::kMapTypeButton);
    EXPECT_FALSE(IsWindow(menu));
    EXPECT_TRUE(settings->isNormalMap());

    tapButton(MainToolbar::kMapTypeButton);
    menu = toolbar().mapTypeMenuWindow();
    ASSERT_TRUE(menu);
    // Indices 0 and 4 are the group headings, 1 to 3 and 5 to 7 the choices, and 8 the strip at
    // the bottom. Index 2 is tapped at 36 + 49 + 25 = 110 below the menu's top.
    const std::vector<int> model{36, 49, 50, 50, 36, 49, 50, 50, 3};
    const POINT header = rowPoint(menu, model, 0);
    testui::tap(header.x, header.y);
    EXPECT_TRUE(IsWindowVisible(menu));
    const POINT aerial = rowPoint(menu, model, 2); // "셀레스토"
    testui::tap(aerial.x, aerial.y);
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(menu); }));
    EXPECT_TRUE(settings->isAerialMap());
    EXPECT_FALSE(settings->isNormalMap());
}

TEST_F(MapScreen, ATapOnTheMapClosesAMenuWithoutACommand) {
    tapButton(MainToolbar::kMapTypeButton);
    HWND menu = toolbar().mapTypeMenuWindow();
    ASSERT_TRUE(menu);
    // Read before the tap, because the check is that the setting stays as it was, whichever value
    // it had.
    const bool aerial = Settings::instance()->isAerialMap();
    testui::tap(40, 200);
    EXPECT_FALSE(IsWindow(menu));
    EXPECT_EQ(Settings::instance()->isAerialMap(), aerial);
    tapButton(MainToolbar::kMapTypeButton); // the stale handle does not swallow the next tap
    EXPECT_TRUE(IsWindow(toolbar().mapTypeMenuWindow()));
}

TEST(MapTypeMenu, ItsRadioRowsAreCheckedFromTheSettings) {
    // Rows 1 to 3 stand for normal, aerial and hybrid, rows 5 to 7 for no layer, panorama and
    // traffic. One of each group is set per case, so two rows are checked: aerial with traffic
    // gives 2 and 7.
    struct Case {
        bool normal, aerial, hybrid, none, panorama, traffic;
        std::vector<int> checked; // row indices
    };
    const Case cases[] = {
        {false, true, false, false, false, true, {2, 7}},
        {true, false, false, true, false, false, {1, 5}},
        {false, false, true, false, true, false, {3, 6}},
    };
    for (const Case& c : cases) {
        // Each case fills a settings object of its own and passes it to the menu builder, so the
        // shared instance plays no part.
        Settings settings;
        settings.setNormalMap(c.normal);
        settings.setAerialMap(c.aerial);
        settings.setHybridMap(c.hybrid);
        settings.setLayerNone(c.none);
        settings.setPanoramaLayer(c.panorama);
        settings.setTrafficLayer(c.traffic);
        std::unique_ptr<MenuModel> menu(makeMapTypeMenuModel(settings));
        ASSERT_EQ(menu->itemCount(), 9);
        std::vector<int> checked;
        for (int i = 0; i < menu->itemCount(); ++i) {
            if (menu->itemAt(i)->isChecked()) {
                checked.push_back(i);
            }
        }
        EXPECT_EQ(checked, c.checked);
    }
}

TEST_F(MapScreen, AHeldFingerOpensTheLongPressMenuWhereItRests) {
    testui::press(120, 150);
    // The frames that run while the finger rests find the hold long enough.
    for (int i = 0; i < 40 && GetForegroundWindow() == frame->m_hWnd; ++i) {
        // Moves the clock in steps of 60, up to 40 times or 2400 in all, and stops as soon as the
        // menu has taken the foreground. If it never does, the assertion on the window below
        // fails.
        testui::advance(60);
    }
    testui::release(120, 150);
    HWND menu = GetForegroundWindow();
    ASSERT_NE(menu, frame->m_hWnd);
    const RECT r = windowRect(menu);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 150);
    // Seven rows of 70 and two spacers of 11 make 512. The menu's top left corner is the very
    // point that was pressed.
    EXPECT_EQ(r.bottom - r.top, 2 * 11 + 7 * 70);
    EXPECT_TRUE(IsWindowVisible(menu)) << "the release that ends the hold chooses nothing";
    testui::tap(5, 600); // outside: closes it
    EXPECT_FALSE(IsWindow(menu));
}

TEST_F(MapScreen, TheLongPressMenuFlipsAtTheScreenEdges) {
    HWND view = frame->mapView().m_hWnd;
    struct Case {
        float x, y;
        bool left, above;
    };
    // A menu 512 high still fits below y = 40 but not below y = 560, where its bottom edge has to
    // meet the finger instead. At x = 460 there is no room to the right, so its right edge does.
    const Case cases[] = {{50, 40, false, false}, {460, 40, true, false}, {50, 560, false, true}};
    for (const Case& c : cases) {
        // The menu is built straight from the stored touch position, without a press. That
        // position is in the view's coordinates, so it is converted to the screen's before it is
        // compared with the window's edges.
        MapViewUiModel::instance()->setTouchPosition(Coordinate(c.x, c.y, 0));
        HWND menu = buildMapContextMenu(frame->m_hWnd, view);
        testui::pump();
        ASSERT_TRUE(menu);
        POINT touch{static_cast<LONG>(c.x), static_cast<LONG>(c.y)};
        ClientToScreen(view, &touch);
        const RECT r = windowRect(menu);
        EXPECT_EQ(c.left ? r.right : r.left, touch.x) << c.x << "," << c.y;
        EXPECT_EQ(c.above ? r.bottom : r.top, touch.y) << c.x << "," << c.y;
        DestroyWindow(menu);
        testui::pump();
    }
}

TEST_F(MapScreen, TheToolbarKeepsItsModeButtonsInStepWithTheMapMode) {
    struct Case {
        UINT button;
        int32_t mode;
        bool search, car, transit;
    };
    // The cases run in order on one frame, so each begins in the mode the one before it left. The
    // third taps a button that is already on and must not switch it off.
    const Case cases[] = {
        {MainToolbar::kCarRouteButton, kMapModeCarRoute, false, true, false},
        {MainToolbar::kTransitRouteButton, kMapModeTransitRoute, false, false, true},
        {MainToolbar::kTransitRouteButton, kMapModeTransitRoute, false, false, true}, // again: stays on
        {MainToolbar::kPlaceSearchButton, kMapModeSearch, true, false, false},
    };
    for (const Case& c : cases) {
        notAvailable.clear();
        tapButton(c.button);
        EXPECT_EQ(getMapMode(), c.mode) << c.button;
        EXPECT_EQ(toolbar().button(MainToolbar::kPlaceSearchButton).isChecked() != 0, c.search) << c.button;
        EXPECT_EQ(toolbar().button(MainToolbar::kCarRouteButton).isChecked() != 0, c.car) << c.button;
        EXPECT_EQ(toolbar().button(MainToolbar::kTransitRouteButton).isChecked() != 0, c.transit) << c.button;
        // Without results or route points the mode's input screen opens.
        EXPECT_EQ(closeInputScreen(), c.search ? 1 : 2) << c.button;
    }
    toolbar().setMode(kMapModeNone);
    for (UINT id :
         {MainToolbar::kPlaceSearchButton, MainToolbar::kCarRouteButton, MainToolbar::kTransitRouteButton}) {
        EXPECT_FALSE(toolbar().button(id).isChecked()) << id;
    }
    // With no results to show, the call returns false even when passed true, and the results
    // button stays hidden.
    EXPECT_FALSE(toolbar().refreshResultsState(true));
    EXPECT_FALSE(IsWindowVisible(toolbar().button(MainToolbar::kResultsButton).m_hWnd));
}

TEST_F(MapScreen, TheCarRouteButtonWithBothPointsSetSearchesAtOnce) {
    RouteManager* routes = RouteManager::instance();
    // Both points are set straight in the route manager, which is what lets the button start a
    // search instead of asking for input. The test waits for the search to end, not for it to
    // succeed.
    routes->setPointCoordinate(kPointKindStart, CoordPoint(500000, 1100000, kCoordSystemCong));
    routes->setPointCoordinate(kPointKindEnd, CoordPoint(501000, 1101000, kCoordSystemCong));
    tapButton(MainToolbar::kCarRouteButton);
    EXPECT_EQ(getMapMode(), kMapModeCarRoute);
    EXPECT_EQ(closeInputScreen(), 0) << "no input screen when the search could start";
    // The toolbar hears the search's end once, then lets go of the route manager.
    EXPECT_TRUE(pumpUntil([&] { return routes->owner() == nullptr; }));
    // The route manager outlives the test. Points left in it would keep the route input screen
    // from opening in other tests.
    routes->clearRoute();
}

TEST_F(MapScreen, PlaceSearchWithEarlierResultsShowsThemWithoutTheInputScreen) {
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start());
    const std::wstring host = platform::fromUtf8(standin.host(""));
    setServiceHosts(host.c_str(), host.c_str());
    SearchManager* search = SearchManager::instance();
    search->searchWithKeyword(BasicString::create(L"시청"));
    // The answer reaches the search manager on the frames.
    ASSERT_TRUE(pumpUntil([&] {
        // The wait itself pumps messages but leaves the virtual clock alone, so the frames that
        // deliver the answer need the clock moved here.
        testui::advance(25);
        return search->hasResults();
    }));

    tapButton(MainToolbar::kCarRouteButton); // away from the results
    EXPECT_EQ(getMapMode(), kMapModeCarRoute);
    // No route points are set, so the car route button opened its input screen, which has to go
    // before the toolbar can be tapped again.
    closeInputScreen();
    notAvailable.clear();
    tapButton(MainToolbar::kPlaceSearchButton);
    EXPECT_EQ(getMapMode(), kMapModeSearch);
    EXPECT_EQ(closeInputScreen(), 0) << "the results are on the map again";
    EXPECT_TRUE(toolbar().button(MainToolbar::kPlaceSearchButton).isChecked());
    EXPECT_TRUE(frame->mapView().isNavControlShown());
    // Results left in the search manager would make the place search button skip its input screen
    // in later tests.
    search->clearSearch();
}

TEST_F(MapScreen, TheToolbarDrawsItsButtonsOverItsBackgroundWithTheModeButtonOn) {
    testui::advance(50);
    const RECT bar = windowRect(toolbar().m_hWnd);
    EXPECT_EQ(bar.bottom - bar.top, MainToolbar::kHeight);
    // The points 5 from the left and 475 from the left lie beside the buttons, where the
    // background shows. A colour other than 0 tells that something was painted there.
    const uint32_t background = testui::pixel(5, bar.top + 40);
    EXPECT_EQ(testui::pixel(475, bar.top + 40), background); // one column stretched over the width
    EXPECT_NE(background, 0u);
    const RECT search = windowRect(toolbar().button(MainToolbar::kPlaceSearchButton).m_hWnd);
    const RECT car = windowRect(toolbar().button(MainToolbar::kCarRouteButton).m_hWnd);
    EXPECT_EQ(search.right - search.left, 83); // sized to its bitmap
    EXPECT_EQ(search.bottom - search.top, 74);
    // The same spot is read within both buttons, so one colour can stand for "on" and one for
    // "off". After the tap the two have to change places exactly.
    const uint32_t on = testui::pixel(search.left + 6, search.top + 35);
    const uint32_t off = testui::pixel(car.left + 6, car.top + 35);
    EXPECT_NE(on, off);
    EXPECT_NE(off, background) << "the buttons are drawn over the background";
    tapButton(MainToolbar::kCarRouteButton);
    // The car route's input screen would cover the toolbar and spoil the pixels read next.
    closeInputScreen();
    testui::advance(50);
    EXPECT_EQ(testui::pixel(car.left + 6, car.top + 35), on);
    EXPECT_EQ(testui::pixel(search.left + 6, search.top + 35), off);
}

TEST_F(MapScreen, TheCurrentPositionButtonAsksTheMainFrame) {
    // The frame starts the current-position flow: its first box is the GPS question, refused here.
    testui::MessageSpy spy;
    HWND helper = spy.create(WS_POPUP, 0, 0, 1, 1);
    msgboxtest::Script script(spy, helper);
    std::wstring asked;
    // The box runs a message loop of its own inside the tap, so its answer has to be scheduled
    // before the button is touched. Without an open box the recorded text stays empty and the
    // comparison below fails.
    script.then(10, [&] {
        asked = openMessageBox() ? openMessageBox()->m_text : L"";
        postMessageBoxCommand(kMessageBoxLastCommand);
    });
    // When a loop is about to wait, the clock jumps to the next timer, or the script's step would
    // never fall due. With the clock at 1000 and a timer due at 1010 it is set to 1010. A wait of
    // zero leaves the clock alone, and so does a timer already due.
    platform::setWaitHook([](uint32_t timeoutMs) {
        uint64_t due = timeoutMs ? platform::nextTimerDueMs() : 0;
        if (due > GetTickCount()) {
            platform::setVirtualClock(due);
        }
    });
    tapButton(MainToolbar::kCurrentPositionButton);
    testui::pump();
    platform::setWaitHook(nullptr);
    EXPECT_EQ(asked, L"GPS를 구동하여\n 현재 위치를 검색합니다.");
    EXPECT_TRUE(notAvailable.empty());
}

// Adds nothing to MapScreen; it gives the web page test a suite name of its own on the same
// fixture.
class WebPageScreen : public MapScreen {};

TEST_F(WebPageScreen, ShowsTheServicesPageInItsOwnScreenAndGoesBackOrToTheMap) {
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start());
    // Registers the HTML control's window class, which has to exist before a screen that holds
    // such a control is created.
    ASSERT_TRUE(InitHTMLControl(GetModuleHandleW(nullptr)));
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(standin.port()) + L"/pages/index.html";
    ScreenManager& screens = ScreenManager::instance();

    // Over the window in front (here another window than the owner), answering its page.
    testui::MessageSpy spy;
    HWND front = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800);
    // The screen is expected to attach to the window in front, not to the frame passed as its
    // owner. Making another window the foreground one tells the two apart, and the parent check
    // below depends on it.
    SetForegroundWindow(front);
    auto* page = dynamic_cast<MenuEntryPage*>(showTextScreen(url, L"도움말", frame->m_hWnd));
    ASSERT_TRUE(page);
    EXPECT_EQ(screens.count(), 1);
    auto* host = static_cast<ScreenHost*>(screens.top());
    EXPECT_EQ(host->page(), page);
    EXPECT_EQ(GetParent(host->m_hWnd), front);
    EXPECT_EQ(page->leftButtonText(), L"이전");
    EXPECT_EQ(page->rightButtonText(), L"지도");
    auto* row = dynamic_cast<RowHtmlView*>(static_cast<ListPage*>(host->caption())->row());
    ASSERT_TRUE(row);
    EXPECT_TRUE(pumpUntil([&] { return row->loaded(); }));
    SCOPED_TRACE(testui::saveScreen("web_page_screen.png"));
    const platform::ScreenImage shot = testui::screen();
    // Packs the colour as red, green, blue from the high byte down, the form in which the screen
    // image gives its pixels.
    const uint32_t square = (kivo::standin::kPageSquareRed << 16) | (kivo::standin::kPageSquareGreen << 8) |
                            kivo::standin::kPageSquareBlue;
    int squarePixels = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            squarePixels += shot.at(x, y) == square ? 1 : 0;
        }
    }
    // Asks for more than 1600 pixels of the exact colour, so a few that match by chance are not
    // enough and the picture's place does not matter.
    EXPECT_GT(squarePixels, 40 * 40);                          // the page's picture is on the screen
    ::SendMessageW(host->m_hWnd, WM_COMMAND, kLeftSoftKey, 0); // "이전"
    testui::pump();
    EXPECT_EQ(screens.count(), 0);

    // Over another screen: "이전" would show that one, "지도" empties the stack.
    showTextScreen(url, L"first", frame->m_hWnd);
    showTextScreen(url, L"second", frame->m_hWnd);
    // The first screen is gone by now, so the host is taken afresh from the top of the stack. The
    // right key then has to remove both screens at once, not just this one.
    host = static_cast<ScreenHost*>(screens.top());
    testui::pump();
    EXPECT_EQ(screens.count(), 2);
    ::SendMessageW(host->m_hWnd, WM_COMMAND, kRightSoftKey, 0);
    testui::pump();
    EXPECT_EQ(screens.count(), 0);
}

} // namespace
