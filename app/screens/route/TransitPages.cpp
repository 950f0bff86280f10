/*
 * Builds two pages from the transit answer of the current route request: a tabbed list of its
 * routings, and the step list of the routing selected. The list page counts the routings per kind
 * when it is constructed, turns the counts into tabs in tabCount() and fills one list per tab in
 * attachHost(), which has to come in that order. A tapped row stores its routing, tab and row in
 * the request. The detail page reads the routing back from there, so the choice passes between the
 * pages through that shared object.
 */
#include "screens/route/TransitPages.h"

#include <cwchar>

#include "platform/text.h"
#include "screens/ScreenFactories.h"
#include "screens/common/PageHelpers.h"
#include "screens/route/RouteRows.h"
#include "services/model/RouteModels.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {

constexpr UINT kCarSearchText = 53;
constexpr UINT kTabTitles[3] = {54, 55, 56}; // "버스(%d)", "지하철(%d)", "통합(%d)"
constexpr int kRoutingRowStyle = 11;
constexpr int kStepRowStyle = 12;
constexpr size_t kTitleLength = 20;
constexpr size_t kBusTitleCut = 5;

// A null object or a null buffer reads as empty text, so the row builders can pass optional fields
// unchecked.
std::wstring textOf(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}

// A missing text and one that does not start with a number both give 0, the same as a real "0".
int codeOf(BasicString* s) {
    return s && s->c_str() ? static_cast<int>(std::wcstol(s->c_str(), nullptr, 10)) : 0;
}

// Null when there is no request, no answer, or an answer of another type; callers have to check.
TransitRoutings* transitAnswer() {
    RouteRequest* request = currentRouteRequest();
    return request ? dynamic_cast<TransitRoutings*>(request->results()) : nullptr;
}

} // namespace

// ---- the routings ----------------------------------------------------------------------------------------
TransitRoutingListPage::TransitRoutingListPage() {
    // Without a transit answer the counts stay 0, and tabCount() then makes no tab.
    if (TransitRoutings* answer = transitAnswer()) {
        for (int kind = 0; kind < 3; ++kind) {
            m_counts[kind] = answer->countOfKind(kind);
        }
    }
}

Caption* TransitRoutingListPage::createCaption() {
    // Each comparison gives 0 or 1: counts of 4, 0 and 2 make two kinds, counts of 4, 0 and 0 make
    // one.
    const int kinds = (m_counts[0] > 0) + (m_counts[1] > 0) + (m_counts[2] > 0);
    return makeTitleCaption(formatRouteTitle(), kinds < 2 ? 1 : 2);
}

// Rebuilds m_tabs; tabKind(), tabTitle() and attachHost() read that map and find nothing before
// this has run. Indexes run from 0 without gaps and are not kinds: counts of 4, 0 and 2 give the
// buses tab 0 and the combined list tab 1, while 0, 3 and 2 give the subway alone, as tab 0.
int TransitRoutingListPage::tabCount() {
    m_tabs.clear();
    auto add = [this](int kind) {
        wchar_t title[kTitleLength] = {};
        _snwprintf(title, kTitleLength, loadString(kTabTitles[kind]), m_counts[kind]);
        // _snwprintf leaves out the terminator when the text fills the buffer, so the last place
        // is set by hand; a title keeps at most 19 characters.
        title[kTitleLength - 1] = 0;
        const int index = static_cast<int>(m_tabs.size());
        m_tabs[index] = Tab{kind, title};
    };
    if (m_counts[kBus] > 0) {
        add(kBus);
    }
    // The subway tab and the combined one are never shown together.
    if (m_counts[kSubway] >= 1) {
        add(kSubway);
    } else if (m_counts[kCombined] > 0) {
        add(kCombined);
    }
    return static_cast<int>(m_tabs.size());
}

int TransitRoutingListPage::tabKind(int index) const {
    auto it = m_tabs.find(index);
    return it == m_tabs.end() ? -1 : it->second.kind;
}

int TransitRoutingListPage::currentTab() {
    RouteRequest* request = currentRouteRequest();
    // The variant is a tab index, as onListNotify() stores and compares it, not a kind.
    return request ? request->variant() : 0;
}

std::wstring TransitRoutingListPage::tabTitle(int index) {
    auto it = m_tabs.find(index);
    return it == m_tabs.end() ? emptyText() : it->second.title;
}

std::wstring TransitRoutingListPage::routingSummary(TransitRouting* routing, int kind,
                                                    std::vector<int>* codes) {
    std::wstring text;
    ResultListView* steps = routing ? routing->listItems() : nullptr;
    bool first = true;
    for (int32_t i = 0; steps && i < steps->count(); ++i) {
        auto* step = dynamic_cast<TransitListItem*>(steps->itemAt(i));
        if (!step) {
            continue;
        }
        if (kind == kBus) {
            const int32_t stepKind = step->kind();
            if (stepKind != 0 && stepKind != 1) {
                continue; // an alighting adds nothing
            }
            // For buses the arrow depends on the step's kind and not on its position, unlike the
            // other tabs, where it goes before each part but the first.
            if (stepKind == 1) {
                text += L" →";
            }
            text += textOf(step->name()) + L"(" + textOf(step->detailTitle());
            // Takes the last five characters off the detail title, then a space left before them.
            // With the name "Stop" and the title "12 board", "Stop(12 board" becomes "Stop(12 ",
            // then "Stop(12", and is closed as "Stop(12)".
            if (text.size() >= kBusTitleCut) {
                text.resize(text.size() - kBusTitleCut);
            }
            if (!text.empty() && text.back() == L' ') {
                text.pop_back();
            }
            text += L")";
        } else {
            if (!first) {
                text += L" →";
            }
            text += textOf(step->detailTitle());
        }
        first = false;
        // Reached only by steps that added to the summary, so the codes match its parts in number
        // and order. Callers that need just the text pass null.
        if (codes) {
            codes->push_back(codeOf(step->type()));
        }
    }
    return text;
}

void TransitRoutingListPage::attachHost(ScreenHost* host) {
    PageBase::attachHost(host);
    TransitRoutings* answer = transitAnswer();
    RouteRequest* request = currentRouteRequest();
    for (const auto& [index, tab] : m_tabs) {
        TableViewWindow* list = tabList(index);
        if (!list) {
            continue;
        }
        list->setStyle(kRoutingRowStyle);
        ResultListView* routings = answer ? answer->routingsOfKind(tab.kind) : nullptr;
        for (int32_t i = 0; routings && i < routings->count(); ++i) {
            auto* routing = dynamic_cast<TransitRouting*>(routings->itemAt(i));
            if (!routing) {
                continue;
            }
            std::vector<int> codes;
            const std::wstring summary = routingSummary(routing, tab.kind, &codes);
            // The count before the insertion is the index of the new row. Comparing it with the
            // count afterwards shows whether a row was really added, so the scroll never aims at a
            // missing one.
            const int before = list->getItemCount();
            list->rows().addTransitSummaryItem(summary, codes, textOf(routing->totalFare()),
                                               textOf(routing->totalTime()), textOf(routing->totalDist()),
                                               textOf(routing->walkDist()), textOf(routing->stationCount()),
                                               routing);
            if (request && routing == request->selectedRouting() && list->getItemCount() > before) {
                list->scrollToItem(before);
            }
        }
    }
}

void TransitRoutingListPage::onListNotify(LPARAM first, LPARAM, LPARAM code) {
    TableViewWindow* list = currentList();
    const int index = static_cast<int>(first);
    if (!list || index < 0 || index >= list->getItemCount()) {
        return;
    }
    // The cast is unchecked: it relies on attachHost() giving these rows a TransitRouting as their
    // data.
    auto* routing = static_cast<TransitRouting*>(list->getItemData(index));
    if (!routing) {
        return;
    }
    list->scrollToItem(index);
    RouteRequest* request = currentRouteRequest();
    const int tab = currentTabIndex();
    // Tab and row are compared as well, so the same routing tapped at another place still updates
    // the stored position, while a repeated tap on the same row selects nothing anew.
    if (request && (routing != request->selectedRouting() || tab != request->variant() ||
                    index != request->subVariant())) {
        request->selectRouting(routing, tab, index);
    }
    // The button in a row opens the detail page for the routing just selected; a tap elsewhere on
    // the row closes the screens.
    if (code == kRowButtonTapped) {
        showResultDetailScreen(mainFrameWindow());
    } else {
        ScreenManager::instance().clear();
    }
}

// ---- the steps of one routing ----------------------------------------------------------------------------
TransitRouteDetailPage::~TransitRouteDetailPage() {
    RouteManager* routes = RouteManager::instance();
    // A car route search started here may outlast the page, so the manager must not keep it as
    // owner. The comparison leaves another owner in place.
    if (routes->owner() == this) {
        routes->setOwnerWindow(nullptr);
    }
}

Caption* TransitRouteDetailPage::createCaption() {
    return makeTitleCaption(formatRouteTitle(), 1);
}

std::wstring TransitRouteDetailPage::rightButtonText() {
    return loadString(kCarSearchText);
}

void TransitRouteDetailPage::attachHost(ScreenHost* host) {
    PageBase::attachHost(host);
    TableViewWindow* list = tabList(0);
    RouteRequest* request = currentRouteRequest();
    TransitRouting* routing = request ? request->selectedRouting() : nullptr;
    if (!list) {
        return;
    }
    list->setStyle(kStepRowStyle);
    ResultListView* steps = routing ? routing->listItems() : nullptr;
    // Without steps the list stays empty and both point rows keep -1.
    if (!steps || steps->count() == 0) {
        return;
    }
    list->rows().addCarRouteSummaryItem(textOf(routing->totalFare()), textOf(routing->totalTime()),
                                        textOf(routing->totalDist()), textOf(routing->walkDist()),
                                        textOf(routing->stationCount()), nullptr);
    m_startRow = addRoutePointRow(list, kPointKindStart);
    RouteResultItem* selected = selectedRouteItem();
    int focused = -1;
    for (int32_t i = 0; i < steps->count(); ++i) {
        auto* step = dynamic_cast<TransitListItem*>(steps->itemAt(i));
        if (!step) {
            continue;
        }
        // Same check as in the routing list. If each row is added, the summary is row 0, the start
        // row 1, three steps rows 2 to 4 and the end row 5.
        const int before = list->getItemCount();
        list->rows().addIconItem(textOf(step->detailTitle()), 0, transitTypeIconId(codeOf(step->type())),
                                 step);
        if (step == selected && list->getItemCount() > before) {
            focused = before;
        }
    }
    m_endRow = addRoutePointRow(list, kPointKindEnd);
    // No step is the selected item, so the selection may be the start or the end point; a negative
    // result leaves the list unscrolled.
    if (focused < 0) {
        focused = routeRowForSelectedPoint(m_startRow, m_endRow);
    }
    if (focused >= 0) {
        list->scrollToItem(focused);
    }
}

void TransitRouteDetailPage::onListNotify(LPARAM first, LPARAM, LPARAM) {
    TableViewWindow* list = currentList();
    const int index = static_cast<int>(first);
    if (!list || index < 0 || index >= list->getItemCount()) {
        return;
    }
    list->scrollToItem(index);
    // The start and end rows are passed along so that they can be told from step rows. The screens
    // close only if the row could be shown.
    if (showRouteRowOnMap(list, index, m_startRow, m_endRow)) {
        ScreenManager::instance().clear();
    }
}

void TransitRouteDetailPage::onRightCommand(WORD, WORD) {
    // The mode changes before the search starts, so that the search runs for the car route.
    switchRouteMode(kMapModeCarRoute);
    startRouteSearchFromPage(this, host());
}

// Both arguments are ignored: a failed search ends the same way as a successful one. clear() comes
// last, and nothing of the page is used after it.
void TransitRouteDetailPage::onSearchDone(BaseObject*, bool) {
    endRouteSearchFromPage(host());
    ScreenManager::instance().clear();
}
