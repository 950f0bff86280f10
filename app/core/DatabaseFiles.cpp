// Installing the database templates from the program's resources.
#include "core/DatabaseFiles.h"

#include <cstdio>

#include "foundation/core/BasicString.h"
#include "foundation/core/FileUtils.h"
#include "foundation/core/Log.h"
#include "foundation/engine/JoinPath.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstraction.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/resources.h"

void installDatabaseFiles() {
    installDatabaseFile(363, L"DATABASEFILES", L"map/data/", L"history.db", true);
    installDatabaseFile(364, L"DATABASEFILES", L"map/cache/0001/", L"cache.db", true);
    installDatabaseFile(488, L"DATABASEFILES", L"map/data/", L"favorite.db", true);
}

// Works out the target folder and hands over to copyResourceToFile. Resource 364, for example,
// goes to the document directory joined with map/cache/0001/, as cache.db.
void installDatabaseFile(int resourceId, const wchar_t* resourceType, const wchar_t* subFolder,
                         const wchar_t* fileName, bool useDocumentFolder) {
    // Both base directories come from the core platform, so nothing can be installed before it
    // exists.
    MapCorePlatformAbstraction* core = MapCore::getInstance()->get();
    if (!core) {
        logError(L"cannot install %s : no core platform", fileName);
        return;
    }
    BasicString* base = useDocumentFolder ? core->documentDirectory() : core->resourceDirectory();
    copyResourceToFile(resourceId, resourceType, fileName, joinPath(base, subFolder));
}

void copyResourceToFile(int resourceId, const wchar_t* resourceType, const wchar_t* fileName, BasicString* folder) {
    BasicString* path = joinPath(folder, fileName);
    if (!fileExists(folder)) {
        createDirectory(folder, true);
    }
    // Leaving here keeps what the user has stored since the first installation; the resource is
    // not even looked up.
    if (fileExists(path)) {
        return;
    }
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(resourceId), resourceType);
    if (!res) {
        logError(L"cannot call ::FindResource");
        return;
    }
    // The bytes belong to the loaded module, so they are neither freed nor unlocked after the
    // copy.
    HGLOBAL mem = LoadResource(module, res);
    const void* bytes = mem ? LockResource(mem) : nullptr;
    if (!bytes) {
        logError(L"cannot call ::LoadResource");
        logError(L"cannot call ::LockResource");
        return;
    }
    DWORD size = SizeofResource(module, res);
    // Written beside the target and moved into place, so that a cut write (disk full, a crash) never
    // leaves a broken database that would be kept for good.
    BasicString* partial = BasicString::format(L"%s.part", path->c_str());
    FILE* out = _wfopen(partial->c_str(), L"wb");
    // A failed open makes this false without writing; a short write fails the comparison with the
    // full size.
    bool ok = out && std::fwrite(bytes, 1, size, out) == size;
    // Closing flushes the buffered bytes, so a full disk may show only here. The file must also be
    // closed before it can be moved.
    if (out && std::fclose(out) != 0) {
        ok = false;
    }
    // MoveFileW does not replace an existing file, so a database that appeared in the meantime is
    // kept and the partial copy is deleted.
    if (!ok || !MoveFileW(partial->c_str(), path->c_str())) {
        DeleteFileW(partial->c_str());
        logError(L"cannot write file : %s", path->c_str());
    }
}
