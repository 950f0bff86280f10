// Shared inside the fs area.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/fs.h"
#include "platform/kernel.h"

namespace platform::fs {

// The Win32 error for a failed call on a path: a missing entry is ERROR_FILE_NOT_FOUND when its folder
// exists, else ERROR_PATH_NOT_FOUND.
DWORD pathError(int error, const std::string& native);
// Sets the last error for a failed call on a path; answers FALSE for convenience.
BOOL failPath(int error, const std::string& native);
// Host path of a handset path argument; false (ERROR_INVALID_PARAMETER / ERROR_PATH_NOT_FOUND) for null
// or empty paths.
bool mapArgument(LPCWSTR path, std::string& native);

FILETIME fileTimeOf(long seconds, long nanoseconds);

// MoveFileW's way between two volumes (host paths): a file is copied without replacing anything, made
// durable, then its source removed; a folder is refused (ERROR_NOT_SAME_DEVICE).
BOOL moveAcrossVolumes(const std::string& from, const std::string& to);
// Copies the rest of in to out (open descriptors, left open); 0, or the errno that stopped the copy.
int copyRest(int in, int out);

// The handset's attributes of a host entry: a folder, a read-only entry (no write permission for its
// owner), or an ordinary file (archive).
DWORD attributesOf(const struct stat& st);

} // namespace platform::fs
