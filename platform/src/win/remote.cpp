// The windows of the other programs of the handset.
//
// Each process writes its top-level windows into "<pid>.windows" in the handset's runtime folder
// ("\Windows\Temp\kivo-windows" below the handset root) and listens on a Unix datagram socket named after
// that folder and its pid. Another process finds windows by reading these files (entries of processes
// that are gone, or whose pid now belongs to another program, are removed) and reaches them through the
// socket: a posted message, "come to the front" and "show". Only messages without pointers cross.
#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "core.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace platform::win {

namespace {

// One window line of a process's entry file. The handle is valid only in the process that wrote
// it.
struct RemoteWindow {
    uintptr_t handle = 0;
    bool visible = false;
    std::wstring cls;
    std::wstring title;
};

// Where a local handle for a foreign window leads: the owning process and the window's handle
// there.
struct Proxy {
    int pid;
    uintptr_t handle;
};

// mu guards the other fields. folder stays empty until a listener has been bound, and so also
// tells whether there can be an entry of our own to remove.
struct RemoteState {
    std::mutex mu;
    std::map<uintptr_t, Proxy> proxies; // by proxy handle
    std::string folder;                 // the folder the listener serves
    int socketFd = -1;
    bool atExit = false;
};

// Never freed, because removeOwnEntry still uses it while the process exits.
RemoteState& rs() {
    static RemoteState* r = new RemoteState;
    return *r;
}

// Worked out anew on each call, so a moved handset root is noticed. Failures of mkdir are ignored,
// which also covers folders that exist already.
std::string runtimeFolder() {
    std::string dir = platform::nativePath(L"\\Windows\\Temp\\kivo-windows");
    // mkdir -p
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            ::mkdir(dir.substr(0, i).c_str(), 0700);
        }
    }
    return dir;
}

// A process's state letter and start time (clock ticks since boot, so that a reused pid is not taken for
// the old process); false when there is no such process.
bool processStat(int pid, char& state, unsigned long long& start) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself contain spaces or ')', so only the
    // last ')' ends it. In "42 (a) b) S 1" the state letter S is two characters after that one.
    size_t close = all.rfind(')');
    if (close == std::string::npos || close + 2 >= all.size()) {
        return false;
    }
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    state = all[close + 2];
    start = 0;
    // The stream begins at the state letter, which is field 3 of the line; the start time is field
    // 22. With fewer fields start stays 0.
    for (int i = 3; i <= 22 && rest >> field; ++i) {
        if (i == 22) {
            start = std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return true;
}

unsigned long long startTime(int pid) {
    char state = 0;
    unsigned long long start = 0;
    return processStat(pid, state, start) ? start : 0;
}

// A process that has ended is not running, even while its parent has not collected it (a zombie).
bool alive(int pid, unsigned long long start) {
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // does, but belongs to another user.
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) {
        return false;
    }
    char state = 0;
    unsigned long long started = 0;
    if (!processStat(pid, state, started) || state == 'Z' || state == 'X' || state == 'x') {
        return false;
    }
    // A start of 0 means the time is unknown; then a running process with this pid is enough.
    return start == 0 || started == start;
}

// Tabs separate the fields and newlines the entries, so neither may appear raw in a title.
// Doubling the backslash lets unescape tell a real tab from a backslash followed by t.
std::string escape(const std::wstring& text) {
    std::string utf8 = platform::toUtf8(text), out;
    for (char c : utf8) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The character after a backslash is consumed here, so an escaped backslash cannot start a
        // second escape. A lone backslash at the end of the text is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            char n = text[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else {
            out += text[i];
        }
    }
    return platform::fromUtf8(out);
}

// Sender and listener must arrive at the same name. The folder's hash keeps processes of different
// handset roots apart.
std::string socketName(const std::string& folder, int pid) {
    return "kivo-windows:" + std::to_string(std::hash<std::string>()(folder)) + ":" + std::to_string(pid);
}

sockaddr_un address(const std::string& name, socklen_t& len) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Abstract names: no file to go stale, no path-length trouble with deep handset roots.
    size_t n = std::min(name.size(), sizeof(addr.sun_path) - 1);
    memcpy(addr.sun_path + 1, name.data(), n);
    // An abstract name starts with a zero byte and is as long as the length says, without a
    // terminator. Counting unused bytes of sun_path would make it another name, so bind and sendto
    // both need this exact value.
    len = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + n);
    return addr;
}

// Reads one process's entry; false when it is unreadable or the process is gone (the entry is removed).
bool readEntry(const std::string& path, int pid, std::vector<RemoteWindow>& out) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::string line;
    unsigned long long start = 0;
    // The first line is "start " (6 characters) and the writer's start time, which lets alive
    // detect a reused pid.
    if (std::getline(in, line) && line.rfind("start ", 0) == 0) {
        start = std::strtoull(line.c_str() + 6, nullptr, 10);
    }
    if (!alive(pid, start)) {
        ::unlink(path.c_str());
        return false;
    }
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        size_t at = 0;
        for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
            f.push_back(line.substr(at, tab - at));
        }
        f.push_back(line.substr(at));
        // A window line is handle in hex, visible flag, class and title. Escaping keeps tabs out
        // of the texts, so any other field count marks a malformed line, which is skipped.
        if (f.size() != 4) {
            continue;
        }
        out.push_back(RemoteWindow{(uintptr_t)std::strtoull(f[0].c_str(), nullptr, 16), f[1] == "1",
                                   unescape(f[2]), unescape(f[3])});
    }
    return true;
}

bool readProcess(int pid, std::vector<RemoteWindow>& out) {
    std::string folder = runtimeFolder();
    return readEntry(folder + "/" + std::to_string(pid) + ".windows", pid, out);
}

// True means that the whole datagram was handed to the socket, not that the other process has
// carried out the command.
bool sendCommand(int pid, const std::string& command) {
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    socklen_t len;
    sockaddr_un addr = address(socketName(runtimeFolder(), pid), len);
    bool ok =
        ::sendto(fd, command.data(), command.size(), 0, (sockaddr*)&addr, len) == (ssize_t)command.size();
    ::close(fd);
    return ok;
}

// Runs on the listener thread. The handle is read as hex and everything after it as decimal,
// matching what remotePost, remoteForeground and remoteShow print. Unknown verbs are ignored.
void handleCommand(const std::string& command) {
    std::istringstream in(command);
    std::string verb;
    unsigned long long handle = 0;
    in >> verb >> std::hex >> handle >> std::dec;
    HWND h = (HWND)(uintptr_t)handle;
    if (verb == "post") {
        unsigned long long msg = 0, wp = 0;
        long long lp = 0;
        in >> msg >> wp >> lp;
        PostMessageW(h, (UINT)msg, (WPARAM)wp, (LPARAM)lp);
    } else if (verb == "front") {
        SetForegroundWindow(h);
    } else if (verb == "show") {
        int cmd = 0;
        in >> cmd;
        ShowWindow(h, cmd);
    }
}

void listen(int fd) {
    char buf[512];
    for (;;) {
        // Each datagram holds one whole command, so there is nothing to reassemble. The senders
        // here build commands in buffers of at most 160 bytes, well below this size.
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0) {
            // A signal that interrupts the wait must not end the listener.
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        handleCommand(std::string(buf, (size_t)n));
    }
}

// Starts the listener for the current runtime folder (again when a test moved the handset root).
void ensureListener(RemoteState& r, const std::string& folder) {
    // The caller holds r.mu.
    if (r.socketFd >= 0 && r.folder == folder) {
        return;
    }
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    socklen_t len;
    sockaddr_un addr = address(socketName(folder, (int)getpid()), len);
    // The new socket is bound before the old one is given up, so after a failure the old listener
    // and folder remain in force and the next call tries again.
    if (::bind(fd, (sockaddr*)&addr, len) != 0) {
        ::close(fd);
        return;
    }
    if (r.socketFd >= 0) {
        ::shutdown(r.socketFd, SHUT_RDWR); // the old listener ends; its fd stays open (no reuse races)
    }
    r.socketFd = fd;
    r.folder = folder;
    std::thread(listen, fd).detach();
}

// Uses the stored folder, not runtimeFolder(), because the handset root may have moved since the
// entry was written. Takes r.mu itself, so the caller must not hold it.
void removeOwnEntry() {
    RemoteState& r = rs();
    std::lock_guard<std::mutex> g(r.mu);
    if (!r.folder.empty()) {
        ::unlink((r.folder + "/" + std::to_string(getpid()) + ".windows").c_str());
    }
}

} // namespace

bool isRemote(HWND hwnd) {
    RemoteState& r = rs();
    std::lock_guard<std::mutex> g(r.mu);
    return r.proxies.count((uintptr_t)hwnd) > 0;
}

static bool proxyOf(HWND hwnd, Proxy& out) {
    RemoteState& r = rs();
    std::lock_guard<std::mutex> g(r.mu);
    // Handles are given out in steps of 4, so the low two bits can carry a caller's flags and are
    // masked off for the search.
    auto it = r.proxies.find((uintptr_t)hwnd & ~(uintptr_t)3);
    if (it == r.proxies.end()) {
        return false;
    }
    out = it->second;
    return true;
}

// Returns the existing proxy when the window is already known, so finding the same window again
// yields an equal handle.
static HWND proxyFor(int pid, uintptr_t handle) {
    RemoteState& r = rs();
    {
        std::lock_guard<std::mutex> g(r.mu);
        for (auto& [h, p] : r.proxies) {
            if (p.pid == pid && p.handle == handle) {
                return (HWND)h;
            }
        }
    }
    HWND h;
    {
        // The handle comes from the counter that local windows use, so the two kinds cannot
        // collide. r.mu is not held here: isRemote takes it while its callers hold the State lock,
        // and nesting the two the other way round could deadlock.
        State& s = state();
        Lock lock(s.mu);
        h = newHandle(s);
    }
    std::lock_guard<std::mutex> g(r.mu);
    r.proxies[(uintptr_t)h] = Proxy{pid, handle};
    return h;
}

// A null class or title matches everything; otherwise both are compared without regard to case.
// The first match in directory order wins, which says nothing about z-order.
HWND remoteFind(LPCWSTR className, LPCWSTR windowName) {
    std::string folder = runtimeFolder();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return nullptr;
    }
    std::wstring cls = className ? lower(className) : L"";
    std::wstring title = windowName ? lower(windowName) : L"";
    int self = (int)getpid();
    HWND found = nullptr;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        size_t dot = name.find(".windows");
        // The name must end in ".windows" (8 characters). This also passes over "123.windows.tmp",
        // a file that is still being written.
        if (dot == std::string::npos || dot + 8 != name.size()) {
            continue;
        }
        int pid = std::atoi(name.substr(0, dot).c_str());
        if (pid == self || pid <= 0) {
            continue;
        }
        std::vector<RemoteWindow> wins;
        if (!readEntry(folder + "/" + name, pid, wins)) {
            continue;
        }
        for (const RemoteWindow& w : wins) {
            if (className && lower(w.cls) != cls) {
                continue;
            }
            if (windowName && lower(w.title) != title) {
                continue;
            }
            found = proxyFor(pid, w.handle);
            break;
        }
        if (found) {
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Reads the owner's entry file again on every call, so a window that its process no longer lists
// counts as gone although the proxy remains. out may be null when only existence matters.
static bool remoteLookup(HWND hwnd, Proxy& p, RemoteWindow* out) {
    if (!proxyOf(hwnd, p)) {
        return false;
    }
    std::vector<RemoteWindow> wins;
    if (!readProcess(p.pid, wins)) {
        return false;
    }
    for (const RemoteWindow& w : wins) {
        if (w.handle == p.handle) {
            if (out) {
                *out = w;
            }
            return true;
        }
    }
    return false;
}

BOOL remoteIsWindow(HWND hwnd) {
    Proxy p;
    return remoteLookup(hwnd, p, nullptr);
}

BOOL remoteWindowText(HWND hwnd, std::wstring& text, std::wstring& className) {
    Proxy p;
    RemoteWindow w;
    if (!remoteLookup(hwnd, p, &w)) {
        return FALSE;
    }
    text = w.title;
    className = w.cls;
    return TRUE;
}

BOOL remotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Proxy p;
    if (!remoteLookup(hwnd, p, nullptr)) {
        return FALSE;
    }
    char cmd[160];
    // wParam is printed unsigned and lParam signed, as handleCommand reads them. The longest
    // command has 74 characters: 5 for "post ", 16 hex digits, 10, 20 and 20 for the numbers, and
    // 3 spaces.
    snprintf(cmd, sizeof cmd, "post %llx %u %llu %lld", (unsigned long long)p.handle, message,
             (unsigned long long)wParam, (long long)lParam);
    return sendCommand(p.pid, cmd);
}

BOOL remoteForeground(HWND hwnd) {
    Proxy p;
    if (!remoteLookup(hwnd, p, nullptr)) {
        return FALSE;
    }
    // The low bit of the caller's handle is passed on to the owner's SetForegroundWindow: proxy
    // 0x2001 for window 0x3000 sends "front 3001".
    uintptr_t lowBit = (uintptr_t)hwnd & 1;
    char cmd[64];
    snprintf(cmd, sizeof cmd, "front %llx", (unsigned long long)(p.handle | lowBit));
    return sendCommand(p.pid, cmd);
}

BOOL remoteShow(HWND hwnd, int command) {
    Proxy p;
    if (!remoteLookup(hwnd, p, nullptr)) {
        return FALSE;
    }
    char cmd[64];
    snprintf(cmd, sizeof cmd, "show %llx %d", (unsigned long long)p.handle, command);
    return sendCommand(p.pid, cmd);
}

void publishTopLevel() {
    std::vector<RemoteWindow> wins;
    {
        // The list is copied under the State lock, which is released before r.mu is taken and
        // files are written. Windows being destroyed are left out, so others stop finding them
        // early.
        State& s = state();
        Lock lock(s.mu);
        for (Window* w : s.topLevel) {
            if (!w->destroying) {
                wins.push_back(
                    RemoteWindow{(uintptr_t)w->handle, (w->style & WS_VISIBLE) != 0, w->cls->name, w->text});
            }
        }
    }
    std::string folder = runtimeFolder();
    RemoteState& r = rs();
    std::lock_guard<std::mutex> g(r.mu);
    // After a move of the handset root, the entry in the old folder would otherwise stay behind.
    if (!r.folder.empty() && r.folder != folder) {
        ::unlink((r.folder + "/" + std::to_string(getpid()) + ".windows").c_str());
    }
    // Comes before the entry is written, so that a process reading the entry can already reach the
    // socket.
    ensureListener(r, folder);
    if (!r.atExit) {
        r.atExit = true;
        std::atexit(removeOwnEntry);
    }
    std::string path = folder + "/" + std::to_string(getpid()) + ".windows";
    // Without windows there is no entry at all, rather than one with only a start line.
    if (wins.empty()) {
        ::unlink(path.c_str());
        return;
    }
    // Written aside and then renamed over the entry, so a reader sees the old list or the new one,
    // never half of it. The inner block closes the stream, which flushes it before the rename.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << "start " << startTime((int)getpid()) << "\n";
        for (const RemoteWindow& w : wins) {
            out << std::hex << w.handle << std::dec << "\t" << (w.visible ? 1 : 0) << "\t" << escape(w.cls)
                << "\t" << escape(w.title) << "\n";
        }
    }
    ::rename(tmp.c_str(), path.c_str());
}

void unpublishAll() {
    // Must come before the lock below: removeOwnEntry locks the same mutex, which is not
    // recursive.
    removeOwnEntry();
    RemoteState& r = rs();
    std::lock_guard<std::mutex> g(r.mu);
    r.proxies.clear();
}

} // namespace platform::win
