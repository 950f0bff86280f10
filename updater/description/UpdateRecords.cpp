// Records of the update description and the resolution of an item's paths.
#include "updater/description/UpdateRecords.h"

#include "platform/fs.h"
#include "platform/kernel.h"
#include "updater/system/Text.h"

// Ends the life of counted records, walks a result's items and turns the names in an item into
// paths. A result gives back one reference per item when it is destroyed. The download path is
// built from the target path, so asking for it may first resolve the target; both are then kept in
// the item and answered from there. The type code decides whether the target is the running
// program or a file below a special folder.
int32_t BoundRecord::release() {
    int32_t count = --_count;
    if (count == 0) {
        delete this;
    }
    return count;
}

UpdateResult::~UpdateResult() {
    for (UpdateItem* item : items) {
        item->release();
    }
}

// The index is held against the count taken when the iterator was made and against the list's
// present size, so a list that has shrunk since gives null instead of a read past its end.
UpdateItem* UpdateItemIterator::get(int index) const {
    return index >= 0 && index < _count && size_t(index) < _items.size() ? _items[size_t(index)] : nullptr;
}

UpdateItem* UpdateItemIterator::next() {
    UpdateItem* item = get(_position);
    if (item) {
        ++_position;
    }
    return item;
}

int UpdateItem::typeCode() {
    if (cachedTypeCode != -1) {
        return cachedTypeCode;
    }
    // The position in this table is the code, so the order matters: "2" stands second and gives 1.
    // kTypeMapProgram and kTypeUpdater rely on "6" and "7" keeping their places.
    static const wchar_t* const kTypes[] = {L"0", L"2", L"1", L"3", L"4", L"5", L"6", L"7"};
    for (int code = 0; code < 8; ++code) {
        if (type == kTypes[code]) {
            cachedTypeCode = code;
            return code;
        }
    }
    return -1;
}

bool specialFolderOf(const std::wstring& name, std::wstring& folder) {
    int id = 0;
    if (name == L"CSIDL_APP") {
        folder = updater::ownFolder();
        return true;
    } else if (name == L"CSIDL_APPDATA") {
        id = CSIDL_APPDATA;
    } else if (name == L"CSIDL_WINDOWS") {
        id = CSIDL_WINDOWS;
    } else if (name == L"CSIDL_PROGRAM_FILES") {
        id = CSIDL_PROGRAM_FILES;
    } else {
        return false;
    }
    wchar_t path[MAX_PATH] = {};
    // TRUE asks the shell to create the folder when it does not exist yet. On failure the caller's
    // folder text is left unchanged.
    if (!SHGetSpecialFolderPath(nullptr, path, id, TRUE)) {
        return false;
    }
    folder = path;
    return true;
}

bool isPlainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") {
        return false;
    }
    for (wchar_t c : name) {
        if (c == L'\\' || c == L'/' || c == L':' || c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

bool UpdateItem::resolveSpecialPath(std::wstring& path, int flag) {
    if (flag == 0) {
        // Resolved once: later changes to specialPath, targetPath or localFileName have no effect
        // while installedPath holds text.
        if (installedPath.empty()) {
            std::wstring folder;
            specialFolderOf(specialPath, folder);
            // The description names a folder below the special folder and a file in it; neither may
            // lead anywhere else.
            // Separators around the folder name add nothing: the path is joined with "\" anyway.
            std::wstring below = targetPath;
            while (!below.empty() && (below.front() == L'\\' || below.front() == L'/')) {
                below.erase(0, 1);
            }
            while (!below.empty() && (below.back() == L'\\' || below.back() == L'/')) {
                below.pop_back();
            }
            if (!below.empty()) {
                std::wstring joined;
                if (!platform::joinOutsidePath(folder, below, joined)) {
                    path.clear();
                    return false;
                }
                folder = joined;
            }
            std::wstring target;
            // The updater's own item ignores localFileName, but the folder check above has already
            // run, so a refused targetPath fails this item too.
            if (typeCode() == kTypeUpdater) {
                wchar_t own[MAX_PATH] = {};
                GetModuleFileNameW(nullptr, own, MAX_PATH);
                target = own;
            } else if (!isPlainFileName(localFileName)) {
                path.clear();
                return false;
            } else {
                target = folder.empty() ? localFileName : folder + L"\\" + localFileName;
            }
            installedPath = target;
        }
        path = installedPath;
        return true;
    }
    // A path already set through setDownloadPath is answered as it stands, without resolving the
    // target or checking the URL's name.
    if (downloadPath.empty()) {
        std::wstring target;
        if (!resolveSpecialPath(target, 0)) {
            path.clear();
            return false;
        }
        const std::wstring name = updater::urlFileName(fileUrl);
        // A URL without a file name leaves the path ending in "\", which no download can take.
        if (!name.empty() && !isPlainFileName(name)) {
            path.clear();
            return false;
        }
        downloadPath = updater::parentFolder(target) + L"\\" + name;
    }
    path = downloadPath;
    return true;
}
