// The console writer: one write(2) per piece under one lock, so lines of several threads never mix.
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "platform/console.h"
#include "platform/text.h"

namespace {

struct Console {
    std::mutex lock;
    bool capturing = false;
    std::string captured;
};

Console& console() {
    static Console* c = new Console; // never destroyed: threads may log during exit
    return *c;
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
    const char* data = utf8.data();
    size_t left = utf8.size();
    while (left > 0) {
        ssize_t n = ::write(STDOUT_FILENO, data, left);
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

void consoleWrite(const std::wstring& wide) {
    consoleWrite(toUtf8(wide));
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
