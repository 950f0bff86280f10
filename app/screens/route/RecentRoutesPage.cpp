/*
 * Fills two lists from the stored route history and runs the edit mode over whichever is shown.
 * Attaching the host loads both tabs; the right command then enters edit mode, row notifications
 * count the marks, and the next right command deletes the marked routes, reloads the lists and
 * ends the mode. The mark count must agree with the marks in the shown list, because it chooses
 * the button texts and decides whether anything is deleted. Outside edit mode a picked row sets
 * both route points and starts a timer on the hidden host.
 */
#include "screens/route/RecentRoutesPage.h"

#include "foundation/core/BasicString.h"
#include "foundation/store/RouteHistory.h"
#include "screens/common/PageHelpers.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/TabBar.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {

constexpr UINT kCaptionText = 26;
constexpr UINT kRecentTitle = 27;
constexpr UINT kFrequentTitle = 28;
constexpr UINT kDeleteMarkedText = 29;
constexpr UINT kNoRoutesText = 20;
constexpr UINT kBackText = 34;
constexpr UINT kSelectAllText = 45;
constexpr UINT kSelectNoneText = 46;
constexpr UINT kDeleteText = 10;
constexpr UINT kDoneText = 89;
constexpr int kRowStyle = 10;
constexpr UINT_PTR kHandOverTimer = 1024;
constexpr UINT kHandOverDelayMs = 33;

std::wstring textOf(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}

// Answers null when there is no history store, so callers test the table before using it.
RouteHistoryTable* history() {
    RouteHistory* store = RouteHistory::getInstance();
    return store ? store->table() : nullptr;
}

} // namespace

// Balances the retain that fillTab takes on each kept list.
RecentRouteEditPage::~RecentRouteEditPage() {
    if (m_recent) {
        m_recent->release();
    }
    if (m_frequent) {
        m_frequent->release();
    }
}

Caption* RecentRouteEditPage::createCaption() {
    return makeTitleCaption(loadString(kCaptionText), 2);
}

std::wstring RecentRouteEditPage::tabTitle(int index) {
    if (index == 0) {
        return loadString(kRecentTitle);
    }
    if (index == 1) {
        return loadString(kFrequentTitle);
    }
    return emptyText();
}

std::wstring RecentRouteEditPage::rightButtonText() {
    return m_recent && m_recent->count() > 0 ? std::wstring(loadString(kDeleteMarkedText)) : emptyText();
}

void RecentRouteEditPage::attachHost(ScreenHost* host) {
    // The base class comes first, because fill() works on the host's lists and buttons.
    PageBase::attachHost(host);
    fill();
}

void RecentRouteEditPage::fillTab(int tab) {
    TableViewWindow* list = tabList(tab);
    if (!list) {
        return;
    }
    if (list->getItemCount() > 0) {
        list->removeAllItems();
    }
    list->setStyle(kRowStyle);
    RouteHistoryTable* table = history();
    RouteHistoryEntityList* routes = table ? table->list(tab == 0, kListLimit) : nullptr;
    // A reference to the member itself, so the assignment below replaces the list kept for this
    // tab.
    RouteHistoryEntityList*& kept = tab == 1 ? m_frequent : m_recent;
    // The new list is retained before the old one is released; if the table answers the same
    // object again, the other order could free it. The list is kept because the rows carry plain
    // pointers to its routes.
    if (routes) {
        routes->retain();
    }
    if (kept) {
        kept->release();
    }
    kept = routes;
    for (int32_t i = 0; routes && i < routes->count(); ++i) {
        RouteHistoryEntity* route = routes->objectAt(i);
        list->rows().addTextItem(textOf(route->startName()) + L" → " + textOf(route->endName()), route, 0, 0);
    }
    // An empty history shows one text row with null data. It counts as an item, but a tap on it
    // and the deletion loop both pass over it for lack of a route.
    if (list->getItemCount() == 0) {
        list->rows().addTextItem(loadString(kNoRoutesText), nullptr, 0, 0);
    }
}

void RecentRouteEditPage::fill() {
    fillTab(0);
    fillTab(1);
    if (listOfTab(currentTabIndex())) {
        setRightForRoutes();
    }
}

void RecentRouteEditPage::setLeft(UINT text) {
    if (host()) {
        host()->setLeftText(loadString(text));
    }
}

void RecentRouteEditPage::setRight(UINT text) {
    if (host()) {
        // Text 0 stands for no button text, not for a string resource.
        host()->setRightText(text ? loadString(text) : L"");
    }
}

void RecentRouteEditPage::setRightForRoutes() {
    RouteHistoryEntityList* routes = listOfTab(currentTabIndex());
    setRight(routes && routes->count() > 0 ? kDeleteMarkedText : 0);
}

// Resets the page's own state and buttons only; callers take the list itself out of edit mode
// separately.
void RecentRouteEditPage::resetCommands() {
    setLeft(kBackText);
    setRightForRoutes();
    m_marked = 0;
    m_editMode = 0;
}

void RecentRouteEditPage::invalidateList() {
    if (host() && host()->tabBar() && host()->tabBar()->list()) {
        ::InvalidateRect(host()->tabBar()->list()->m_hWnd, nullptr, FALSE);
    }
}

void RecentRouteEditPage::onListNotify(LPARAM first, LPARAM, LPARAM) {
    TableViewWindow* list = currentList();
    const int index = static_cast<int>(first);
    if (!list || index < 0 || index >= list->getItemCount()) {
        return;
    }
    if (m_editMode) {
        // The list has toggled the row's mark already.
        m_marked += list->getItemValue(index) ? 1 : -1;
        // With three rows, one or two marks offer "select all" and "delete", the third turns the
        // left button to "select none", and taking back the last mark brings "done" to the right.
        if (m_marked == list->getItemCount()) {
            setLeft(kSelectNoneText);
            setRight(kDeleteText);
        } else if (m_marked > 0) {
            setLeft(kSelectAllText);
            setRight(kDeleteText);
        } else {
            setRight(kDoneText);
        }
        return;
    }
    auto* route = static_cast<RouteHistoryEntity*>(list->getItemData(index));
    if (!route || !host()) {
        return;
    }
    // Both points are set before the host is hidden and its timer started, so they are ready when
    // the timer fires.
    setRoutePoint(kPointKindStart, route->startName(), route->startPosition);
    setRoutePoint(kPointKindEnd, route->endName(), route->endPosition);
    // The hidden host tells the route search and leaves on its timer.
    host()->hide();
    ::SetTimer(host()->m_hWnd, kHandOverTimer, kHandOverDelayMs, nullptr);
}

void RecentRouteEditPage::onLeftCommand(WORD, WORD) {
    if (!m_editMode) {
        goBack();
        return;
    }
    TableViewWindow* list = currentList();
    if (!list) {
        return;
    }
    // In edit mode the left button toggles: anything short of all rows marked marks them all,
    // otherwise all marks go. The count is set to match.
    if (m_marked != list->getItemCount()) {
        list->setAllMarks(1);
        setLeft(kSelectNoneText);
        setRight(kDeleteText);
        m_marked = list->getItemCount();
    } else {
        list->setAllMarks(0);
        setLeft(kSelectAllText);
        setRight(kDoneText);
        m_marked = 0;
    }
    invalidateList();
}

void RecentRouteEditPage::onRightCommand(WORD, WORD) {
    TableViewWindow* list = currentList();
    if (!list) {
        return;
    }
    if (!m_editMode) {
        list->setEditModeAnimated(true);
        setLeft(kSelectAllText);
        setRight(kDoneText);
        m_editMode = 1;
        invalidateList();
        return;
    }
    if (m_marked > 0) {
        RouteHistoryTable* table = history();
        // Removing a route from the history leaves the rows in place, so the indexes stay valid
        // through the loop; fill() rebuilds both tabs afterwards.
        for (int i = 0; i < list->getItemCount(); ++i) {
            auto* route = static_cast<RouteHistoryEntity*>(list->getItemData(i));
            if (list->getItemValue(i) && route && table) {
                table->remove(route->idx);
                --m_marked;
            }
        }
        fill();
    }
    if (TableViewWindow* shown = currentList()) {
        shown->setEditModeAnimated(false);
    }
    resetCommands();
    invalidateList();
}

void RecentRouteEditPage::onTabChanged(int, int oldTab) {
    if (!m_editMode) {
        return;
    }
    // The marks belong to the tab being left, so changing tabs ends edit mode there and discards
    // them without deleting anything.
    if (TableViewWindow* left = tabList(oldTab)) {
        left->setEditMode(false);
    }
    invalidateList();
    resetCommands();
}
