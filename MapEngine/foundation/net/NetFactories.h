// The platform abstraction's HTTP hooks: asynchronous connections are NetConnectionWin, synchronous ones
// HttpRequestWrapper. The application fills its factory record with these before handing it over.
#pragma once

#include "foundation/engine/PlatformAbstractionWin.h"

void installNetConnectionFactories(MapCorePlatformAbstractionWin::Factories& factories);
