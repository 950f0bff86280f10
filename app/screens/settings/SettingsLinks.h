// What the settings window changes in parts of the program that live elsewhere: the zoom control's side,
// the bottom menu, the GPS and the panorama and traffic layers. The program fills them at start
// (core/ProgramLinks.h), which checks that none is left empty; a window made without them (its own tests)
// changes only the settings.
#pragma once

#include <functional>

struct SettingsLinks {
    std::function<void(bool left)> moveZoomControl;
    std::function<void(bool shown)> setMenuShown;
    std::function<void()> switchGpsOff;
    // The panorama layer switched and applied (the reset's), and the layer applied again ("완료").
    std::function<void(bool on)> setPanoramaLayer;
    std::function<void()> applyPanoramaLayer;
    std::function<void(bool on)> setTrafficLayer;
};

SettingsLinks& settingsLinks();
