// The GPS driver stand-in: a device reads its fixes from the configured source and signals the caller's
// position event for each one.
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/kernel.h"

#ifdef KIVO_HAVE_LIBGPS
#include <gps.h>
#endif

namespace {

// Feeds GPS positions to opened devices from a configured source: a fixed point, an NMEA file,
// gpsd, or fixes pushed by the program. GPSOpenDevice checks the source and, unless it is
// "script", starts a feeder thread that passes fixes to GpsDevice::deliver, which stores the
// latest and sets the caller's event. GPSGetPosition reads that fix back under the device's mutex
// if it is recent enough. The Driver holds the source setting and weak references to the devices,
// through which pushes and state queries reach those still open.
struct Fix {
    double latitude, longitude;
};

class GpsDevice : public platform::KernelObject {
public:
    HANDLE positionEvent = nullptr, stateEvent = nullptr;
    std::mutex mu;
    std::condition_variable stopCondition;
    bool stopping = false; // under mu
    bool hasFix = false;   // under mu
    Fix fix{};             // under mu
    uint64_t fixTick = 0;  // under mu
    std::thread feeder;

    // Covers a device dropped without GPSCloseDevice: the feeder uses a raw pointer to this object
    // and must end before the members go.
    ~GpsDevice() override { stop(); }
    // May run twice, from GPSCloseDevice and then the destructor; the second time there is no
    // thread left to join.
    void stop() {
        {
            std::lock_guard<std::mutex> g(mu);
            stopping = true;
        }
        stopCondition.notify_all();
        if (feeder.joinable()) {
            feeder.join();
        }
    }
    bool isStopping() {
        std::lock_guard<std::mutex> g(mu);
        return stopping;
    }
    void deliver(const Fix& f) {
        {
            std::lock_guard<std::mutex> g(mu);
            fix = f;
            hasFix = true;
            fixTick = platform::monotonicMs();
        }
        // Set after the fix is stored and the lock released, so a caller woken by the event finds
        // the new fix and need not wait for this thread.
        SetEvent(positionEvent);
    }
    // Waits a second between fixes; false when the device closes meanwhile.
    bool pause() {
        std::unique_lock<std::mutex> g(mu);
        // wait_for returns the value of stopping, so a stop requested before the pause began ends
        // it at once.
        return !stopCondition.wait_for(g, std::chrono::seconds(1), [&] { return stopping; });
    }
};

struct Driver {
    std::mutex mu;
    std::string source; // set by the program or a test; empty: the environment's
    std::vector<std::weak_ptr<GpsDevice>> open;
};

Driver& driver() {
    static Driver* d = new Driver;
    return *d;
}

// The program's setting goes before the environment variable. With neither, the result is "none",
// which GPSOpenDevice turns down as no device.
std::string configuredSource() {
    std::lock_guard<std::mutex> g(driver().mu);
    if (!driver().source.empty()) {
        return driver().source;
    }
    const char* env = std::getenv("KIVO_GPS_SOURCE");
    return env ? env : "none";
}

// "ddmm.mmmm" with its hemisphere, in degrees.
bool nmeaDegrees(const std::string& value, const std::string& hemisphere, int degreeDigits, double* out) {
    // Also turns away the empty fields of a sentence without a position, before the split below.
    if (value.size() < size_t(degreeDigits) + 2) {
        return false;
    }
    char* end = nullptr;
    // The degrees have a fixed width, two digits for latitude and three for longitude: "4807.038"
    // is 48 + 7.038 / 60 = 48.1173, and "01131.000" is 11 + 31 / 60 = 11.5167.
    double degrees = std::strtod(value.substr(0, degreeDigits).c_str(), &end);
    double minutes = std::strtod(value.c_str() + degreeDigits, &end);
    if (*end != '\0' || minutes >= 60.0) {
        return false;
    }
    *out = degrees + minutes / 60.0;
    if (hemisphere == "S" || hemisphere == "W") {
        *out = -*out;
    } else if (hemisphere != "N" && hemisphere != "E") {
        // The output has already been written here, so callers must go by the return value.
        return false;
    }
    return true;
}

// A valid fix from a GGA (quality above 0) or RMC (status A) sentence, its checksum checked when given.
bool parseNmea(std::string line, Fix* fix) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    if (line.size() < 7 || line[0] != '$') {
        return false;
    }
    size_t star = line.find('*');
    if (star != std::string::npos) {
        unsigned sum = 0;
        // The checksum is the XOR of the characters between '$' and '*', written in hex: for
        // "$AB*03", 0x41 ^ 0x42 = 0x03.
        for (size_t i = 1; i < star; ++i) {
            sum ^= (unsigned char)line[i];
        }
        if (std::strtoul(line.substr(star + 1).c_str(), nullptr, 16) != sum) {
            return false;
        }
        line = line.substr(0, star);
    }
    std::vector<std::string> f;
    std::stringstream in(line);
    // Empty fields between commas are kept, so the field numbers below hold even when a value is
    // left out.
    for (std::string field; std::getline(in, field, ',');) {
        f.push_back(field);
    }
    // Skips '$' and the two talker letters, so "$GPGGA" and "$GNGGA" both give "GGA". The line
    // still starts with '$', so f[0] exists.
    std::string type = f[0].size() >= 6 ? f[0].substr(3) : "";
    int at;
    // More than six fields covers the indexes read below: up to 6 for GGA, and 3 to 6 for RMC.
    if (type == "GGA" && f.size() > 6 && std::atoi(f[6].c_str()) > 0) {
        at = 2;
    } else if (type == "RMC" && f.size() > 6 && f[2] == "A") {
        at = 3;
    } else {
        return false;
    }
    return nmeaDegrees(f[at], f[at + 1], 2, &fix->latitude) &&
           nmeaDegrees(f[at + 2], f[at + 3], 3, &fix->longitude);
}

bool readNmeaFile(const std::string& path, std::vector<Fix>* fixes) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        Fix fix;
        if (parseNmea(line, &fix)) {
            fixes->push_back(fix);
        }
    }
    // A file without a valid fix counts as a failure, so the feeder in GPSOpenDevice has at least
    // one fix to cycle through.
    return !fixes->empty();
}

#ifdef KIVO_HAVE_LIBGPS
// A receiver behind gpsd: "gpsd" (localhost, port 2947) or "gpsd:HOST:PORT". Each report with a 2D or
// 3D fix is delivered as it comes.
struct GpsdSession {
    gps_data_t data{};
    bool open(const std::string& where) {
        std::string host = "localhost", port = DEFAULT_GPSD_PORT;
        // Five is the length of "gpsd:". "gpsd:box:3000" gives host "box" and port "3000";
        // "gpsd:box" keeps the default port.
        if (where.size() > 5) {
            std::string rest = where.substr(5);
            size_t colon = rest.rfind(':');
            host = colon == std::string::npos ? rest : rest.substr(0, colon);
            if (colon != std::string::npos) {
                port = rest.substr(colon + 1);
            }
        }
        if (gps_open(host.c_str(), port.c_str(), &data) != 0) {
            return false;
        }
        gps_stream(&data, WATCH_ENABLE | WATCH_JSON, nullptr);
        return true;
    }
    void run(GpsDevice* device) {
        while (!device->isStopping()) {
            // Waits at most 200000 microseconds, so a stop request is noticed within about a fifth
            // of a second when no reports come.
            if (!gps_waiting(&data, 200000)) {
                continue;
            }
            if (gps_read(&data, nullptr, 0) < 0) {
                // gpsd went away: the device stays open without fixes, as a receiver without signal.
                device->pause();
                continue;
            }
            // gpsd reports unknown coordinates as NaN, so the mode alone is not enough.
            if ((data.set & MODE_SET) && data.fix.mode >= MODE_2D && std::isfinite(data.fix.latitude) &&
                std::isfinite(data.fix.longitude)) {
                device->deliver(Fix{data.fix.latitude, data.fix.longitude});
            }
        }
        gps_stream(&data, WATCH_DISABLE, nullptr);
        gps_close(&data);
    }
};
#endif

// Returns strong references, so callers can deliver fixes and set events after the driver's lock
// is released without a device vanishing under them.
std::vector<std::shared_ptr<GpsDevice>> openDevices() {
    std::vector<std::shared_ptr<GpsDevice>> out;
    std::lock_guard<std::mutex> g(driver().mu);
    for (auto& w : driver().open) {
        if (auto d = w.lock()) {
            out.push_back(d);
        }
    }
    return out;
}

} // namespace

// The source is checked before the device is listed or given a handle, so a failed open leaves
// neither behind.
HANDLE GPSOpenDevice(HANDLE newLocationData, HANDLE deviceStateChange, LPCWSTR, DWORD) {
    std::string source = configuredSource();
    std::vector<Fix> fixes;
    if (source.rfind("fixed:", 0) == 0) {
        Fix fix{};
        // Six is the length of "fixed:"; "fixed:52.5,13.4" gives latitude 52.5 and longitude 13.4.
        if (std::sscanf(source.c_str() + 6, "%lf,%lf", &fix.latitude, &fix.longitude) != 2) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return nullptr;
        }
        fixes.push_back(fix);
    } else if (source.rfind("nmea:", 0) == 0) {
        if (!readNmeaFile(source.substr(5), &fixes)) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return nullptr;
        }
    } else if (source != "script" && source != "gpsd" && source.rfind("gpsd:", 0) != 0) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return nullptr;
    }
    auto device = std::make_shared<GpsDevice>();
    device->positionEvent = newLocationData;
    device->stateEvent = deviceStateChange;
    if (source.rfind("gpsd", 0) == 0) {
#ifdef KIVO_HAVE_LIBGPS
        auto session = std::make_shared<GpsdSession>();
        if (!session->open(source)) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return nullptr;
        }
        GpsDevice* d = device.get();
        device->feeder = std::thread([d, session] {
            platform::nameThread("gps-source");
            session->run(d);
        });
#else
        SetLastError(ERROR_DEVICE_NOT_CONNECTED); // built without libgps
        return nullptr;
#endif
    }
    if (!fixes.empty()) {
        // A raw pointer on purpose: a shared one held by the thread would keep the device alive,
        // and the destructor that stops the thread would not run.
        GpsDevice* d = device.get();
        device->feeder = std::thread([d, fixes] {
            platform::nameThread("gps-source");
            // The pause comes first, so the first fix arrives a second after opening. With three
            // fixes the index runs 0, 1, 2, 0 until the device stops.
            for (size_t i = 0; d->pause(); i = (i + 1) % fixes.size()) {
                d->deliver(fixes[i]);
            }
        });
    }
    {
        std::lock_guard<std::mutex> g(driver().mu);
        driver().open.push_back(device);
    }
    SetEvent(deviceStateChange); // the device came up
    return platform::registerHandle(device);
}

DWORD GPSCloseDevice(HANDLE handle) {
    auto device = platform::handleAs<GpsDevice>(handle);
    if (!device) {
        return ERROR_INVALID_HANDLE;
    }
    // The feeder is joined here, so it no longer sets the caller's position event once this call
    // returns.
    device->stop();
    CloseHandle(handle);
    return ERROR_SUCCESS;
}

// The caller must fill in dwVersion and dwSize beforehand.
DWORD GPSGetPosition(HANDLE handle, GPS_POSITION* position, DWORD maximumAge, DWORD) {
    auto device = platform::handleAs<GpsDevice>(handle);
    if (!device) {
        return ERROR_INVALID_HANDLE;
    }
    if (!position || position->dwVersion != GPS_VERSION_1 || position->dwSize != sizeof(GPS_POSITION)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> g(device->mu);
    // With a maximum age of 2000, a fix stored at tick 5000 is still given at 7000 and refused
    // from 7001 on.
    if (!device->hasFix || platform::monotonicMs() - device->fixTick > maximumAge) {
        return ERROR_NO_DATA;
    }
    // Clears all but the first 8 bytes, the version and size that the caller set.
    std::memset(&position->dwValidFields, 0, sizeof(GPS_POSITION) - 8);
    position->dwValidFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE;
    position->dblLatitude = device->fix.latitude;
    position->dblLongitude = device->fix.longitude;
    return ERROR_SUCCESS;
}

// Takes no handle: the state is on while at least one device is open, whoever opened it.
DWORD GPSGetDeviceState(GPS_DEVICE* device) {
    if (!device || device->dwVersion != GPS_VERSION_1 || device->dwSize != sizeof(GPS_DEVICE)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::memset(&device->dwServiceState, 0, sizeof(GPS_DEVICE) - 8);
    bool on = !openDevices().empty();
    device->dwServiceState = on ? 1 : 2; // on, off
    device->dwDeviceState = on ? 1 : 2;
    return ERROR_SUCCESS;
}

namespace platform {

// Takes effect at the next GPSOpenDevice; open devices keep their source. An empty string goes
// back to the environment variable.
void setGpsSource(const std::string& source) {
    std::lock_guard<std::mutex> g(driver().mu);
    driver().source = source;
}

// Reaches each open device whatever its source; where a feeder runs, its next fix replaces this
// one.
void gpsPushFix(double latitude, double longitude) {
    for (auto& d : openDevices()) {
        d->deliver(Fix{latitude, longitude});
    }
}

// Only sets the events; what GPSGetDeviceState reports does not change.
void gpsPushDeviceChange() {
    for (auto& d : openDevices()) {
        SetEvent(d->stateEvent);
    }
}

int openGpsDeviceCount() {
    return int(openDevices().size());
}

} // namespace platform
