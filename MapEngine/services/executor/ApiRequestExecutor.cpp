/*
 * Drives one request from URL to bound object. Starting drops the state of the previous request,
 * attaches a new connection with an adapter as its listener, and hands over the URL. The adapter
 * passes received bytes into the body buffer; completion parses that buffer, with the executor as
 * SAX handler forwarding the events to the binder. At the end of the document the binder's root
 * becomes the result and the listener is told.
 */
#include "services/executor/ApiRequestExecutor.h"

#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/net/NetConnection.h"
#include "services/model/AnswerSchemas.h"
#include "services/request/ByteBuffer.h"
#include "services/xml/XmlBinder.h"

namespace {

// Holds an object alive for the rest of a scope, whatever its callees release.
class KeepAlive {
public:
    // The object must not be null: constructor and destructor both dereference it without a check.
    explicit KeepAlive(BaseObject* object) : _object(object) { _object->retain(); }
    ~KeepAlive() { _object->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    BaseObject* _object;
};

bool hasText(BasicString* url) {
    return url && !url->isNull() && !url->isEmpty();
}

} // namespace

// appendBody calls no listener, so this callback needs no reference to itself, unlike the error
// and completion callbacks.
void ApiReceiverAdapter::onData(const uint8_t* bytes, int32_t length) {
    if (_executor) {
        _executor->appendBody(bytes, length);
    }
}

void ApiReceiverAdapter::onError(NetError* error, int32_t) {
    // A listener that drops the executor's last reference makes its destructor release this
    // adapter as well; the extra reference lets the call return through a live object.
    KeepAlive self(this);
    if (_executor) {
        _executor->onTransferError(error);
    }
}

void ApiReceiverAdapter::onComplete() {
    KeepAlive self(this);
    if (_executor) {
        _executor->parseBody();
    }
}

ApiRequestExecutor* ApiRequestExecutor::create() {
    return new ApiRequestExecutor();
}

ApiRequestExecutor::~ApiRequestExecutor() {
    reset();
}

void ApiRequestExecutor::setListener(ApiRequestListener* listener) {
    if (listener) {
        _listener = listener;
    }
}

// The connection is cancelled and unhooked and the adapter detached before any reference is
// dropped. If someone else still holds the connection or the adapter, a late callback can then no
// longer reach this executor.
void ApiRequestExecutor::reset() {
    if (_connection) {
        _connection->cancel();
        _connection->setListener(nullptr);
    }
    if (_adapter) {
        _adapter->detach();
    }
    releaseAndClear(_adapter);
    releaseAndClear(_connection);
    releaseAndClear(_reader);
    if (_body) {
        _body->free();
        delete _body;
        _body = nullptr;
    }
    releaseAndClear(_result);
    delete _binder;
    _binder = nullptr;
}

bool ApiRequestExecutor::attachConnection(NetConnection* connection) {
    if (!connection) {
        logError(L"ApiRequestExecutor: no connection from the platform");
        return false;
    }
    _connection = connection; // the factory's reference
    _adapter = new ApiReceiverAdapter(this);
    _connection->setListener(_adapter);
    return true;
}

int ApiRequestExecutor::start(BasicString* url, ApiRequestType type) {
    if (!hasText(url)) {
        return 1;
    }
    // The URL is checked before this, so a refused URL leaves the previous request and its result
    // untouched.
    reset();
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    if (!attachConnection(core ? core->createNetConnection() : nullptr)) {
        return 1;
    }
    // Kept as a copy, because onEndDocument reports the URL long after the caller's string may be
    // gone.
    _url = url->c_str();
    if (_listener) {
        BasicString* text = new BasicString(_url);
        _listener->onStart(text, type);
        text->release();
    }
    // Must be set before the request goes out: parseBody chooses the answer's table by it.
    _type = type;
    if (!_connection->request(_url.c_str())) {
        // Never answered: reported as refused, so that no caller waits for ever.
        reset();
        return 1;
    }
    return 0;
}

int ApiRequestExecutor::startSync(BasicString* url, ApiRequestType type) {
    if (!hasText(url)) {
        return 1;
    }
    KeepAlive self(this);
    reset();
    _url = url->c_str();
    _type = type;
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    if (!attachConnection(core ? core->createSyncNetConnection() : nullptr)) {
        return 1;
    }
    if (_listener) {
        BasicString* text = new BasicString(_url);
        _listener->onStart(text, type);
        text->release();
    }
    // Callbacks can run inside request. A listener that starts this executor again from there
    // makes reset release _connection while its own method is still running, so the local pointer
    // and extra reference keep it alive until the call returns.
    NetConnection* connection = _connection;
    connection->retain();
    const bool ran = connection->request(_url.c_str());
    connection->release();
    return ran ? 0 : 1;
}

void ApiRequestExecutor::appendBody(const uint8_t* bytes, int32_t length) {
    if (!bytes || length <= 0) {
        return;
    }
    if (!_body) {
        // The first piece asks for twice its own length, so 1500 bytes ask for 3000. Doubling the
        // largest int32_t still fits in uint32_t.
        _body = ByteBuffer::create(static_cast<uint32_t>(length) * 2);
        if (!_body) {
            logError(L"ApiRequestExecutor: no memory for a body of %d bytes", length);
            return;
        }
    }
    if (!_body->append(bytes, static_cast<uint32_t>(length))) {
        logError(L"ApiRequestExecutor: the body cannot grow past %u bytes", _body->length);
    }
}

void ApiRequestExecutor::onTransferError(NetError* error) {
    KeepAlive self(this);
    if (_listener) {
        _listener->onError(error, this);
    }
}

void ApiRequestExecutor::parseBody() {
    KeepAlive self(this);
    if (!_body || _body->length == 0) {
        // No body: the request ends as an answer without a root.
        onEndDocument();
        return;
    }
    releaseAndClear(_reader);
    _reader = SaxReader::create();
    delete _binder;
    // The binder needs its table before parsing begins, since the SAX methods below pass events
    // straight to it.
    _binder = new XmlBinder();
    registerSchema(_binder, _type);
    _reader->setHandler(this);
    _reader->setErrorHandler(this);
    _reader->parseMemory(_body->begin, static_cast<int32_t>(_body->length));
}

void ApiRequestExecutor::startDocument() {
    if (_binder) {
        _binder->onStartDocument();
    }
}

void ApiRequestExecutor::startElement(const char* uri, const char* name, const char* qName,
                                      SaxAttributes* attributes) {
    if (_binder) {
        _binder->onStartElement(uri, name, qName, attributes);
    }
}

void ApiRequestExecutor::characters(BasicString* text, int32_t) {
    if (_binder) {
        _binder->onCharacters(text);
    }
}

// The binder reads numbers from the parser's bytes and makes strings only for text fields.
void ApiRequestExecutor::charactersUtf8(const char* bytes, int32_t length) {
    if (_binder) {
        _binder->onText(bytes, static_cast<size_t>(length));
    }
}

void ApiRequestExecutor::endElement(const char* uri, const char* name, const char*) {
    if (_binder) {
        _binder->onEndElement(uri, name);
    }
}

void ApiRequestExecutor::documentFailed() {
    if (_binder) {
        _binder->fail();
    }
}

void ApiRequestExecutor::endDocument() {
    onEndDocument();
}

void ApiRequestExecutor::onEndDocument() {
    if (_binder) {
        // The root's reference passes to _result, which reset later releases; an earlier result is
        // released first so that it is not leaked.
        releaseAndClear(_result);
        _result = _binder->takeRoot();
    }
    if (_listener) {
        BasicString* text = new BasicString(_url);
        _listener->onResult(text, _type, _result != nullptr);
        text->release();
    }
}
