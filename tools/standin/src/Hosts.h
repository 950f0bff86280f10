// Where each host the programs know is played: a path prefix on the one stand-in port. Every host setting
// takes "127.0.0.1:PORT" followed by the prefix below.
#pragma once

namespace kivo::standin::hosts {

// The map service (serviceHost): its endpoints live under "/mm/" at the root, so the setting is the bare
// "127.0.0.1:PORT". The bus and subway HTML pages are on the same host ("/mm/bus/...").
constexpr const char* kMapService = "";

// Tile hosts, one per map kind.
constexpr const char* kTilesMap = "/tiles/map";
constexpr const char* kTilesAerial = "/tiles/aerial";
constexpr const char* kTilesHybrid = "/tiles/hybrid";
constexpr const char* kTilesTraffic = "/tiles/traffic";
constexpr const char* kTilesCoverage = "/tiles/coverage";

// Panorama images: the image host ("http://127.0.0.1:PORT/pano" as the host URL) answers thumbnails, its
// mirrors "/pano0" to "/pano3" answer tiles (host prefix "http://127.0.0.1:PORT/pano", empty suffix).
constexpr const char* kPanoramaImages = "/pano";

// The update server (filled by a later step).
constexpr const char* kUpdate = "/update";

// Small HTML pages of our own (and their images) for the HTML view: "/pages/<name>.html".
constexpr const char* kPages = "/pages";

// The stand-in's own endpoints: control (log, faults, quit) and HTTP-client checks (echo, cookies).
constexpr const char* kControl = "/control";
constexpr const char* kHttpChecks = "/http";

} // namespace kivo::standin::hosts
