// The application's flags that the toolkit's screens raise: the own-popup flag (a window over the main
// frame, so that its deactivation keeps the map drawing), the hide-the-input-panel-button request of
// the next frame tick, and the animating flag (the main loop keeps polling while a download runs). The
// application installs its setters at start; without them they do nothing.
#pragma once

#include <functional>

struct ToolkitAppFlags {
    std::function<void(int)> setOwnPopupShown;
    std::function<void(int)> setSipButtonHidden;
    std::function<void(int)> setAnimating;
};

// The installed setters (empty ones when none are installed).
ToolkitAppFlags& toolkitAppFlags();
void setOwnPopupShownFlag(int flag);
void setSipButtonHiddenFlag(int flag);
void setAnimatingFlag(int flag);
