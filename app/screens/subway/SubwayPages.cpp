/*
 * Fills a list with the current search's stations and runs a two-tab page for one of them. The
 * page starts from the selected entry. A caption button reaches onListNotify, which calls step;
 * step fetches the neighbour, swaps m_station and refills both tabs. A tapped row carries a
 * command code that onListNotify turns into a map move, call, contact, route point, panorama or
 * web page. m_station is the shared state and may be null, so its users check it; after a step it
 * points into the answer held by m_detailExecutor.
 */
#include "screens/subway/SubwayPages.h"

#include "core/MainFrame.h"
#include "foundation/engine/EngineGlobals.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewRedrawFlags.h"
#include "platform/text.h"
#include "screens/ScreenFactories.h"
#include "screens/common/PageHelpers.h"
#include "screens/menu/MenuEntryPage.h"
#include "screens/share/Sharing.h"
#include "screens/subway/SubwayCaptionRow.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/model/SearchModels.h"
#include "services/request/ApiRequest.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/TabBar.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {

constexpr UINT kBasicTitle = 42;
constexpr UINT kDetailTitle = 49;
constexpr UINT kPanoramaText = 59, kContactText = 60, kStartText = 61, kEndText = 62;
constexpr UINT kFirstLastText = 66, kFastTransferText = 67, kExitsText = 68;
// These three run in the same order as the texts 66 to 68 and the row codes 1006 to 1008.
// onListNotify reaches all of them with one offset, so a new page has to be added to each group at
// the same place.
constexpr UINT kFirstLastAddress = 70, kFastTransferAddress = 71, kExitsAddress = 72;
constexpr UINT kCallQuestion = 15, kCallFailed = 16, kContactQuestion = 12, kContactFailed = 13;
// Calls and contacts come with the handset's sharing services.
constexpr UINT kCallCommand = 999, kContactCommand = 1002;
constexpr int32_t kRowFirstLast = 1006, kRowFastTransfer = 1007, kRowExits = 1008;
constexpr int kAddressImage = 675, kPhoneImage = 676, kPngImage = 1;
constexpr int kListStyle = 3;
constexpr int kPageStyle = 17;

// A null string object or null buffer becomes an empty text, because building a std::wstring from
// a null pointer is undefined.
std::wstring textOf(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}

// Null and empty both count as absent; a text of blanks alone counts as present.
bool present(BasicString* s) {
    return s && s->c_str() && *s->c_str();
}

} // namespace

// ---- the list --------------------------------------------------------------------------------------------
void SubwayStationListPage::attachHost(ScreenHost* host) {
    PageBase::attachHost(host);
    TableViewWindow* list = tabList(0);
    if (!list) {
        return;
    }
    list->setStyle(kListStyle);
    SearchResultItemList* items = currentSearchResults();
    BaseObject* selected = selectedEntryObject();
    // The results may hold other kinds of item, which the cast skips, so a list row's index can
    // differ from the index i.
    for (int32_t i = 0; items && i < items->count(); ++i) {
        auto* station = dynamic_cast<SubwayStationItem*>(items->item(i));
        if (!station) {
            continue;
        }
        const int before = list->getItemCount();
        list->rows().addTaggedItem(textOf(station->name()), textOf(station->address()),
                                   textOf(station->typeName()), station);
        // The row count before the addition is the new row's index: with 4 rows present, the
        // selected station lands at index 4. The second test makes sure that a row was really
        // added before scrolling to it.
        if (station == selected && list->getItemCount() > before) {
            list->scrollToItem(before);
        }
    }
}

// ---- a station -------------------------------------------------------------------------------------------
SubwayStationPage::SubwayStationPage()
    : m_panorama(new PanoramaLookup([this](bool found) {
          if (found) {
              enablePanoramaRow(tabList(0),
                                host() && host()->tabBar() ? host()->tabBar()->list()->m_hWnd : nullptr);
          }
      })) {
    // Null when nothing is selected or the entry is not a subway station; the tabs then stay empty
    // and the commands have no station to work on.
    m_station = dynamic_cast<SubwayStationItem*>(selectedEntryObject());
}

SubwayStationPage::~SubwayStationPage() {
    // The lookup's callback captures this page, so the lookup ends with it. m_captionRow is left
    // alone because the caption owns it.
    delete m_panorama;
    if (m_detailExecutor) {
        m_detailExecutor->release();
    }
}

Caption* SubwayStationPage::createCaption() {
    m_captionRow = new RowAdapter();
    m_captionRow->setModel(m_station);
    return makeCaption(m_captionRow);
}

std::wstring SubwayStationPage::tabTitle(int index) {
    if (index == 0) {
        return loadString(kBasicTitle);
    }
    return index == 1 ? std::wstring(loadString(kDetailTitle)) : emptyText();
}

void SubwayStationPage::attachHost(ScreenHost* host) {
    PageBase::attachHost(host);
    fillBasic();
    fillDetail();
}

// Rebuilds the tab from nothing, so it can run again after each step. Rows for missing data are
// left out, and the panorama row starts disabled unless the current lookup has already found
// something.
void SubwayStationPage::fillBasic() {
    TableViewWindow* list = tabList(0);
    if (!list) {
        return;
    }
    list->setStyle(kPageStyle);
    list->removeAllItems();
    SubwayStationItem* s = m_station;
    if (!s) {
        return;
    }
    if (present(s->address())) {
        list->rows().addImageItem(textOf(s->address()), kAddressImage, rowCommandData(kRowShowOnMap),
                                  kPngImage);
    }
    if (present(s->primaryPhone())) {
        list->rows().addImageItem(textOf(s->primaryPhone()), kPhoneImage, rowCommandData(kRowCall),
                                  kPngImage);
    }
    list->rows().addTextItem(loadString(kPanoramaText), rowCommandData(kRowStreetPanorama),
                             m_panorama->found() ? 0 : 1, 0);
    // saveContact is given the name, phone and address, so the row is offered only when all three
    // are present.
    if (present(s->address()) && present(s->primaryPhone()) && present(s->name())) {
        list->rows().addTextItem(loadString(kContactText), rowCommandData(kRowContact), 0, 0);
    }
    list->rows().addTextItem(loadString(kStartText), rowCommandData(kRowSetStart), 0, 0);
    list->rows().addTextItem(loadString(kEndText), rowCommandData(kRowSetEnd), 0, 0);
}

void SubwayStationPage::fillDetail() {
    TableViewWindow* list = tabList(1);
    if (!list) {
        return;
    }
    list->setStyle(kPageStyle);
    list->removeAllItems();
    if (!m_station) {
        return;
    }
    list->rows().addTextItem(loadString(kFirstLastText), rowCommandData(kRowFirstLast), 0, 0);
    list->rows().addTextItem(loadString(kFastTransferText), rowCommandData(kRowFastTransfer), 0, 0);
    list->rows().addTextItem(loadString(kExitsText), rowCommandData(kRowExits), 0, 0);
}

// The lookup starts here and not in the constructor, after attachHost has filled the tab whose
// panorama row the callback enables.
void SubwayStationPage::onFirstActivate() {
    if (m_station) {
        m_panorama->start(m_station->coordinate());
    }
}

// Runs the request synchronously and changes the page only once a station has been read from the
// answer. A missing id, an empty answer or an item of another type leaves the page as it was.
void SubwayStationPage::step(int direction) {
    if (!m_station) {
        return;
    }
    // Each button steps its own way only: a station without a previous id has no previous station.
    BasicString* id = direction == 0 ? m_station->previousStationId() : m_station->nextStationId();
    if (!present(id)) {
        return;
    }
    auto* request = new ApiRequest();
    request->setType(kApiRequestSubwayDetail);
    request->addSubwayDetailParams(id);
    ApiRequestExecutor* executor = ApiRequestExecutor::create();
    // This reference is either handed to m_detailExecutor or given back on the failure path below.
    executor->retain();
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    executor->startSync(request->buildUrl(), kApiRequestSubwayDetail);
    // SetCursor returns null when no cursor was shown before; the arrow is used then.
    SetCursor(previous ? previous : LoadCursorW(nullptr, IDC_ARROW));
    request->release();
    // Each link of the chain may be null, and a null at any point ends as a null station.
    auto* answer = dynamic_cast<ResultBase*>(executor->result());
    ResultListView* items = answer ? answer->list() : nullptr;
    auto* station =
        items && items->count() > 0 ? dynamic_cast<SubwayStationItem*>(items->itemAt(0)) : nullptr;
    if (!station) {
        executor->release(); // the page keeps its station
        return;
    }
    // The station belongs to the new executor's answer. The pointer moves over before the old
    // executor is released, since that release may free the station shown until now.
    m_station = station;
    if (m_detailExecutor) {
        m_detailExecutor->release();
    }
    m_detailExecutor = executor;
    if (m_captionRow) {
        m_captionRow->setModel(station);
    }
    if (m_caption && m_caption->window()) {
        ::InvalidateRect(m_caption->window(), nullptr, FALSE);
    }
    // A new station: a new panorama lookup, its row disabled until one is found.
    delete m_panorama;
    // The new lookup must exist before fillBasic, which asks it for found(), and must start after
    // it, so that the callback finds the new station's row.
    m_panorama = new PanoramaLookup([this](bool found) {
        if (found) {
            enablePanoramaRow(tabList(0),
                              host() && host()->tabBar() ? host()->tabBar()->list()->m_hWnd : nullptr);
        }
    });
    fillBasic();
    fillDetail();
    if (host() && host()->tabBar() && host()->tabBar()->list()) {
        ::InvalidateRect(host()->tabBar()->list()->m_hWnd, nullptr, FALSE);
    }
    m_panorama->start(station->coordinate());
}

// Compares the station shown with the entry the page was opened from, by id and not by pointer,
// because a stepped-to station is a different object even when stepping back to the first one.
void SubwayStationPage::showOnMap() {
    SearchResultItem* selected = selectedEntryObject();
    if (!selected || !m_station) {
        return;
    }
    const std::wstring selectedId = textOf(selected->id()), stationId = textOf(m_station->id());
    if (selectedId != stationId) {
        // Stepped to another station: the map goes there, the selected marker stays.
        MapCommandFacade::instance()->moveTo(m_station->coordinate());
        requestMapRedraw();
    } else {
        showItemOnMap(m_station, false);
    }
}

// With fewer than two screens stacked the button means the map, so the station is shown there
// first; otherwise it is just a step back. The pop comes last, after the page's data has been
// used.
void SubwayStationPage::onLeftCommand(WORD, WORD) {
    if (ScreenManager::instance().count() < 2) {
        showOnMap();
    }
    ScreenManager::instance().pop();
}

std::wstring SubwayStationPage::webPageAddress(UINT format, SubwayStationItem* station) {
    wchar_t address[1024];
    _snwprintf(address, 1024, loadString(format), serviceHost());
    // _snwprintf writes no terminator when the text fills the buffer, so the last character is set
    // by hand; a longer address is cut to 1023 characters.
    address[1023] = 0;
    // The id comes from the answer: encoded, so that it can only be the value of subwayStationId.
    return std::wstring(address) + urlEncodeText(textOf(station ? station->id() : nullptr));
}

// An answer of 0 goes ahead and any other cancels. The station is checked only after the question,
// so without one the user gets the failure text.
void SubwayStationPage::askThenRun(UINT question, UINT failure, UINT command) {
    if (showMessageBox(loadString(question), nullptr, 2, nullptr) != 0) {
        return;
    }
    if (!m_station) {
        showMessageBox(loadString(failure), nullptr, 1, nullptr);
        return;
    }
    if (command == kCallCommand) {
        makePhoneCall(textOf(m_station->primaryPhone()));
    } else if (command == kContactCommand) {
        saveContact(textOf(m_station->name()), textOf(m_station->primaryPhone()),
                    textOf(m_station->address()));
    }
}

void SubwayStationPage::onListNotify(LPARAM first, LPARAM second, LPARAM) {
    // For a caption button, first is the direction and no list row is involved, so this is handled
    // before the selection is read.
    if (second == kCaptionButton) {
        step(static_cast<int>(first));
        return;
    }
    TableViewWindow* list = currentList();
    void* data = list ? list->getSelectedItemData() : nullptr;
    if (!data) {
        return;
    }
    switch (const int32_t code = rowCommandCode(data)) {
    case kRowShowOnMap:
        // The map is set while the page is still on the stack; clear then removes the screens
        // above the map.
        showOnMap();
        ScreenManager::instance().clear();
        break;
    case kRowCall:
        askThenRun(kCallQuestion, kCallFailed, kCallCommand);
        break;
    case kRowContact:
        askThenRun(kContactQuestion, kContactFailed, kContactCommand);
        break;
    case kRowSetStart:
    case kRowSetEnd:
        if (m_station) {
            useAsRoutePoint(code == kRowSetStart ? kPointKindStart : kPointKindEnd, m_station->name(),
                            m_station->coordinate());
        }
        break;
    case kRowStreetPanorama:
        // Without a station the lookup is handed an invalid coordinate.
        m_panorama->open(m_station ? m_station->coordinate() : CoordPoint::invalid(kCoordSystemWcong));
        break;
    case kRowFirstLast:
    case kRowFastTransfer:
    case kRowExits:
        if (m_station) {
            // Row 1007 gives n = 1, hence address string 71 and title string 67.
            const int n = code - kRowFirstLast;
            const std::wstring url = webPageAddress(kFirstLastAddress + n, m_station);
            showTextScreen(url.c_str(), loadString(kFirstLastText + n), mainFrameWindow());
        }
        break;
    default:
        break;
    }
}
