/*
 * Small helpers shared by the panorama code on the map: texts, camera level, the failure notice
 * and the blocking question for photographs around a point. askAround and firstSpot work as a
 * pair, the first returning the executor that holds the answer and the second reading a photograph
 * out of it.
 */
#include "services/panorama/map/StrevioMapHelpers.h"

#include "foundation/core/BasicString.h"
#include "foundation/core/LocalizedTextTable.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/control/InfoPanelMessage.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/model/StrevioModels.h"
#include "services/panorama/map/StrevioViewer.h"
#include "services/request/ApiRequest.h"

namespace strevio {

namespace {

constexpr int32_t kPanelFailure = 1;
constexpr double kNetworkMessageSeconds = 5.0;

} // namespace

BasicString* localized(const wchar_t* key) {
    BasicString* text = LocalizedTextTable::instance()->get(key);
    // A missing translation shows up as its key, so callers get a text in either case.
    return text ? text : BasicString::create(key);
}

int32_t cameraLevel() {
    return MapCamera::instance()->target()->getLevel();
}

void showNetworkFailure() {
    InfoPanelMessage* message = createTimedInfoPanelMessage(BasicString::create(kStrevioNetworkText),
                                                            kNetworkMessageSeconds, kPanelFailure);
    if (message) {
        message->show();
    }
}

// The caller must release the executor whatever the outcome, also when answered is false.
ApiRequestExecutor* askAround(const CoordPoint& point, float radius, bool* answered) {
    ApiRequest request;
    request.setType(kApiRequestStrevioInfo);
    request.addStrevioAroundParams(point, radius);
    ApiRequestExecutor* executor = ApiRequestExecutor::create();
    const int started = executor->startSync(request.buildUrl(), request.type());
    *answered = started == 0 && dynamic_cast<StrevioStreet*>(executor->result()) != nullptr;
    return executor;
}

// The photograph is only borrowed from the answer: retain it or copy its values before releasing
// the executor.
StrevioInfo* firstSpot(ApiRequestExecutor* executor) {
    StrevioStreet* street = executor ? dynamic_cast<StrevioStreet*>(executor->result()) : nullptr;
    ResultListView* spots = street ? street->spots() : nullptr;
    if (!spots) {
        return nullptr;
    }
    // Rewinds the list, so repeated calls give the same first entry.
    spots->reset();
    return spots->hasNext() ? dynamic_cast<StrevioInfo*>(spots->next()) : nullptr;
}

} // namespace strevio
