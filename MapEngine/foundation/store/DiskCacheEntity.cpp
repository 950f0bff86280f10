// The disk cache's rows as objects: one cached answer, and lists of them.
#include "foundation/store/DiskCache.h"

#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/net/NetHeaderMap.h"

DiskCacheEntity* DiskCacheEntity::create() {
    return autoreleased(new DiskCacheEntity());
}

DiskCacheEntity::DiskCacheEntity() {
    setDir(BasicString::create(L""));
}

DiskCacheEntity::~DiskCacheEntity() {
    releaseAndClear(_key);
    releaseAndClear(_dir);
    releaseAndClear(_body);
    releaseAndClear(_headers);
    releaseAndClear(_accessTime);
    releaseAndClear(_modifyTime);
}

bool DiskCacheEntity::isValid() const {
    return _key && !_key->isEmpty() && size >= 1 && _body && _body->bytes() && _body->length() >= 1 &&
           _headers;
}

bool DiskCacheEntity::isTouchRequest() const {
    return _key && !_key->isEmpty() && !_body;
}

DiskCacheEntityList* DiskCacheEntityList::create() {
    return autoreleased(new DiskCacheEntityList());
}
