// The watched connection: a worker establishes the connection and dispatches each status change.
#include "core/AppConnection.h"

#include <memory>

#include "foundation/core/AutoreleasePool.h"
#include "platform/kernel.h"

AppConnection::AppConnection() {
    // An auto-reset event, initially not set: the wait that sees a stop request also consumes it.
    m_stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

AppConnection::~AppConnection() {
    // The worker waits on the stop event, so it must have ended before the handle is closed.
    finish();
    if (m_stopEvent) {
        CloseHandle(m_stopEvent);
    }
}

HRESULT AppConnection::mapUrl(const wchar_t* url) {
    if (!url) {
        return E_INVALIDARG;
    }
    m_url = url;
    // The network found for the URL goes into m_destination, which work() then asks the Connection
    // Manager for.
    return ConnMgrMapURL(m_url.c_str(), &m_destination, nullptr);
}

HRESULT AppConnection::start(const wchar_t* url, DWORD proxyFlag) {
    HRESULT mapped = mapUrl(url);
    m_proxyFlag = proxyFlag;
    if (!m_stopEvent) {
        return E_INVALIDARG;
    }
    // A failed mapping returns before finish(), so a watch that is already running carries on.
    if (mapped < 0) {
        return mapped;
    }
    // One worker at a time: the thread handle, the connection and the stop event are shared
    // members.
    finish();
    // Reset before the worker exists: a stop asked while it is still establishing is then never lost.
    ResetEvent(m_stopEvent);
    m_worker = CreateThread(nullptr, 0, &AppConnection::workerProc, this, 0, nullptr);
    return m_worker ? S_OK : E_FAIL;
}

HRESULT AppConnection::stop() {
    if (m_worker) {
        SetEvent(m_stopEvent);
        // After a timeout m_worker stays set, which is how finish() knows that it still has to
        // wait.
        if (WaitForSingleObject(m_worker, 3000) == WAIT_OBJECT_0) {
            CloseHandle(m_worker);
            m_worker = nullptr;
        }
    }
    return 0;
}

void AppConnection::finish() {
    stop();
    if (m_worker) {
        WaitForSingleObject(m_worker, INFINITE);
        CloseHandle(m_worker);
        m_worker = nullptr;
    }
}

bool AppConnection::watching() const {
    // A zero timeout only probes the thread. A worker that has ended counts as not watching, even
    // while its handle is still open.
    return m_worker && WaitForSingleObject(m_worker, 0) == WAIT_TIMEOUT;
}

HRESULT AppConnection::onStatus(DWORD status) {
    // The order matters. Exactly 0x20 is a plain disconnect, while a code that merely contains
    // that bit, such as 0x21, is a failure. Connected must match exactly too: 0x11 matches no case
    // and returns 0, which keeps the watch going.
    if (status == CONNMGR_STATUS_DISCONNECTED) {
        return onDisconnected();
    }
    if (status & CONNMGR_STATUS_DISCONNECTED) {
        return onFailed();
    }
    if (status == CONNMGR_STATUS_CONNECTED) {
        return onConnected();
    }
    if (status & CONNMGR_STATUS_WAITINGCONNECTION) {
        return onWaiting();
    }
    if (status & 0x02) {
        return onDisconnected();
    }
    return 0;
}

DWORD AppConnection::workerProc(LPVOID self) {
    platform::nameThread("net-connection");
    if (!self) {
        return DWORD(-1);
    }
    return static_cast<AppConnection*>(self)->work();
}

DWORD AppConnection::work() {
    AutoreleasePoolScope pool;
    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = sizeof(info);
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = m_proxyFlag ? CONNMGR_FLAG_PROXY_HTTP : 0;
    info.dwPriority = CONNMGR_PRIORITY_HIPRIBKGND;
    info.guidDestNet = m_destination;
    m_connection = nullptr;
    if (ConnMgrEstablishConnection(&info, &m_connection) < 0) {
        m_connection = nullptr;
        onFailed();
    } else {
        onStarted();
        for (;;) {
            // The connection handle is signalled on a status change. If both handles are signalled
            // the lower index wins, so a pending status is handled first and the stop is taken on
            // the next round.
            HANDLE waits[2] = {m_connection, m_stopEvent};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                break; // the stop event (taken by the wait), or a failed wait
            }
            DWORD status = 0;
            HRESULT read = ConnMgrConnectionStatus(m_connection, &status);
            if (read < 0) {
                // The error code takes the place of the status, so lastStatus() and the thread's
                // exit code both show it.
                m_lastStatus = DWORD(read);
                break;
            }
            m_lastStatus = status;
            if (onStatus(status) != 0) {
                break;
            }
        }
    }
    // Reached on every way out, a failed establishment included, and before the connection is
    // released.
    onFinished();
    if (m_connection) {
        ConnMgrReleaseConnection(m_connection, m_releaseCaching);
        m_connection = nullptr;
    }
    return m_lastStatus;
}

MapAppConnection::MapAppConnection(std::function<HWND()> mainFrameWindow)
    : m_mainFrameWindow(std::move(mainFrameWindow)) {}

MapAppConnection::~MapAppConnection() {
    // Run here while this class's overrides are still in place; the base destructor's own finish()
    // then finds no worker.
    finish();
}

HWND MapAppConnection::window() const {
    if (m_mainFrameWindow) {
        return m_mainFrameWindow();
    }
    // The worker runs beside the UI thread, which makes and destroys the frame: it finds the frame through
    // the window system rather than reading the application's members.
    return FindWindowW(L"KIVO_MAP_MAIN", nullptr);
}

HRESULT MapAppConnection::onFailed() {
    if (HWND w = window()) {
        // Setting a timer with the same id on the same window replaces it, so repeated failures
        // leave one retry pending, counted from the last.
        SetTimer(w, kConnectionRetryTimerId, kConnectionRetryMs, nullptr);
    }
    // Zero, unlike the base class's E_FAIL, keeps the watch running after a failure, even when no
    // window was found.
    return 0;
}

HRESULT MapAppConnection::onConnected() {
    if (HWND w = window()) {
        SetTimer(w, kConnectionRefreshTimerId, kConnectionRefreshMs, nullptr);
    }
    return 0;
}

HRESULT MapAppConnection::onDisconnected() {
    return onFailed();
}

namespace {
std::unique_ptr<MapAppConnection> gConnection;
} // namespace

HRESULT startAppConnection(const wchar_t* url) {
    if (!gConnection) {
        gConnection = std::make_unique<MapAppConnection>();
    }
    // Later calls reuse the object; start() ends the old watch before it begins the new one.
    return gConnection->start(url, 0);
}

void stopAppConnection() {
    gConnection.reset(); // stops the worker and waits for it before the object goes
}

MapAppConnection* appConnection() {
    // The pointer stays owned here and is valid until stopAppConnection.
    return gConnection.get();
}
