// Every host the programs talk to, from one rule: the built-in value, overridden by the host's registry
// setting (HKEY_CURRENT_USER "Software\Kivo\Kivo Maps", value "host.<name>"), overridden by $KIVO_STANDIN
// ("HOST:PORT"), which points every host at one stand-in, each under its own path prefix. The run scripts,
// benchmarks and tests set $KIVO_STANDIN; the settings are for a handset configured by hand.
//
// Library kivo_host_settings (the platform's registry only), so that the updater shares it.
#pragma once

#include <string>

namespace hosts {

enum class Host {
    // The map service: "HOST[:PORT][/PREFIX]", the request templates add the scheme and "/mm/...". The
    // named host serves service mode 2, the numeric one every other mode.
    Service,
    ServiceNumeric,
    // The tile hosts of the five map kinds, in the same form.
    TilesMap,
    TilesAerial,
    TilesHybrid,
    TilesTraffic,
    TilesCoverage,
    // The panorama photographs: the image host with its scheme (thumbnails), and the mirrors' prefix and
    // suffix around the mirror number (tiles).
    PanoramaImages,
    PanoramaMirrorPrefix,
    PanoramaMirrorSuffix,
    // The update server, "HOST[:PORT][/PREFIX]".
    Update,
    // The map portal (its home page, the place pages, the legal notice; the data connection is made for
    // it) and its mobile search, "HOST[:PORT][/PREFIX]".
    Portal,
    PortalSearch,
    // The CCTV streams' base with its scheme; a stream is the base, "/" and its name.
    CctvStreams,
    Count
};

// The host by the rule.
std::wstring hostSetting(Host host);
// The registry value that overrides the built-in value ("host.service", ...).
const wchar_t* hostSettingName(Host host);
// The built-in value.
const wchar_t* builtInHost(Host host);

} // namespace hosts
