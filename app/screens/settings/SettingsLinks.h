// What the settings window changes in parts of the program that live elsewhere: the zoom control's side,
// the bottom menu, the GPS and the panorama and traffic layers. Their owners install them; unset links do
// nothing (the window's own settings and the registry are changed all the same).
#pragma once

#include <functional>

struct SettingsLinks {
    std::function<void(bool left)> moveZoomControl;
    std::function<void(bool shown)> setMenuShown;
    std::function<void()> switchGpsOff;
    // The panorama layer's wanted state, and its application (the coverage shown or hidden).
    std::function<void(bool on)> setPanoramaLayer;
    std::function<void()> applyPanoramaLayer;
    std::function<void(bool on)> setTrafficLayer;
};

SettingsLinks& settingsLinks();
