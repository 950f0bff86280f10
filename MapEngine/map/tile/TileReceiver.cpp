#include "map/tile/TileReceiver.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/net/NetConnection.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/net/NetResponse.h"
#include "map/tile/TileEntry.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"

namespace {

constexpr int32_t kHttpOk = 200;
constexpr int32_t kHttpNotModified = 304;
constexpr int32_t kHttpNotFound = 404;

bool acceptableType(BasicString* type) {
    return type && !type->isNull() && (type->startsWith(L"image/") || type->equalsChars(L"text/html"));
}

} // namespace

TileReceiver* TileReceiver::create(TileInfo* tile, TileRequestOwner* owner) {
    TileReceiver* receiver = new TileReceiver(tile, owner);
    autorelease(receiver);
    return receiver;
}

TileReceiver::TileReceiver(TileInfo* tile, TileRequestOwner* owner) : _tile(tile), _owner(owner) {
    if (_tile) {
        _tile->retain();
    }
}

TileReceiver::~TileReceiver() {
    if (_state == kRequestRunning && _connection) {
        _connection->cancel();
    }
    releaseAndClear(_tile);
    releaseAndClear(_cachedHeaders);
    releaseAndClear(_body);
    releaseAndClear(_connection);
    releaseAndClear(_result);
}

BasicString* TileReceiver::fileName() const {
    return _tile ? _tile->fileName() : nullptr;
}

bool TileReceiver::isBaseMapRequest() const {
    return _tile && _tile->isBaseMap();
}

double TileReceiver::elapsed() const {
    return nowSeconds() - _startTime;
}

bool TileReceiver::isCacheable() const {
    TileImage* image = _result ? _result->image() : nullptr;
    return image && image->loadStatus() != kTileFailed;
}

bool TileReceiver::start() {
    if (!_tile) {
        return false;
    }
    BasicString* url = _tile->url();
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    NetConnection* connection = url && core ? core->createNetConnection() : nullptr;
    if (!connection) {
        releaseAndClear(_connection); // not refused: nothing was asked
        return false;
    }
    connection->setListener(this);
    releaseAndClear(_connection);
    _connection = connection; // the factory's reference
    releaseAndClear(_body);
    _body = MutableBasicData::create(kTileBodyInitialCapacity);
    _body->retain();
    if (!_connection->request(url->c_str())) {
        return false;
    }
    _state = kRequestRunning;
    _startTime = nowSeconds();
    return true;
}

void TileReceiver::cancel() {
    if (_state != kRequestRunning) {
        return;
    }
    if (_connection) {
        _connection->cancel();
    }
    releaseAndClear(_body);
    logInfo(L"-------------- request canceled");
    _state = kRequestCancelled;
}

void TileReceiver::onResponse(NetResponse* response, int32_t state) {
    if (_body) {
        _body->clear();
    }
    // An answer without Content-Type comes without a response object: its status is unknown, and its
    // bytes are judged by what they hold, like any answer of an unexpected type.
    int32_t status = response ? response->statusCode() : 0;
    BasicString* type = response ? response->contentType() : nullptr;
    if (status == kHttpNotModified) {
        logInfo(L"304 Not Modified");
    } else if (!acceptableType(type)) {
        logError(L"-------------- invalid mimeType : %s",
                 type && !type->isNull() ? type->c_str() : L"(none)");
    }
    TileEntry* entry = TileEntry::create();
    entry->setHttpStatus(status);
    entry->setContentType(type);
    entry->setResponseHeaders(response ? response->headers() : nullptr);
    setRetained(_result, entry);
}

void TileReceiver::onData(const uint8_t* bytes, int32_t length) {
    if (_body && bytes && length > 0) {
        _body->append(bytes, length);
    }
}

void TileReceiver::onError(NetError* error, int32_t state) {
    releaseAndClear(_result);
    logError(L"!! onErrorNetworkConnection");
    releaseAndClear(_body);
    _state = kRequestFailed;
    if (_owner) {
        _owner->onRequestFinished(this);
    }
}

void TileReceiver::onComplete() {
    int32_t length = _body ? _body->length() : 0;
    if (length >= 1) {
        logInfo(L"Succeeded! Received %d bytes of data", length);
    }
    int32_t status = _result ? _result->httpStatus() : 0;
    if (_result && status != kHttpNotModified) {
        TileImage* image;
        if (status == kHttpNotFound) {
            // Absent on the server, whatever the body: remembered as such.
            image = TileImage::createWithStatus(kTileNotFound);
        } else if ((status == kHttpOk || status == 0) && length > 0) {
            image = TileImage::create(_body);
        } else {
            image = TileImage::createWithStatus(kTileFailed);
        }
        image->setName(fileName());
        _result->setImage(image);
        _result->setInfo(_tile);
        _result->setSource(kTileSourceNetwork);
        _state = kRequestSucceeded;
    }
    releaseAndClear(_body);
    if (_owner) {
        _owner->onRequestFinished(this);
    }
}
