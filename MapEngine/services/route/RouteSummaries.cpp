/*
 * Finds the first transit routing of an answer and writes the summary line of a car path or a
 * transit routing. Each formatter calls the application's function if its slot in
 * routeSummaryParts is filled, and otherwise joins two texts of the model with a middle dot.
 */
#include "services/route/RouteSummaries.h"

#include "foundation/core/BasicString.h"
#include "services/model/RouteModels.h"

namespace {

std::wstring textOf(BasicString* text) {
    return text && text->c_str() ? std::wstring(text->c_str()) : std::wstring();
}

} // namespace

TransitRouting* firstRouteItem(TransitRoutings* answer) {
    if (!answer) {
        return nullptr;
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
        ResultListView* view = answer->routingsOfKind(kind);
        if (view && view->count() > 0) {
            // The first non-empty kind decides: later kinds are not tried even if this cast gives
            // null.
            return dynamic_cast<TransitRouting*>(view->itemAt(0));
        }
    }
    return nullptr;
}

void formatCarRouteSummary(std::wstring& summary, CarRoutePathData* path, int32_t index) {
    if (CarSummaryFormatter format = routeSummaryParts.car.get()) {
        format(summary, path, index);
        return;
    }
    // Without a path the summary keeps the text it came in with.
    if (!path) {
        return;
    }
    summary = textOf(path->time()) + L" · " + textOf(path->length());
}

void formatTransitRoutingSummary(std::wstring& summary, TransitRouting* routing, int32_t index) {
    if (TransitSummaryFormatter format = routeSummaryParts.transit.get()) {
        format(summary, routing, index);
        return;
    }
    if (!routing) {
        return;
    }
    summary = textOf(routing->totalTime()) + L" · " + textOf(routing->totalFare());
}
