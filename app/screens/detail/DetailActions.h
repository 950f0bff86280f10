// What the place and bus-stop detail pages share: the street-panorama row, enabled once a photograph
// near the place is known, and the route start and end rows, which hand the place to the route search.
#pragma once

#include <functional>
#include <string>

#include "foundation/geo/CoordPoint.h"
#include "platform/win.h"
#include "services/executor/ApiRequestExecutor.h"

class BasicString;
class TableViewWindow;

// Looks for a panorama photograph within 100 units of a point, once, while its page lives. The answer
// comes through the page's onSearchDone with the lookup's executor as sender.
class PanoramaLookup : public ApiRequestListener {
public:
    explicit PanoramaLookup(std::function<void(bool found)> done) : m_done(std::move(done)) {}
    ~PanoramaLookup() override;
    PanoramaLookup(const PanoramaLookup&) = delete;
    PanoramaLookup& operator=(const PanoramaLookup&) = delete;

    // Starts the request (the main loop polls until it is answered); nothing when one already ran.
    void start(const CoordPoint& at);
    bool found() const { return !m_id.empty(); }
    bool pending() const { return m_pending; }
    const std::wstring& spotId() const { return m_id; }

    // The row's action: the viewer on the photograph, or the box telling there is none here.
    void open(const CoordPoint& place);

    // ApiRequestListener.
    void onError(NetError* error, ApiRequestExecutor* source) override;
    void onResult(BasicString* url, ApiRequestType type, bool ok) override;

private:
    void finish(bool ok);

    std::function<void(bool)> m_done;
    ApiRequestExecutor* m_executor = nullptr;
    bool m_pending = false;
    std::wstring m_id;
    float m_photoX = -1.0f;
    float m_photoY = -1.0f;
};

// Enables the panorama row (code 1005) of list and repaints it.
void enablePanoramaRow(TableViewWindow* list, HWND listWindow);

// The start (1) or end (2) row: the place becomes that route point, every screen closes, and the route
// search opens over the map in car-route mode.
void useAsRoutePoint(int kind, BasicString* name, const CoordPoint& at);
