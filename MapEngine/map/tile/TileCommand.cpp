#include "map/tile/TileCommand.h"

#include "foundation/core/AutoreleasePool.h"
#include "map/camera/MapViewpoint.h"

namespace {

void copyInto(MapViewpoint*& slot, const MapViewpoint* viewpoint) {
    if (slot == viewpoint) {
        return;
    }
    MapViewpoint* copy = MapViewpoint::copy(viewpoint);
    releaseAndClear(slot);
    slot = copy;
}

} // namespace

TileCommand* TileCommand::create(const MapViewpoint* viewpoint) {
    TileCommand* command = new TileCommand();
    command->setViewpoint(viewpoint);
    autorelease(command);
    return command;
}

TileCommand::~TileCommand() {
    releaseAndClear(_viewpoint);
    releaseAndClear(_referenceViewpoint);
}

void TileCommand::setViewpoint(const MapViewpoint* viewpoint) {
    copyInto(_viewpoint, viewpoint);
}

void TileCommand::setReferenceViewpoint(const MapViewpoint* viewpoint) {
    copyInto(_referenceViewpoint, viewpoint);
}
