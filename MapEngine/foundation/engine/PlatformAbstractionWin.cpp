#include "foundation/engine/PlatformAbstractionWin.h"

#include <string>

#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/JoinPath.h"
#include "platform/fs.h"
#include "platform/kernel.h"

namespace {

MapCorePlatformAbstractionWin::Factories gCoreFactories;
seam::MapSearchViewFactory* (*gSearchViewFactory)() = nullptr;
seam::MapRouteViewFactory* (*gRouteViewFactory)() = nullptr;
seam::StrevioViewFactory* (*gStrevioViewFactory)() = nullptr;
ResultDetailScreenRoutine gResultDetailScreen = nullptr;

const DWORD kModuleNameLength = 1024;

template <class T> T* make(T* (*factory)()) {
    return factory ? factory() : nullptr;
}

void showResultDetailScreen(uintptr_t argument) {
    if (gResultDetailScreen) {
        gResultDetailScreen(argument);
    }
}

} // namespace

void MapCorePlatformAbstractionWin::setFactories(const Factories& factories) {
    gCoreFactories = factories;
}
const MapCorePlatformAbstractionWin::Factories& MapCorePlatformAbstractionWin::factories() {
    return gCoreFactories;
}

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
    return make(gCoreFactories.viewFactory);
}

NetConnection* MapCorePlatformAbstractionWin::createNetConnection() {
    return make(gCoreFactories.netConnection);
}

BaseDrawableBuilder* MapCorePlatformAbstractionWin::createDrawableBuilder() {
    return make(gCoreFactories.drawableBuilder);
}

TextRasterizerSettings* MapCorePlatformAbstractionWin::createTextRasterizer() {
    return make(gCoreFactories.textRasterizer);
}

NetConnection* MapCorePlatformAbstractionWin::createSyncNetConnection() {
    return make(gCoreFactories.syncNetConnection);
}

void MapSearchPlatformAbstractionWin::setViewFactory(seam::MapSearchViewFactory* (*factory)()) {
    gSearchViewFactory = factory;
}
bool MapSearchPlatformAbstractionWin::hasViewFactory() {
    return gSearchViewFactory != nullptr;
}
seam::MapSearchViewFactory* MapSearchPlatformAbstractionWin::createViewFactory() {
    return make(gSearchViewFactory);
}

void MapRoutePlatformAbstractionWin::setViewFactory(seam::MapRouteViewFactory* (*factory)()) {
    gRouteViewFactory = factory;
}
bool MapRoutePlatformAbstractionWin::hasViewFactory() {
    return gRouteViewFactory != nullptr;
}
seam::MapRouteViewFactory* MapRoutePlatformAbstractionWin::createViewFactory() {
    return make(gRouteViewFactory);
}

void StrevioPlatformAbstractionWin::setViewFactory(seam::StrevioViewFactory* (*factory)()) {
    gStrevioViewFactory = factory;
}
bool StrevioPlatformAbstractionWin::hasViewFactory() {
    return gStrevioViewFactory != nullptr;
}
seam::StrevioViewFactory* StrevioPlatformAbstractionWin::createViewFactory() {
    return make(gStrevioViewFactory);
}

void setResultDetailScreenRoutine(ResultDetailScreenRoutine routine) {
    gResultDetailScreen = routine;
}
ResultDetailScreenRoutine resultDetailScreenRoutine() {
    return gResultDetailScreen;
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
