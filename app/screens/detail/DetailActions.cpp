/*
 * Runs one street-panorama request per lookup object and reduces its answer to found or not found
 * for the owning page; a separate helper hands a place to the route search. Answers, errors and a
 * request that fails to start all meet in finish(), which does its work once and then calls the
 * page's callback. The animating flag is up exactly as long as m_pending is true, so both change
 * together.
 */
#include "screens/detail/DetailActions.h"

#include "core/MainFrame.h"
#include "foundation/core/BasicString.h"
#include "screens/ScreenFactories.h"
#include "screens/common/PageBase.h"
#include "screens/common/PageHelpers.h"
#include "services/model/StrevioModels.h"
#include "services/request/ApiRequest.h"
#include "toolkit/AppFlags.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {
constexpr float kPanoramaRadius = 100.0f;
constexpr UINT kNotPanoramaAreaText = 14;
constexpr UINT kPanoramaCommand = 32826;
constexpr UINT kCarRouteCommand = 32784;
constexpr UINT_PTR kStartRouteTimer = 1024;
constexpr UINT kStartRouteDelayMs = 33;
} // namespace

PanoramaLookup::~PanoramaLookup() {
    if (m_executor) {
        m_executor->setListener(nullptr); // an answer still on its way reaches nobody
        m_executor->release();
    }
    // A lookup destroyed while waiting never reaches finish(), so the flag is lowered here
    // instead.
    if (m_pending) {
        setAnimatingFlag(0);
    }
}

void PanoramaLookup::start(const CoordPoint& at) {
    // The executor is kept after the answer, so its presence also blocks a second request, even
    // after a failed one.
    if (m_executor) {
        return;
    }
    auto* request = new ApiRequest();
    request->setType(kApiRequestStrevioInfo);
    request->addStrevioAroundParams(at.toCong(), kPanoramaRadius);
    BasicString* url = request->buildUrl();
    m_executor = ApiRequestExecutor::create();
    m_executor->retain();
    m_executor->setListener(this);
    // Set before the executor starts: finish() ignores calls while nothing is pending, so an
    // immediate failure would otherwise go unreported.
    m_pending = true;
    setAnimatingFlag(1);
    if (m_executor->start(url, kApiRequestStrevioInfo) != 0) {
        finish(false);
    }
    request->release();
}

void PanoramaLookup::onError(NetError*, ApiRequestExecutor*) {
    finish(false);
}

void PanoramaLookup::onResult(BasicString*, ApiRequestType, bool ok) {
    finish(ok);
}

void PanoramaLookup::finish(bool ok) {
    if (!m_pending) {
        return;
    }
    m_pending = false;
    setAnimatingFlag(0);
    m_id.clear();
    // A failed answer leaves street null and m_id empty, so the callback below still runs, with
    // false.
    auto* street = ok && m_executor ? dynamic_cast<StrevioStreet*>(m_executor->result()) : nullptr;
    ResultListView* spots = street ? street->spots() : nullptr;
    if (spots && spots->count() > 0) {
        spots->reset();
        auto* spot = static_cast<StrevioInfo*>(spots->next());
        if (spot && spot->id() && spot->id()->length() > 0) {
            m_id = spot->id()->c_str();
            m_photoX = spot->photoX();
            m_photoY = spot->photoY();
        }
    }
    if (m_done) {
        m_done(found());
    }
}

void PanoramaLookup::open(const CoordPoint&) {
    if (m_id.empty()) {
        // One button: a box without any could not be closed.
        showMessageBox(loadString(kNotPanoramaAreaText), nullptr, 1, nullptr);
        return;
    }
    MainFrame::notAvailable(kPanoramaCommand); // the viewer comes with the panorama host
}

void enablePanoramaRow(TableViewWindow* list, HWND listWindow) {
    if (!list) {
        return;
    }
    list->setValueOfItem1005(0);
    if (listWindow) {
        ::InvalidateRect(listWindow, nullptr, FALSE);
    }
}

void useAsRoutePoint(int kind, BasicString* name, const CoordPoint& at) {
    setRoutePoint(kind, name, at);
    ScreenManager::instance().clear();
    // The frame's car-route command switches the mode and opens the route search; its window then
    // starts the search on its timer.
    ::SendMessageW(mainFrameWindow(), WM_COMMAND, MAKEWPARAM(kCarRouteCommand, 0), 0);
    // SendMessageW returns only after the frame has handled the command, so the window is asked
    // for afterwards. An unset hook or a null window means no timer.
    if (HWND input = screenHostHooks().routeSearchWindow ? screenHostHooks().routeSearchWindow() : nullptr) {
        ::SetTimer(input, kStartRouteTimer, kStartRouteDelayMs, nullptr);
    }
}
