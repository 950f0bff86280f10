// The GPS manager, reader and listener.
#include "core/Gps.h"

#include <cstring>

#include "platform/kernel.h"
#include "platform/registry.h"

namespace {

// Packs a Win32 error into a failure HRESULT: error 2 becomes 0x80070002. With no error recorded
// it answers E_FAIL, so the result is negative in either case and callers can test for below 0.
HRESULT lastErrorResult() {
    DWORD error = GetLastError();
    return error ? HRESULT((error & 0xFFFF) | 0x80070000) : E_FAIL;
}

GpsManager* gManager = nullptr;

} // namespace

GpsListener::GpsListener() {
    clear();
}

// Zeroed coordinates are what lastPosition takes for "no fix", so clearing also withdraws an
// earlier position.
void GpsListener::clear() {
    std::lock_guard<std::mutex> g(m_mu);
    std::memset(&m_device, 0, sizeof(m_device));
    std::memset(&m_position, 0, sizeof(m_position));
}

HRESULT GpsListener::onPosition(const GPS_POSITION& position) {
    // Written as "not above 0" so that a NaN is refused as well: 37.5 and 127.0 pass, while 0 and
    // 127.0 do not.
    if (!(position.dblLatitude > 0.0) || !(position.dblLongitude > 0.0)) {
        return E_INVALIDARG;
    }
    {
        std::lock_guard<std::mutex> g(m_mu);
        m_position = position;
    }
    // Posted after the record is stored, so the window finds the position when it handles the
    // message.
    PostMessageW(m_target.load(), WM_USER, kGpsFixMessage, 0);
    return 0;
}

HRESULT GpsListener::onDeviceState(const GPS_DEVICE& device) {
    std::lock_guard<std::mutex> g(m_mu);
    m_device = device;
    return 0;
}

HRESULT GpsListener::onTimeout() {
    // Cleared before the message goes out, so getFix answers false by the time the window learns
    // of the time-out.
    clear();
    PostMessageW(m_target.load(), WM_USER, kGpsTimeoutMessage, 0);
    return 0;
}

// The outputs are written only when the answer is true; otherwise the caller's values stay.
bool GpsListener::lastPosition(double* latitude, double* longitude) const {
    std::lock_guard<std::mutex> g(m_mu);
    if (!(m_position.dblLatitude > 0.0) || !(m_position.dblLongitude > 0.0)) {
        return false;
    }
    *latitude = m_position.dblLatitude;
    *longitude = m_position.dblLongitude;
    return true;
}

GpsReader::~GpsReader() {
    close();
}

// Copes with a partly created set and with repeated calls, since null handles are skipped and
// closed ones are set to null.
void GpsReader::closeEvents() {
    for (HANDLE* h : {&m_positionEvent, &m_stateEvent, &m_stopEvent, &m_wakeEvent}) {
        if (*h) {
            CloseHandle(*h);
            *h = nullptr;
        }
    }
}

HRESULT GpsReader::open(GpsListener* listener) {
    if (!listener) {
        return E_FAIL;
    }
    // The running thread keeps the listener it was first opened with; a new activation reaches it
    // through setActive.
    if (m_device) {
        return 0;
    }
    m_listener = listener;
    // All four events reset themselves and start unsignalled, so each signal releases one wait.
    // They come before the device because it is opened with two of them.
    m_positionEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_stateEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_positionEvent || !m_stateEvent || !m_stopEvent || !m_wakeEvent) {
        // Read before the clean-up, whose own calls could replace the last error.
        HRESULT error = lastErrorResult();
        closeEvents();
        return error;
    }
    m_device = GPSOpenDevice(m_positionEvent, m_stateEvent, nullptr, 0);
    if (!m_device) {
        HRESULT error = lastErrorResult();
        closeEvents();
        return error;
    }
    // Started last, because run uses the events, the device and the listener at once. If it fails,
    // the device and the events are undone here.
    m_thread = CreateThread(nullptr, 0, &GpsReader::threadProc, this, 0, &m_threadId);
    if (!m_thread) {
        HRESULT error = lastErrorResult();
        GPSCloseDevice(m_device);
        m_device = nullptr;
        closeEvents();
        return error;
    }
    return 0;
}

HRESULT GpsReader::close() {
    if (!m_device) {
        return E_INVALIDARG;
    }
    HRESULT result = 0;
    if (m_thread) {
        SetEvent(m_stopEvent);
        if (WaitForSingleObject(m_thread, 5000) != WAIT_OBJECT_0) {
            // A listener still busy: the thread uses the events and the device until it ends.
            WaitForSingleObject(m_thread, INFINITE);
        }
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    closeEvents();
    if (GPSCloseDevice(m_device) != ERROR_SUCCESS && result == 0) {
        result = lastErrorResult();
    }
    m_device = nullptr;
    return result;
}

void GpsReader::setActive(bool active) {
    // The tick first: the reader reads the flag, then the tick it belongs to.
    m_activationTick = active ? GetTickCount() : 0;
    m_active = active ? 1 : 0;
    // Before the first open there is neither an event nor a thread to wake; the thread reads the
    // flag when it starts.
    if (active && m_wakeEvent) {
        SetEvent(m_wakeEvent);
    }
}

DWORD GpsReader::threadProc(LPVOID self) {
    platform::nameThread("gps-reader");
    static_cast<GpsReader*>(self)->run();
    return 0;
}

void GpsReader::run() {
    // The order matters: the tests below use the index, 0 position, 1 state, 2 stop, 3 wake. When
    // several are signalled the lowest is returned and the others stay set for the next pass, so a
    // stop is not lost.
    HANDLE waits[4] = {m_positionEvent, m_stateEvent, m_stopEvent, m_wakeEvent};
    for (;;) {
        // While a fix is wanted, wait no longer than what is left of its limit.
        DWORD timeout = kGpsFixLimitMs;
        if (m_active.load()) {
            DWORD elapsed = GetTickCount() - m_activationTick.load();
            // After 50000 ms the wait is 70000 ms; after 130000 ms it is 0. The unsigned
            // subtraction stays right when the tick count wraps round.
            timeout = elapsed >= kGpsFixLimitMs ? 0 : kGpsFixLimitMs - elapsed;
        }
        DWORD which = WaitForMultipleObjects(4, waits, FALSE, timeout);
        if (which == WAIT_OBJECT_0 + 2) {
            return;
        }
        // Device events that arrive while no fix is wanted are used up by the wait and otherwise
        // ignored.
        if (which == WAIT_OBJECT_0 && m_active.load()) {
            GPS_POSITION position{};
            position.dwVersion = GPS_VERSION_1;
            position.dwSize = sizeof(position);
            // Accepts a position at most 3000 ms old. If the driver or the listener refuses, the
            // activation goes on and the next position event is tried.
            if (GPSGetPosition(m_device, &position, 3000, 0) == ERROR_SUCCESS &&
                m_listener->onPosition(position) >= 0) {
                setActive(false); // one fix per activation
            }
        } else if (which == WAIT_OBJECT_0 + 1 && m_active.load()) {
            GPS_DEVICE device{};
            device.dwVersion = GPS_VERSION_1;
            device.dwSize = sizeof(device);
            if (GPSGetDeviceState(&device) == ERROR_SUCCESS) {
                m_listener->onDeviceState(device);
            }
        }
        // Checked on every pass and not only when the wait runs out, so a steady stream of device
        // events cannot put off the limit.
        if (m_active.load() && GetTickCount() - m_activationTick.load() > kGpsFixLimitMs) {
            setActive(false);
            m_listener->onTimeout();
        }
    }
}

GpsManager* GpsManager::instance() {
    if (!gManager) {
        gManager = new GpsManager;
    }
    return gManager;
}

void GpsManager::destroy() {
    if (gManager) {
        gManager->close();
        delete gManager;
        gManager = nullptr;
    }
}

GpsManager::~GpsManager() {
    close();
}

HRESULT GpsManager::start(HWND window) {
    // Assisted GPS is switched on once for each new reader, before its device is opened.
    if (!m_reader) {
        m_reader = new GpsReader;
        enableAssistedGps();
    }
    if (!m_listener) {
        m_listener = new GpsListener;
    }
    m_listener->setTargetWindow(window);
    // Drops the fix of an earlier search before the reader is activated, so that it cannot be
    // taken for this one's.
    m_listener->clear();
    m_reader->setActive(true);
    HRESULT opened = m_reader->open(m_listener);
    if (opened < 0) {
        // The reader and the listener are kept after a failure, so a later start can try the
        // device again.
        m_reader->setActive(false);
        return opened; // any failure, not only E_FAIL: the device is missing
    }
    m_waitResult = -1;
    return 0;
}

bool GpsManager::getFix(double* latitude, double* longitude) const {
    if (!m_reader || !m_listener) {
        return false;
    }
    return m_listener->lastPosition(latitude, longitude);
}

// The device and its thread stay open; the next start only has to activate them again.
void GpsManager::stopReading() {
    if (m_listener) {
        m_listener->clear();
    }
    if (m_reader) {
        m_reader->setActive(false);
    }
}

void GpsManager::close() {
    // The reader goes first, because its thread calls the listener until close has waited for it
    // to end.
    if (m_reader) {
        m_reader->setActive(false);
        m_reader->close();
        delete m_reader;
        m_reader = nullptr;
    }
    if (m_listener) {
        delete m_listener;
        m_listener = nullptr;
    }
}

void enableAssistedGps() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Belmora\\RIL\\GPS\\XTRA", 0, 0, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    DWORD value = 0, type = 0, size = sizeof(value);
    LSTATUS read = RegQueryValueExW(key, L"enable", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (read != ERROR_SUCCESS || value == 0) {
        DWORD on = 1;
        RegSetValueExW(key, L"enable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on));
    }
    RegCloseKey(key);
}
