#include "map/infowindow/InfoWindowSource.h"

#include "foundation/core/BasicString.h"
#include "map/infowindow/InfoWindow.h"

int32_t attachToTarget(InfoWindowSource* source, InfoWindow* window) {
    if (!source || !window) {
        return kInfoWindowHandled;
    }
    if (MapOverlay* target = source->target()) {
        window->setParent(target);
        window->setCoordinate(target->coordinate());
        Coordinate anchor = target->anchor();
        if (anchor.x != kUndefinedCoordValue || anchor.y != kUndefinedCoordValue) {
            window->setOffset(anchor);
        }
    }
    window->labelStyle().setContent(source->content());
    return kInfoWindowHandled;
}
