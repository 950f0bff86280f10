#include "screens/route/RouteStepListPage.h"

#include "core/App.h"
#include "core/MainToolbar.h"
#include "map/marker/RouteMarkers.h"
#include "screens/common/PageHelpers.h"
#include "services/model/RouteModels.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {

constexpr UINT kRecommendedTitle = 50;
constexpr UINT kShortestTitle = 51;
constexpr UINT kTransitSearchText = 52;
constexpr int kRowStyle = 14;
constexpr int kStartImage = 596;
constexpr int kEndImage = 597;

std::wstring textOf(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}

CarRoutePathData* routeOfMethod(int32_t method) {
    RouteRequest* request = currentRouteRequest();
    auto* answer = request ? dynamic_cast<CarRouteResult*>(request->results()) : nullptr;
    return answer ? answer->pathForMethod(method) : nullptr;
}

// The route item of the marker selected on the map, or null.
RouteResultItem* selectedRouteItem() {
    auto* marker = dynamic_cast<RouteResultMarker*>(selectedRouteEntry());
    return marker ? marker->item() : nullptr;
}

void setAnimating(int flag) {
    if (App* app = App::instance()) {
        app->setAnimating(flag);
    }
}

} // namespace

void switchRouteMode(int32_t mode) {
    if (MainToolbar* toolbar = MainToolbar::current()) {
        toolbar->setMode(mode);
        return;
    }
    setMapMode(mode);
    RouteManager::instance()->onMapModeChanged(mode);
}

bool startRouteSearchFromPage(SearchListener* page, ScreenHost* host) {
    RouteManager::instance()->setOwnerWindow(page);
    HWND window = host ? host->m_hWnd : nullptr;
    if (window) {
        ::EnableWindow(window, FALSE);
    }
    setAnimating(1);
    if (startRouteSearchIfReady()) {
        return true;
    }
    // Nothing will report an end: the screen must not stay disabled.
    setAnimating(0);
    if (window) {
        ::EnableWindow(window, TRUE);
    }
    RouteManager::instance()->setOwnerWindow(nullptr);
    return false;
}

RouteStepListPage::~RouteStepListPage() {
    RouteManager* routes = RouteManager::instance();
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
    CarRoutePathData* route = routeOfMethod(methodOfTab(tab));
    if (!route) {
        return;
    }
    const int slot = tab == 0 ? 0 : 1;
    list->addBulletItem(textOf(route->length()), textOf(route->time()), textOf(route->taxiFare()), 0,
                        nullptr);
    // Rows are remembered by what was really added: a row without a text is left out by the list.
    auto added = [list](int before) { return list->getItemCount() > before ? before : -1; };
    int before = list->getItemCount();
    list->addImageItem(textOf(routePointName(kPointKindStart)), kStartImage, nullptr, 1);
    m_startRow[slot] = added(before);
    RouteResultItem* selected = selectedRouteItem();
    int focused = -1;
    ResultListView* nodes = route->nodes();
    for (int32_t i = 0; nodes && i < nodes->count(); ++i) {
        auto* node = dynamic_cast<CarRouteNode*>(nodes->itemAt(i));
        if (!node) {
            continue;
        }
        const bool last = i == nodes->count() - 1;
        before = list->getItemCount();
        list->addStatusItem(textOf(node->name()), textOf(node->routeinfo()), textOf(node->rotation()),
                            last ? L"" : textOf(node->length()).c_str(), 0, node);
        if (node == selected && added(before) >= 0) {
            focused = before;
        }
    }
    before = list->getItemCount();
    list->addImageItem(textOf(routePointName(kPointKindEnd)), kEndImage, nullptr, 1);
    m_endRow[slot] = added(before);
    if (focused < 0) {
        MapOverlay* entry = selectedRouteEntry();
        if (!entry) {
            focused = 0;
        } else if (entry == routePointEntry(kPointKindStart)) {
            focused = m_startRow[slot];
        } else if (entry == routePointEntry(kPointKindEnd)) {
            focused = m_endRow[slot];
        }
    }
    if (focused >= 0) {
        list->scrollToItem(focused);
    }
}

void RouteStepListPage::showTabRoute() {
    RouteRequest* request = currentRouteRequest();
    const int tab = currentTabIndex();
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
    if (!list || index < 0 || index >= list->getItemCount()) {
        return;
    }
    const int tab = currentTabIndex();
    RouteRequest* request = currentRouteRequest();
    if (index > 0 && request && tab != request->variant()) {
        showTabRoute();
    }
    list->scrollToItem(index);
    auto* node = static_cast<RouteResultItem*>(list->getItemData(index));
    RouteManager* routes = RouteManager::instance();
    if (node) {
        routes->focusRouteItem(node);
    } else if (index == startRow(tab)) {
        routes->focusRoutePoint(kPointKindStart);
    } else if (index == endRow(tab)) {
        routes->focusRoutePoint(kPointKindEnd);
    } else {
        return; // the summary row
    }
    ScreenManager::instance().clear();
}

void RouteStepListPage::onRightCommand(WORD, WORD) {
    switchRouteMode(kMapModeTransitRoute);
    startRouteSearchFromPage(this, host());
}

void RouteStepListPage::onSearchDone(BaseObject*, bool) {
    setAnimating(0);
    if (host() && host()->m_hWnd) {
        ::EnableWindow(host()->m_hWnd, TRUE);
    }
    ScreenManager::instance().pop();
}
