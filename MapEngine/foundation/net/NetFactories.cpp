#include "foundation/net/NetFactories.h"

#include "foundation/net/HttpRequestWrapper.h"
#include "foundation/net/NetConnectionWin.h"

namespace {

NetConnection* makeAsync() {
    return new NetConnectionWin();
}

NetConnection* makeSync() {
    return new HttpRequestWrapper();
}

} // namespace

void installNetConnectionFactories(MapCorePlatformAbstractionWin::Factories& factories) {
    factories.netConnection = makeAsync;
    factories.syncNetConnection = makeSync;
}
