// The panorama image hosts: the host of the thumbnails and the four numbered mirrors that serve the tiles.
// Map-service requests take their host from serviceHost instead.
//
// The values are settings (the host rule of MapEngine/host: the run scripts and tests point them at the
// stand-in); they read as constants everywhere else, and are empty until set. A mirror host is
// MAP_HOST_PREFIX, the mirror number (0 to 3), then MAP_HOST_SUFFIX.
#pragma once

#include <string>

extern const std::wstring& MAP_HOST_URL;
extern const std::wstring& MAP_HOST_PREFIX;
extern const std::wstring& MAP_HOST_SUFFIX;

// Replaces all three at once (null keeps a value); call before the first panorama is shown.
void setMapHosts(const wchar_t* url, const wchar_t* prefix, const wchar_t* suffix);

// The image paths come from answers and are appended to a host without a "/": only a path that begins
// with "/" and holds letters, digits, "/", ".", "-" and "_" (and no "..") can decide nothing but the path.
bool isUsableImagePath(const std::wstring& path);

// The address of panorama tile n (0 to 31) of a photograph: mirror n mod 4, then the tile name and
// "_%02d.jpg" of n + 1. Empty for an unusable tile name, or while no image host is set.
std::wstring panoramaTileUrl(const std::wstring& tileName, int n);
// The thumbnail of a photograph: the image host, its image path and ".jpg". Empty for an unusable path,
// or while no image host is set.
std::wstring panoramaThumbnailUrl(const std::wstring& imagePath);
