// Runs one map-service request: fetches the URL an ApiRequest built over a connection of the platform,
// collects the body, binds the XML answer with the table of the request type, keeps the root object the
// binder built and tells its listener. Every caller owns one executor per outstanding request.
//
// A listener may release the executor (even its last reference) from inside onResult or onError: the
// executor and its receiver hold themselves alive until their own call has returned.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/core/BaseObject.h"
#include "map/tile/BaseNetReceiver.h"
#include "services/request/ApiRequest.h"
#include "services/xml/SaxReader.h"

class ApiReceiverAdapter;
class ApiRequestExecutor;
class BasicString;
class NetConnection;
class NetError;
class XmlBinder;
struct ByteBuffer;

class ApiRequestListener {
public:
    virtual ~ApiRequestListener() = default;
    virtual void onStart(BasicString* url, ApiRequestType type) {}
    // The transfer failed; the error (null from the asynchronous road) lives only for the call. Nothing
    // else follows.
    virtual void onError(NetError* error, ApiRequestExecutor* source) = 0;
    // The answer's document has ended; ok when the binder produced a root object. An answer without a body
    // ends here too, with ok false.
    virtual void onResult(BasicString* url, ApiRequestType type, bool ok) = 0;
};

class ApiRequestExecutor : public BaseObject, public XmlSaxHandler, public XmlSaxErrorHandler {
    KIVO_RUNTIME_INFO(ApiRequestExecutor)

public:
    // One reference for the caller.
    static ApiRequestExecutor* create();

    ApiRequestType type() const { return _type; }
    // A null listener keeps the previous one.
    void setListener(ApiRequestListener* listener);
    ApiRequestListener* listener() const { return _listener; }
    // The root of the answer; null before the end of the document.
    BaseObject* result() const { return _result; }
    // 0 when started, 1 when refused (no URL, no connection, or a connection that will not take it).
    int start(BasicString* url, ApiRequestType type);
    // 1 when it refuses the URL, 0 when it ran the request; whether the request succeeded shows in the
    // result. Everything has been delivered when it returns.
    int startSync(BasicString* url, ApiRequestType type);
    void setTag(uint8_t tag) { _tag = tag; }
    uint8_t tag() const { return _tag; }

    // From the receiver.
    void appendBody(const uint8_t* bytes, int32_t length);
    void parseBody();
    void onTransferError(NetError* error);

    // XmlSaxHandler.
    void startDocument() override;
    void startElement(const char* uri, const char* name, const char* qName,
                      SaxAttributes* attributes) override;
    void characters(BasicString* text, int32_t byteLength) override;
    void charactersUtf8(const char* bytes, int32_t length) override;
    void endElement(const char* uri, const char* name, const char* qName) override;
    // An answer past the reader's bounds ends without a root: the listener hears ok false.
    void documentFailed() override;
    void endDocument() override;
    // Parser messages are not the listener's errors: the end of the document follows them anyway, so they
    // are not passed on (XmlSaxErrorHandler keeps its empty operations).

protected:
    ApiRequestExecutor() = default;
    ~ApiRequestExecutor() override;

private:
    // Cancels the running request and drops everything it produced; URL, type, listener and tag stay.
    void reset();
    void onEndDocument();
    bool attachConnection(NetConnection* connection);

    ByteBuffer* _body = nullptr;
    std::wstring _url;
    ApiRequestType _type = kApiRequestNone;
    ApiRequestListener* _listener = nullptr;
    XmlBinder* _binder = nullptr;
    SaxReader* _reader = nullptr;
    NetConnection* _connection = nullptr;
    BaseObject* _result = nullptr;
    ApiReceiverAdapter* _adapter = nullptr;
    uint8_t _tag = 1;
};

// The executor's NetListener part.
class ApiReceiverAdapter : public BaseNetReceiver {
public:
    explicit ApiReceiverAdapter(ApiRequestExecutor* executor) : _executor(executor) {}

    // The executor is going: nothing more reaches it.
    void detach() { _executor = nullptr; }

    void onResponse(NetResponse* response, int32_t state) override {}
    void onData(const uint8_t* bytes, int32_t length) override;
    void onError(NetError* error, int32_t state) override;
    void onComplete() override;

protected:
    ~ApiReceiverAdapter() override = default;

private:
    ApiRequestExecutor* _executor; // not retained
};
