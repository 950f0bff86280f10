#include "foundation/engine/EngineGlobals.h"

#include <string>

#include "foundation/engine/EngineSeams.h"

namespace {
HINSTANCE gModuleInstance = nullptr;
HWND gMapViewWindow = nullptr;
HDC gMapViewWindowDC = nullptr;
int32_t gServiceMode = kDefaultServiceMode;
// Empty until the host that plugs the engine in sets them by the host rule (MapEngine/host).
std::wstring gNamedHost;
std::wstring gNumericHost;
} // namespace

HINSTANCE moduleInstance() {
    return gModuleInstance;
}
void setModuleInstance(HINSTANCE instance) {
    gModuleInstance = instance;
}

HWND mapViewWindow() {
    return gMapViewWindow;
}
void setMapViewWindow(HWND window) {
    gMapViewWindow = window;
}

HDC mapViewWindowDC() {
    if (!gMapViewWindowDC) {
        const seam::DeviceContextFunctions& dc = seam::engineParts.deviceContexts.get();
        if (dc.getDC) {
            gMapViewWindowDC = dc.getDC(gMapViewWindow);
        }
    }
    return gMapViewWindowDC;
}

void releaseMapViewWindowDC() {
    if (!gMapViewWindowDC) {
        return;
    }
    const seam::DeviceContextFunctions& dc = seam::engineParts.deviceContexts.get();
    if (dc.releaseDC) {
        dc.releaseDC(gMapViewWindow, gMapViewWindowDC);
    }
    gMapViewWindowDC = nullptr;
}

void setServiceMode(int32_t mode) {
    gServiceMode = mode;
}
int32_t serviceMode() {
    return gServiceMode;
}
const wchar_t* serviceHost() {
    return gServiceMode == 2 ? gNamedHost.c_str() : gNumericHost.c_str();
}

void setServiceHosts(const wchar_t* namedHost, const wchar_t* numericHost) {
    gNamedHost = namedHost ? namedHost : L"";
    gNumericHost = numericHost ? numericHost : L"";
}
