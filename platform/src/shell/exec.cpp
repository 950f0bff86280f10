// Starting programs and documents through the program map, and the shell's file operations.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cwctype>
#include <filesystem>
#include <map>
#include <thread>

#include "internal.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/text.h"

extern char** environ;

namespace {

struct Launcher {
    std::mutex mu;
    std::map<std::wstring, std::string> programs; // lower-case name -> host executable
    platform::LaunchHook hook;
};

Launcher& launcher() {
    static Launcher* l = new Launcher;
    return *l;
}

std::wstring lower(std::wstring s) {
    for (wchar_t& c : s) {
        c = (wchar_t)std::towlower(c);
    }
    return s;
}

std::wstring baseName(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The host program for a file as the caller names it: the map by full name, then by its last part,
// then a handset path to an executable regular file.
std::string resolve(const std::wstring& file) {
    {
        std::lock_guard<std::mutex> g(launcher().mu);
        auto& m = launcher().programs;
        auto it = m.find(lower(file));
        if (it == m.end()) {
            it = m.find(lower(baseName(file)));
        }
        if (it != m.end()) {
            return it->second;
        }
    }
    std::string native = platform::nativePath(file);
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.c_str(), X_OK) == 0) {
        return native;
    }
    return {};
}

// ended: an event set when the program ends (null: nobody asked).
bool spawnDetached(const std::string& program, const std::vector<std::wstring>& args, HANDLE ended) {
    std::vector<std::string> argv8{program};
    for (const std::wstring& a : args) {
        argv8.push_back(platform::toUtf8(a));
    }
    std::vector<char*> argv;
    for (std::string& a : argv8) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The started program lives on the same handset: it gets this program's root.
    std::string root = "KIVO_HANDSET_ROOT=" + platform::handsetRoot();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("KIVO_HANDSET_ROOT=", 0) != 0) {
            env.push_back(*e);
        }
    }
    env.push_back(root.data());
    env.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID); // it outlives this program
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), env.data());
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        SetLastError(platform::errorFromErrno(rc));
        return false;
    }
    // Handle values are never used again, so setting one the caller has closed meanwhile does nothing.
    std::thread([pid, ended] {
        platform::nameThread("program-watch");
        ::waitpid(pid, nullptr, 0);
        if (ended) {
            SetEvent(ended);
        }
    }).detach();
    return true;
}

} // namespace

namespace platform {

void mapProgram(const std::wstring& name, const std::string& nativeExecutable) {
    std::lock_guard<std::mutex> g(launcher().mu);
    launcher().programs[lower(name)] = nativeExecutable;
}

bool programAvailable(const std::wstring& file) {
    return !resolve(file).empty();
}

void clearProgramMap() {
    std::lock_guard<std::mutex> g(launcher().mu);
    launcher().programs.clear();
}

void setLaunchHook(LaunchHook hook) {
    std::lock_guard<std::mutex> g(launcher().mu);
    launcher().hook = std::move(hook);
}

std::vector<std::wstring> splitCommandLine(const std::wstring& line) {
    std::vector<std::wstring> out;
    std::wstring arg;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < line.size();) {
        wchar_t c = line[i];
        if (c == L'\\') {
            size_t n = 0;
            while (i < line.size() && line[i] == L'\\') {
                ++n;
                ++i;
            }
            if (i < line.size() && line[i] == L'"') {
                arg.append(n / 2, L'\\');
                if (n % 2) {
                    arg += L'"';
                    ++i;
                }
            } else {
                arg.append(n, L'\\');
            }
            inArg = true;
            continue;
        }
        if (c == L'"') {
            quoted = !quoted;
            inArg = true;
        } else if ((c == L' ' || c == L'\t') && !quoted) {
            if (inArg) {
                out.push_back(arg);
                arg.clear();
                inArg = false;
            }
        } else {
            arg += c;
            inArg = true;
        }
        ++i;
    }
    if (inArg) {
        out.push_back(arg);
    }
    return out;
}

} // namespace platform

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
    if (!info || info->cbSize < sizeof(SHELLEXECUTEINFOW) || !info->lpFile || !*info->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring verb = info->lpVerb ? lower(info->lpVerb) : L"open";
    if (verb != L"open") {
        info->hInstApp = (HINSTANCE)(ULONG_PTR)SE_ERR_NOASSOC;
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::wstring file = info->lpFile, params = info->lpParameters ? info->lpParameters : L"";
    platform::LaunchHook hook;
    {
        std::lock_guard<std::mutex> g(launcher().mu);
        hook = launcher().hook;
    }
    bool started;
    HANDLE ended = nullptr;
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        info->hProcess = nullptr;
    }
    if (hook) {
        started = hook(file, params);
        if (!started) {
            SetLastError(ERROR_FILE_NOT_FOUND);
        }
    } else {
        std::string program = resolve(file);
        if (!program.empty() && (info->fMask & SEE_MASK_NOCLOSEPROCESS)) {
            ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        }
        started = !program.empty() && spawnDetached(program, platform::splitCommandLine(params), ended);
        if (program.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
        }
        if (started) {
            info->hProcess = ended;
        } else if (ended) {
            CloseHandle(ended);
        }
    }
    info->hInstApp = (HINSTANCE)(ULONG_PTR)(started ? 42 : SE_ERR_FNF);
    return started ? TRUE : FALSE;
}

int SHFileOperationW(LPSHFILEOPSTRUCTW op) {
    if (!op || !op->pFrom) {
        return ERROR_INVALID_PARAMETER;
    }
    if (op->wFunc != FO_DELETE) {
        return ERROR_NOT_SUPPORTED;
    }
    std::string root = std::filesystem::path(platform::handsetRoot()).lexically_normal().string();
    int result = 0;
    for (const wchar_t* p = op->pFrom; *p; p += std::wcslen(p) + 1) {
        std::filesystem::path native = std::filesystem::path(platform::nativePath(p)).lexically_normal();
        std::error_code error;
        std::string n = native.string();
        while (n.size() > 1 && n.back() == '/') {
            n.pop_back();
        }
        std::string r = root;
        while (r.size() > 1 && r.back() == '/') {
            r.pop_back();
        }
        if (n == r) {
            result = ERROR_ACCESS_DENIED;
            continue;
        }
        if (!std::filesystem::exists(std::filesystem::symlink_status(native, error))) {
            result = ERROR_FILE_NOT_FOUND;
            continue;
        }
        // remove_all removes symbolic links themselves and never follows them.
        std::filesystem::remove_all(native, error);
        if (error) {
            result = (int)platform::errorFromErrno(error.value());
        }
    }
    op->fAnyOperationsAborted = FALSE;
    return result;
}
