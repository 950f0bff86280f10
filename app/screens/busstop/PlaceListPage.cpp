/*
 * Lists the bus stops of the current search as tagged rows and handles the taps on them.
 * attachHost stores a stop pointer behind each row, and onStopListTap reads it back to show the
 * item on the map before it clears the screens or opens the detail page. The tap handler is a free
 * function taking a PageBase, so it does not depend on this page's class.
 */
#include "screens/busstop/PlaceListPage.h"
#include "platform/text.h"

#include "screens/ScreenFactories.h"
#include "screens/common/PageHelpers.h"
#include "services/model/SearchModels.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {
constexpr UINT kPlacesTitle = 40;
constexpr UINT kBusStopTag = 77;
constexpr int kRowStyle = 1;

std::wstring textOf(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}
} // namespace

Caption* PlaceListPage::createCaption() {
    return makeTitleCaption(formatSearchHeader(1), 1);
}

std::wstring PlaceListPage::tabTitle(int) {
    SearchResultItemList* results = currentSearchResults();
    wchar_t text[100];
    _snwprintf(text, 100, loadString(kPlacesTitle), results ? results->count() : 0);
    text[99] = 0;
    return text;
}

void PlaceListPage::attachHost(ScreenHost* host) {
    PageBase::attachHost(host);
    TableViewWindow* list = tabList(0);
    if (!list) {
        return;
    }
    list->setStyle(kRowStyle);
    SearchRequest* request = currentSearchRequest();
    SearchResultItemList* items = request ? request->items() : nullptr;
    BaseObject* selected = selectedEntryObject();
    for (int32_t i = 0; items && i < items->count(); ++i) {
        auto* stop = dynamic_cast<BusStopItem*>(items->item(i));
        // An item that is no bus stop, or whose row is refused, is skipped, so row and item
        // numbers can differ: if item 1 is skipped, item 2 becomes row 1. The scroll below
        // therefore uses the list's last row and not i.
        if (!stop || !list->rows().addTaggedItem(textOf(stop->name()), textOf(stop->address()),
                                                 loadString(kBusStopTag), stop)) {
            continue;
        }
        if (stop == selected) {
            list->scrollToItem(list->getItemCount() - 1); // a later equal item wins
        }
    }
}

void PlaceListPage::onListNotify(LPARAM first, LPARAM, LPARAM code) {
    onStopListTap(*this, static_cast<int>(first), code);
}

void onStopListTap(PageBase& page, int index, LPARAM code) {
    TableViewWindow* list = page.currentList();
    if (!list || index < 0) {
        return;
    }
    if (SearchRequest* request = currentSearchRequest()) {
        request->setListIndex(page.currentTabIndex());
    }
    // Has to come before getSelectedItemData, which reads the focused row and not the index passed
    // in.
    list->scrollToItem(index);
    auto* item = static_cast<SearchResultItem*>(list->getSelectedItemData());
    const bool onMap = item && showItemOnMap(item, true);
    // A plain tap returns to the map even if the item could not be shown there; the button opens
    // the detail page only if it was.
    if (code == kRowTapped) {
        ScreenManager::instance().clear();
    } else if (code == kRowButtonTapped && onMap) {
        showResultDetailScreen(mainFrameWindow());
    }
}
