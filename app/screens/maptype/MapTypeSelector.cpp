// The map-type window.
#include "screens/maptype/MapTypeSelector.h"

#include <memory>

#include "core/App.h"
#include "core/Settings.h"
#include "map/layer/LayerRegistry.h"
#include "map/traffic/TrafficRefreshService.h"
#include "map/view/MapViewManager.h"
#include "platform/shell.h"
#include "services/panorama/map/StrevioLayer.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr int kCmdCancel = 40003;
constexpr int kCmdDone = 40004;
// A COLORREF holds blue in the high byte, so this is red 0x3C, green 0x44, blue 0x5F: a dark slate
// blue.
constexpr COLORREF kRowColor = 0x5F443C;
constexpr COLORREF kBackground = 0xFAF9F8;
// Equal to the bottom of the closing row in buildRows; if rows are added or resized, this has to
// move with them.
constexpr int kWarningTop = 621;
// The warning spans the rows' width: 35 pixels in from each edge, as a narrower face would allow, it takes a
// third line at the rows' font, which falls below the window onto the soft keys.
constexpr int kWarningInset = 16;
constexpr UINT kMarkOn = 548;
constexpr UINT kMarkOff = 549;
constexpr int kMarkX = 49;
constexpr int kMarkDy = 18;
constexpr int kOverlayLayer = 100;

// Splits the option commands at kOverlayNone: 32802 to 32804 are map kinds, 32805 to 32807
// overlays. So 32802 and 32804 share a group, 32804 and 32805 don't. A new map kind must be
// numbered below kOverlayNone to land in the right group.
bool sameGroup(UINT a, UINT b) {
    auto group = [](UINT c) { return c >= kOverlayNone ? 1 : 0; };
    return group(a) == group(b);
}

} // namespace

MapTypeSelector::MapTypeSelector() : PopupListWindow(kMapTypeTemplate) {}

// Rebuilds the rows from the settings as they are now. From then on the marks live in m_rows
// alone: tap changes them there, and apply writes them back.
void MapTypeSelector::buildRows(int w) {
    Settings* s = Settings::instance();
    struct Spec {
        const wchar_t* label;
        uint32_t flags;
        UINT command;
        int top, bottom;
        UINT left, middle, right;
    };
    // The tops and bottoms are fixed client pixels. From the second row down each row starts where
    // the one before ends; only the title leaves a gap, from 47 to 61. Headers and the closing row
    // carry command 0 and can't be chosen.
    const Spec specs[] = {
        {L"지도 선택", kRowHeader, 0, 0, 47, 403, 401, 404},
        {L"지도보기", kRowHeader, 0, 61, 130, 494, 493, 491},
        {L"지도", kRowOption | (s->isNormalMap() ? kRowChecked : 0), kMapTypeNormal, 130, 199, 495, 496, 495},
        {L"셀레스토", kRowOption | (s->isAerialMap() ? kRowChecked : 0), kMapTypeAerial, 199, 268, 495, 496,
         495},
        {L"지도+셀레스토", kRowOption | (s->isHybridMap() ? kRowChecked : 0), kMapTypeHybrid, 268, 337, 495,
         626, 495},
        {L"지도부가기능 선택", kRowHeader, 0, 337, 406, 495, 493, 495},
        {L"선택하지 않음", kRowOption | (s->isLayerNone() ? kRowChecked : 0), kOverlayNone, 406, 475, 495,
         496, 495},
        {L"스트레비오", kRowOption | (s->isPanoramaLayer() ? kRowChecked : 0), kOverlayPanorama, 475, 544,
         495, 496, 495},
        {L"실시간 교통", kRowOption | (s->isTrafficLayer() ? kRowChecked : 0), kOverlayTraffic, 544, 613, 495,
         626, 495},
        {L"", kRowClosing, 0, 613, 621, 500, 499, 498},
    };
    m_rows.clear();
    for (size_t i = 0; i < sizeof specs / sizeof specs[0]; ++i) {
        const Spec& sp = specs[i];
        MapTypeRow r{};
        r.flags = sp.flags;
        const bool title = i == 0;
        // The title spans the full width, the other rows stop 16 pixels short of each edge: at a
        // width of 480 they run from 16 to 464.
        r.row = RECT{title ? 0 : 16, sp.top, title ? w : w - 16, sp.bottom};
        const bool option = (sp.flags & kRowOption) != 0;
        // An option's text starts at 121 to leave room for the mark, which is drawn from x 49.
        r.text = RECT{title ? 0 : (option ? 121 : 16), sp.top, r.row.right, sp.bottom};
        r.color = title ? 0xFFFFFF : kRowColor;
        r.bitmaps[0] = sp.left;
        r.bitmaps[1] = sp.middle;
        r.bitmaps[2] = sp.right;
        r.label = sp.label;
        r.format = option || (sp.flags & kRowClosing) ? DT_LEFT : DT_CENTER;
        r.command = sp.command;
        m_rows.push_back(r);
    }
}

LRESULT MapTypeSelector::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    SHSipPreference(m_hWnd, SIP_DOWN);
    setSoftKeys(createMenuBarEx(m_hWnd, kSoftKeyMenuBar, 0), kCmdCancel, loadString(3), kCmdDone,
                loadString(89));
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN);
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // Has to follow the full-screen calls, because the rows take their right edge from the final
    // client width.
    buildRows(client.right);
    return 0;
}

// Returns false for a command that has no option row, as well as for one that is unmarked.
bool MapTypeSelector::isChecked(UINT command) const {
    for (const MapTypeRow& r : m_rows) {
        if (r.command == command && (r.flags & kRowOption)) {
            return (r.flags & kRowChecked) != 0;
        }
    }
    return false;
}

// Places the mark by the row's top: the row from 130 to 199 gets it at y 148. Used for the whole
// paint and for the immediate redraw after a tap.
void MapTypeSelector::drawMark(HDC dc, const MapTypeRow& row) const {
    BitmapDC mark;
    mark.load(dc, (row.flags & kRowChecked) ? kMarkOn : kMarkOff);
    mark.drawPart(kMarkX, row.row.top + kMarkDy, 43, 34, 0, 0);
}

// Works like two sets of radio buttons: the tapped option is marked and the rest of its group
// cleared, while the other group keeps its choice. Nothing reaches the settings yet. PtInRect
// leaves out the bottom edge, so a tap at y 199 belongs to the aerial row, not to the normal one
// above it.
void MapTypeSelector::tap(int x, int y) {
    POINT p{x, y};
    const MapTypeRow* chosen = nullptr;
    for (const MapTypeRow& r : m_rows) {
        if ((r.flags & kRowOption) && ::PtInRect(&r.row, p)) {
            chosen = &r;
            break;
        }
    }
    if (!chosen) {
        return;
    }
    const UINT command = chosen->command;
    // Without a window there is nothing to draw on, but the marks still change.
    HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
    for (MapTypeRow& r : m_rows) {
        if (!(r.flags & kRowOption) || !sameGroup(r.command, command)) {
            continue;
        }
        // The other rows of the group are set back to the bare option flag. This drops any further
        // flag, so one added in buildRows would be lost here.
        r.flags = r.command == command ? (r.flags | kRowChecked) : kRowOption;
        if (dc) {
            drawMark(dc, r);
        }
    }
    if (dc) {
        ::ReleaseDC(m_hWnd, dc);
    }
}

// Clears all six settings first, then sets those of the marked rows, so the previous choice
// doesn't remain beside the new one. A group with no marked row ends with its settings at zero and
// makes no layer calls.
void MapTypeSelector::apply() {
    Settings* s = Settings::instance();
    s->setNormalMap(0);
    s->setAerialMap(0);
    s->setHybridMap(0);
    s->setLayerNone(0);
    s->setPanoramaLayer(0);
    s->setTrafficLayer(0);
    LayerRegistry* layers = LayerRegistry::instance();
    // Sets both services on every call, so moving from traffic to panorama also switches traffic
    // off. The panorama mode is applied after its flag is set.
    auto overlays = [layers](bool traffic, bool panorama) {
        layers->setLayerEnabled(kOverlayLayer, true);
        TrafficRefreshService::instance()->setEnabled(traffic);
        StrevioMode::instance()->setEnabled(panorama);
        StrevioMode::instance()->apply();
    };
    for (const MapTypeRow& r : m_rows) {
        if (!(r.flags & kRowOption) || !(r.flags & kRowChecked)) {
            continue;
        }
        switch (r.command) {
        case kMapTypeNormal:
            s->setNormalMap(1);
            layers->setBaseSubType(1);
            break;
        case kMapTypeAerial:
            s->setAerialMap(1);
            layers->setBaseSubType(2);
            break;
        case kMapTypeHybrid:
            s->setHybridMap(1);
            layers->setBaseSubType(3);
            break;
        case kOverlayNone:
            s->setLayerNone(1);
            overlays(false, false);
            break;
        case kOverlayPanorama:
            s->setPanoramaLayer(1);
            overlays(false, true);
            break;
        case kOverlayTraffic:
            s->setTrafficLayer(1);
            overlays(true, false);
            break;
        default:
            break;
        }
    }
    // Done once, after the base type and the overlay have both been set.
    MapViewManager::getInstance()->refreshTiles();
}

// The modal result is 2 after applying as well as after cancelling, so a caller can't tell the two
// apart by it.
void MapTypeSelector::close() {
    if (m_isModal) {
        endModal(2);
    } else {
        ::DestroyWindow(m_hWnd);
    }
}

LRESULT MapTypeSelector::onCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    switch (LOWORD(wParam)) {
    case IDCANCEL:
    case 40000:
    case kCmdCancel:
        close();
        break;
    case kCmdDone:
        apply();
        close();
        break;
    default:
        // Lets the message map carry on to PopupListWindow with commands this window doesn't know.
        handled = FALSE;
        break;
    }
    return 0;
}

LRESULT MapTypeSelector::onLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The casts to short keep the sign of coordinates that lie left of or above the client area.
    tap((short)LOWORD(lParam), (short)HIWORD(lParam));
    return 0;
}

void MapTypeSelector::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    OffscreenBuffer buffer;
    buffer.create(m_hWnd, client.right, client.bottom);
    HDC out = buffer.dc();
    fillRect(out, client, kBackground);
    FontSelector font(out);
    font.select(26, 700);
    COLORREF last = kRowColor;
    for (const MapTypeRow& r : m_rows) {
        ::SetTextColor(out, r.color);
        // The warning under the rows is drawn in the last row's colour; the initial value serves
        // when there are no rows.
        last = r.color;
        drawThreePartImage(out, r.row, r.text, r.label.empty() ? nullptr : r.label.c_str(),
                           r.format | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, r.bitmaps[0],
                           r.bitmaps[1], r.bitmaps[2]);
        if (r.flags & kRowOption) {
            drawMark(out, r);
        }
    }
    ::SetTextColor(out, last);
    RECT warning{kWarningInset, kWarningTop, client.right - kWarningInset, client.bottom};
    ::DrawTextW(out, loadString(22), -1, &warning, DT_WORDBREAK | DT_NOPREFIX);
    font.release();
    ::BitBlt(dc, 0, 0, client.right, client.bottom, out, 0, 0, SRCCOPY);
}

void showMapTypeSelector(HWND parent) {
    App::setOwnPopupShown(0);
    auto window = std::make_unique<MapTypeSelector>();
    window->doModal(parent);
}
