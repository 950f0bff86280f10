#include "foundation/store/DatabaseFiles.h"

#include "foundation/core/BasicString.h"
#include "foundation/core/FileUtils.h"
#include "foundation/core/Log.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/store/StorePlatform.h"
#include "platform/resources.h"

namespace {

void installOne(BasicString* documents, const wchar_t* folder, const wchar_t* file, int resourceId) {
    BasicString* directory = joinPath(documents, folder);
    BasicString* path = joinPath(directory, file);
    if (fileExists(path)) {
        return;
    }
    createDirectory(directory, true);
    HRSRC resource = FindResourceW(moduleInstance(), MAKEINTRESOURCEW(resourceId), L"DATABASEFILES");
    if (!resource) {
        logError(L"cannot call ::FindResource");
        return;
    }
    HGLOBAL loaded = LoadResource(moduleInstance(), resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        logError(L"cannot call ::LoadResource");
        return;
    }
    store::writeWholeFile(path, bytes, SizeofResource(moduleInstance(), resource));
}

} // namespace

void installDatabaseFiles() {
    BasicString* documents = store::documentDirectory();
    installOne(documents, L"map/data/", L"history.db", kHistoryDbResourceId);
    installOne(documents, L"map/data/", L"favorite.db", kFavoriteDbResourceId);
    installOne(documents, L"map/cache/0001/", L"cache.db", kCacheDbResourceId);
}
