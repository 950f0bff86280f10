// The program's top-level window (class "KIVO_MAP_MAIN"): it holds the map view window, owns the soft-key
// menu bar, receives the commands of the menus and soft keys, paces the map's frames on timer 1010 and
// reacts to the network connection's reports on timers 1012 and 1013. Its destruction ends the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "core/AppConnection.h"
#include "core/MainToolbar.h"
#include "core/MapViewWindow.h"
#include "platform/classlib.h"
#include "platform/shell.h"

// Timers of the main frame beyond the frame timer: the connection arms them (AppConnection.h).
constexpr UINT_PTR kConnectedRefreshTimerId = kConnectionRefreshTimerId;

class PanoramaApplication;

class MainFrame : public CWindowImpl<MainFrame> {
public:
    DECLARE_WND_CLASS_EX(L"KIVO_MAP_MAIN", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    MainFrame();
    ~MainFrame() override;

    BEGIN_MSG_MAP(MainFrame)
    MESSAGE_HANDLER(WM_CREATE, onCreate)
    MESSAGE_HANDLER(WM_SIZE, onSize)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_TIMER, onTimer)
    MESSAGE_HANDLER(WM_ACTIVATE, onActivate)
    MESSAGE_HANDLER(WM_CLOSE, onClose)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, onSettingChange)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onConsumed)
    MESSAGE_HANDLER(WM_SHOWWINDOW, onConsumed)
    MESSAGE_HANDLER(WM_ERASEBKGND, onConsumed)
    MESSAGE_HANDLER(kCurrentPositionMessage, onCurrentPosition)
    END_MSG_MAP()

    // The toolbar's GPS button asks for the current-position flow with this message.
    static constexpr UINT kCurrentPositionMessage = 2025;

    // The frame whose window exists now (the one created last), or null.
    static MainFrame* current();

    MapViewWindow& mapView() { return m_mapView; }
    MainToolbar& toolbar() { return m_toolbar; }
    // Shows or hides the bottom toolbar and gives the map the room: down to the toolbar's top with it,
    // down to the frame's bottom without it.
    void setMenuShown(bool shown);
    void registerChildWindow(HWND window);
    void destroyChildWindow(HWND window);
    // A child window that is going by itself leaves the set.
    void forgetChildWindow(HWND window) { m_childWindows.erase(window); }
    bool isClosing() const { return m_closing != 0; }
    bool isMinimised() const { return m_minimised != 0; }
    int32_t refreshCounter() const;

    // Commands whose screens are not in the program yet end here, logged; nothing else happens.
    static void setNotAvailableHook(std::function<void(UINT)> hook);
    static void notAvailable(UINT command);
    // The frame's shell activation record, which its own pop-ups hand to SHHandleWMActivate.
    static SHACTIVATEINFO* activateInfo();

private:
    LRESULT onCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onActivate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSettingChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onUser(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onConsumed(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onCurrentPosition(UINT, WPARAM, LPARAM, BOOL&);

    void openSettings();
    // The map centre, with its address as the name, becomes the route's start (1) or end (2) point.
    void routePointFromCentre(int32_t kind);
    // Car (200) or transit (201) routing, the chosen points carried over.
    void switchRouting(int32_t mode);
    void panoramaAtCentre();
    void onLeftSoftKey();
    void setMapType(UINT command);
    void setLayer(UINT command);
    void refreshAfterConnecting();
    void setLeftSoftKey(const wchar_t* text, bool enabled);
    UINT framePeriod() const;

    MapViewWindow m_mapView;
    MainToolbar m_toolbar;
    int32_t m_topLineHeight = 0;
    HBITMAP m_topLine = nullptr;
    HWND m_menuBar = nullptr;
    uint8_t m_hasResults = 0;
    uint8_t m_minimised = 0;
    bool m_toolbarPlaced = false;
    // Refreshes still due after a connection: the first connection of a run gives four, later ones three.
    int32_t m_refreshCounter = 3;
    uint8_t m_closing = 0;
    std::set<HWND> m_childWindows;
    // The panorama layer's side of the application, while the frame's window is there.
    std::unique_ptr<PanoramaApplication> m_panorama;
};

// The panorama-coverage layer switched and applied at once: on, the map service is asked whether the view
// has panoramas (the walker then stands at the map centre, or the nearest area is offered); off, the
// coverage, the camera icons and the walker go.
void switchPanoramaLayer(bool on);
