/*
 * Shows the selected bus stop in two tabs and fetches its buses with a blocking request while the
 * page is constructed. The constructor leaves the answer in m_detailExecutor, attachHost later
 * turns it into rows, and the destructor drops the reference. Without a selected stop no request
 * is made, and the null executor then also turns off the bus rows and the panorama lookup. Taps
 * arrive in onListNotify, which reads a row's data as a command on the first tab and as a bus
 * object on the second.
 */
#include "screens/busstop/BusStopPage.h"

#include "foundation/engine/EngineGlobals.h"
#include "platform/text.h"
#include "screens/ScreenFactories.h"
#include "screens/common/PageHelpers.h"
#include "screens/menu/MenuEntryPage.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/model/SearchModels.h"
#include "services/request/ApiRequest.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/TabBar.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {
constexpr UINT kCaptionFormat = 43;
constexpr UINT kBasicInfoTitle = 42;
constexpr UINT kBusesTitle = 48;
constexpr UINT kBusLineTitle = 44;
constexpr UINT kBusLineAddress = 69;
constexpr UINT kStartText = 61, kEndText = 62, kPanoramaText = 59;
constexpr int kAddressImage = 675;
constexpr int kPngImage = 1;
constexpr int kFirstTabStyle = 17;
constexpr int kBusTabStyle = 5;

std::wstring textOf(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}
} // namespace

int busIconOf(int32_t busType) {
    // Type 0 gives 206 and type 8 gives 214; -1 or 9 falls to 215, the number just after the
    // range.
    return busType >= 0 && busType <= 8 ? 206 + busType : 215;
}

BusStopPage::BusStopPage()
    : m_panorama([this](bool found) {
          // Runs when the lookup begun in onFirstActivate reports back. Host and tab bar are asked
          // for at that moment, and a missing one is passed on as a null window.
          if (found) {
              enablePanoramaRow(tabList(0),
                                host() && host()->tabBar() ? host()->tabBar()->list()->m_hWnd : nullptr);
          }
      }) {
    BusStopItem* item = stop();
    if (!item) {
        return;
    }
    auto* request = new ApiRequest();
    request->setType(kApiRequestBusStopDetail);
    request->addBusStopDetailParams(item->id());
    BasicString* url = request->buildUrl();
    m_detailExecutor = ApiRequestExecutor::create();
    // The page's own reference, given up in the destructor. The second tab's rows point at items
    // of this executor's result, so it is held for the page's whole life.
    m_detailExecutor->retain();
    // The page is made only after the answer came or the request failed (the fetch has its time-outs).
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    m_detailExecutor->startSync(url, kApiRequestBusStopDetail);
    // SetCursor returns null when no cursor was showing; the arrow is set then, since passing null
    // would leave the screen without one.
    SetCursor(previous ? previous : LoadCursorW(nullptr, IDC_ARROW));
    request->release();
}

BusStopPage::~BusStopPage() {
    if (m_detailExecutor) {
        m_detailExecutor->release();
    }
}

BusStopItem* BusStopPage::stop() const {
    // Null both when nothing is selected and when the selected entry is of another type, so each
    // caller tests it.
    return dynamic_cast<BusStopItem*>(selectedEntryObject());
}

Caption* BusStopPage::createCaption() {
    std::wstring text;
    if (BusStopItem* item = stop()) {
        wchar_t caption[260];
        _snwprintf(caption, 260, loadString(kCaptionFormat), textOf(item->name()).c_str());
        // _snwprintf writes no final zero when the text fills the buffer, so a long name is cut at
        // 259 characters here.
        caption[259] = 0;
        text = caption;
    }
    return makeTitleCaption(text, 2);
}

std::wstring BusStopPage::tabTitle(int index) {
    if (index == 0) {
        return loadString(kBasicInfoTitle);
    }
    return index == 1 ? std::wstring(loadString(kBusesTitle)) : emptyText();
}

void BusStopPage::attachHost(ScreenHost* host) {
    PageBase::attachHost(host);
    if (TableViewWindow* basic = tabList(0)) {
        basic->setStyle(kFirstTabStyle);
        if (BusStopItem* item = stop()) {
            basic->rows().addImageItem(textOf(item->address()), kAddressImage, rowCommandData(kRowShowOnMap),
                                       kPngImage);
            basic->rows().addTextItem(loadString(kStartText), rowCommandData(kRowSetStart), 0, 0);
            basic->rows().addTextItem(loadString(kEndText), rowCommandData(kRowSetEnd), 0, 0);
            basic->rows().addTextItem(loadString(kPanoramaText), rowCommandData(kRowStreetPanorama), 1, 0);
        }
    }
    if (TableViewWindow* buses = tabList(1); buses && m_detailExecutor) {
        buses->setStyle(kBusTabStyle);
        fillBuses(buses);
    }
}

void BusStopPage::fillBuses(TableViewWindow* list) {
    // A request that left no usable result makes the cast null, and the tab simply stays without
    // rows.
    auto* answer = dynamic_cast<BusStopSearchResult*>(m_detailExecutor->result());
    ResultListView* view = answer ? answer->list() : nullptr;
    if (!view) {
        return;
    }
    for (view->reset(); view->hasNext();) {
        if (auto* bus = dynamic_cast<BusStopItem*>(view->next())) {
            // The bus pointer itself becomes the row's data; onListNotify casts it back when the
            // row is tapped.
            list->rows().addImageItem(textOf(bus->name()), busIconOf(bus->busTypeIndex()), bus, kPngImage);
        }
    }
}

void BusStopPage::onFirstActivate() {
    if (m_detailExecutor) {
        if (BusStopItem* item = stop()) {
            m_panorama.start(item->coordinate());
        }
    }
}

void BusStopPage::onListNotify(LPARAM, LPARAM, LPARAM) {
    TableViewWindow* list = currentList();
    void* data = list ? list->getSelectedItemData() : nullptr;
    if (!data) {
        return;
    }
    // This test must come before the switch: rows of tab 1 carry object pointers, and only those
    // of tab 0 carry values made by rowCommandData.
    if (currentTabIndex() == 1) {
        openBusLine(static_cast<BusStopItem*>(data));
        return;
    }
    BusStopItem* item = stop();
    switch (rowCommandCode(data)) {
    case kRowShowOnMap:
        if (item) {
            showItemOnMap(item, false);
        }
        ScreenManager::instance().clear();
        break;
    case kRowSetStart:
    case kRowSetEnd:
        if (item) {
            useAsRoutePoint(rowCommandCode(data) == kRowSetStart ? kPointKindStart : kPointKindEnd,
                            item->name(), item->coordinate());
        }
        break;
    case kRowStreetPanorama:
        // With no stop selected, open receives an invalid coordinate in place of a position.
        m_panorama.open(item ? item->coordinate() : CoordPoint::invalid(kCoordSystemWcong));
        break;
    default:
        break;
    }
}

void BusStopPage::openBusLine(BusStopItem* bus) {
    wchar_t address[1024];
    _snwprintf(address, 1024, loadString(kBusLineAddress), serviceHost());
    address[1023] = 0;
    // The id comes from the answer: encoded, so that it can only be the value of busId.
    const std::wstring url = std::wstring(address) + urlEncodeText(textOf(bus->id()));
    showTextScreen(url.c_str(), loadString(kBusLineTitle), mainFrameWindow());
}
