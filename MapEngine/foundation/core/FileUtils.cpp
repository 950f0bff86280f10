#include "foundation/core/FileUtils.h"

#include <string>

#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "platform/fs.h"

namespace {

const wchar_t* pathText(BasicString* path) {
    return path ? path->c_str() : nullptr;
}

bool exists(const wchar_t* path) {
    return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool fileExists(BasicString* path) {
    return exists(pathText(path));
}

bool deleteFile(BasicString* path) {
    const wchar_t* p = pathText(path);
    return p && DeleteFileW(p);
}

bool copyFile(BasicString* source, BasicString* destination) {
    const wchar_t* from = pathText(source);
    const wchar_t* to = pathText(destination);
    return from && to && CopyFileW(from, to, TRUE);
}

void readStreamInPieces(FILE* file, MutableBasicData* out, std::vector<int32_t>* pieceSizes) {
    uint8_t piece[kReadFilePieceSize];
    for (;;) {
        size_t n = std::fread(piece, 1, sizeof(piece), file);
        if (n == 0) {
            break;
        }
        out->append(piece, static_cast<int32_t>(n));
        if (pieceSizes) {
            pieceSizes->push_back(static_cast<int32_t>(n));
        }
    }
}

MutableBasicData* readFile(BasicString* path) {
    MutableBasicData* data = MutableBasicData::create(kReadFileInitialCapacity);
    if (!data) {
        return nullptr;
    }
    const wchar_t* p = pathText(path);
    FILE* file = p ? _wfopen(p, L"rb") : nullptr;
    if (!file) {
        logError(L"cannot read file : %s", p);
        return data;
    }
    readStreamInPieces(file, data);
    std::fclose(file);
    return data;
}

bool writeFile(BasicString* path, BasicData* data) {
    const wchar_t* p = pathText(path);
    FILE* file = p ? _wfopen(p, L"wb") : nullptr;
    if (!file) {
        logError(L"cannot write file : %s", p);
        return false;
    }
    size_t length = data && data->bytes() && data->length() > 0 ? static_cast<size_t>(data->length()) : 0;
    bool written = length == 0 || std::fwrite(data->bytes(), 1, length, file) == length;
    // The close flushes the last bytes, so a full medium may only show here.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        // A cut file would pass for a whole one later: the file is removed, not kept short.
        logError(L"cannot write file : %s", p);
        DeleteFileW(p);
    }
    return written;
}

bool createDirectory(BasicString* path, bool recursive) {
    const wchar_t* p = pathText(path);
    if (!p) {
        return false;
    }
    std::wstring text(p);
    if (!recursive) {
        return CreateDirectoryW(text.c_str(), nullptr) != 0;
    }
    // Each prefix ends at a separator (included) or at the last character; existing ones are skipped.
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c != L'\\' && c != L'/' && i + 1 != text.size()) {
            continue;
        }
        std::wstring prefix = text.substr(0, i + 1);
        if (exists(prefix.c_str())) {
            continue;
        }
        if (!CreateDirectoryW(prefix.c_str(), nullptr)) {
            logError(L"cannot create directory : %s", prefix.c_str());
            return false;
        }
    }
    return true;
}
