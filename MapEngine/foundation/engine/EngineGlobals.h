// Process-wide values of the engine: the application's module instance, the map view window and its
// device context, and the service mode that selects the map service's host.
#pragma once

#include <cstdint>

#include "platform/types.h"

HINSTANCE moduleInstance();
void setModuleInstance(HINSTANCE instance);

HWND mapViewWindow();
void setMapViewWindow(HWND window);
// The map view window's device context, asked once and kept until releaseMapViewWindowDC.
HDC mapViewWindowDC();
void releaseMapViewWindowDC();

// Mode 2 (the default) selects the named host; any other mode the numeric address.
constexpr int32_t kDefaultServiceMode = 2;
void setServiceMode(int32_t mode);
int32_t serviceMode();
const wchar_t* serviceHost();
// The two hosts are settings (the host rule of MapEngine/host); a host may carry a port and a path prefix
// ("127.0.0.1:8080/mm"). Empty until set.
void setServiceHosts(const wchar_t* namedHost, const wchar_t* numericHost);
