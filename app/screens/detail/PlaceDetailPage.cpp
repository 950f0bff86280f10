/*
 * Shows one place as a list of action rows and carries out the action of the row the user picks.
 * The constructor reads from the active search whether the page is choosing a route endpoint, and
 * that flag then decides where the place comes from, what the left button says and how the page
 * closes. Attaching the host fills the list, the first activation starts the panorama lookup, and
 * a positive answer enables the panorama row. The place is looked up again for each action and may
 * be null, so the actions check it themselves.
 */
#include "screens/detail/PlaceDetailPage.h"

#include "core/App.h"
#include "core/MainFrame.h"
#include "foundation/store/Favorites.h"
#include "host/HostSettings.h"
#include "platform/text.h"
#include "screens/ScreenFactories.h"
#include "screens/common/PageHelpers.h"
#include "screens/detail/PlaceSummaryRow.h"
#include "screens/share/MapShare.h"
#include "screens/share/Sharing.h"
#include "services/model/SearchModels.h"
#include "services/request/ApiRequest.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/TabBar.h"
#include "toolkit/tableview/TableViewWindow.h"

#include <cwctype>

namespace {

constexpr UINT kBasicInfoTitle = 42;
constexpr UINT kSmsText = 39;
constexpr UINT kStartText = 61, kEndText = 62, kPanoramaText = 59, kFavouriteText = 63;
constexpr UINT kContactText = 60, kEmailText = 122, kHomePageText = 64, kWebSearchText = 65;
constexpr UINT kAddFavouriteQuestion = 132;
constexpr UINT kBrowserProgram = 118;
constexpr UINT kPortalSearchTemplate = 73;
constexpr int kAddressImage = 675;
constexpr int kPhoneImage = 676;
constexpr int kPngImage = 1;
constexpr int kRowStyle = 17;
constexpr int kVisibleRows = 7;
constexpr int kStartRouteTimer = 1024;
constexpr UINT kContactQuestion = 12, kContactFailed = 13, kCallQuestion = 15, kCallFailed = 16;
constexpr UINT kSmsQuestion = 101, kPlacePageTemplate = 124;
constexpr const wchar_t* kCallTitle = L"전화걸기";

const wchar_t* const kFavouriteTag = L"BOOKMARKITEM";

// A null string, or one without characters, becomes an empty text, so the result can go straight
// into the message and mail formats below.
std::wstring textOf(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}

bool present(BasicString* s) {
    return s && s->length() > 0;
}

// The box returns the index of the pressed button; 0 counts as consent and anything else as
// refusal.
bool askTwoButtons(UINT text, const wchar_t* title) {
    return showMessageBox(loadString(text), title, kMessageBoxTwoButtons, nullptr) == 0;
}

void tell(UINT text) {
    showMessageBox(loadString(text), nullptr, kMessageBoxOneButton, nullptr);
}

// The map portal's mobile search host, by the host rule.
std::wstring portalSearchHost() {
    return hosts::hostSetting(hosts::Host::PortalSearch);
}

} // namespace

std::wstring placePageHost() {
    return hosts::hostSetting(hosts::Host::Portal);
}

std::wstring placePageAddress(const std::wstring& id) {
    wchar_t page[512];
    // _snwprintf writes no terminator when the text fills the buffer, hence the zero put into the
    // last element. The id is appended after formatting, so its percent signs are never read as
    // format codes and the 512 limit does not cut it.
    _snwprintf(page, 512, loadString(kPlacePageTemplate), placePageHost().c_str());
    page[511] = 0;
    // The id comes from the service's answer: encoded, it stays the one query value of the link.
    return std::wstring(page) + urlEncodeText(id);
}

bool isBrowsableLink(const std::wstring& link) {
    const bool scheme = link.rfind(L"http://", 0) == 0 || link.rfind(L"https://", 0) == 0;
    if (!scheme || link.size() <= 8) {
        return false;
    }
    for (wchar_t c : link) {
        if (c <= L' ' || c == 0x7F || c == L'"') {
            return false;
        }
    }
    return true;
}

PlaceDetailPage::PlaceDetailPage()
    : m_panorama([this](bool found) {
          // Only a positive answer changes the list. Without a host or tab bar the window is null,
          // and the row is enabled but not repainted.
          if (found) {
              enablePanoramaRow(tabList(0),
                                host() && host()->tabBar() ? host()->tabBar()->list()->m_hWnd : nullptr);
          }
      }) {
    SearchState* state = activeSearchState();
    // Decided once, here: a search state that changes later does not switch the mode of an open
    // page. No active search means the ordinary mode.
    m_pickingEndpoint = state && state->isAround() ? 1 : 0;
}

PlaceDetailPage::~PlaceDetailPage() = default;

// Null in two cases: no place was set while picking an endpoint, or the entry selected on the map
// is not a PlaceSearchItem, which makes the cast fail.
PlaceSearchItem* PlaceDetailPage::place() const {
    if (m_pickingEndpoint) {
        return m_place;
    }
    return dynamic_cast<PlaceSearchItem*>(selectedEntryObject());
}

Caption* PlaceDetailPage::createCaption() {
    auto* row = static_cast<PlaceSummaryRow*>(createRow(kRowPlaceSummary));
    // The row gets m_place, not place(). When it is null, the row falls back to the map selection
    // by itself.
    row->setItem(m_place);
    return makeCaption(row);
}

std::wstring PlaceDetailPage::tabTitle(int index) {
    return index == 0 ? std::wstring(loadString(kBasicInfoTitle)) : emptyText();
}

std::wstring PlaceDetailPage::leftButtonText() {
    return m_pickingEndpoint ? backText() : backOrMapText();
}

std::wstring PlaceDetailPage::rightButtonText() {
    return loadString(kSmsText);
}

void PlaceDetailPage::attachHost(ScreenHost* host) {
    PageBase::attachHost(host);
    TableViewWindow* list = tabList(0);
    if (!list) {
        return;
    }
    list->setVisibleRowCount(kVisibleRows);
    list->setStyle(kRowStyle);
    // Rows are added only at this point, so a page without a place at attach time keeps an empty
    // list.
    if (PlaceSearchItem* item = place()) {
        addRows(list, item);
    }
}

// Each row carries a command code as its data, and onListNotify() decodes it again. The order of
// the calls is the order on screen, so rows may be left out without renumbering anything.
void PlaceDetailPage::addRows(TableViewWindow* list, PlaceSearchItem* item) {
    // An entry of the place kind shows its address in the first row; for other kinds the name is
    // shown there.
    const bool isPlace = item->kind() == kPlaceKindPlace;
    list->rows().addImageItem(textOf(isPlace ? item->address() : item->name()), kAddressImage,
                              rowCommandData(kRowShowOnMap), kPngImage);
    if (present(item->primaryPhone())) {
        list->rows().addImageItem(textOf(item->primaryPhone()), kPhoneImage, rowCommandData(kRowCall),
                                  kPngImage);
    }
    list->rows().addTextItem(loadString(kStartText), rowCommandData(kRowSetStart), 0, 0);
    list->rows().addTextItem(loadString(kEndText), rowCommandData(kRowSetEnd), 0, 0);
    // The only row created with 1 as its value; enablePanoramaRow() sets it to 0 once a photograph
    // is found.
    list->rows().addTextItem(loadString(kPanoramaText), rowCommandData(kRowStreetPanorama), 1, 0);
    // An entry carrying the favourite tag ends its list here, without the favourite, contact,
    // e-mail, home page and web search rows.
    const bool fromFavourite = item->tag() && item->tag()->equalsChars(kFavouriteTag);
    if (fromFavourite) {
        return;
    }
    list->rows().addTextItem(loadString(kFavouriteText), rowCommandData(kRowFavorite), 0, 0);
    list->rows().addTextItem(loadString(kContactText), rowCommandData(kRowContact), 0, 0);
    list->rows().addTextItem(loadString(kEmailText), rowCommandData(kRowEmail), 0, 0);
    if (present(item->webLink())) {
        list->rows().addTextItem(loadString(kHomePageText), rowCommandData(kRowHomePage), 0, 0);
    }
    list->rows().addTextItem(loadString(kWebSearchText), rowCommandData(kRowWebSearch), 0, 0);
}

void PlaceDetailPage::onFirstActivate() {
    if (PlaceSearchItem* item = place()) {
        m_panorama.start(item->coordinate());
    }
}

// The arguments are ignored; the action comes from the data of the row selected in the current
// list. No list, no selection or a row without data does nothing.
void PlaceDetailPage::onListNotify(LPARAM, LPARAM, LPARAM) {
    TableViewWindow* list = currentList();
    void* data = list ? list->getSelectedItemData() : nullptr;
    if (!data) {
        return;
    }
    PlaceSearchItem* item = place();
    switch (rowCommandCode(data)) {
    case kRowFavorite:
        addToFavourites(item);
        break;
    case kRowShowOnMap:
        showOnMap(item);
        break;
    case kRowSetStart:
        setRouteEndpoint(kPointKindStart, item);
        break;
    case kRowSetEnd:
        setRouteEndpoint(kPointKindEnd, item);
        break;
    case kRowHomePage:
        openHomePage(item);
        break;
    case kRowWebSearch:
        searchOnPortal(item);
        break;
    case kRowStreetPanorama:
        // open() does not read the point, so the invalid one merely fills the argument when there
        // is no place.
        m_panorama.open(item ? item->coordinate() : CoordPoint::invalid(kCoordSystemWcong));
        break;
    case kRowCall:
        callPlace(item);
        break;
    case kRowContact:
        saveAsContact(item);
        break;
    case kRowEmail:
        sendByEmail(item);
        break;
    default:
        break;
    }
}

void PlaceDetailPage::onRightCommand(WORD, WORD) {
    PlaceSearchItem* item = place();
    // The question comes before the check, so without a place the user is still asked, and nothing
    // is sent.
    if (!askTwoButtons(kSmsQuestion, nullptr) || !item) {
        return;
    }
    wchar_t text[1024];
    // The temporary strings from textOf() live until the end of this full statement, so their
    // c_str() pointers stay valid during the call. Texts over 1023 characters are cut by the
    // terminator below.
    _snwprintf(text, 1024, L"장소명:%s\n주소:%s \n전화번호:%s", textOf(item->name()).c_str(),
               textOf(item->address()).c_str(), textOf(item->primaryPhone()).c_str());
    text[1023] = 0;
    sendMms(text);
}

void PlaceDetailPage::callPlace(PlaceSearchItem* item) {
    if (!askTwoButtons(kCallQuestion, kCallTitle)) {
        return;
    }
    // Checked after consent, so that a missing place is reported as a failed call rather than
    // passed over in silence.
    if (!item) {
        tell(kCallFailed);
        return;
    }
    makePhoneCall(textOf(item->primaryPhone()));
}

void PlaceDetailPage::saveAsContact(PlaceSearchItem* item) {
    // Unlike callPlace(), this reports a missing place at once, without asking first.
    if (!item) {
        tell(kContactFailed);
        return;
    }
    if (askTwoButtons(kContactQuestion, nullptr)) {
        saveContact(textOf(item->name()), textOf(item->primaryPhone()), textOf(item->address()));
    }
}

void PlaceDetailPage::sendByEmail(PlaceSearchItem* item) {
    ShareRequest request;
    // The account is chosen first; a refusal there ends the action before anything is composed.
    if (!chooseEmailAccount(request.service) || !item) {
        return;
    }
    const std::wstring pageAddress = placePageAddress(textOf(item->id()));
    wchar_t body[1024];
    _snwprintf(body, 1024, L"%s\r\n주소 : %s ( %s )\r\n전화 : %s\r\n홈페이지 : %s",
               textOf(item->name()).c_str(), textOf(item->address()).c_str(), pageAddress.c_str(),
               textOf(item->primaryPhone()).c_str(), textOf(item->webLink()).c_str());
    body[1023] = 0;
    request.subject = textOf(item->name());
    request.body = body;
    // Without an application or main frame the map view is passed as null.
    MainFrame* frame = App::instance() ? App::instance()->mainFrame() : nullptr;
    sendMapPictureByEmail(request, textOf(item->name()), frame ? &frame->mapView() : nullptr);
}

void PlaceDetailPage::addToFavourites(PlaceSearchItem* item) {
    // A place without a name is not offered as a favourite, since the name is what gets stored
    // with the point.
    if (!item || !present(item->name())) {
        return;
    }
    if (showMessageBox(loadString(kAddFavouriteQuestion), nullptr, 2, nullptr) == 0) {
        FavoriteManager::getInstance()->addFavorite(item->name(), item->coordinate().toWcong());
    }
}

void PlaceDetailPage::showOnMap(PlaceSearchItem* item) {
    if (!item) {
        return;
    }
    showItemOnMap(item, false);
    // While an endpoint is being picked, one screen is taken off and those beneath it remain.
    // Otherwise every screen closes.
    if (m_pickingEndpoint) {
        ScreenManager::instance().pop();
    } else {
        ScreenManager::instance().clear();
    }
}

void PlaceDetailPage::setRouteEndpoint(int kind, PlaceSearchItem* item) {
    if (!item) {
        return;
    }
    // In the ordinary mode the route search still has to be opened, which useAsRoutePoint() does
    // through the frame's command. The rest of this method serves picking, where that command is
    // not sent.
    if (!m_pickingEndpoint) {
        useAsRoutePoint(kind, item->name(), item->coordinate());
        return;
    }
    setRoutePoint(kind, item->name(), item->coordinate());
    RouteManager* routes = RouteManager::instance();
    // Focus goes to the opposite field: after the start is set, the end field gets it, and the
    // other way round.
    if (HWND other = kind == kPointKindStart ? routes->endPageValue() : routes->startPageValue()) {
        ::SetFocus(other);
    }
    ScreenManager::instance().clear();
    // The same timer number and 33 ms delay as in useAsRoutePoint(), so the route search window
    // gets the same signal on both paths.
    if (HWND input = screenHostHooks().routeSearchWindow ? screenHostHooks().routeSearchWindow() : nullptr) {
        ::SetTimer(input, kStartRouteTimer, 33, nullptr);
    }
}

void PlaceDetailPage::openHomePage(PlaceSearchItem* item) {
    // The link comes from the service's answer: only a web address goes to the browser, as one argument.
    if (item && present(item->webLink()) && isBrowsableLink(item->webLink()->c_str())) {
        shellOpen(loadString(kBrowserProgram), item->webLink()->c_str());
    }
}

void PlaceDetailPage::searchOnPortal(PlaceSearchItem* item) {
    if (!item || !present(item->name())) {
        return;
    }
    wchar_t address[1024];
    _snwprintf(address, 1024, loadString(kPortalSearchTemplate), portalSearchHost().c_str());
    address[1023] = 0;
    // The encoded name is joined on after formatting, so its percent signs do not reach _snwprintf
    // and its length is not bound by the buffer.
    const std::wstring url = std::wstring(address) + urlEncodeText(item->name()->c_str());
    shellOpen(loadString(kBrowserProgram), url.c_str());
}
