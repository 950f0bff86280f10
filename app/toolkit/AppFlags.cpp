/*
 * Keeps one shared set of callbacks and forwards each flag value to its setter, dropping the value
 * while that setter is empty.
 */
#include "toolkit/AppFlags.h"

ToolkitAppFlags& toolkitAppFlags() {
    // Built on the first call, so start-up code can install setters at any point.
    static ToolkitAppFlags flags;
    return flags;
}

void setOwnPopupShownFlag(int flag) {
    if (toolkitAppFlags().setOwnPopupShown) {
        toolkitAppFlags().setOwnPopupShown(flag);
    }
}

void setSipButtonHiddenFlag(int flag) {
    if (toolkitAppFlags().setSipButtonHidden) {
        toolkitAppFlags().setSipButtonHidden(flag);
    }
}

void setAnimatingFlag(int flag) {
    if (toolkitAppFlags().setAnimating) {
        toolkitAppFlags().setAnimating(flag);
    }
}
