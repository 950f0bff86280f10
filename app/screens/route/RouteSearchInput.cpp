/*
 * Runs the life of the route input screen: it builds the controls, fills them from the route
 * model, dispatches commands and posted messages, and undoes or keeps changes on cancel. The
 * points themselves stay in the route manager; the screen holds only the field windows and a
 * snapshot for cancelling. While open, it lends the managers its two listeners and two field
 * adapters, and takes each back only if it is still the registered one. Work that arrives from
 * listeners or the timer comes in as WM_USER, with the kind of event in wParam.
 */
#include "screens/route/RouteSearchInput.h"

#include "core/App.h"
#include "core/MainFrame.h"
#include "core/Settings.h"
#include "foundation/core/BasicString.h"
#include "map/control/InfoPanelMessage.h"
#include "map/marker/RouteMarkers.h"
#include "platform/controls.h"
#include "platform/shell.h"
#include "screens/common/EditField.h"
#include "screens/common/PageHelpers.h"
#include "services/executor/AddressLookup.h"
#include "services/search/ServiceTexts.h"
#include "toolkit/GdiKit.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr UINT kStartPlaceholder = 105;
constexpr UINT kEndPlaceholder = 106;
constexpr UINT kCurrentPositionText = 57;
constexpr UINT kLongPressHint = 119;
constexpr UINT kCarTitle = 38;
constexpr UINT kTransitTitle = 111;

// Handed to the base constructor and read back by current(). The downcasts there and in open()
// rely on nothing but a RouteSearchInput being stored here.
SearchInputScreen* gOpen = nullptr;

int slot(int32_t kind) {
    return kind == kPointKindStart ? 0 : 1;
}

// A null name and a name without text both become an empty string, so callers need one test only.
std::wstring nameOf(int32_t kind) {
    BasicString* name = routePointName(kind);
    return name && name->c_str() ? std::wstring(name->c_str()) : std::wstring();
}

void setPoint(int32_t kind, const std::wstring& name, const CoordPoint& point) {
    setRoutePoint(kind, BasicString::createFromStdString(name), point);
}

} // namespace

// The object is created on the first call and returned by reference, so whoever fills the links
// and whoever uses them work on the same one.
RouteInputLinks& routeInputLinks() {
    static RouteInputLinks links;
    return links;
}

RouteSearchInput::RouteSearchInput()
    : SearchInputScreen(kTemplateId, gOpen, kListTop), m_placeholders{loadString(kStartPlaceholder),
                                                                      loadString(kEndPlaceholder)} {
    // Both listeners need their way back to the screen before attach() hands them to the managers.
    m_routeListener.screen = this;
    m_searchListener.screen = this;
}

RouteSearchInput* RouteSearchInput::current() {
    return static_cast<RouteSearchInput*>(gOpen);
}

RouteSearchInput* RouteSearchInput::open(HWND parent) {
    // One input at a time: the open one is repainted for the (possibly changed) route kind.
    return static_cast<RouteSearchInput*>(openOne(new RouteSearchInput(), parent, true));
}

HWND RouteSearchInput::startWindow() const {
    return m_start ? m_start->window() : nullptr;
}

HWND RouteSearchInput::endWindow() const {
    return m_end ? m_end->window() : nullptr;
}

void RouteSearchInput::releaseOwnControls() {
    // The adapters refer to m_start and m_end, so the manager has to let go of them before the
    // fields are torn down. The comparison leaves alone fields that another page has registered
    // since.
    RouteManager* routes = RouteManager::instance();
    if (routes->startField() == &m_startAdapter) {
        routes->setStartPage(nullptr);
    }
    if (routes->endField() == &m_endAdapter) {
        routes->setEndPage(nullptr);
    }
    EditField::tearDown(m_start);
    EditField::tearDown(m_end);
    for (auto* button :
         {&m_swapButton, &m_startSearchButton, &m_endSearchButton, &m_startFavourites, &m_endFavourites}) {
        // A button may not exist if the controls were never created. Its window is destroyed
        // before the object that wraps it.
        if (*button) {
            (*button)->destroy();
            button->reset();
        }
    }
}

void RouteSearchInput::createControls() {
    RECT client;
    GetClientRect(&client);
    // The fields stretch with the client width and the buttons keep to the right edge. At a width
    // of 480 a field runs from 87 to 359 (480 - 208 = 272 wide), the favourites button starts at
    // 359 and the search button at 407.
    const int w = client.right - client.left;
    auto makeButton = [this](std::unique_ptr<CImgBtn>& button, int x, int y, UINT id, UINT normal,
                             UINT pressed) {
        button = std::make_unique<CImgBtn>();
        RECT r{x, y, x + 1, y + 1};
        button->create(m_hWnd, r, L"", id);
        button->setBitmaps(normal, pressed);
    };
    RouteManager* routes = RouteManager::instance();
    makeButton(m_swapButton, 9, 74, kSwapButtonId, 393, 527);
    m_start = new EditField();
    m_start->create(m_hWnd, 87, 60, w - 208, 32, kStartFieldId);
    // Registered after create(), so the adapter already has a window to read and write. It follows
    // the m_start pointer itself, not a copy of it.
    routes->setStartPage(&m_startAdapter);
    m_end = new EditField();
    m_end->create(m_hWnd, 87, 121, w - 208, 32, kEndFieldId);
    routes->setEndPage(&m_endAdapter);
    makeButton(m_startFavourites, w - 121, 60, kStartFavouritesId, 392, 392);
    makeButton(m_endFavourites, w - 121, 121, kEndFavouritesId, 392, 392);
    makeButton(m_startSearchButton, w - 73, 50, kStartSearchButtonId, 380, 521);
    makeButton(m_endSearchButton, w - 73, 111, kEndSearchButtonId, 380, 521);
    createSuggestionList();
    showRecentRoutesRowOnly();
}

void RouteSearchInput::prefillPoint(int32_t kind) {
    // The order of preference is the stored name, then an address looked up from the coordinates,
    // then an empty field.
    const std::wstring name = nameOf(kind);
    if (!name.empty()) {
        setText(kind, name);
        return;
    }
    if (isRoutePointSet(kind)) {
        // The route model keeps its points in wcong; the address request takes cong.
        BasicString* address = lookupAddressAtPoint(routePointCoordinate(kind).toCong());
        if (address && address->c_str() && *address->c_str()) {
            setRoutePointName(kind, address); // the manager writes it into the field
            return;
        }
    }
    setText(kind, L"");
}

void RouteSearchInput::prefill() {
    prefillPoint(kPointKindStart);
    prefillPoint(kPointKindEnd);
    // Read after both prefillPoint calls and used for the rest of the method, so the branches
    // below judge the same state.
    const bool startSet = isRoutePointSet(kPointKindStart);
    const bool endSet = isRoutePointSet(kPointKindEnd);
    if (Settings::instance()->isGpsEnabled() && !(startSet && endSet)) {
        // The missing point (the start first) is the current position; the other field takes the focus.
        const int32_t here = startSet ? kPointKindEnd : kPointKindStart;
        // With only the start set, the end becomes the current position and the start field is
        // focused with its text selected. With neither set, the start becomes the current position
        // and the end shows its placeholder.
        const int32_t other = here == kPointKindStart ? kPointKindEnd : kPointKindStart;
        const std::wstring text = loadString(kCurrentPositionText);
        setRoutePointName(here, BasicString::createFromStdString(text));
        // Written through setText, which raises programmaticChange around the change so that it
        // can be told from typing.
        setText(here, text);
        if (isRoutePointSet(other)) {
            ::SetFocus(fieldFor(other)->window());
            ::SendMessageW(fieldFor(other)->window(), EM_SETSEL, 0, -1);
        } else {
            setText(other, placeholder(other));
        }
        return;
    }
    // Replaces whatever prefillPoint left in the field of a point that is not set.
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        if (!isRoutePointSet(kind)) {
            setText(kind, placeholder(kind));
        }
    }
    // With both points set, the end field's whole text is selected, so typing replaces it.
    // Otherwise the screen itself takes the focus: a focused field would empty its placeholder
    // through EN_SETFOCUS.
    if (startSet && endSet) {
        ::SetFocus(endWindow());
        ::SendMessageW(endWindow(), EM_SETSEL, 0, -1);
    } else {
        ::SetFocus(m_hWnd);
    }
    takeSnapshot();
}

void RouteSearchInput::takeSnapshot() {
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        // Slot 0 is the start and slot 1 the end; restoreOnCancel reads them by the same rule.
        Snapshot& saved = m_saved[slot(kind)];
        saved.name = nameOf(kind);
        saved.point = routePointCoordinate(kind);
        saved.set = isRoutePointSet(kind) ? 1 : 0;
    }
}

void RouteSearchInput::restoreOnCancel() {
    bool routeCleared = false;
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        Snapshot& saved = m_saved[slot(kind)];
        const std::wstring name = nameOf(kind);
        // Three outcomes for each point. Opened with "A" and now set as "B", it stays "B" and the
        // old route is dropped. Unchanged or emptied, it goes back to the snapshot if it was set
        // then. Otherwise it is left as it is.
        if (!name.empty() && isRoutePointSet(kind) && name != saved.name) {
            // The user's new point stays; the route of the old one goes.
            saved.name = name;
            // Name and coordinates are copied before clearRoute() and written back by setPoint()
            // after it, so this point does not depend on what clearing does to the model.
            saved.point = routePointCoordinate(kind);
            // With both points changed, the route is cleared and the hint shown just once.
            if (!routeCleared) {
                routeCleared = true;
                RouteManager::instance()->clearRoute();
                showPanelMessage(BasicString::createFromStdString(loadString(kLongPressHint)),
                                 kInfoPanelBottom, {});
            }
            setPoint(kind, saved.name, saved.point);
        } else if (saved.set) {
            setPoint(kind, saved.name, saved.point);
        }
    }
}

void RouteSearchInput::attach() {
    SearchManager::instance()->setListener(&m_searchListener);
    RouteManager* routes = RouteManager::instance();
    // Keeps a repeated attach from recording this screen's own listener as the previous owner,
    // which detach() would then put back.
    if (routes->owner() != &m_routeListener) {
        m_previousRouteOwner = routes->owner();
    }
    routes->setOwnerWindow(&m_routeListener);
    // The main frame closes the open screens when it closes.
    if (MainFrame* frame = App::instance() ? App::instance()->mainFrame() : nullptr) {
        frame->registerChildWindow(m_hWnd);
    }
}

void RouteSearchInput::detach() {
    if (MainFrame* frame = App::instance() ? App::instance()->mainFrame() : nullptr) {
        frame->forgetChildWindow(m_hWnd);
    }
    RouteManager* routes = RouteManager::instance();
    // An owner that took over in the meantime is kept. The search listener below follows the same
    // rule, but is replaced by null, as no earlier one is remembered.
    if (routes->owner() == &m_routeListener) {
        routes->setOwnerWindow(m_previousRouteOwner);
    }
    SearchManager* search = SearchManager::instance();
    if (search->resultDelegate() == &m_searchListener) {
        search->setListener(nullptr);
    }
}

void RouteSearchInput::afterClosing() {
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        // A point that is still unset on closing must not leave its selection marker visible on
        // the map.
        if (!isRoutePointSet(kind)) {
            if (RouteSelectionPointMarker* marker = RouteServiceHolder::instance()->routerFor(&kind)) {
                marker->setVisible(false);
            }
        }
    }
    KillTimer(kStartTimer);
}

void RouteSearchInput::paintTitle(HDC dc, int width) const {
    // Every mode other than the car route gets the transit title.
    const UINT title = getMapMode() == kMapModeCarRoute ? kCarTitle : kTransitTitle;
    drawThreePartImage(dc, RECT{0, 0, width, kListTop}, RECT{0, 0, width, 47}, loadString(title),
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE, 530, 529, 528);
}

std::vector<RECT> RouteSearchInput::fieldFrames(int width) const {
    // The start frame comes first, then the end frame. Each encloses its field and favourites
    // button: at a width of 480 it spans 82 to 401, around a field that begins at 87. Keep these
    // numbers in step with createControls().
    return {RECT{82, 50, width - 79, 102}, RECT{82, 111, width - 79, 163}};
}

void RouteSearchInput::onActivate(WPARAM wParam, LPARAM lParam) {
    // Only the low word holds the activation state; the high word tells whether the window is
    // minimised. Full screen is off while this screen is active and on again when it is not.
    const WORD state = LOWORD(wParam);
    if (state == WA_INACTIVE || state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        const bool active = state != WA_INACTIVE;
        setSipInfo(active ? 1 : 0);
        if (App* app = App::instance()) {
            app->setFullScreen(!active);
        }
    }
    SearchInputScreen::onActivate(wParam, lParam);
}

LRESULT RouteSearchInput::onCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const UINT id = LOWORD(wParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case kCancelKey:
        // Has to come before the window is destroyed, as it still works with the snapshot held in
        // this object.
        restoreOnCancel();
        ::DestroyWindow(m_hWnd); // the screen deletes itself: nothing of it is touched after
        return 0;
    case kSearchKey:
        onSearchKey();
        return 0;
    case kStartSearchButtonId:
    case kEndSearchButtonId: {
        const int32_t kind = id == kStartSearchButtonId ? kPointKindStart : kPointKindEnd;
        // A placeholder is not a keyword to search for. Focusing the field empties it and lets the
        // user type instead.
        if (showsPlaceholder(kind)) {
            ::SetFocus(fieldFor(kind)->window());
        } else {
            searchPoint(kind);
        }
        return 0;
    }
    case kStartFavouritesId:
    case kEndFavouritesId:
        // Remembered before the list opens, because the later kFavouriteChosen message carries the
        // item but not the field it is meant for.
        m_favouriteTarget = id == kStartFavouritesId ? kPointKindStart : kPointKindEnd;
        if (routeInputLinks().favouriteListOpener) {
            routeInputLinks().favouriteListOpener(m_hWnd);
        } else {
            MainFrame::notAvailable(id);
        }
        return 0;
    case kSwapButtonId:
        swap();
        return 0;
    case kStartFieldId:
    case kEndFieldId:
        // For an edit control the high word is the notification code; onFieldCommand acts on
        // EN_SETFOCUS and EN_CHANGE.
        onFieldCommand(id == kStartFieldId ? kPointKindStart : kPointKindEnd, HIWORD(wParam));
        return 0;
    default:
        break;
    }
    // Lets the message map go on to the base class for commands not handled here.
    handled = FALSE;
    return 0;
}

LRESULT RouteSearchInput::onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (wParam) {
    case kListRowTapped:
        // lParam is the row index here, and the chosen item for kFavouriteChosen; the other cases
        // do not use it.
        onRowPicked(static_cast<int>(lParam));
        break;
    case kNoResult:
        onNoResult();
        break;
    case kResultsForPoint:
        onPointResults();
        break;
    case kGpsFix:
        postMessageBoxCommand(4370);
        break;
    case kGpsTimeout:
        postMessageBoxCommand(4371);
        break;
    case kStartIfReady:
        startIfReady();
        break;
    case kFavouriteChosen:
        onFavourite(lParam);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT RouteSearchInput::onTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The timer keeps ticking until the screen is visible and in the foreground. It is then
    // stopped, so that one wait posts one start, which runs as a message of its own.
    if (wParam == kStartTimer && ::GetForegroundWindow() == m_hWnd && ::IsWindowVisible(m_hWnd)) {
        KillTimer(kStartTimer);
        ::PostMessageW(m_hWnd, WM_USER, kStartIfReady, 0);
    }
    return 0;
}
