/*
 * Turns a request for the current position into a fix, and a fix into a centred map. The search
 * asks for consent while the GPS setting is off, starts the GPS manager for the window, then
 * blocks in a modal waiting box whose answer is stored in the manager and decides whether a fix is
 * read. Centring is a separate path, taken when the frame receives the fix message, and it changes
 * nothing on the map until an address has been found.
 */
#include "core/CurrentPosition.h"

#include "core/Gps.h"
#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/geo/CoordPoint.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapViewEntry.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/overlay/MapOverlay.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewRedrawFlags.h"
#include "platform/resources.h"
#include "services/executor/AddressLookup.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

constexpr UINT kCmdCurrentPosition = 32782;
constexpr UINT kAddressFormatString = 84;
constexpr UINT kDeviceFailedString = 86;
constexpr const wchar_t* kTitle = L"현위치 검색";

// The buffer starts zeroed, so a missing string gives an empty text; longer strings are cut to 255
// characters.
std::wstring appString(UINT id) {
    wchar_t buffer[256] = {};
    LoadStringW(nullptr, id, buffer, 256);
    return buffer;
}

int askWithTwoButtons(const wchar_t* text, const wchar_t* first, const wchar_t* last) {
    MessageBoxOptions options;
    options.firstButtonText = first;
    options.lastButtonText = last;
    return showMessageBox(text, kTitle, kMessageBoxTwoButtons, &options);
}

// Shown until the user cancels (0) or the main frame ends it for a fix (1) or a time-out (2).
int runWaitingBox() {
    MessageBoxOptions options;
    options.firstButtonText = L"취소";
    options.showAnimation = 1;
    return showMessageBox(L"현재위치를 찾고 있습니다.", kTitle, kMessageBoxOneButton, &options);
}

} // namespace

bool startCurrentPositionSearch(HWND window) {
    // The question is skipped when the setting is already on. The first button answers 0; any
    // other answer ends the search before the GPS is touched.
    if (!Settings::instance()->isGpsEnabled() &&
        askWithTwoButtons(L"GPS를 구동하여\n 현재 위치를 검색합니다.", L"승인", L"취소") != 0) {
        return false;
    }
    double latitude = 0, longitude = 0;
    return getCurrentGpsPosition(window, &latitude, &longitude);
}

bool getCurrentGpsPosition(HWND window, double* latitude, double* longitude) {
    // Returns only after the waiting box has closed, so the wait result read below belongs to this
    // search.
    if (setGpsEnabled(window, true) != 1) {
        return false;
    }
    ::InvalidateRect(window, nullptr, TRUE);
    ::UpdateWindow(window);
    GpsManager* gps = GpsManager::instance();
    switch (gps->waitResult()) {
    case 0:
        gps->stopReading(); // a fix arriving after the cancel is not reported
        return false;
    case 1:
        return gps->getFix(latitude, longitude);
    default:
        return false;
    }
}

int setGpsEnabled(HWND window, bool on) {
    Settings* settings = Settings::instance();
    if (!on) {
        // Closing waits for the reader thread to end, which can take a while, hence the wait
        // cursor.
        HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        (void)previous;
        GpsManager::instance()->close();
        settings->setGpsEnabled(0);
        ::SetCursor(nullptr);
        return 1;
    }
    GpsManager* gps = GpsManager::instance();
    if (FAILED(gps->start(window))) {
        std::wstring text = appString(kDeviceFailedString);
        showMessageBox(text.c_str(), nullptr, kMessageBoxOneButton, nullptr);
        return 0;
    }
    // Set once the device is open and before the box runs, so a cancelled or timed-out search
    // still leaves the setting on and the next one asks no question.
    settings->setGpsEnabled(1);
    gps->setWaitResult(runWaitingBox());
    return 1;
}

void centreMapOnFix(HWND) {
    double latitude = 0, longitude = 0;
    if (GpsManager::instance()->getFix(&latitude, &longitude)) {
        centreMapOnPosition(latitude, longitude);
    }
}

bool centreMapOnPosition(double latitude, double longitude) {
    // A WGS84 point holds its latitude in x.
    CoordPoint wgs(static_cast<float>(latitude), static_cast<float>(longitude), kCoordSystemWgs84);
    CoordPoint cong = wgs.toCongFromWgs84();
    // The lookup comes before any change: without an address the panel, the marker and the camera
    // all stay as they were.
    BasicString* address = lookupAddressAtPoint(cong);
    if (!address) {
        logInfo(L"no address at the position: the map stays");
        return false;
    }
    std::wstring format = appString(kAddressFormatString);
    BasicString* text = BasicString::format(format.c_str(), address->c_str());
    if (InfoPanelMessage* message = createInfoPanelMessage(text, kInfoPanelTop)) {
        message->show();
    }
    // The cast gives null for a missing marker or one of another type; the map is then centred
    // without it.
    if (auto* marker = dynamic_cast<MapOverlay*>(MapCoreViewHolder::instance()->locationMarker())) {
        marker->moveTo(cong);
        marker->setVisibleAnimated(true, true, false);
    }
    MapCommandFacade::instance()->moveToAtLevel(cong, 0);
    requestMapRedraw();
    return true;
}

void offerCurrentPositionRetry(HWND window) {
    int answer = askWithTwoButtons(
        L"현재위치를 찾을 수 없습니다.\n 실내에 있거나 GPS신호가\n약한 지역일 수 있습니다.\n다시 "
        L"시도해 주세요.",
        L"재시도", L"취소");
    // The high word of the command is 0, so the frame's onCommand starts a new search instead of
    // asking this question again.
    if (answer == 0) {
        ::PostMessageW(window, WM_COMMAND, kCmdCurrentPosition, 0);
    }
}
