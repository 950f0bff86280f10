// The handset's devices that the map program asks for: the Connection Manager (a data connection for a
// URL) and the GPS driver (position fixes). Both are stand-ins on Linux.
//
// Connection Manager: a URL maps to the one internet destination, the only one enumerated; an established
// connection's handle is waitable and is signalled whenever its status changes. Unless scripted, a prober
// thread per connection finds the status: connected (0x10) when a TCP connection to the probe target opens
// within 3 s, else failed (0x21); it looks again every 5 s and signals changes only. The probe target is the
// host and port of the last URL mapped, unless platform::setConnectionProbeTarget names the service host.
//
// GPS driver: the source comes from configuration, $KIVO_GPS_SOURCE or platform::setGpsSource:
//   "none" (or nothing)  GPSOpenDevice fails, as on a handset without a receiver;
//   "fixed:LAT,LON"      a fix at that point every second;
//   "nmea:PATH"          the GGA and RMC sentences of an NMEA file, one valid fix a second, then again;
//   "gpsd" or "gpsd:HOST:PORT"  a receiver behind gpsd (localhost:2947 by default), each 2D or 3D fix;
//   "script"             fixes and device changes only when the test pushes them (gpsPushFix).
// The position event is set on each new fix and the state event on each device change.
#pragma once

#include <string>

#include "platform/types.h"

// ---- Connection Manager -------------------------------------------------------------------------------
#define CONNMGR_PARAM_GUIDDESTNET 0x1
#define CONNMGR_FLAG_PROXY_HTTP 0x1
#define CONNMGR_PRIORITY_HIPRIBKGND 0x0200
#define CONNMGR_STATUS_UNKNOWN 0x00
#define CONNMGR_STATUS_CONNECTED 0x10
#define CONNMGR_STATUS_DISCONNECTED 0x20
#define CONNMGR_STATUS_CONNECTIONFAILED 0x21
#define CONNMGR_STATUS_WAITINGCONNECTION 0x40

struct ConnectionGuid {
    DWORD data1;
    WORD data2;
    WORD data3;
    BYTE data4[8];
};

// The request for a connection; this layer reads the destination only.
typedef struct _CONNMGR_CONNECTIONINFO {
    DWORD cbSize;
    DWORD dwParams;
    DWORD dwFlags;
    DWORD dwPriority;
    BOOL bExclusive;
    BOOL bDisabled;
    ConnectionGuid guidDestNet;
    HWND hWnd;
    UINT uMsg;
    LPARAM lParam;
    ULONG ulMaxCost;
    ULONG ulMinRcvBw;
    ULONG ulMaxConnLatency;
} CONNMGR_CONNECTIONINFO;

#define CONNMGR_MAX_DESC 128

// One destination network the Connection Manager knows.
typedef struct _CONNMGR_DESTINATION_INFO {
    ConnectionGuid guid;
    WCHAR szDescription[CONNMGR_MAX_DESC];
    BOOL fSecure;
} CONNMGR_DESTINATION_INFO;

// S_OK and the destination for an http or https URL with a host; E_INVALIDARG otherwise.
HRESULT ConnMgrMapURL(LPCWSTR url, ConnectionGuid* destination, DWORD* index);
// S_OK with destination index (0: the internet, the one this layer knows); E_FAIL past the last.
HRESULT ConnMgrEnumDestinations(int index, CONNMGR_DESTINATION_INFO* destination);
// Asynchronous: the handle is made at once and its status follows (signalled on each change).
HRESULT ConnMgrEstablishConnection(const CONNMGR_CONNECTIONINFO* info, HANDLE* connection);
HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status);
// Synchronous: waits up to timeoutMs for the connection. S_OK with the handle once connected; E_FAIL when
// it failed or the time ran out (the attempt is then released and no handle given). status, when given,
// gets the last status seen.
HRESULT ConnMgrEstablishConnectionSync(const CONNMGR_CONNECTIONINFO* info, HANDLE* connection,
                                       DWORD timeoutMs, DWORD* status);
// Stops the connection's prober and closes the handle.
HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cache);

#ifndef ERROR_NO_DATA
#define ERROR_NO_DATA 232L
#endif
#ifndef ERROR_DEVICE_NOT_CONNECTED
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#endif

// ---- GPS driver ---------------------------------------------------------------------------------------
#define GPS_VERSION_1 1
#define GPS_VALID_LATITUDE 0x00000002
#define GPS_VALID_LONGITUDE 0x00000004

// A position record of version 1 (344 bytes); latitude and longitude in degrees.
typedef struct _GPS_POSITION {
    DWORD dwVersion;
    DWORD dwSize;
    DWORD dwValidFields;
    DWORD dwFlags;
    SYSTEMTIME stUTCTime;
    double dblLatitude;
    double dblLongitude;
    BYTE reserved[344 - 48];
} GPS_POSITION;

// A device-state record of version 1 (216 bytes).
typedef struct _GPS_DEVICE {
    DWORD dwVersion;
    DWORD dwSize;
    DWORD dwServiceState;
    DWORD dwDeviceState;
    FILETIME ftLastDataReceived;
    WCHAR szGPSDriverPrefix[16];
    WCHAR szGPSMultiplexPrefix[16];
    WCHAR szGPSFriendlyName[64 - 4];
} GPS_DEVICE;

// Null with GetLastError ERROR_DEVICE_NOT_CONNECTED when no source is configured or it cannot be read.
HANDLE GPSOpenDevice(HANDLE newLocationData, HANDLE deviceStateChange, LPCWSTR deviceName, DWORD flags);
DWORD GPSCloseDevice(HANDLE device);
// ERROR_SUCCESS with the last fix when it is at most maximumAge ms old; ERROR_INVALID_PARAMETER for a
// record of another version or size; ERROR_NO_DATA without a fresh fix.
DWORD GPSGetPosition(HANDLE device, GPS_POSITION* position, DWORD maximumAge, DWORD flags);
DWORD GPSGetDeviceState(GPS_DEVICE* device);

namespace platform {

void setConnectionProbeTarget(const std::string& host, int port); // an empty host: back to the URL's
// Tests: connections take their status from the script (pushConnectionStatus) and probe nothing.
void setConnectionScripted(bool scripted);
// Sets the status of every open connection and signals the change.
void pushConnectionStatus(DWORD status);
int openConnectionCount();

void setGpsSource(const std::string& source); // empty: $KIVO_GPS_SOURCE again
// The "script" source: a fix (stamped now) or a device change on every open device.
void gpsPushFix(double latitude, double longitude);
void gpsPushDeviceChange();
int openGpsDeviceCount();

} // namespace platform
