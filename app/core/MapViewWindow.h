// The main frame's child in which the engine draws the map through EGL: it plugs the engine's parts in when
// its window is created, starts the engine on its first positive size, turns the stylus into the map view
// manager's touch events and runs one draw-loop step on each frame tick of the main frame.
#pragma once

#include <cstdint>

#include "core/App.h"
#include "foundation/engine/MapViewHost.h"
#include "foundation/geo/Geometry.h"
#include "platform/classlib.h"

class MapViewManagerListener;
class SearchItemNavControl;
class ZoomControl;

// Sent to the intro dialog when the engine's start-up has ended.
constexpr WPARAM kEngineStarted = 3025;
constexpr WPARAM kEngineFailed = 3026;
// Seconds without a stylus event after which the zoom control hides.
constexpr double kZoomControlIdleSeconds = 7.0;

// A stylus coordinate of lParam as the engine gets it: unsigned 16 bits; when `clamp`, a negative value
// (bit 15 set) counts as 0 and one beyond `limit` is `limit`.
int32_t stylusCoordinate(uint16_t raw, bool clamp, int32_t limit);

class MapViewManagerListener;

class MapViewWindow : public AppListenerRecord, public CWindowImpl<MapViewWindow> {
public:
    DECLARE_WND_CLASS_EX(L"KIVO_MAP_VIEW", CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    MapViewWindow();
    ~MapViewWindow() override;

    BEGIN_MSG_MAP(MapViewWindow)
    MESSAGE_HANDLER(WM_CREATE, onCreate)
    MESSAGE_HANDLER(WM_SIZE, onSize)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onStylus)
    MESSAGE_HANDLER(WM_MOUSEMOVE, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONUP, onStylus)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    END_MSG_MAP()

    // The main frame's timer 1010: one draw-loop step, then the zoom control hides after 7 s untouched.
    virtual void onFrameTimer(UINT_PTR timerId, LPARAM argument);
    void initOrResize(float width, float height);
    void setZoomControlVisible(bool visible);
    void setNavControlVisible(bool visible);
    // The zoom buttons go to the right edge (true) or the left (the settings' alignment).
    void setZoomControlSide(bool right);
    ZoomControl* zoomControl() const { return m_zoomControl; }
    SearchItemNavControl* navControl() const { return m_navControl; }
    void makeGlCurrent(int argument);
    // Makes the map's GL context current and draws the whole view into its frame, what other windows
    // cover as well, without showing it: the frame a capture reads back. While the panorama viewer has
    // the screen, only the context is made current.
    void drawForReading();
    bool isActive() const { return m_active != 0; }
    void setActive(bool active) { m_active = active ? 1 : 0; }
    bool isEngineInitialized() const { return m_engineInitialized != 0; }
    bool isZoomControlShown() const { return m_zoomShown; }
    bool isNavControlShown() const { return m_navShown; }
    // The engine's host; valid once the window exists.
    MapViewHost& viewHost() { return *m_host; }
    // The window that hears kEngineStarted / kEngineFailed (the intro dialog's); none by default.
    static void setStartupListener(HWND window);
    // Whether the map has work under way that the screen does not show yet (an answer on its way to the
    // UI thread, tiles still to be asked for or fetched, the camera still moving): the program's part of a
    // scripted run's wait until it has settled (platform::setBusyProbe).
    static bool mapWorkUnderWay();
    // Where the view host comes from; tests hand in one whose EGL attach fails. Null: the engine's own.
    static void setViewHostFactory(MapViewHost* (*factory)());

private:
    LRESULT onCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onStylus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);

    void initEngine(float width, float height);
    bool restoreSavedViewpoint();
    void applyMapSettings();
    void createZoomControl();
    void createNavControl();
    // The part of the view the screen shows, for the map's entries; false: all of it.
    bool shownArea(Rect& area);

    MapViewHost* m_host = nullptr;
    MapViewManagerListener* m_frameListener = nullptr;
    ZoomControl* m_zoomControl = nullptr;
    SearchItemNavControl* m_navControl = nullptr;
    uint8_t m_engineInitialized = 0;
    Coordinate m_lastTouch;
    bool m_touching = false;
    double m_lastTouchTime;
    uint8_t m_active = 1;
    HDC m_dc = nullptr;
    bool m_zoomShown = false;
    bool m_navShown = false;
    bool m_wholeFrame = false;
};
