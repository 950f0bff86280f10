// Starting the street-level viewer from the map: the record a page or the walker hands over, the argument
// the viewer's host window gets, the result it gives back, and the launcher that lets one viewer run at a
// time. The host window belongs to the application; it reaches the launcher through StrevioHostLinks.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/core/BaseObject.h"
#include "foundation/core/SeamSlot.h"
#include "foundation/geo/CoordPoint.h"
#include "services/model/StrevioModels.h"

class BasicString;
class StrevioViewerArgument;
class StrevioViewerLauncher;
class StrevioViewerResult;

// The panorama mode the application reads: the map, or the viewer running.
constexpr int32_t kStrevioModeMap = 1;
constexpr int32_t kStrevioModeViewer = 3;
extern int32_t strevioModeValue;

// A panorama photograph known only by id and position (cong), as the detail pages have it.
class StrevioInfoRecord : public StrevioInfo {
public:
    static StrevioInfoRecord* create(const wchar_t* id); // autoreleased

    // A new autoreleased string each time.
    BasicString* id() const override;
    float angle() const override { return 0; }
    int32_t pan() const override { return _pan; }
    float photoX() const override { return static_cast<float>(_x); }
    float photoY() const override { return static_cast<float>(_y); }
    BasicString* streetName() const override { return nullptr; }
    BasicString* streetNo() const override { return nullptr; }
    BasicString* streetType() const override { return nullptr; }

    // The values are truncated to whole units.
    void setX(float x) { _x = static_cast<int32_t>(x); }
    void setY(float y) { _y = static_cast<int32_t>(y); }
    void setPan(float pan) { _pan = static_cast<int32_t>(pan); }
    void setTilt(float tilt) { _tilt = static_cast<int32_t>(tilt); }
    int32_t tilt() const { return _tilt; }

protected:
    explicit StrevioInfoRecord(const wchar_t* id) : _id(id ? id : L"") {}
    ~StrevioInfoRecord() override = default;

private:
    std::wstring _id;
    int32_t _x = 0, _y = 0;
    int32_t _pan = 0, _tilt = 0;
};

class StrevioViewerArgument : public BaseObject {
    KIVO_RUNTIME_INFO(StrevioViewerArgument)

public:
    static StrevioViewerArgument* create(); // autoreleased

    BasicString* id() const { return _id; }
    void setId(BasicString* id) { setRetained(_id, id); }
    // Where the photograph was taken.
    CoordPoint coordinate() const { return _coordinate; }
    void setCoordinate(const CoordPoint& point) { _coordinate = point; }
    // Where the user asked from; the invalid point when there is no such place.
    CoordPoint launchCoordinate() const { return _launchCoordinate; }
    void setLaunchCoordinate(const CoordPoint& point) { _launchCoordinate = point; }

protected:
    StrevioViewerArgument() = default;
    ~StrevioViewerArgument() override;

private:
    BasicString* _id = nullptr;
    CoordPoint _coordinate = CoordPoint::invalid(kCoordSystemWcong);
    CoordPoint _launchCoordinate = CoordPoint::invalid(kCoordSystemWcong);
};

class StrevioViewerResult : public BaseObject {
    KIVO_RUNTIME_INFO(StrevioViewerResult)

public:
    static StrevioViewerResult* create(); // autoreleased

    // The last photograph's id, for the host's own use.
    BasicString* id() const { return _id; }
    void setId(BasicString* id) { setRetained(_id, id); }
    // Where the viewer ended; the invalid point when it cannot say.
    CoordPoint coordinate() const { return _coordinate; }
    void setCoordinate(const CoordPoint& point) { _coordinate = point; }

protected:
    StrevioViewerResult() = default;
    ~StrevioViewerResult() override;

private:
    BasicString* _id = nullptr;
    CoordPoint _coordinate = CoordPoint::invalid(kCoordSystemWcong);
};

// What the host window holds of the launcher: it calls finish once when the viewer closes.
class StrevioLauncherConnector {
public:
    explicit StrevioLauncherConnector(StrevioViewerLauncher* launcher) : _launcher(launcher) {}
    void finish(StrevioViewerResult* result);

private:
    StrevioViewerLauncher* _launcher; // the launcher owns the connector
};

// The application's viewer host window.
class StrevioHost {
public:
    virtual void setLauncher(StrevioLauncherConnector* connector) = 0;
    // Starts the viewer on the argument's photograph.
    virtual void enterViewer(StrevioViewerArgument* argument) = 0;

protected:
    ~StrevioHost() = default;
};

// What the panorama layer and the launcher need of the application.
class StrevioApplication {
public:
    // Opens the viewer host window; null when it cannot be made (memory).
    virtual StrevioHost* openStreetPanoramaHost() = 0;
    // Stores the layer choice in the settings: the panorama layer on, or no layer; traffic off either way.
    virtual void saveLayerChoice(bool panoramaOn) = 0;
    // The map view window's view event, when the map comes back from the viewer.
    virtual void postViewEvent() = 0;

protected:
    ~StrevioApplication() = default;
};

struct StrevioHostLinks {
    SeamSlot<StrevioApplication*> application;

    void clear() { application.clear(); }
};

inline StrevioHostLinks strevioHostLinks;

class StrevioViewerLauncher : public BaseObject {
    KIVO_RUNTIME_INFO(StrevioViewerLauncher)

public:
    bool isBusy() const { return _busy; }
    void setBusy(bool busy) { _busy = busy; }
    StrevioInfo* info() const { return _info; }
    void setInfo(StrevioInfo* info) { setRetained(_info, info); }
    CoordPoint launchCoordinate() const { return _launchCoordinate; }
    void setLaunchCoordinate(const CoordPoint& point) { _launchCoordinate = point; }
    bool moveMapOnExit() const { return _moveMapOnExit; }
    void setMoveMapOnExit(bool move) { _moveMapOnExit = move; }

    // The viewer ended: onExit, the map mode back, not busy. Ignored while no viewer runs.
    virtual void finish(StrevioViewerResult* result);
    virtual void launch() = 0;
    virtual void onExit(StrevioViewerResult* result) = 0;

protected:
    StrevioViewerLauncher() = default;
    ~StrevioViewerLauncher() override;

private:
    StrevioInfo* _info = nullptr;
    CoordPoint _launchCoordinate = CoordPoint::invalid(kCoordSystemWcong);
    bool _moveMapOnExit = false;
    bool _busy = false;
};

// The application's launcher: opens the host window, and brings the map to where the viewer ended.
class StrevioViewerLauncherWin : public StrevioViewerLauncher {
public:
    static StrevioViewerLauncherWin* create(); // one reference for the caller

    void launch() override;
    void onExit(StrevioViewerResult* result) override;
    StrevioLauncherConnector* connector() { return &_connector; }

protected:
    StrevioViewerLauncherWin() : _connector(this) {}
    ~StrevioViewerLauncherWin() override = default;

private:
    StrevioLauncherConnector _connector;
};

// The message box texts of the panorama layer: strings of the program's table, read with strevioText.
constexpr int32_t kStrevioNotInAreaQuestion = 18; // offers to move to the nearest panorama area
constexpr int32_t kStrevioNoNearbyAreaText = 19;
constexpr int32_t kStrevioTitleText = 25;
constexpr int32_t kStrevioProductName = 1; // the title of the low-memory box
// The string's text (autoreleased), empty when the table lacks it.
const wchar_t* strevioText(int32_t stringId);
extern const wchar_t* const kStrevioLowMemoryText;
extern const wchar_t* const kStrevioNetworkText;
