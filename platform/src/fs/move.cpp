// Moves between volumes, which rename() cannot do: the file is copied next to nothing (the destination
// is created exclusively, so nothing is ever replaced), made durable, and only then is the source removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "internal.h"

namespace platform::fs {

BOOL moveAcrossVolumes(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) {
        return failPath(errno, from);
    }
    // Folders stay on their volume, as on the handset.
    if (!S_ISREG(st.st_mode)) {
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return FALSE;
    }
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return failPath(errno, from);
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        int error = errno;
        ::close(in);
        if (error == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        return failPath(error, to);
    }
    int error = copyRest(in, out);
    if (!error) {
        timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        if (::fsync(out) != 0) {
            error = errno;
        }
    }
    if (::close(out) != 0 && !error) {
        error = errno;
    }
    ::close(in);
    if (error) {
        ::unlink(to.c_str()); // no half copy under the new name, and the source stays
        SetLastError(platform::errorFromErrno(error));
        return FALSE;
    }
    if (::unlink(from.c_str()) != 0) {
        // The source cannot go: take the copy back so that the file is in one place only.
        error = errno;
        ::unlink(to.c_str());
        return failPath(error, from);
    }
    return TRUE;
}

} // namespace platform::fs

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFree) {
    std::string native;
    if (!platform::fs::mapArgument(directory ? directory : L"\\", native)) {
        return FALSE;
    }
    struct statvfs st;
    if (::statvfs(native.c_str(), &st) != 0) {
        return platform::fs::failPath(errno, native);
    }
    if (freeToCaller) {
        freeToCaller->QuadPart = ULONGLONG(st.f_bavail) * st.f_frsize;
    }
    if (totalBytes) {
        totalBytes->QuadPart = ULONGLONG(st.f_blocks) * st.f_frsize;
    }
    if (totalFree) {
        totalFree->QuadPart = ULONGLONG(st.f_bfree) * st.f_frsize;
    }
    return TRUE;
}
