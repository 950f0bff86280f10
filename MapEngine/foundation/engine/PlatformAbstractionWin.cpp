#include "foundation/engine/PlatformAbstractionWin.h"

#include <string>

#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/JoinPath.h"
#include "platform/fs.h"
#include "platform/kernel.h"

namespace {

const DWORD kModuleNameLength = 1024;

template <class T> T* make(T* (*factory)()) {
    return factory ? factory() : nullptr;
}

void showResultDetailScreen(uintptr_t argument) {
    if (ResultDetailScreenRoutine routine = platformParts.resultDetailScreen.get()) {
        routine(argument);
    }
}

} // namespace

MapCorePlatformAbstractionWin::~MapCorePlatformAbstractionWin() {
    releaseAndClear(_resourceDirectory);
    releaseAndClear(_applicationDataFolder);
}

BasicString* MapCorePlatformAbstractionWin::resourceDirectory() {
    if (_resourceDirectory) {
        return _resourceDirectory;
    }
    wchar_t name[kModuleNameLength + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, name, kModuleNameLength);
    if (length == 0) {
        return nullptr;
    }
    std::wstring path(name, length < kModuleNameLength ? length : kModuleNameLength);
    size_t cut = path.rfind(L'\\');
    if (cut != std::wstring::npos) {
        path.erase(cut);
    }
    _resourceDirectory = new BasicString(path);
    return _resourceDirectory;
}

BasicString* MapCorePlatformAbstractionWin::applicationDataFolder() {
    if (_applicationDataFolder) {
        return _applicationDataFolder;
    }
    HWND owner = mapViewWindow();
    if (!owner) {
        return nullptr;
    }
    wchar_t folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPath(owner, folder, CSIDL_APPDATA, TRUE)) {
        return nullptr;
    }
    _applicationDataFolder = new BasicString(folder);
    return _applicationDataFolder;
}

BasicString* MapCorePlatformAbstractionWin::documentDirectory() {
    return joinPath(applicationDataFolder(), L"Kivo\\Kivo Maps");
}

BasicString* MapCorePlatformAbstractionWin::secondaryDocumentDirectory() {
    return documentDirectory();
}

seam::MapCoreViewFactory* MapCorePlatformAbstractionWin::createViewFactory() {
    return make(platformParts.core.get().viewFactory);
}

NetConnection* MapCorePlatformAbstractionWin::createNetConnection() {
    return make(platformParts.core.get().netConnection);
}

BaseDrawableBuilder* MapCorePlatformAbstractionWin::createDrawableBuilder() {
    return make(platformParts.core.get().drawableBuilder);
}

TextRasterizerSettings* MapCorePlatformAbstractionWin::createTextRasterizer() {
    return make(platformParts.core.get().textRasterizer);
}

NetConnection* MapCorePlatformAbstractionWin::createSyncNetConnection() {
    return make(platformParts.core.get().syncNetConnection);
}

seam::MapSearchViewFactory* MapSearchPlatformAbstractionWin::createViewFactory() {
    return make(platformParts.searchViews.get());
}

seam::MapRouteViewFactory* MapRoutePlatformAbstractionWin::createViewFactory() {
    return make(platformParts.routeViews.get());
}

seam::StrevioViewFactory* StrevioPlatformAbstractionWin::createViewFactory() {
    return make(platformParts.panoramaViews.get());
}

MapCorePlatformAbstraction* MapEnginePlatformAbstractionWin::mapCorePlatformAbstraction() {
    return new MapCorePlatformAbstractionWin();
}

MapSearchPlatformAbstraction* MapEnginePlatformAbstractionWin::mapSearchPlatformAbstraction() {
    return new MapSearchPlatformAbstractionWin();
}

MapRoutePlatformAbstraction* MapEnginePlatformAbstractionWin::mapRoutePlatformAbstraction() {
    return new MapRoutePlatformAbstractionWin();
}

StrevioPlatformAbstraction* MapEnginePlatformAbstractionWin::strevioPlatformAbstraction() {
    return new StrevioPlatformAbstractionWin();
}

void MapEnginePlatformAbstractionWin::showSearchResultDetail(BaseObject* item) {
    showResultDetailScreen(reinterpret_cast<uintptr_t>(item));
}

void MapEnginePlatformAbstractionWin::showRoutePointDetail(int32_t kind) {
    showResultDetailScreen(static_cast<uintptr_t>(kind));
}

void MapEnginePlatformAbstractionWin::showRouteStepDetail(BaseObject* item) {
    showResultDetailScreen(reinterpret_cast<uintptr_t>(item));
}
