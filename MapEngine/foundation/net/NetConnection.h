// An HTTP connection as every HTTP user of the engine holds it: a listener, optional request headers, a
// URL to request, and cancel.
#pragma once

#include <string>

#include "foundation/core/BaseObject.h"

class NetListener;
class NetHeaderMap;

class NetConnection : public BaseObject {
public:
    NetConnection() = default;

    virtual void setListener(NetListener* listener) { _listener = listener; } // not retained
    virtual void setRequestHeaders(NetHeaderMap* map);                        // retaining setter
    // Starts (or, on the synchronous road, performs) the request; false when it will never be answered.
    virtual bool request(const wchar_t* url) = 0;
    // After cancel the listener hears nothing more about the request.
    virtual void cancel() = 0;

    NetListener* listener() const { return _listener; }
    NetHeaderMap* requestHeaders() const { return _requestHeaders; }

protected:
    ~NetConnection() override;

    NetListener* _listener = nullptr;
    NetHeaderMap* _requestHeaders = nullptr;
};

// What both roads send for the request headers: every entry with a name and a value, in name order, as
// "name: value\r\n", except a "cookie" entry (any letter case), which goes to the cookie store for url
// instead and so is sent from there. A null map gives an empty block.
std::wstring applyRequestHeaders(NetHeaderMap* map, const wchar_t* url);
