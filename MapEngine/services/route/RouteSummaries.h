// The texts of a route answer: its first transit routing, and the summary line of the variant shown, which
// the application words (through routeSummaryParts) and the services write plainly until it does.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/core/SeamSlot.h"

class CarRoutePathData;
class TransitRouting;
class TransitRoutings;

// The first routing of the first non-empty of the answer's three kinds, or null.
TransitRouting* firstRouteItem(TransitRoutings* answer);

typedef void (*CarSummaryFormatter)(std::wstring& summary, CarRoutePathData* path, int32_t index);
typedef void (*TransitSummaryFormatter)(std::wstring& summary, TransitRouting* routing, int32_t index);

// The application's wording of the summaries, filled in its start-up step.
struct RouteSummaryParts {
    SeamSlot<CarSummaryFormatter> car;
    SeamSlot<TransitSummaryFormatter> transit;
};
inline RouteSummaryParts routeSummaryParts;

void formatCarRouteSummary(std::wstring& summary, CarRoutePathData* path, int32_t index);
void formatTransitRoutingSummary(std::wstring& summary, TransitRouting* routing, int32_t index);
