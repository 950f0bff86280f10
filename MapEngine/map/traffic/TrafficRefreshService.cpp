#include "map/traffic/TrafficRefreshService.h"

#include <algorithm>

#include "foundation/core/Log.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/engine/EngineSeams.h"
#include "map/box/ImageBox.h"
#include "map/camera/MapCamera.h"
#include "map/control/InfoPanelMessage.h"
#include "map/layer/LayerRegistry.h"
#include "map/tile/MemoryCache.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileCommand.h"
#include "map/traffic/TrafficLegend.h"

namespace {
constexpr int32_t kTrafficLegendImage = 1150;
} // namespace

TrafficRefreshService* TrafficRefreshService::instance() {
    static TrafficRefreshService* shared = new TrafficRefreshService();
    return shared;
}

void TrafficRefreshService::install() {
    seam::engineParts.trafficRefresh.set(instance()->serviceInterface());
}

TrafficRefreshService::~TrafficRefreshService() {
    terminate();
}

bool TrafficRefreshService::onInitialize() {
    releaseAndClear(_timer);
    _timer = new Timer();
    setRetained(_legend, TrafficLegend::create(ImageBox::createForImageId(kTrafficLegendImage)));
    return true;
}

void TrafficRefreshService::onTerminate() {
    if (_timer) {
        _timer->stop();
    }
    releaseAndClear(_legend);
    releaseAndClear(_timer);
}

void TrafficRefreshService::startRefresh() {
    // A stopped timer cannot start again: every turning on gets a new one.
    if (_timer) {
        _timer->stop();
    }
    Timer* timer = new Timer();
    setRetained(_timer, timer);
    timer->release();
    _timer->setListener(this);
    _timer->setInterval(kTrafficRefreshSeconds);
    _timer->setRepeatCount(-1);
    _timer->start();
}

void TrafficRefreshService::setEnabled(bool on) {
    if (on != (_enabled != 0)) {
        if (!on) {
            postNotification(kNotificationTrafficOff);
            if (_timer) {
                _timer->stop();
            }
        } else {
            InfoPanelMessage* message = InfoPanelMessage::createWithContent(_legend, kInfoPanelBottom);
            message->addDismissNotification(kNotificationTrafficOff);
            message->show();
            startRefresh();
        }
    }
    _enabled = on ? 1 : 0;
    LayerRegistry::instance()->setLayerEnabled(kTrafficMapType, on);
}

void TrafficRefreshService::refresh() {
    if (!_enabled) {
        return;
    }
    logDebug(L"refreshing the traffic layer...");
    // The cached traffic tiles go first, so the update asks the service for every traffic tile of the view
    // instead of handing the old ones back.
    MemoryCache::instance()->removeMapType(kTrafficMapType);
    TileCommand* command = TileCommand::create(MapCamera::instance()->target());
    command->setMapType(kTrafficMapType);
    LayerRegistry::instance()->updateTiles(command);
}

void TrafficRefreshService::onTimer(Timer* timer) {
    refresh();
}

void resetTileCaches() {
    MemoryCache::instance()->releaseAllTextures();
    LayerRegistry::instance()->tileClient()->cancelAll();
}
