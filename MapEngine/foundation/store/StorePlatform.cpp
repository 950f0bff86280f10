#include "foundation/store/StorePlatform.h"

#include <cstdio>

#include "foundation/core/BasicString.h"
#include "foundation/core/FileUtils.h"
#include "foundation/core/Log.h"
#include "foundation/engine/MapEngine.h"
#include "platform/fs.h"

namespace store {

BasicString* resourceDirectory() {
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    return core ? core->resourceDirectory() : nullptr;
}

BasicString* documentDirectory() {
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    return core ? core->documentDirectory() : nullptr;
}

BasicString* secondaryDocumentDirectory() {
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    return core ? core->secondaryDocumentDirectory() : nullptr;
}

std::string nativePath(BasicString* path) {
    return (path && !path->isNull()) ? platform::nativePath(path->c_str()) : std::string();
}

bool writeWholeFile(BasicString* path, const void* bytes, size_t length) {
    const wchar_t* p = path ? path->c_str() : nullptr;
    FILE* file = p ? _wfopen(p, L"wb") : nullptr;
    if (!file) {
        logError(L"cannot write file : %s", p);
        return false;
    }
    bool whole = length == 0 || std::fwrite(bytes, 1, length, file) == length;
    // The data reaches the disk only at the close; a full card shows up there.
    whole = (std::fclose(file) == 0) && whole;
    if (!whole) {
        logError(L"cannot write file : %s", p);
        deleteFile(path);
    }
    return whole;
}

} // namespace store
