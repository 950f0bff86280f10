// Status, content type and headers of one HTTP answer.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

class BasicString;
class NetHeaderMap;

class NetResponse : public BaseObject {
    KIVO_RUNTIME_INFO(NetResponse)

public:
    NetResponse() = default;

    int32_t statusCode() const { return _statusCode; } // 0 when unavailable
    void setStatusCode(int32_t code) { _statusCode = code; }
    BasicString* contentType() const { return _contentType; } // as received
    void setContentType(BasicString* type);
    NetHeaderMap* headers() const { return _headers; }
    void setHeaders(NetHeaderMap* headers);

protected:
    ~NetResponse() override;

private:
    int32_t _statusCode = 0;
    BasicString* _contentType = nullptr;
    NetHeaderMap* _headers = nullptr;
};
