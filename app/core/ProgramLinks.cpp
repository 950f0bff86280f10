// The program's links, filled in one step and checked.
#include "core/ProgramLinks.h"

#include <cstdlib>
#include <functional>

#include "core/CurrentPosition.h"
#include "core/MainFrame.h"
#include "foundation/core/Log.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "map/traffic/TrafficRefreshService.h"
#include "screens/ScreenFactories.h"
#include "screens/common/PageHelpers.h"
#include "screens/route/RouteSearchInput.h"
#include "screens/settings/SettingsLinks.h"
#include "services/panorama/map/StrevioLayer.h"
#include "services/route/RouteSummaries.h"
#include "services/search/SearchParts.h"
#include "toolkit/AppFlags.h"
#include "toolkit/CaptionRows.h"
#include "toolkit/ScreenStack.h"

namespace {

// What the settings window changes elsewhere reaches the main frame of the moment (none: nothing to move).
void installSettingsLinks() {
    SettingsLinks& links = settingsLinks();
    links.moveZoomControl = [](bool left) {
        if (MainFrame* frame = MainFrame::current()) {
            // The setting counts from the left and setZoomControlSide from the right, so the flag
            // is inverted: left = true passes false, which puts the buttons at the left edge.
            frame->mapView().setZoomControlSide(!left);
        }
    };
    links.setMenuShown = [](bool shown) {
        if (MainFrame* frame = MainFrame::current()) {
            frame->setMenuShown(shown);
        }
    };
    links.switchGpsOff = [] {
        MainFrame* frame = MainFrame::current();
        // Unlike the two links above, this one acts without a main frame too: GPS is still
        // switched off, with a null window handle.
        setGpsEnabled(frame ? frame->m_hWnd : nullptr, false);
    };
    links.setPanoramaLayer = [](bool on) { switchPanoramaLayer(on); };
    links.applyPanoramaLayer = [] { StrevioMode::instance()->apply(); };
    links.setTrafficLayer = [](bool on) { TrafficRefreshService::instance()->setEnabled(on); };
}

// What the program fills in the engine (checked with the engine's slots, SeamCheck.h): the wording of the
// route summaries, the order of a page's results, and the detail screen a tapped info window opens.
void installEngineHooks() {
    routeSummaryParts.car.set(&formatCarRouteText);
    routeSummaryParts.transit.set(&formatTransitRoutingText);
    searchParts.resultSorter.set(&sortItemsByDistance);
    // The tapped item's argument is ignored. The main frame's window is looked up at the tap, not
    // here, because no frame exists yet when the hooks are installed.
    platformParts.resultDetailScreen.set([](uintptr_t) { showResultDetailScreen(mainFrameWindow()); });
}

// One row of the check: the name to report and a question asked later. The answer is not stored,
// so a row shows the link's state at the moment filled() is called.
struct Link {
    const char* name;
    std::function<bool()> filled;
};

// The returned lambda keeps a reference to the link, not a copy, so it sees a link filled after
// the row was made. The argument must therefore outlive the row: pass a member of one of the
// shared records, not a temporary or a local copy.
template <class F> std::function<bool()> isSet(const F& f) {
    return [&f] { return static_cast<bool>(f); };
}

// The table is kept by hand: a link added to one of these records is checked only once it has a
// row here. The records are bound as references so that isSet refers to the real links; binding
// them by value would leave each row pointing at a local that is gone on return.
std::vector<Link> programLinks() {
    ToolkitAppFlags& flags = toolkitAppFlags();
    ScreenHostHooks& host = screenHostHooks();
    SettingsLinks& settings = settingsLinks();
    CaptionRowMakers& rows = captionRowMakers();
    RouteInputLinks& route = routeInputLinks();
    return {
        {"toolkit.setOwnPopupShown", isSet(flags.setOwnPopupShown)},
        {"toolkit.setSipButtonHidden", isSet(flags.setSipButtonHidden)},
        {"toolkit.setAnimating", isSet(flags.setAnimating)},
        {"screenHost.createDefaultPage", isSet(host.createDefaultPage)},
        {"screenHost.routeSearchWindow", isSet(host.routeSearchWindow)},
        {"captionRows.placeSummary", isSet(rows.placeSummary)},
        {"captionRows.subwayStation", isSet(rows.subwayStation)},
        {"routeInput.positionSource", isSet(route.positionSource)},
        {"routeInput.favouriteListOpener", isSet(route.favouriteListOpener)},
        {"settings.moveZoomControl", isSet(settings.moveZoomControl)},
        {"settings.setMenuShown", isSet(settings.setMenuShown)},
        {"settings.switchGpsOff", isSet(settings.switchGpsOff)},
        {"settings.setPanoramaLayer", isSet(settings.setPanoramaLayer)},
        {"settings.applyPanoramaLayer", isSet(settings.applyPanoramaLayer)},
        {"settings.setTrafficLayer", isSet(settings.setTrafficLayer)},
    };
}

} // namespace

void installProgramLinks() {
    installScreenHooks();
    installSettingsLinks();
    installEngineHooks();
}

// Only tests whether the links are set and calls none of them, so it can run without a main frame.
// The names come back in the table's order.
std::vector<std::string> emptyProgramLinks() {
    std::vector<std::string> empty;
    for (const Link& link : programLinks()) {
        if (!link.filled()) {
            empty.push_back(link.name);
        }
    }
    return empty;
}

void installAndCheckProgramLinks() {
    installProgramLinks();
    const std::vector<std::string> empty = emptyProgramLinks();
    // Every empty link is logged before the debug build stops, so one run shows the whole list. A
    // release build logs the same errors and carries on.
    for (const std::string& name : empty) {
        logErrorA("link not filled: %s", name.c_str());
    }
#ifndef NDEBUG
    if (!empty.empty()) {
        std::abort(); // a debug build does not run with a feature that silently does nothing
    }
#endif
}
