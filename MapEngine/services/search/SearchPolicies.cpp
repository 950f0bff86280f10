/*
 * Moves the map's level for a search and tells the user when it found nothing. Levels are read
 * from the viewpoint on display but set on the camera, and a higher number is further out. A place
 * search accepts any level and widens by one; a stop search is held to its maximum.
 */
#include "services/search/SearchPolicies.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/TextHelpers.h"
#include "map/camera/MapCamera.h"
#include "map/control/InfoPanelMessage.h"
#include "services/search/SearchRequest.h"
#include "services/search/ServiceTexts.h"

namespace {

double displayedLevel() {
    // No viewpoint on display reads as level 0, which is within the limit of either stop search.
    MapViewpoint* displayed = MapCamera::instance()->displayed();
    return displayed ? displayed->getLevel() : 0;
}

} // namespace

PlaceSearchPolicy* PlaceSearchPolicy::create() {
    PlaceSearchPolicy* policy = new PlaceSearchPolicy();
    autorelease(policy);
    return policy;
}

void PlaceSearchPolicy::relaxLevel() {
    MapCamera::instance()->setLevel(displayedLevel() + 1);
}

void PlaceSearchPolicy::showNoResult(SearchRequest* request) {
    BasicString* keyword = request && request->state() ? request->state()->keyword() : nullptr;
    showAlert(serviceTextWith(L"search.infoAlert.noResultForKeyword", keyword));
}

StopSearchPolicy* StopSearchPolicy::create(bool bus) {
    StopSearchPolicy* policy = new StopSearchPolicy(bus);
    autorelease(policy);
    return policy;
}

bool StopSearchPolicy::isLevelSuitable() {
    return displayedLevel() <= maxLevel();
}

// The maximum for bus stops is 2: level 5 is brought to 2, while level 1 stays.
void StopSearchPolicy::ensureLevel() {
    if (!isLevelSuitable()) {
        MapCamera::instance()->setLevel(maxLevel());
    }
}

// Goes straight to the maximum, not by one step: a bus search at 1 goes to 2, and at 2 it has no
// further to go.
void StopSearchPolicy::relaxLevel() {
    MapCamera::instance()->setLevel(maxLevel());
}

void StopSearchPolicy::showNoResult(SearchRequest* request) {
    BasicString* keyword = request && request->state() ? request->state()->keyword() : nullptr;
    const auto dismissals = {kNotificationMapModeChanged, kNotificationSearchStart, kNotificationSearchPanel};
    showPanelMessage(serviceTextWith(L"search.infoPanel.noResultAroundForKeyword", keyword), kInfoPanelTop,
                     dismissals);
    if (isBus()) {
        showPanelMessage(serviceText(L"search.infoPanel.specificBusRoutesAreCurrentlyAvailableOnly"),
                         kInfoPanelBottom, dismissals);
    }
}
