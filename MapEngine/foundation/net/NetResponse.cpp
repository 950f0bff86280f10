#include "foundation/net/NetResponse.h"

#include "foundation/core/BasicString.h"
#include "foundation/net/NetHeaderMap.h"

void NetResponse::setContentType(BasicString* type) {
    setRetained(_contentType, type);
}

void NetResponse::setHeaders(NetHeaderMap* headers) {
    setRetained(_headers, headers);
}

NetResponse::~NetResponse() {
    releaseAndClear(_contentType);
    releaseAndClear(_headers);
}
