#include "foundation/engine/EngineGlobals.h"

#include <cstdlib>
#include <string>

#include "foundation/engine/EngineSeams.h"
#include "platform/text.h"

namespace {
// $KIVO_STANDIN ("HOST:PORT"), as for the tile hosts: the service is that stand-in's too.
std::wstring standinOr(const wchar_t* host) {
    const char* standin = std::getenv("KIVO_STANDIN");
    return standin && *standin ? platform::fromUtf8(standin) : std::wstring(host);
}

HINSTANCE gModuleInstance = nullptr;
HWND gMapViewWindow = nullptr;
HDC gMapViewWindowDC = nullptr;
int32_t gServiceMode = kDefaultServiceMode;
std::wstring gNamedHost = standinOr(L"localhost");
std::wstring gNumericHost = standinOr(L"127.0.0.1");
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
