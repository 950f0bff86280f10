// Whole files and folders, handle-based files and the runtime library's stream files, on handset paths.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "internal.h"

using namespace platform::fs;

namespace {

// Writes all of it; false (errno set) when the device refuses part of it.
bool writeAll(int fd, const void* data, size_t size, size_t& written) {
    // Counts the bytes accepted so far and is valid on failure too, so WriteFile can report a
    // partial write. With a size of 0 the loop is skipped and the result is success.
    written = 0;
    const char* p = static_cast<const char*>(data);
    while (written < size) {
        ssize_t n = ::write(fd, p + written, size - written);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same piece is
            // tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write that accepts nothing sets no error. It is turned into a full-device error here,
        // because going round again could loop forever and callers read errno after false.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        // The device may take less than was offered. Of 1000 bytes with 600 accepted, the next
        // turn offers the remaining 400 from p + 600.
        written += size_t(n);
    }
    return true;
}

// Owns one open descriptor for a file handle. The descriptor is closed when the last shared
// reference goes, so nothing else may close it.
class FileObject : public platform::KernelObject {
public:
    explicit FileObject(int descriptor) : fd(descriptor) {}
    ~FileObject() override { ::close(fd); }
    const int fd;
};

// Turns a handle into its file, or sets the last error and returns null, so callers only return
// their own failure value. The shared pointer they hold keeps the descriptor open until their call
// ends.
std::shared_ptr<FileObject> fileFor(HANDLE handle) {
    auto file = platform::handleAs<FileObject>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return file;
}

} // namespace

// Copies from the current offset of one descriptor to that of the other until the input ends.
// Returns 0 or the errno value of the failure, and leaves both descriptors open for the caller.
// 70000 bytes from a regular file typically go as one piece of 65536 and one of 4464.
int platform::fs::copyRest(int in, int out) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno;
        }
        if (n == 0) {
            return 0;
        }
        size_t written;
        if (!writeAll(out, buffer, size_t(n), written)) {
            // writeAll leaves errno set whenever it returns false, so this is never 0 by way of a
            // stale success.
            return errno;
        }
    }
}

DWORD GetFileAttributesW(LPCWSTR path) {
    std::string native;
    if (!mapArgument(path, native)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        // The result of failPath is dropped here because failure of this call is
        // INVALID_FILE_ATTRIBUTES, not FALSE.
        failPath(errno, native);
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributesOf(st);
}

BOOL DeleteFileW(LPCWSTR path) {
    std::string native;
    if (!mapArgument(path, native)) {
        return FALSE;
    }
    struct stat st;
    // lstat looks at a link itself rather than its target, matching unlink below, which removes
    // the link and leaves the target alone.
    if (::lstat(native.c_str(), &st) != 0) {
        return failPath(errno, native);
    }
    // Folders and read-only files can't be deleted on the handset.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(native.c_str()) != 0) {
        return failPath(errno, native);
    }
    return TRUE;
}

BOOL CopyFileW(LPCWSTR source, LPCWSTR destination, BOOL failIfExists) {
    std::string from, to;
    if (!mapArgument(source, from) || !mapArgument(destination, to)) {
        return FALSE;
    }
    // Opening the source first means a missing source fails before the destination is looked at or
    // created. From here on each way out has to close this descriptor.
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return failPath(errno, from);
    }
    struct stat sourceStat;
    // A folder can be opened for reading on the host, so it has to be turned away by its type
    // here.
    if (::fstat(in, &sourceStat) != 0 || S_ISDIR(sourceStat.st_mode)) {
        ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat destinationStat;
    // These checks must come before the open below, since O_TRUNC empties an existing destination
    // at once. A stat failure is taken as "not there", and the open then reports any real trouble.
    if (::stat(to.c_str(), &destinationStat) == 0) {
        if (failIfExists) {
            ::close(in);
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // Copying a file onto itself would truncate it; folders and read-only files are not replaced.
        if ((destinationStat.st_dev == sourceStat.st_dev && destinationStat.st_ino == sourceStat.st_ino)) {
            ::close(in);
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        if (S_ISDIR(destinationStat.st_mode) || !(destinationStat.st_mode & S_IWUSR)) {
            ::close(in);
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // With fail-if-exists the create is exclusive, so a file made meanwhile is never overwritten.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    int out = ::open(to.c_str(), flags, 0666);
    if (out < 0) {
        // Kept at once, because closing the source may change errno.
        int error = errno;
        ::close(in);
        if (error == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        return failPath(error, to);
    }
    // The content goes first: writing would otherwise update the modification time set below.
    // Changing the mode last does no harm to a read-only source's copy, as the descriptor is
    // already open for writing.
    int error = copyRest(in, out);
    if (!error) {
        // Access time first, then modification time, as futimens expects. The copy therefore
        // carries the source's times rather than the moment of copying.
        timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        ::futimens(out, times);
        ::fchmod(out, sourceStat.st_mode & 0777);
    }
    // Some file systems report a failed write only at close, so this result counts as well. An
    // earlier copy error is kept in preference to it.
    if (::close(out) != 0 && !error) {
        error = errno;
    }
    ::close(in);
    if (error) {
        ::unlink(to.c_str()); // never leave a partial copy behind
        SetLastError(platform::errorFromErrno(error));
        return FALSE;
    }
    return TRUE;
}

// Renames in one step where it can. RENAME_NOREPLACE makes the check for an existing destination
// part of the rename itself, so a file created in between is not overwritten.
BOOL MoveFileW(LPCWSTR source, LPCWSTR destination) {
    std::string from, to;
    if (!mapArgument(source, from) || !mapArgument(destination, to)) {
        return FALSE;
    }
    // The handset never replaces an existing destination.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        if (error == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // A rename can't cross file systems, so the work is handed to moveAcrossVolumes with the
        // paths already mapped.
        if (error == EXDEV) {
            return moveAcrossVolumes(from, to);
        }
        struct stat st;
        // One error code covers two paths. If the source can't be found the source is blamed,
        // otherwise the destination, as when the target's folder is missing. The stat may change
        // errno, which is why the code was saved first.
        return failPath(error, ::stat(from.c_str(), &st) != 0 ? from : to);
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    std::string native;
    if (!mapArgument(path, native)) {
        return FALSE;
    }
    // The mode is the widest one; the process's umask takes bits away from it.
    if (::mkdir(native.c_str(), 0777) != 0) {
        int error = errno;
        if (error == ENOENT) {
            SetLastError(ERROR_PATH_NOT_FOUND); // the parent is missing: one level only
            return FALSE;
        }
        return failPath(error, native);
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    std::string native;
    if (!mapArgument(path, native)) {
        return FALSE;
    }
    // The root of the handset's tree is refused before the host is asked, since every handset path
    // needs it and an empty one could otherwise be removed.
    if (native == platform::handsetRoot()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // rmdir takes only empty folders, so content is never deleted along with its folder.
    if (::rmdir(native.c_str()) != 0) {
        int error = errno;
        if (error == ENOTDIR) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        return failPath(error, native);
    }
    return TRUE;
}

// ---- handle-based files
// -------------------------------------------------------------------------------------
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD flags,
                   HANDLE) {
    // The sharing mode, security attributes and template handle are unnamed parameters and have no
    // effect.
    std::string native;
    if (!mapArgument(path, native)) {
        return INVALID_HANDLE_VALUE;
    }
    // Without GENERIC_WRITE the file is opened for reading, even when access is 0.
    int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (creation) {
    case CREATE_NEW:
        mode |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        mode |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        mode |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // Truncating needs write access, so this combination is refused before the file is
        // touched.
        if (!(access & GENERIC_WRITE)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        mode |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat before;
    // Has to be asked before the open, because afterwards a file just created looks the same as
    // one that was there. The answer feeds both the folder check and the last error at the end.
    const bool existed = ::stat(native.c_str(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The permission bits count only when this call creates the file; an existing file keeps its
    // own. A new file made with 0444 can still be written through this descriptor, since
    // permissions are checked at open.
    int fd = ::open(native.c_str(), mode | O_CLOEXEC, (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666);
    if (fd < 0) {
        int error = errno;
        SetLastError(error == EEXIST ? DWORD(ERROR_FILE_EXISTS) : pathError(error, native));
        return INVALID_HANDLE_VALUE;
    }
    // The new object takes over the descriptor, so there is no close on this path.
    HANDLE handle = platform::registerHandle(std::make_shared<FileObject>(fd));
    // CREATE_ALWAYS and OPEN_ALWAYS tell whether the file was there.
    SetLastError((existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                     : ERROR_SUCCESS);
    return handle;
}

// Reads until the request is filled or the file ends, so short reads by the host don't reach the
// caller. Asking for 1000 bytes of a 600-byte file gives TRUE with 600, and the next call gives
// TRUE with 0, which is how the end shows.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID) {
    if (read) {
        *read = 0;
    }
    auto file = fileFor(handle);
    if (!file) {
        return FALSE;
    }
    DWORD total = 0;
    while (total < toRead) {
        ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + total, toRead - total);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            SetLastError(errno == EIO ? DWORD(ERROR_READ_FAULT) : platform::errorFromErrno(errno));
            // The bytes read before the error are already in the buffer, so their count is
            // reported with the failure.
            if (read) {
                *read = total;
            }
            return FALSE;
        }
        if (n == 0) {
            break; // the end of the file: success with what was read
        }
        total += DWORD(n);
    }
    if (read) {
        *read = total;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID) {
    if (written) {
        *written = 0;
    }
    auto file = fileFor(handle);
    if (!file) {
        return FALSE;
    }
    size_t done = 0;
    // writeAll does the looping. Its count goes to the caller before the result is looked at, so
    // it is right for success and failure alike.
    bool ok = writeAll(file->fd, buffer, toWrite, done);
    if (written) {
        *written = DWORD(done);
    }
    if (!ok) {
        // A short write is a failure, with what was written reported.
        SetLastError(errno == EIO ? DWORD(ERROR_WRITE_FAULT) : platform::errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD high) {
    auto file = fileFor(handle);
    struct stat st;
    // For a bad handle fileFor has already set the last error, so only an fstat failure sets it
    // below.
    if (!file || ::fstat(file->fd, &st) != 0) {
        if (file) {
            SetLastError(platform::errorFromErrno(errno));
        }
        return INVALID_FILE_SIZE;
    }
    uint64_t size = uint64_t(st.st_size);
    if (high) {
        *high = DWORD(size >> 32);
    }
    SetLastError(ERROR_SUCCESS); // a size whose low half is all ones is not a failure
    // Only the low half is returned. A file of 5368709120 bytes gives 1 in *high and 1073741824
    // here.
    return DWORD(size);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LPLONG high, DWORD method) {
    auto file = fileFor(handle);
    if (!file) {
        return INVALID_SET_FILE_POINTER;
    }
    // With high given, the two halves form one signed 64-bit distance, and the low half is taken
    // as unsigned so its sign can't spill into the upper bits. High -1 with distance -10 gives
    // -10, while high 0 with distance -1 gives 4294967295. Without high, distance alone is signed.
    int64_t offset =
        high ? int64_t((uint64_t(uint32_t(*high)) << 32) | uint32_t(distance)) : int64_t(distance);
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Finds the absolute starting point, so a target before the start of the file can be told
    // apart from other errors. In a 100-byte file, FILE_END with -30 gives base 100 and target 70.
    off_t base = whence == SEEK_SET ? 0 : ::lseek(file->fd, 0, whence);
    if (base < 0 || base + offset < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // A target beyond the end is accepted and does not lengthen the file by itself; a later write
    // or SetEndOfFile does.
    off_t position = ::lseek(file->fd, base + offset, SEEK_SET);
    if (position < 0) {
        SetLastError(platform::errorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (high) {
        *high = LONG(uint64_t(position) >> 32);
    }
    // A low half of all ones equals INVALID_SET_FILE_POINTER, so callers need a cleared last error
    // to tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return DWORD(uint64_t(position));
}

BOOL SetEndOfFile(HANDLE handle) {
    auto file = fileFor(handle);
    if (!file) {
        return FALSE;
    }
    // The new end is the handle's current position, so callers move there with SetFilePointer
    // first. A shorter file is extended with zero bytes, a longer one is cut, and the position
    // itself stays.
    off_t position = ::lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd, position) != 0) {
        SetLastError(platform::errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = fileFor(handle);
    if (!file) {
        return FALSE;
    }
    // EINVAL means the descriptor is of a kind that can't be synced, which counts as success
    // because there is nothing to flush.
    if (::fsync(file->fd) != 0 && errno != EINVAL) {
        SetLastError(platform::errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(HANDLE handle, LPFILETIME created, LPFILETIME accessed, LPFILETIME written) {
    auto file = fileFor(handle);
    struct stat st;
    if (!file || ::fstat(file->fd, &st) != 0) {
        if (file) {
            SetLastError(platform::errorFromErrno(errno));
        }
        return FALSE;
    }
    // The host keeps no creation time everywhere; the last change stands in for it.
    if (created) {
        *created = fileTimeOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    }
    if (accessed) {
        *accessed = fileTimeOf(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    }
    if (written) {
        *written = fileTimeOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    }
    return TRUE;
}

// ---- stream files
// -------------------------------------------------------------------------------------------
FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    // Failures set both errno, for callers of the runtime library, and the last error.
    std::string native;
    if (!mapArgument(path, native)) {
        errno = EINVAL;
        return nullptr;
    }
    if (!mode || (mode[0] != L'r' && mode[0] != L'w' && mode[0] != L'a')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        errno = EINVAL;
        return nullptr;
    }
    // The runtime's modes: r w a, then + b t in any order ("t" is the host's only mode anyway).
    std::string narrow(1, char(mode[0]));
    // Copies the flags one by one and rejects unknown letters before the file is touched. "rt+"
    // becomes "r+" here and "r+e" after the next step.
    for (const wchar_t* m = mode + 1; *m; ++m) {
        if (*m == L'+' || *m == L'b') {
            narrow.push_back(char(*m));
        } else if (*m != L't') {
            SetLastError(ERROR_INVALID_PARAMETER);
            errno = EINVAL;
            return nullptr;
        }
    }
    narrow.push_back('e'); // close on exec: launched programs don't inherit our files
    FILE* file = std::fopen(native.c_str(), narrow.c_str());
    if (!file) {
        // Saved and put back because failPath may change errno, and callers of the stream
        // functions read it.
        int error = errno;
        platform::fs::failPath(error, native);
        errno = error;
    }
    return file;
}
