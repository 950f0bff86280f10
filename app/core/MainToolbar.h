// The bottom toolbar of the main frame: five image buttons (current position, place search, car route,
// transit route, map type) over a stretched background, plus the results and menu buttons that lie below
// its visible height. It keeps the program's map mode and the on state of its mode buttons in step, opens
// the modes' input screens, toggles the main menu and the map-type menu (a second tap on the button that
// opened one closes it), and tells whether the current mode has results to list. It is also the route
// manager's listener for a started route search.
#pragma once

#include <array>
#include <cstdint>

#include "platform/classlib.h"
#include "services/search/SearchManager.h"
#include "toolkit/ImageButton.h"

class MapViewWindow;

// A toolbar button: its bitmap holds the picture, its caption is written in the band below the picture.
template <class Button> class CaptionedButton : public Button {
public:
    void drawCaption(HDC dc, bool plain) override;
};

class MainToolbar : public CWindowImpl<MainToolbar>, public SearchListener {
public:
    DECLARE_WND_CLASS_EX(L"KIVO_MAP_TOOLBAR", 0, COLOR_WINDOW)

    enum : UINT {
        kCurrentPositionButton = 12000,
        kPlaceSearchButton = 12001,
        kCarRouteButton = 12002,
        kTransitRouteButton = 12003,
        kMapTypeButton = 12004,
        kResultsButton = 12005,
        kMenuButton = 12006,
        kMenuButtonAlt = 12007,
    };
    // The main frame's height for the toolbar window.
    static constexpr int kHeight = 76;
    // The background below the upper one (1 x 52): the toolbar's lower part, cut off at its height.
    static constexpr UINT kBottomBackground = 351;

    MainToolbar() = default;
    ~MainToolbar() override;
    MainToolbar(const MainToolbar&) = delete;
    MainToolbar& operator=(const MainToolbar&) = delete;

    // The main frame's toolbar (the one created last), or null.
    static MainToolbar* current();
    // The window, as a child of parent in an empty rectangle (the main frame places it).
    HWND create(HWND parent, bool bottomMenuShown, bool fullScreen);
    // The map view whose search-item navigation follows the results state; none by default.
    void setMapView(MapViewWindow* view) { m_mapView = view; }
    void setShown(bool shown);
    bool isShown() const { return m_bottomMenuShown != 0; }

    // Makes mode the map mode, tells the search and route managers, hides the map's info windows and
    // checks the mode's button (100 place search, 200 car route, 201 transit route; others none).
    void setMode(int32_t mode);
    // Whether the current mode has results (false when check is false); shows the results button, the
    // map's navigation control and the main frame's left soft key accordingly.
    bool refreshResultsState(bool check);
    // The search button's action: back to the earlier place-search results when there are some, else the
    // search input (the main frame's left soft key does it while the toolbar is hidden).
    void pressPlaceSearch();
    void openSearchPanel();
    void openRouteInput(int32_t mode);
    void toggleMainMenu();
    void toggleMapTypeMenu();
    // Screen rectangles the menus place themselves by: the menu button's (its top 10 pixels higher
    // unless full screen) and the map-type button's.
    void panelRect(RECT* out) const;
    void toolbarRect(RECT* out) const;

    HWND mainMenuWindow() const { return m_mainMenu; }
    HWND mapTypeMenuWindow() const { return m_mapTypeMenu; }
    const CImgBtn& button(UINT id) const;

    // The route manager's report of a finished route search.
    void onSearchDone(BaseObject* sender, bool ok) override;

    BEGIN_MSG_MAP(MainToolbar)
    MESSAGE_HANDLER(WM_CREATE, onCreate)
    MESSAGE_HANDLER(WM_SIZE, onConsumed)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onConsumed)
    MESSAGE_HANDLER(WM_DESTROY, onConsumed)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    END_MSG_MAP()

private:
    LRESULT onCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onConsumed(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL&);

    void onRouteButton(int32_t mode);
    // Checks each mode button by the mode again (a check button toggles itself on every press).
    void showModeButtons(int32_t mode);
    void toggleMenu(HWND& menu, bool mainMenu);
    // The five buttons with pictures, in the order of their table.
    std::array<CImgBtn*, 5> upperButtons();

    CaptionedButton<CImgBtn> m_currentPosition;
    CaptionedButton<CImgCheckBtn> m_placeSearch;
    CaptionedButton<CImgCheckBtn> m_carRoute;
    CaptionedButton<CImgCheckBtn> m_transitRoute;
    CaptionedButton<CImgBtn> m_mapType;
    CImgBtn m_results;
    CImgBtn m_menu;
    MapViewWindow* m_mapView = nullptr;
    HWND m_mainMenu = nullptr;
    HWND m_mapTypeMenu = nullptr;
    uint8_t m_fullScreen = 0;
    uint8_t m_bottomMenuShown = 1;
};
