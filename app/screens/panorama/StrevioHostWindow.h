// The full-screen window in which the street-panorama viewer runs: an EGL context of its own on the
// window, frames on a 45 ms timer, the stylus turned into panning, photo-point taps and the viewer's
// buttons (the landscape viewer on the portrait screen), and, on leaving, the last photograph's position
// handed back to the launcher. Made once and kept hidden between entries.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/panorama/map/StrevioViewer.h"
#include "toolkit/BaseWindow.h"
#include "toolkit/FullScreenHelper.h"

class EglContext;
class GraphicsContext;
class MapViewWindow;
class StrevioMain;

constexpr WORD kStrevioHostTemplate = 179;
constexpr UINT kStrevioHostMenuBar = 339;
constexpr UINT_PTR kStrevioFrameTimer = 1;
constexpr UINT kStrevioFrameMs = 45;
constexpr UINT kStrevioLeaveCommand = 1001;

class StrevioHostWindow : public BaseWindow, public StrevioHost {
public:
    // The application that keeps the host hears when entering the viewer failed for lack of memory.
    explicit StrevioHostWindow(std::function<void()> onMemoryShortage = nullptr);
    ~StrevioHostWindow() override;

    BEGIN_MSG_MAP(StrevioHostWindow)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onIgnored)
    MESSAGE_HANDLER(WM_SIZE, onIgnored)
    MESSAGE_HANDLER(WM_ERASEBKGND, onIgnored)
    MESSAGE_HANDLER(WM_TIMER, onTimer)
    MESSAGE_HANDLER(WM_ACTIVATE, onActivateMessage)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onStylus)
    MESSAGE_HANDLER(WM_MOUSEMOVE, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONUP, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, onDoubleTap)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    void setLauncher(StrevioLauncherConnector* connector) override { m_launcher = connector; }
    void enterViewer(StrevioViewerArgument* argument) override;
    // The exit button, command 1001 and a memory shortage end here.
    void leave();

    StrevioMain* viewer() const { return m_viewer; }
    const std::wstring& panoramaId() const { return m_panoramaId; }
    int32_t idleTicks() const { return m_idleTicks; }
    bool isFullScreen() const { return m_fullScreen && m_fullScreen->fullScreen(); }

    // The one host of the program, or null.
    static StrevioHostWindow* current();

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onTimer(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onActivateMessage(UINT, WPARAM wParam, LPARAM, BOOL&) {
        activation(wParam);
        return 0;
    }
    LRESULT onStylus(UINT message, WPARAM, LPARAM lParam, BOOL&);
    LRESULT onDoubleTap(UINT, WPARAM, LPARAM, BOOL&) {
        m_idleTicks = 0;
        return 0;
    }
    void enterSteps(StrevioViewerArgument* argument);
    void memoryShortage();
    void frameTick();
    void stylusDown(int x, int y);
    void stylusMove(int x, int y);
    void stylusUp(int x, int y);
    void activation(WPARAM wParam);
    void restoreTaskBar();

    std::wstring m_panoramaId;
    StrevioMain* m_viewer = nullptr;
    HWND m_menuBar = nullptr;
    std::unique_ptr<FullScreenHelper> m_fullScreen;
    int m_lastX = 0;
    int m_lastY = 0;
    EglContext* m_egl = nullptr;
    std::function<void()> m_onMemoryShortage;
    HDC m_windowDC = nullptr;
    StrevioLauncherConnector* m_launcher = nullptr;
    int32_t m_idleTicks = -10;
    uint8_t m_moved = 0;
    GraphicsContext* m_mapGraphics = nullptr; // the map's, put back on leaving
    bool m_contextSwitched = false;
};

// What the panorama layer asks of the application: the kept host, the layer choice in the settings and
// the map back after the viewer. Installed by the main frame.
class PanoramaApplication : public StrevioApplication {
public:
    PanoramaApplication(HWND parent, MapViewWindow* mapView) : m_parent(parent), m_mapView(mapView) {}
    virtual ~PanoramaApplication();
    StrevioHost* openStreetPanoramaHost() override;
    void saveLayerChoice(bool panoramaOn) override;
    void postViewEvent() override;
    StrevioHostWindow* host() const { return m_host.get(); }
    // Set when entering the viewer failed for lack of memory; the host is not shown again in this run.
    bool memoryShortage() const { return m_memoryShortage; }

private:
    HWND m_parent;
    MapViewWindow* m_mapView;
    std::unique_ptr<StrevioHostWindow> m_host;
    bool m_memoryShortage = false;
};

// The main frame's: the application's side, made and put into the panorama layer's slot; taken out of the
// slot again and dropped.
std::unique_ptr<PanoramaApplication> installPanoramaApplication(HWND mainFrame, MapViewWindow* mapView);
void removePanoramaApplication(std::unique_ptr<PanoramaApplication>& application);
