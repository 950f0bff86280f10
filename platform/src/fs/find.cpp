// Folder listing with "*" and "?" in the last component.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <string>
#include <vector>

#include "internal.h"
#include "platform/text.h"

using namespace platform::fs;

namespace {

// Folds one character at a time by the rules of the current C locale.
wchar_t fold(wchar_t c) {
    return wchar_t(std::towlower(wint_t(c)));
}

// The handset's names match without regard to case.
bool matches(const wchar_t* pattern, const wchar_t* name) {
    // The last "*" seen, with resume as the point in the name where its run currently ends. On a
    // mismatch only that star is widened by one character, so no recursion is needed. For "*ab"
    // and "aab", the first "a" matches, "b" fails against the second "a", and the retry from there
    // succeeds.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*name) {
        if (*pattern == L'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == L'?' || (*pattern && fold(*pattern) == fold(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars may remain, as they can match nothing: "a*" accepts "a",
    // but "a?" does not.
    while (*pattern == L'*') {
        ++pattern;
    }
    return *pattern == 0;
}

// A snapshot of one listing, with the index of the entry to hand out next. It is filled before its
// handle is registered, so later changes in the folder don't show.
class FindObject : public platform::KernelObject {
public:
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

} // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring full = pattern;
    // Splits at the last separator of either kind, which stays with the folder. Only the part
    // after it is matched as a pattern.
    size_t cut = full.find_last_of(L"\\/");
    std::wstring folder = cut == std::wstring::npos ? std::wstring() : full.substr(0, cut + 1);
    std::wstring last = cut == std::wstring::npos ? full : full.substr(cut + 1);
    if (last == L"*.*") {
        last = L"*"; // the handset's "every file", with or without a dot
    }
    if (last.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string native = platform::nativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) {
        int error = errno;
        SetLastError(error == ENOENT || error == ENOTDIR ? DWORD(ERROR_PATH_NOT_FOUND)
                                                         : platform::errorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<FindObject>();
    const bool atRoot = platform::handsetPath(native) == L"\\";
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue; // the handset lists neither
        }
        std::wstring wide = platform::fromUtf8(name);
        // The length check keeps the name and its terminating zero within cFileName, which holds
        // MAX_PATH characters.
        if (wide.size() >= MAX_PATH || !matches(last.c_str(), wide.c_str())) {
            continue;
        }
        struct stat st;
        // stat follows links, so a link is listed with its target's type, size and times.
        if (::stat((native + "/" + name).c_str(), &st) != 0) {
            continue; // gone meanwhile, or a dangling link
        }
        WIN32_FIND_DATAW item{};
        item.dwFileAttributes = attributesOf(st);
        if (atRoot && S_ISDIR(st.st_mode) && wide == L"Storage Card") {
            item.dwFileAttributes |= FILE_ATTRIBUTE_TEMPORARY;
        }
        item.ftCreationTime = fileTimeOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        item.ftLastAccessTime = fileTimeOf(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        item.ftLastWriteTime = fileTimeOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        // Folders report size 0 rather than the host's own figure for them.
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
        item.nFileSizeHigh = DWORD(size >> 32);
        item.nFileSizeLow = DWORD(size);
        std::wmemcpy(item.cFileName, wide.c_str(), wide.size() + 1);
        find->entries.push_back(item);
    }
    ::closedir(dir);
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir gives no fixed order, so sorting makes listings repeatable. The comparison is by
    // character code, unlike the matching, so "B" comes before "a".
    std::sort(find->entries.begin(), find->entries.end(),
              [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
                  return std::wcscmp(a.cFileName, b.cFileName) < 0;
              });
    *data = find->entries[0];
    // Entry 0 has just been handed out, so FindNextFileW goes on from 1.
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return platform::registerHandle(find);
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
    auto find = platform::handleAs<FindObject>(handle);
    if (!find || !data) {
        SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The index stays put at the end, so further calls keep giving the same answer.
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    // Only a listing's handle is accepted, so a file handle passed by mistake is refused and stays
    // open.
    if (!platform::handleAs<FindObject>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}
