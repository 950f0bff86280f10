// How a connection reports an answer. A listening object carries this interface as one of its parts;
// connections keep a plain pointer to that part and never retain it.
#pragma once

#include <cstdint>

class NetResponse;
class NetError;

class NetListener {
public:
    // Status and headers; null when the answer had no Content-Type. state: a code listeners need not read.
    virtual void onResponse(NetResponse* response, int32_t state) = 0;
    // One chunk of the body. The bytes belong to the connection and go when the call returns.
    virtual void onData(const uint8_t* bytes, int32_t length) = 0;
    // The request failed or was abandoned; error may be null. Nothing else follows.
    virtual void onError(NetError* error, int32_t state) = 0;
    // The whole body has been handed over.
    virtual void onComplete() = 0;

protected:
    virtual ~NetListener() = default;
};
