/*
 * Reports success for HTML control initialisation while registering no window class.
 */
#include "internal.h"

BOOL InitHTMLControl(HINSTANCE instance) {
    platform::controls::registerHtmlClass(instance);
    return TRUE;
}

namespace platform::controls {
void registerHtmlClass(HINSTANCE) {}
} // namespace platform::controls
