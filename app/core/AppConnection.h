// The handset's data connection for the map program: asked from the Connection Manager for a URL and
// watched on a worker thread for as long as the program runs. It fetches nothing itself; the HTTP
// requests use the connection the handset keeps up.
//
// Who calls what:
// - the intro's start-up calls startAppConnection(home page URL) once; a negative answer means no network
//   ("네트워크에 연결되지 않았습니다.");
// - the main frame's timer 1012 (armed here on a failure or drop, every 1000 ms) calls
//   startAppConnection again once the application animates; its timer 1013 (armed here when connected,
//   5000 ms) refreshes the map;
// - App::exitInstance calls stopAppConnection before the main frame goes.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/device.h"
#include "platform/kernel.h"
#include "platform/win.h"

// The main frame's timers that the application's connection arms.
constexpr UINT_PTR kConnectionRetryTimerId = 1012;
constexpr UINT kConnectionRetryMs = 1000;
constexpr UINT_PTR kConnectionRefreshTimerId = 1013;
constexpr UINT kConnectionRefreshMs = 5000;

// A watched connection. A nonzero answer of a status operation ends the watch; zero keeps watching.
// A subclass's destructor must call finish() first, so that the worker never calls into a half-destroyed
// object.
class AppConnection {
public:
    AppConnection();
    virtual ~AppConnection();
    AppConnection(const AppConnection&) = delete;
    AppConnection& operator=(const AppConnection&) = delete;

    // Maps the URL, ends a running watch and starts a new one.
    HRESULT start(const wchar_t* url, DWORD proxyFlag);
    // Ends the watch: asks the worker to stop and waits for it up to 3000 ms. A worker that needs longer
    // is still waited for by finish() before the object goes.
    HRESULT stop();

    virtual HRESULT onStatus(DWORD status);
    virtual HRESULT onStarted() { return 0; }
    virtual HRESULT onFailed() { return E_FAIL; }
    virtual HRESULT onConnected() { return 0; }
    virtual HRESULT onDisconnected() { return E_FAIL; }
    virtual HRESULT onWaiting() { return 0; }
    virtual HRESULT onFinished() { return 0; }

    DWORD lastStatus() const { return m_lastStatus; }
    bool watching() const; // a worker runs

protected:
    // Stops the watch and waits for the worker without a limit.
    void finish();

private:
    HRESULT mapUrl(const wchar_t* url);
    static DWORD workerProc(LPVOID self);
    DWORD work();

    std::wstring m_url;
    DWORD m_proxyFlag = 0;
    HANDLE m_connection = nullptr;
    LONG m_releaseCaching = 0;
    ConnectionGuid m_destination{};
    std::atomic<DWORD> m_lastStatus{0};
    HANDLE m_stopEvent = nullptr;
    HANDLE m_worker = nullptr; // owned here: closed once the worker has ended
};

// The application's connection: failures and drops arm the main frame's timer 1012, a connection its
// timer 1013, so the watch runs until stopped. The window comes from the application unless given.
class MapAppConnection : public AppConnection {
public:
    explicit MapAppConnection(std::function<HWND()> mainFrameWindow = nullptr);
    ~MapAppConnection() override;
    HRESULT onFailed() override;
    HRESULT onConnected() override;
    HRESULT onDisconnected() override;

private:
    HWND window() const;
    std::function<HWND()> m_mainFrameWindow;
};

// The application's one connection, made on first start: AppConnection::start with the URL and proxy
// flag 0.
HRESULT startAppConnection(const wchar_t* url);
// Stops and deletes it (the exit sequence); nothing when there is none.
void stopAppConnection();
// The application's connection, or null.
MapAppConnection* appConnection();
