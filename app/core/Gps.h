// The GPS manager, its reader thread and the listener that turns the driver's answers into window
// messages: one position fix per activation, reported to the target window as WM_USER 3024 (a fix) or
// 3025 (no fix within 120 s).
//
// Who calls what:
// - the current-position flow calls GpsManager::instance()->start(main frame window); a negative answer
//   is the device failure (string 86) and leaves the settings' GPS flag as it was;
// - the main frame, on WM_USER with wParam kGpsFixMessage, ends the waiting box and reads
//   GpsManager::getFix; on kGpsTimeoutMessage it ends the box and offers the retry question; its
//   WM_DESTROY calls GpsManager::close and GpsManager::destroy;
// - cancelling the waiting box calls GpsManager::stopReading (a late fix is not reported).
#pragma once

#include <atomic>
#include <mutex>

#include "platform/device.h"
#include "platform/kernel.h"
#include "platform/win.h"

// The wParam of the WM_USER messages that the listener posts.
constexpr WPARAM kGpsFixMessage = 3024;
constexpr WPARAM kGpsTimeoutMessage = 3025;
// How long one activation waits for its fix.
constexpr DWORD kGpsFixLimitMs = 120000;

class GpsListener {
public:
    GpsListener();
    virtual ~GpsListener() = default;
    // E_INVALIDARG for a position whose latitude or longitude is not above 0 (the reader keeps waiting);
    // otherwise keeps it and posts kGpsFixMessage.
    virtual HRESULT onPosition(const GPS_POSITION& position);
    virtual HRESULT onDeviceState(const GPS_DEVICE& device);
    // Forgets both records and posts kGpsTimeoutMessage.
    virtual HRESULT onTimeout();

    void setTargetWindow(HWND window) { m_target = window; }
    void clear();
    // The kept position's latitude and longitude; false when there is none.
    bool lastPosition(double* latitude, double* longitude) const;

private:
    std::atomic<HWND> m_target{nullptr};
    mutable std::mutex m_mu; // the reader writes the records while the UI thread reads them
    GPS_DEVICE m_device{};
    GPS_POSITION m_position{};
};

class GpsReader {
public:
    GpsReader() = default;
    ~GpsReader();
    GpsReader(const GpsReader&) = delete;
    GpsReader& operator=(const GpsReader&) = delete;

    // The device is opened before the thread starts, so a missing device leaves nothing behind; a
    // second call while open answers 0.
    HRESULT open(GpsListener* listener);
    // E_INVALIDARG when not open; otherwise ends the thread (it is waited for until it has ended, so
    // nothing it uses goes from under it) and closes the device.
    HRESULT close();
    void setActive(bool active);
    bool isActive() const { return m_active.load() != 0; }
    bool isOpen() const { return m_device != nullptr; }

private:
    static DWORD threadProc(LPVOID self);
    void run();
    void closeEvents();

    HANDLE m_device = nullptr;
    HANDLE m_positionEvent = nullptr;
    HANDLE m_stateEvent = nullptr;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_wakeEvent = nullptr; // an activation makes the thread measure its wait afresh
    GpsListener* m_listener = nullptr;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    std::atomic<int> m_active{0};
    std::atomic<DWORD> m_activationTick{0};
};

class GpsManager {
public:
    static GpsManager* instance();
    // close, and the singleton goes (the next instance() makes a new one).
    static void destroy();

    // Activates the reader for one fix reported to the window; a negative answer when the device cannot
    // be opened.
    HRESULT start(HWND window);
    bool getFix(double* latitude, double* longitude) const;
    void stopReading();
    void close();

    // The waiting box's result: -1 after a start, then 0 (cancelled), 1 (a fix) or 2 (timed out).
    int waitResult() const { return m_waitResult; }
    void setWaitResult(int result) { m_waitResult = result; }
    GpsReader* reader() const { return m_reader; }

private:
    GpsManager() = default;
    ~GpsManager();
    GpsReader* m_reader = nullptr;
    GpsListener* m_listener = nullptr;
    int m_waitResult = -1;
};

// Switches the handset's assisted GPS on (HKLM "Software\Belmora\RIL\GPS\XTRA", "enable" = 1) when the
// key exists and the value is missing or 0.
void enableAssistedGps();
