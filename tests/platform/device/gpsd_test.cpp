// The "gpsd" GPS source: fixes from a recorded gpsd session served here (JSON reports), and from a real
// gpsd that gpsfake feeds with an NMEA recording when gpsfake is installed.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/kernel.h"
#include "real_time.h"

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace {

// Waits for the device's fix (real time); false when none came.
bool awaitFix(HANDLE device, HANDLE positionEvent, GPS_POSITION* position, int ms) {
    // The deadline is scaled for slow machines, while the event is waited for in slices of 100 ms,
    // so the deadline is looked at again even when no event comes.
    auto end = std::chrono::steady_clock::now() + testsupport::scaled(std::chrono::milliseconds(ms));
    while (std::chrono::steady_clock::now() < end) {
        if (WaitForSingleObject(positionEvent, 100) == WAIT_OBJECT_0) {
            // The caller states the version and size of its structure before the call. They are
            // set again on each try, so nothing depends on what an earlier failed call left there.
            position->dwVersion = GPS_VERSION_1;
            position->dwSize = sizeof(*position);
            // A signalled event alone is not enough: if no position can be had at that moment, the
            // loop goes back to waiting until the deadline.
            if (GPSGetPosition(device, position, 3000, 0) == ERROR_SUCCESS) {
                return true;
            }
        }
    }
    return false;
}

TEST(GpsdSource, ARecordedSessionGivesItsFixesAndANoFixReportIsPassedOver) {
#ifndef KIVO_HAVE_LIBGPS
    GTEST_SKIP() << "built without libgps";
#else
    // This socket plays the part of gpsd. Bound to port 0, it gets a free port, read back below
    // for the source string.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    int port = ntohs(address.sin_port);
    std::atomic<bool> done{false};
    std::thread server([&] {
        int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        // Three reports, one to a line: the version greeting, a TPV with mode 1 and no
        // coordinates, and a TPV with mode 3 and a position. If the second were taken for a fix,
        // the coordinates checked below would not match.
        const std::string session =
            "{\"class\":\"VERSION\",\"release\":\"3.22\",\"rev\":\"3.22\",\"proto_major\":3,\"proto_minor\":"
            "14}\r\n"
            "{\"class\":\"TPV\",\"device\":\"/dev/"
            "ttyS0\",\"mode\":1,\"time\":\"2025-01-01T12:00:00.000Z\"}\r\n"
            "{\"class\":\"TPV\",\"device\":\"/dev/ttyS0\",\"mode\":3,\"time\":\"2025-01-01T12:00:01.000Z\","
            "\"lat\":37.5665,\"lon\":126.978,\"alt\":38.0}\r\n";
        (void)::write(client, session.data(), session.size());
        // The connection is held open until the test has its fix, since closing it right after the
        // write would end the session under the reader.
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(client);
    });
    platform::setGpsSource("gpsd:127.0.0.1:" + std::to_string(port));
    // Both events are auto-reset, so a successful wait in awaitFix consumes the signal and the
    // next wait needs a new one.
    HANDLE positionEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE stateEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE device = GPSOpenDevice(positionEvent, stateEvent, nullptr, 0);
    ASSERT_NE(device, nullptr);
    GPS_POSITION position{};
    ASSERT_TRUE(awaitFix(device, positionEvent, &position, 5000));
    EXPECT_DOUBLE_EQ(position.dblLatitude, 37.5665);
    EXPECT_DOUBLE_EQ(position.dblLongitude, 126.978);
    EXPECT_EQ(GPSCloseDevice(device), DWORD(ERROR_SUCCESS));
    // The flag has to be set before the join, because the server thread loops until it sees it.
    done = true;
    server.join();
    ::close(listener);
    // Nobody listening: the device cannot be opened.
    EXPECT_EQ(GPSOpenDevice(positionEvent, stateEvent, nullptr, 0), nullptr);
    CloseHandle(positionEvent);
    CloseHandle(stateEvent);
    platform::setGpsSource("");
#endif
}

// A recording of a receiver standing still in Seoul, one GGA and one RMC a second.
std::string nmeaRecording() {
    // Frames a body as an NMEA sentence: a dollar sign, the body, an asterisk and the XOR of the
    // body's characters as two hex digits. For a body "AB" that is 0x41 ^ 0x42 = 0x03, giving
    // "$AB*03" and a line end.
    auto sentence = [](const std::string& body) {
        unsigned sum = 0;
        for (char c : body) {
            sum ^= (unsigned char)c;
        }
        // An XOR of bytes stays within 0xFF, so the tail is five characters and the terminator,
        // which fits in eight.
        char tail[8];
        std::snprintf(tail, sizeof(tail), "*%02X\r\n", sum);
        return "$" + body + tail;
    };
    std::string text;
    for (int i = 0; i < 30; ++i) {
        char t[16];
        // The loop index is the seconds field: i = 7 gives "120007.00". Both sentences of one turn
        // carry the same time, and the times rise by a second a turn.
        std::snprintf(t, sizeof(t), "1200%02d.00", i);
        // NMEA packs degrees and minutes together: 3733.990 is 37 degrees and 33.990 minutes, or
        // 37.5665 degrees, and 12658.680 is 126 degrees and 58.680 minutes, or 126.978.
        text += sentence(std::string("GPGGA,") + t + ",3733.990,N,12658.680,E,1,08,1.0,38.0,M,20.0,M,,");
        text += sentence(std::string("GPRMC,") + t + ",A,3733.990,N,12658.680,E,0.0,0.0,010125,,,A");
    }
    return text;
}

TEST(GpsdSource, ARealGpsdFedByGpsfake) {
#ifndef KIVO_HAVE_LIBGPS
    GTEST_SKIP() << "built without libgps";
#else
    const char* gpsfake = "/usr/bin/gpsfake";
    if (::access(gpsfake, X_OK) != 0 || ::access("/usr/sbin/gpsd", X_OK) != 0) {
        GTEST_SKIP() << "gpsd and gpsfake are not installed";
    }
    // A free port for this gpsd.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The probe socket is bound to port 0 just to learn a free port number. It is closed again
    // before gpsfake starts, so that gpsd can bind the port itself.
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    std::string port = std::to_string(ntohs(address.sin_port));
    ::close(probe);

    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/kivo-gpsfake-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string recording = std::string(folder) + "/seoul.nmea";
    // The stream is a temporary, destroyed at the end of this statement, so the recording is
    // flushed and closed before gpsfake opens it.
    std::ofstream(recording) << nmeaRecording();
    // gpsfake starts gpsd from the PATH, which for a plain user may lack /usr/sbin.
    const char* path = std::getenv("PATH");
    std::string pathEntry = std::string("PATH=/usr/sbin:") + (path ? path : "/usr/bin:/bin");
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        // Searching backwards from position 0 can match only at the start, so this drops PATH
        // itself and keeps names that merely contain it, such as MANPATH. The replacement added
        // below is then the one PATH entry.
        if (std::string(*e).rfind("PATH=", 0) != 0) {
            env.push_back(*e);
        }
    }
    // The vector holds bare pointers, so pathEntry must stay alive and unchanged until the spawn.
    // The null after it marks the end of the list.
    env.push_back(pathEntry.data());
    env.push_back(nullptr);
    std::vector<std::string> args = {gpsfake, "-q", "-P", port, "-c", "0.2", recording};
    std::vector<char*> argv;
    // The loop takes references because argv must point into the strings of args. Pointers into
    // copies would dangle after each turn.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, gpsfake, nullptr, nullptr, argv.data(), env.data()), 0);

    platform::setGpsSource("gpsd:127.0.0.1:" + port);
    HANDLE positionEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE stateEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The wait below assigns this from inside its condition, so the handle of the first successful
    // open is the one kept. It stays null if gpsd never answers in time.
    HANDLE device = nullptr;
    // gpsd takes a moment to listen.
    testsupport::waitUntil(
        [&] { return (device = GPSOpenDevice(positionEvent, stateEvent, nullptr, 0)) != nullptr; },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    ASSERT_NE(device, nullptr);
    GPS_POSITION position{};
    EXPECT_TRUE(awaitFix(device, positionEvent, &position, 15000));
    // The expected values are the recording's degrees plus its minutes divided by 60. The small
    // tolerance allows for the position passing through text and floating-point conversions.
    EXPECT_NEAR(position.dblLatitude, 37.0 + 33.99 / 60.0, 1e-6);
    EXPECT_NEAR(position.dblLongitude, 126.0 + 58.68 / 60.0, 1e-6);
    GPSCloseDevice(device);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    CloseHandle(positionEvent);
    CloseHandle(stateEvent);
    platform::setGpsSource("");
    std::error_code error;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(folder, error);
#endif
}

} // namespace
