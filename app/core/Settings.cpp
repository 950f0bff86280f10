// Loading and saving the settings record.
#include "core/Settings.h"

#include <cmath>

#include "core/RegistryHelpers.h"
#include "foundation/geo/CoordPoint.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

Settings* gSettings = nullptr;

constexpr int kDeepestLevel = 11;

DWORD getDword(const wchar_t* name, DWORD defaultValue) {
    return regGetDword(HKEY_CURRENT_USER, kAppRegistryKey, name, defaultValue);
}

bool setDword(const wchar_t* name, DWORD value) {
    return regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, name, value);
}

// A number stored as text; the current value, formatted with "%f", is the default.
double getNumber(const wchar_t* name, double current) {
    wchar_t fallback[64];
    _snwprintf(fallback, 64, L"%f", current);
    wchar_t text[260] = L"";
    regGetString(HKEY_CURRENT_USER, kAppRegistryKey, name, fallback, text, 260);
    return _wtof(text); // the C locale's decimal point, whatever the user's locale
}

void setNumber(const wchar_t* name, const wchar_t* format, double value) {
    wchar_t text[64];
    _snwprintf(text, 64, format, value);
    regSetString(HKEY_CURRENT_USER, kAppRegistryKey, name, text);
}

} // namespace

Settings* Settings::instance() {
    if (!gSettings) {
        gSettings = new Settings;
    }
    return gSettings;
}

void Settings::destroyInstance() {
    delete gSettings;
    gSettings = nullptr;
}

Settings::Settings() {
    m_screenWidth = GetSystemMetrics(SM_CXSCREEN);
    m_screenHeight = GetSystemMetrics(SM_CYSCREEN);
    CoordPoint view = defaultViewpoint()->getCenter().toWcong();
    m_viewX = (float)view.x;
    m_viewY = (float)view.y;
    wchar_t pictures[MAX_PATH] = L"";
    SHGetSpecialFolderPath(nullptr, pictures, CSIDL_MYPICTURES, TRUE);
    m_imageSavePath = std::wstring(pictures) + L"\\Kivo Maps\\";
    CreateDirectoryW(m_imageSavePath.c_str(), nullptr); // one level; an existing folder is fine
}

bool acceptStoredZoom(double stored, float& zoom) {
    const double deepest = 1.0 / (1 << kDeepestLevel);
    if (!std::isfinite(stored) || stored <= 0) {
        return false;
    }
    // Six decimals (as older versions wrote) put the deep levels just off their scale: snap them back.
    double level = std::round(-std::log2(stored));
    double exact = std::ldexp(1.0, -(int)level);
    if (level >= 0 && level <= kDeepestLevel && std::fabs(stored - exact) <= std::max(5e-7, exact * 1e-3)) {
        zoom = (float)exact;
        return true;
    }
    if (stored < deepest || stored > 1.0) {
        return false;
    }
    zoom = (float)stored;
    return true;
}

bool Settings::load() {
    m_gpsEnabled = getDword(L"settings.gps.enable", 0) != 0;
    m_updateCheckEnabled = getDword(L"settings.update.enable", 1) != 0;
    m_zoomControlLeft = getDword(L"settings.ui.zoomControl.alignment", 12) != 12;
    m_menuShown = getDword(L"settings.ui.menu.show", 1) != 0;

    m_mapNormal = m_mapAerial = m_mapHybrid = 0;
    switch (getDword(L"settings.viewType", 1)) {
    case 1:
        m_mapNormal = 1;
        break;
    case 2:
        m_mapAerial = 1;
        break;
    case 3:
        m_mapHybrid = 1;
        break;
    }
    m_layerNone = m_layerPanorama = m_layerTraffic = 0;
    switch (getDword(L"settings.layerSet", 200)) {
    case 0:
        m_layerNone = 1;
        break;
    case 200:
        m_layerPanorama = 1;
        break;
    case 300:
        m_layerTraffic = 1;
        break;
    }

    // A zoom the camera cannot use (text that is no number, 0, a negative or endless value) keeps the
    // current one instead of breaking the level computations.
    float zoom;
    if (acceptStoredZoom(getNumber(L"viewpoint.zoom", m_zoom), zoom)) {
        m_zoom = zoom;
    }
    m_viewX = (float)getNumber(L"viewpoint.wcong.x", m_viewX);
    m_viewY = (float)getNumber(L"viewpoint.wcong.y", m_viewY);
    m_firstRun = getDword(L"app.isFirstRun", 1) != 0;

    wchar_t path[260] = L"";
    regGetString(HKEY_CURRENT_USER, kAppRegistryKey, L"path.imageSave", m_imageSavePath.c_str(), path, 260);
    m_imageSavePath = path;
    return true;
}

bool Settings::save() {
    setDword(L"settings.gps.enable", m_gpsEnabled ? 1 : 0);
    setDword(L"settings.update.enable", m_updateCheckEnabled ? 1 : 0);
    setDword(L"settings.ui.zoomControl.alignment", m_zoomControlLeft ? 10 : 12);
    setDword(L"settings.ui.menu.show", m_menuShown ? 1 : 0);
    setDword(L"settings.viewType", m_mapHybrid ? 3 : m_mapAerial ? 2 : 1);
    setDword(L"settings.layerSet", m_layerTraffic ? 300 : m_layerPanorama ? 200 : 0);

    // The live camera, not the record: the target's scale and the shown centre. The scale gets enough
    // decimals for the deepest level (1 / 2048) to come back exactly.
    MapCamera* camera = MapCamera::instance();
    setNumber(L"viewpoint.zoom", L"%.11f", camera->target()->getScale());
    CoordPoint center = camera->displayed()->getCenter().toWcong();
    setNumber(L"viewpoint.wcong.x", L"%f", center.x);
    setNumber(L"viewpoint.wcong.y", L"%f", center.y);
    setDword(L"app.isFirstRun", 0);
    regSetString(HKEY_CURRENT_USER, kAppRegistryKey, L"path.imageSave", m_imageSavePath.c_str());
    return true;
}
