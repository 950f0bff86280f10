// URLDownloadToFileW: one GET through the area's transfer, written to a temporary file beside the
// destination and moved over it only when the whole body is in.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/urlmon.h"

const IID IID_IBindStatusCallback = {
    0x79eac9c1, 0xbaf9, 0x11ce, {0x8c, 0x82, 0x00, 0xaa, 0x00, 0x4b, 0xa9, 0x0b}};

namespace {

using namespace platform::inet;

constexpr DWORD kChunkBytes = 16 * 1024;

// Whether some process of the user runs the file at this host path as its program.
bool isRunningExecutable(const std::string& native) {
    struct stat target;
    if (::stat(native.c_str(), &target) != 0) {
        return false;
    }
    bool running = false;
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') {
                continue;
            }
            struct stat exe;
            if (::stat((std::string("/proc/") + e->d_name + "/exe").c_str(), &exe) == 0 &&
                exe.st_dev == target.st_dev && exe.st_ino == target.st_ino) {
                running = true;
                break;
            }
        }
        ::closedir(d);
    }
    return running;
}

// Read, not set and restored: umask() would change it for every thread of the process meanwhile.
mode_t processUmask() {
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        }
        std::fclose(f);
    }
    return mask;
}

HRESULT failureOf(DWORD error) {
    switch (error) {
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return INET_E_CANNOT_CONNECT;
    case ERROR_INTERNET_INVALID_URL:
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
        return INET_E_INVALID_URL;
    default:
        return INET_E_DOWNLOAD_FAILURE;
    }
}

ULONG announcedLength(const Transfer& transfer) {
    for (const auto& [name, value] : transfer.headers()) {
        if (equalsNoCase(name, "Content-Length")) {
            char* end = nullptr;
            unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            return end != value.c_str() && n <= 0xFFFFFFFFULL ? ULONG(n) : 0;
        }
    }
    return 0;
}

// The temporary file: removed again unless it was moved into place.
struct PartFile {
    std::string path;
    int fd = -1;
    ~PartFile() {
        if (fd >= 0) {
            ::close(fd);
        }
        if (!path.empty()) {
            ::unlink(path.c_str());
        }
    }
};

HRESULT download(const std::wstring& url, const std::string& destination, LPBINDSTATUSCALLBACK callback) {
    auto progress = [&](ULONG done, ULONG total, ULONG status) -> HRESULT {
        if (!callback) {
            return S_OK;
        }
        HRESULT hr = callback->OnProgress(done, total, status, url.c_str());
        return hr == E_NOTIMPL ? S_OK : hr;
    };

    UrlParts parts;
    if (!parseUrl(url, parts) ||
        (parts.scheme != INTERNET_SCHEME_HTTP && parts.scheme != INTERNET_SCHEME_HTTPS)) {
        return INET_E_INVALID_URL;
    }
    if (isRunningExecutable(destination)) {
        return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
    }
    HRESULT hr = progress(0, 0, BINDSTATUS_CONNECTING);
    if (FAILED(hr)) {
        return hr;
    }

    TransferPlan plan;
    plan.url = wireUrl(url);
    plan.agent = "Kivo Maps Updater";
    Transfer transfer;
    DWORD error = 0;
    const std::atomic<bool>* noAbort[] = {nullptr};
    if (!transfer.start(plan, noAbort, error)) {
        return failureOf(error);
    }
    if (transfer.status() >= 400) {
        return transfer.status() == 404 || transfer.status() == 410 ? INET_E_RESOURCE_NOT_FOUND
                                                                    : INET_E_DOWNLOAD_FAILURE;
    }
    const ULONG total = announcedLength(transfer);

    PartFile part;
    part.path = destination + ".part-XXXXXX";
    part.fd = ::mkstemp(part.path.data());
    if (part.fd < 0) {
        const int e = errno;
        part.path.clear();
        return HRESULT_FROM_WIN32(platform::errorFromErrno(e));
    }
    // The mode a newly created file gets (mkstemp makes it private to its owner).
    ::fchmod(part.fd, 0666 & ~processUmask());

    hr = progress(0, total, BINDSTATUS_BEGINDOWNLOADDATA);
    if (FAILED(hr)) {
        return hr;
    }
    std::string buffer(kChunkBytes, '\0');
    ULONG done = 0;
    for (;;) {
        DWORD got = 0;
        if (!transfer.read(reinterpret_cast<uint8_t*>(buffer.data()), kChunkBytes, got, error)) {
            return failureOf(error);
        }
        if (got == 0) {
            break;
        }
        for (DWORD off = 0; off < got;) {
            ssize_t n = ::write(part.fd, buffer.data() + off, got - off);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return HRESULT_FROM_WIN32(n < 0 ? platform::errorFromErrno(errno) : ERROR_DISK_FULL);
            }
            off += DWORD(n);
        }
        done += got;
        hr = progress(done, total, BINDSTATUS_DOWNLOADINGDATA);
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (::fsync(part.fd) != 0 || ::close(part.fd) != 0) {
        part.fd = -1;
        return HRESULT_FROM_WIN32(platform::errorFromErrno(errno));
    }
    part.fd = -1;
    if (::rename(part.path.c_str(), destination.c_str()) != 0) {
        return HRESULT_FROM_WIN32(platform::errorFromErrno(errno));
    }
    part.path.clear();
    return progress(done, total, BINDSTATUS_ENDDOWNLOADDATA);
}

} // namespace

HRESULT URLDownloadToFileW(LPUNKNOWN, LPCWSTR url, LPCWSTR fileName, DWORD, LPBINDSTATUSCALLBACK callback) {
    if (!url || !*url || !fileName || !*fileName) {
        return E_INVALIDARG;
    }
    if (callback) {
        HRESULT hr = callback->OnStartBinding(0, nullptr);
        if (FAILED(hr) && hr != E_NOTIMPL) {
            callback->OnStopBinding(hr, nullptr);
            return hr;
        }
    }
    HRESULT hr = download(url, platform::nativePath(fileName), callback);
    if (callback) {
        callback->OnStopBinding(hr, nullptr);
    }
    return hr;
}
