/*
 * Lists the steps of a car route in two tabs, one for each route method, and brings a tapped row
 * up on the map. Attaching the host fills both tabs; fillTab records where the start and end rows
 * landed, and onListNotify uses those indexes later. The request's variant tells which tab's route
 * the map shows, so showTabRoute switches the map when the tab differs. The right button starts a
 * transit search owned by this page, and its end closes the page.
 */
#include "screens/route/RouteStepListPage.h"

#include "screens/common/PageHelpers.h"
#include "screens/route/RouteRows.h"
#include "services/model/RouteModels.h"
#include "services/route/RouteRequest.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {

constexpr UINT kRecommendedTitle = 50;
constexpr UINT kShortestTitle = 51;
constexpr UINT kTransitSearchText = 52;
constexpr int kRowStyle = 14;

std::wstring textOf(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}

CarRoutePathData* routeOfMethod(int32_t method) {
    RouteRequest* request = currentRouteRequest();
    // The cast gives null for an answer that is not a car route, so a caller sees one null for no
    // request, no answer or another kind.
    auto* answer = request ? dynamic_cast<CarRouteResult*>(request->results()) : nullptr;
    return answer ? answer->pathForMethod(method) : nullptr;
}

} // namespace

RouteStepListPage::~RouteStepListPage() {
    RouteManager* routes = RouteManager::instance();
    // The manager must not keep a pointer to a destroyed page, but an owner set later is left in
    // place.
    if (routes->owner() == this) {
        routes->setOwnerWindow(nullptr);
    }
}

Caption* RouteStepListPage::createCaption() {
    return makeTitleCaption(formatRouteTitle(), 1);
}

int RouteStepListPage::currentTab() {
    RouteRequest* request = currentRouteRequest();
    return request ? request->variant() : 0;
}

std::wstring RouteStepListPage::tabTitle(int index) {
    if (index == 0) {
        return loadString(kRecommendedTitle);
    }
    if (index == 1) {
        return loadString(kShortestTitle);
    }
    return emptyText();
}

std::wstring RouteStepListPage::rightButtonText() {
    return loadString(kTransitSearchText);
}

void RouteStepListPage::attachHost(ScreenHost* host) {
    PageBase::attachHost(host);
    fillTab(0);
    fillTab(1);
}

void RouteStepListPage::fillTab(int tab) {
    TableViewWindow* list = tabList(tab);
    if (!list) {
        return;
    }
    list->setStyle(kRowStyle);
    // Without a route for this method the tab stays empty, and its start and end rows are not
    // recorded.
    CarRoutePathData* route = routeOfMethod(methodOfTab(tab));
    if (!route) {
        return;
    }
    const int slot = tab == 0 ? 0 : 1;
    list->rows().addBulletItem(textOf(route->length()), textOf(route->time()), textOf(route->taxiFare()), 0,
                               nullptr);
    m_startRow[slot] = addRoutePointRow(list, kPointKindStart);
    RouteResultItem* selected = selectedRouteItem();
    int focused = -1;
    ResultListView* nodes = route->nodes();
    for (int32_t i = 0; nodes && i < nodes->count(); ++i) {
        auto* node = dynamic_cast<CarRouteNode*>(nodes->itemAt(i));
        if (!node) {
            continue;
        }
        // The route not shown on the map has not been through the step list's naming yet.
        nameUnnamedCarNode(node);
        const bool last = i == nodes->count() - 1;
        // The index is taken from the list, not from i. After the summary and start rows the first
        // step gets 2; had the start row been left out, it would get 1.
        const int before = list->getItemCount();
        list->rows().addStatusItem(textOf(node->name()), textOf(node->routeinfo()), textOf(node->rotation()),
                                   last ? L"" : textOf(node->length()).c_str(), 0, node);
        // The marker's item and the node are compared by address, so this matches only in the tab
        // whose route holds the selected step.
        if (node == selected && list->getItemCount() > before) {
            focused = before;
        }
    }
    m_endRow[slot] = addRoutePointRow(list, kPointKindEnd);
    if (focused < 0) {
        focused = routeRowForSelectedPoint(m_startRow[slot], m_endRow[slot]);
    }
    // A marker that belongs to neither a step of this tab nor a route point leaves -1, and the
    // list is not scrolled.
    if (focused >= 0) {
        list->scrollToItem(focused);
    }
}

void RouteStepListPage::showTabRoute() {
    RouteRequest* request = currentRouteRequest();
    const int tab = currentTabIndex();
    // Nothing is redrawn when the map already shows this tab's route.
    if (request && tab != request->variant()) {
        RouteManager::instance()->showCarRoute(request, methodOfTab(tab));
    }
}

void RouteStepListPage::onLeftCommand(WORD, WORD) {
    showTabRoute();
    ScreenManager::instance().pop();
}

void RouteStepListPage::onListNotify(LPARAM first, LPARAM, LPARAM) {
    TableViewWindow* list = currentList();
    const int index = static_cast<int>(first);
    // Rejects an index outside the list before it is used to read a row.
    if (!list || index < 0 || index >= list->getItemCount()) {
        return;
    }
    const int tab = currentTabIndex();
    RouteRequest* request = currentRouteRequest();
    // Row 0 is the summary and leaves the map alone. For other rows the map has to show this tab's
    // route before a step of it is focused.
    if (index > 0 && request && tab != request->variant()) {
        showTabRoute();
    }
    list->scrollToItem(index);
    // Clearing the stack uncovers the map; a tap on the summary keeps the page open.
    if (showRouteRowOnMap(list, index, startRow(tab), endRow(tab))) {
        ScreenManager::instance().clear();
    }
}

void RouteStepListPage::onRightCommand(WORD, WORD) {
    // The search uses the current mode, so the switch has to come first.
    switchRouteMode(kMapModeTransitRoute);
    startRouteSearchFromPage(this, host());
}

void RouteStepListPage::onSearchDone(BaseObject*, bool) {
    // The host is enabled before the pop, while the page is still on the stack. Success and
    // failure are treated alike.
    endRouteSearchFromPage(host());
    ScreenManager::instance().pop();
}
