// Switches the real-time traffic layer on and off, shows its legend in the bottom info panel while it is
// on, and refreshes the traffic tiles every 300 seconds.
#pragma once

#include <cstdint>

#include "foundation/core/Service.h"
#include "foundation/core/Timer.h"

class TrafficLegend;

constexpr int32_t kTrafficMapType = 200;
constexpr int32_t kNotificationTrafficOff = 60;
constexpr double kTrafficRefreshSeconds = 300.0;

class TrafficRefreshService : public Service, public TimerListener {
public:
    static TrafficRefreshService* instance();

    void setEnabled(bool on);
    bool isEnabled() const { return _enabled != 0; }
    // While enabled: the traffic tiles of the target view are asked for again.
    void refresh();
    void onTimer(Timer* timer) override;

    Timer* refreshTimer() const { return _timer; }
    TrafficLegend* legend() const { return _legend; }

    // Plugs the service into the engine's start-up.
    static void install();

protected:
    TrafficRefreshService() = default;
    ~TrafficRefreshService() override;

    bool onInitialize() override;
    void onTerminate() override;

private:
    void startRefresh();

    Timer* _timer = nullptr;
    uint8_t _enabled = 0;
    TrafficLegend* _legend = nullptr;
};

// Frees the tile textures and stops every tile request (before a full-screen viewer opens).
void resetTileCaches();
