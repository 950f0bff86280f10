// The console writer: one write(2) per piece under one lock, so lines of several threads never mix.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/console.h"
#include "platform/text.h"

namespace {

struct Console {
    std::mutex lock;
    bool capturing = false;
    std::string captured;
    bool logFileChosen = false; // set, or $KIVO_LOG read
    int logFile = -1;
};

Console& console() {
    static Console* c = new Console; // never destroyed: threads may log during exit
    return *c;
}

// Writes all of it, as one write(2) when it can (O_APPEND keeps lines of several processes whole).
void writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return; // nowhere to report a broken console
        }
        data += n;
        left -= size_t(n);
    }
}

// Under the console's lock.
void openLogFile(Console& c, const std::string& path) {
    if (c.logFile >= 0) {
        ::close(c.logFile);
    }
    c.logFile = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    c.logFileChosen = true;
}

} // namespace

namespace platform {

void consoleWrite(const std::string& utf8) {
    Console& c = console();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.capturing) {
        c.captured += utf8;
        return;
    }
    writeAll(STDOUT_FILENO, utf8);
}

void consoleWrite(const std::wstring& wide) {
    consoleWrite(toUtf8(wide));
}

void consoleLog(const std::string& utf8, bool error) {
    Console& c = console();
    {
        std::lock_guard<std::mutex> guard(c.lock);
        if (!c.logFileChosen) {
            const char* path = std::getenv("KIVO_LOG");
            openLogFile(c, path ? path : "");
        }
        if (c.logFile >= 0) {
            writeAll(c.logFile, utf8);
            if (!error) {
                return;
            }
        }
    }
    consoleWrite(utf8);
}

void consoleLog(const std::wstring& wide, bool error) {
    consoleLog(toUtf8(wide), error);
}

void setConsoleLogFile(const std::string& nativePath) {
    Console& c = console();
    std::lock_guard<std::mutex> guard(c.lock);
    openLogFile(c, nativePath);
}

void beginConsoleCapture() {
    Console& c = console();
    std::lock_guard<std::mutex> guard(c.lock);
    c.capturing = true;
    c.captured.clear();
}

std::string endConsoleCapture() {
    Console& c = console();
    std::lock_guard<std::mutex> guard(c.lock);
    c.capturing = false;
    std::string out;
    out.swap(c.captured);
    return out;
}

std::string consoleCaptured() {
    Console& c = console();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.captured;
}

} // namespace platform
