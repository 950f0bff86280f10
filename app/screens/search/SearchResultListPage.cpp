/*
 * Shows search results in up to two tabs, fetches further pages on demand and handles taps in one
 * of two modes, browsing or picking a route endpoint, fixed when the page is constructed. The tab
 * map is built by tabCount, then attachHost fills a list per tab from the current search results.
 * A tap on the "more" row sends a request with this page as listener, and onSearchDone appends the
 * answer's items to the lists. The chosen tab is kept in the current search request rather than in
 * the page, so it outlives the page.
 */
#include "screens/search/SearchResultListPage.h"

#include "core/App.h"
#include "foundation/store/WordHistory.h"
#include "map/advise/ViewpointAdviser.h"
#include "platform/text.h"
#include "screens/ScreenFactories.h"
#include "screens/common/PageHelpers.h"
#include "screens/detail/PlaceDetailPage.h"
#include "services/model/SearchModels.h"
#include "toolkit/AppFlags.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/TabBar.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {

constexpr UINT kPlacesTitle = 40;
constexpr UINT kAddressesTitle = 41;
constexpr UINT kMoreRowText = 58;
constexpr int kPlaceRowStyle = 1;
constexpr int kAddressRowStyle = 0;
constexpr int kStartRouteTimer = 1024;
constexpr UINT kStartRouteDelayMs = 33;

std::wstring countTitle(UINT stringId, int count) {
    wchar_t text[100];
    _snwprintf(text, 100, loadString(stringId), count);
    // Terminates a text that filled the buffer, where _snwprintf leaves the end open.
    text[99] = 0;
    return text;
}

int itemKindOf(int listKind) {
    return listKind == SearchResultListPage::kListPlaces ? kPlaceKindPlace : kPlaceKindAddress;
}

// Row texts may be missing: a null string object and a null character pointer both become an empty
// text, since building a std::wstring from null is undefined.
std::wstring textOf(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}

// Fits the map to the items of a page that has just come.
void fitMapToItems(ResultListView* items) {
    ViewpointAdviser adviser;
    for (items->reset(); items->hasNext();) {
        if (auto* item = dynamic_cast<SearchResultItem*>(items->next())) {
            adviser.addCoordinate(item->coordinate());
        }
    }
    adviser.apply();
}

} // namespace

// The counts are taken once and decide which tabs exist, so a kind that first turns up on a later
// page gets no tab of its own.
SearchResultListPage::SearchResultListPage() {
    m_addressCount = countResultsOfKind(kPlaceKindAddress);
    m_placeCount = countResultsOfKind(kPlaceKindPlace);
    SearchState* state = activeSearchState();
    m_pickingEndpoint = state && state->isAround() ? 1 : 0;
}

SearchResultListPage::~SearchResultListPage() {
    // A next page still on its way must not reach this page, and must not leave the loop polling or
    // the wait cursor up.
    SearchManager* manager = SearchManager::instance();
    forgetSearchListener(this);
    if (m_waitingForMore) {
        endWaiting();
    }
    // A search made for picking an endpoint ends with the page. A browsing search is left in
    // place, because its markers are still used on the map after the page closes.
    if (m_pickingEndpoint) {
        manager->clearSearch();
        manager->setAroundRequest(nullptr);
    }
}

Caption* SearchResultListPage::createCaption() {
    // Also true when both counts are 0, so the single-kind header covers the empty case.
    const bool oneKind = m_addressCount == 0 || m_placeCount == 0;
    auto* row = static_cast<Row*>(createRow(kRowTitle));
    if (oneKind) {
        row->setSingleLine(1);
    }
    row->setText(formatSearchHeader(oneKind ? 1 : 0));
    return makeCaption(row);
}

// Tab indexes are packed from 0, so an index does not tell the kind: with 3 places and 7 addresses
// the addresses are tab 1, with 0 places they are tab 0. Code that needs the kind reads listKind.
void SearchResultListPage::buildTabs() {
    m_tabs.clear();
    if (m_placeCount > 0) {
        m_tabs[0] = {kListPlaces, countTitle(kPlacesTitle, m_placeCount)};
    }
    if (m_addressCount > 0) {
        m_tabs[(int)m_tabs.size()] = {kListAddresses, countTitle(kAddressesTitle, m_addressCount)};
    }
}

// Here alone the tab map is built, so this has to run before tabTitle or attachHost can find a
// tab.
int SearchResultListPage::tabCount() {
    buildTabs();
    return (int)m_tabs.size();
}

int SearchResultListPage::currentTab() {
    SearchRequest* request = currentSearchRequest();
    if (!request) {
        return 0;
    }
    // -1 stands for no choice yet. With both kinds present the start tab is 1, the addresses; with
    // one kind it is 0, the sole tab. The result is stored, so later calls return the same tab.
    if (request->listIndex() == -1) {
        request->setListIndex(m_placeCount > 0 && m_addressCount > 0 ? 1 : 0);
    }
    return request->listIndex();
}

std::wstring SearchResultListPage::tabTitle(int index) {
    auto found = m_tabs.find(index);
    return found != m_tabs.end() ? found->second.title : emptyText();
}

// The tab is remembered before the screens are cleared, so currentTab can return to it when the
// results are opened again with the same request.
void SearchResultListPage::onLeftCommand(WORD, WORD) {
    if (SearchRequest* request = currentSearchRequest()) {
        request->setListIndex(currentTabIndex());
    }
    ScreenManager::instance().clear();
}

std::wstring SearchResultListPage::leftButtonText() {
    return m_pickingEndpoint ? backText() : mapText();
}

void SearchResultListPage::attachHost(ScreenHost* host) {
    // The base class attaches first, since fillTab asks for the tab's list and skips a tab that
    // has none.
    PageBase::attachHost(host);
    for (const auto& [index, tab] : m_tabs) {
        fillTab(index, tab);
    }
}

void SearchResultListPage::fillTab(int tabIndex, const Tab& tab) {
    TableViewWindow* list = tabList(tabIndex);
    if (!list) {
        return;
    }
    list->setStyle(tab.listKind == kListPlaces ? kPlaceRowStyle : kAddressRowStyle);
    SearchResultItemList* results = currentSearchResults();
    if (!results || results->count() == 0) {
        return;
    }
    addRows(list, tab.listKind, ResultListView::create(results->vector()), selectedEntryObject());
    addMoreRowIfDue(list, tab.listKind);
}

int SearchResultListPage::addRows(TableViewWindow* list, int listKind, ResultListView* items,
                                  BaseObject* focused) {
    int added = 0;
    const int wanted = itemKindOf(listKind);
    for (items->reset(); items->hasNext();) {
        // The cast is unchecked: each element of the view has to be a PlaceSearchItem or null. The
        // kind test then keeps the other tab's items out.
        auto* item = static_cast<PlaceSearchItem*>(items->next());
        if (!item || item->kind() != wanted) {
            continue;
        }
        TableItem* row = listKind == kListPlaces
                             ? list->rows().addTaggedItem(textOf(item->name()), textOf(item->address()),
                                                          textOf(item->categoryName1()), item)
                             : list->rows().addTextItem(textOf(item->name()), item, 0, 0);
        if (!row) {
            continue; // a row the list refused (an empty name) takes no index
        }
        ++added;
        if (focused && focused == item) {
            // The row just added is the last one, so its index is the item count less one.
            list->scrollToItem(list->getItemCount() - 1);
        }
    }
    return added;
}

// The "more" row is recognised by its null data. Result rows therefore have to carry their item,
// or the last one would be taken for the "more" row and removed when a page arrives.
bool SearchResultListPage::endsWithMoreRow(TableViewWindow* list) const {
    const int count = list->getItemCount();
    return count > 0 && list->getItemData(count - 1) == nullptr;
}

void SearchResultListPage::addMoreRowIfDue(TableViewWindow* list, int listKind) {
    SearchRequest* request = currentSearchRequest();
    SearchResultItemList* results = currentSearchResults();
    auto* answer = request ? dynamic_cast<PlaceSearchResult*>(request->answer()) : nullptr;
    SearchState* state = activeSearchState();
    // The limit counts the results of both kinds together: at 45 held results no further page is
    // offered, whatever the total says.
    if (!answer || !results || !state || results->count() >= kMaxResults) {
        return;
    }
    // Any kind still to come: pages mix the kinds, so a tab's own total would hide mixed pages.
    (void)listKind;
    if (hasMoreResultPages(state->pageNo(), answer->totalCount())) {
        list->rows().addTextItem(loadString(kMoreRowText), nullptr, 0, 0);
    }
}

void SearchResultListPage::retitle(int tabIndex, const Tab& tab) {
    TableViewWindow* list = tabList(tabIndex);
    if (!list || !host() || !host()->tabBar()) {
        return;
    }
    // The title now counts the rows loaded, without the "more" row: 16 rows ending in "more" give
    // 15.
    const int rows = list->getItemCount() - (endsWithMoreRow(list) ? 1 : 0);
    const std::wstring title = countTitle(tab.listKind == kListPlaces ? kPlacesTitle : kAddressesTitle, rows);
    host()->tabBar()->setTabTitle(tabIndex, title.c_str());
}

void SearchResultListPage::requestMore() {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    setAnimatingFlag(1);
    // Set before the request goes out. While it holds, onListNotify ignores further taps on the
    // "more" row, so one page is not requested twice; endWaiting clears it.
    m_waitingForMore = true;
    requestNextResultPage(this);
}

void SearchResultListPage::endWaiting() {
    m_waitingForMore = false;
    setAnimatingFlag(0);
    SetCursor(nullptr);
}

void SearchResultListPage::onListNotify(LPARAM first, LPARAM, LPARAM code) {
    const int index = (int)first;
    TableViewWindow* list = currentList();
    if (index < 0 || !list) {
        return;
    }
    auto* item = static_cast<PlaceSearchItem*>(list->getSelectedItemData());
    if (!item) {
        if (!m_waitingForMore) {
            requestMore(); // the "more" row; the page stays
        }
        return;
    }
    if (!m_pickingEndpoint) {
        // The tab has to be saved while the page still exists, as a tapped row clears the screens
        // a few lines below.
        if (SearchRequest* request = currentSearchRequest()) {
            request->setListIndex(currentTabIndex());
        }
        list->scrollToItem(index);
        const bool onMap = showItemOnMap(item, true);
        if (code == kRowTapped) {
            ScreenManager::instance().clear();
        } else if (code == kRowButtonTapped && onMap) {
            // The detail screen opens only if the item's marker was found and selected; a plain
            // tap closes the page either way.
            showResultDetailScreen(mainFrameWindow());
        }
        return;
    }
    if (code == kRowTapped) {
        pickEndpoint(item);
    } else if (code == kRowButtonTapped) {
        openDetail(item);
    }
}

void SearchResultListPage::pickEndpoint(PlaceSearchItem* item) {
    setRoutePoint(m_endpointKind, item->name(), item->coordinate());
    RouteManager* routes = RouteManager::instance();
    // Focus goes to the endpoint not just picked: after choosing the start it moves to the end's
    // window, and the other way round. A null window is skipped.
    HWND other = m_endpointKind == kPointKindStart ? routes->endPageValue() : routes->startPageValue();
    if (other) {
        ::SetFocus(other);
    }
    m_endpointChosen = 1;
    // The pick enters the word history only while a search state is active.
    if (activeSearchState()) {
        WordHistory::getInstance()->addOrTouch(item->name(), item->address(), item->coordinate());
    }
    if (host()) {
        ::ShowWindow(host()->m_hWnd, SW_HIDE);
        ::SetTimer(host()->m_hWnd, kStartRouteTimer, kStartRouteDelayMs, nullptr);
    }
}

void SearchResultListPage::openDetail(PlaceSearchItem* item) {
    setOwnPopupShownFlag(0);
    auto* page = new PlaceDetailPage();
    page->setPlace(item);
    pushScreen(mainFrameWindow(), page);
}

void SearchResultListPage::onSearchDone(BaseObject* sender, bool) {
    // Runs before the answer is looked at, so a failed or empty answer also takes down the wait
    // cursor and lets the "more" row be tapped again.
    endWaiting();
    auto* request = dynamic_cast<SearchRequest*>(sender);
    if (request && request->hasResults()) {
        auto* answer = dynamic_cast<PlaceSearchResult*>(request->answer());
        for (const auto& [index, tab] : m_tabs) {
            TableViewWindow* list = tabList(index);
            ResultListView* view = !answer                       ? nullptr
                                   : tab.listKind == kListPlaces ? answer->placeItems()
                                                                 : answer->addressItems();
            // Pages mix the kinds, so an answer may hold nothing for this tab; its rows then stay
            // as they are.
            if (!list || !view || view->count() == 0) {
                retitle(index, tab);
                continue;
            }
            // The old "more" row has to go before the new rows are added, or it would end up in
            // the middle of the list. addMoreRowIfDue puts a fresh one at the end if pages remain.
            if (endsWithMoreRow(list)) {
                list->removeLastItem();
            }
            fitMapToItems(view);
            // fitMapToItems has run the view to its end; addRows resets it and so walks the same
            // items again.
            addRows(list, tab.listKind, view, nullptr);
            addMoreRowIfDue(list, tab.listKind);
            retitle(index, tab);
        }
    }
    if (TableViewWindow* list = currentList(); list && host()) {
        ::InvalidateRect(host()->tabBar()->list()->m_hWnd, nullptr, FALSE);
    }
}
