// The stores' view of the engine's platform abstraction: the three folders of the core part and the
// path join that every store uses.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/engine/JoinPath.h"

class BasicString;

namespace store {

// Null when no core platform abstraction is installed or it has no such folder.
BasicString* resourceDirectory();
BasicString* documentDirectory();
BasicString* secondaryDocumentDirectory();

// The file helpers' host path of a handset path (what SQLite opens).
std::string nativePath(BasicString* path);

// Writes the bytes to the file, creating or truncating it. A write that does not reach the disk whole
// (a full card, a folder that cannot be written) is logged as "cannot write file : %s" and the partial
// file is deleted, so that nothing half-written stays behind.
bool writeWholeFile(BasicString* path, const void* bytes, size_t length);

} // namespace store
