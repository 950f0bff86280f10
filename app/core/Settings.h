// The map program's user settings: one record, loaded from the registry at start, changed in memory by
// the screens and written back at exit. Every value lives under HKEY_CURRENT_USER in kAppRegistryKey.
#pragma once

#include <cstdint>
#include <string>

class Settings {
public:
    // The singleton, constructed on first use.
    static Settings* instance();
    // Deletes the singleton (the exit sequence, after saving); the next instance() makes a new one.
    static void destroyInstance();

    Settings();

    bool load();
    bool save();

    void getScreenSize(int32_t& width, int32_t& height) const {
        width = m_screenWidth;
        height = m_screenHeight;
    }
    bool isNormalMap() const { return m_mapNormal; }
    void setNormalMap(uint8_t on) { m_mapNormal = on; }
    bool isAerialMap() const { return m_mapAerial; }
    void setAerialMap(uint8_t on) { m_mapAerial = on; }
    bool isHybridMap() const { return m_mapHybrid; }
    void setHybridMap(uint8_t on) { m_mapHybrid = on; }
    bool isLayerNone() const { return m_layerNone; }
    void setLayerNone(uint8_t on) { m_layerNone = on; }
    bool isPanoramaLayer() const { return m_layerPanorama; }
    void setPanoramaLayer(uint8_t on) { m_layerPanorama = on; }
    bool isTrafficLayer() const { return m_layerTraffic; }
    void setTrafficLayer(uint8_t on) { m_layerTraffic = on; }
    bool isGpsEnabled() const { return m_gpsEnabled; }
    void setGpsEnabled(uint8_t on) { m_gpsEnabled = on; }
    bool isUpdateCheckEnabled() const { return m_updateCheckEnabled; }
    void setUpdateCheckEnabled(uint8_t on) { m_updateCheckEnabled = on; }
    bool isZoomControlLeft() const { return m_zoomControlLeft; }
    void setZoomControlLeft(uint8_t on) { m_zoomControlLeft = on; }
    bool isMenuShown() const { return m_menuShown; }
    void setMenuShown(uint8_t on) { m_menuShown = on; }
    const std::wstring& imageSavePath() const { return m_imageSavePath; }
    void setImageSavePath(const std::wstring& path) { m_imageSavePath = path; }

    // Read directly, as the record's other readers do.
    int32_t m_frameRate = 45;
    uint8_t m_fullScreen = 0;
    int32_t m_screenWidth = 0;
    int32_t m_screenHeight = 0;
    uint8_t m_firstRun = 1;
    float m_viewX = 0; // wcong
    float m_viewY = 0;
    float m_zoom = 1.0f;
    uint8_t m_mapNormal = 1;
    uint8_t m_mapAerial = 0;
    uint8_t m_mapHybrid = 0;
    uint8_t m_layerNone = 1;
    uint8_t m_layerPanorama = 0;
    uint8_t m_layerTraffic = 0;
    uint8_t m_gpsEnabled = 0;
    uint8_t m_updateCheckEnabled = 1;
    uint8_t m_zoomControlLeft = 0;
    uint8_t m_menuShown = 1;
    std::wstring m_imageSavePath;
};

// A stored zoom as the camera can use it: finite and between the deepest level's scale (1 / 2^11) and 1;
// a value within rounding of a level's scale becomes that scale exactly. False for anything else.
bool acceptStoredZoom(double stored, float& zoom);
