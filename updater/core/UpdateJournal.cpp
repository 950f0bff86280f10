// The install journal, as plain UTF-8 lines: a header, then per file its target, its backup, whether a
// file stood at the target and the new file's digest, separated by tabs.
#include "updater/core/UpdateJournal.h"

#include <cstdio>

#include "app/toolkit/ShellFunctions.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "updater/system/Md5.h"
#include "updater/system/Text.h"
#include "updater/system/Trace.h"

namespace updater {
namespace {

// readJournal compares the whole first line with this text, so changing it makes journals already
// on disk unreadable to rollback.
const char kHeader[] = "kivo-update-journal 2";

// Tabs separate fields and line ends separate records, with no escaping, so a path holding either
// would be read back as different fields. An empty path is refused too.
bool writable(const std::wstring& path) {
    for (wchar_t c : path) {
        if (c == L'\t' || c == L'\n' || c == L'\r' || c == 0) {
            return false;
        }
    }
    return !path.empty();
}

// Empty parts are kept: "a\tb\t" gives "a", "b" and "". At the last part end is npos, and substr
// cuts the oversized count at the end of the text.
std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

} // namespace

MoveFunction platformMove() {
    return [](const std::wstring& from, const std::wstring& to) {
        return MoveFileW(from.c_str(), to.c_str()) != FALSE;
    };
}

std::wstring journalPath(const std::wstring& backupFolder) {
    return backupFolder + L"update.journal";
}

bool writeJournal(const std::wstring& backupFolder, const std::vector<JournalEntry>& entries) {
    std::string text = std::string(kHeader) + "\n";
    for (const JournalEntry& e : entries) {
        // The digest alone may be empty. The check comes before any file is created, so a refused
        // entry leaves nothing on disk.
        if (!writable(e.target) || !writable(e.backup) || (!e.digest.empty() && !writable(e.digest))) {
            return false;
        }
        text += toUtf8(e.target) + "\t" + toUtf8(e.backup) + "\t" + (e.hadOriginal ? "1" : "0") + "\t" +
                toUtf8(e.digest) + "\n";
    }
    const std::wstring final = journalPath(backupFolder);
    const std::wstring temporary = final + L".new";
    DeleteFileW(temporary.c_str());
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // A short write counts as a failure, and the flush comes before the rename so that the final
    // name does not appear ahead of the contents.
    const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
                    written == text.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok || !MoveFileW(temporary.c_str(), final.c_str())) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

// Callers must go by the return value: when a later line is malformed, entries still holds the
// records read before it.
bool readJournal(const std::wstring& backupFolder, std::vector<JournalEntry>& entries) {
    entries.clear();
    FILE* file = _wfopen(journalPath(backupFolder).c_str(), L"rb");
    if (!file) {
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    std::vector<std::string> lines = splitOn(text, '\n');
    if (lines.empty() || lines[0] != kHeader) {
        return false;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        // The newline after the last record leaves one empty part at the end.
        if (lines[i].empty()) {
            continue;
        }
        const std::vector<std::string> fields = splitOn(lines[i], '\t');
        // A record with an empty digest still has four fields, since splitOn keeps the empty one
        // after the last tab.
        if (fields.size() != 4 || (fields[2] != "0" && fields[2] != "1")) {
            return false;
        }
        entries.push_back({fromUtf8(fields[0]), fromUtf8(fields[1]), fields[2] == "1", fromUtf8(fields[3])});
    }
    return true;
}

bool removeJournal(const std::wstring& backupFolder) {
    return DeleteFileW(journalPath(backupFolder).c_str()) != FALSE;
}

// Works from what lies on disk, not from how far the install got, so it can be run again after a
// partial failure. An entry already put back has no backup and hadOriginal set, and is left alone.
bool rollBack(const std::vector<JournalEntry>& entries, const MoveFunction& move) {
    bool ok = true;
    for (const JournalEntry& e : entries) {
        if (fileExists(e.backup)) {
            if (fileExists(e.target) && md5OfFile(e.target, e.digest, kAlgorithmMd5) != 0) {
                // The installed file never fully left (a move to another volume copies first): what lies
                // in the backup folder is a copy, perhaps a partial one, and the target is the original.
                if (!DeleteFileW(e.backup.c_str())) {
                    ok = false;
                }
                continue;
            }
            // The new file is in place: the kept one replaces it. Deleting first is safe: until the
            // journal goes, the kept file is found again.
            if (fileExists(e.target) && !DeleteFileW(e.target.c_str())) {
                tracef(L"restore : cannot remove %s\n", e.target.c_str());
                ok = false;
                // The kept file stays in the backup folder, and the false result makes the callers
                // keep the journal for another try.
                continue;
            }
            if (!move(e.backup, e.target)) {
                tracef(L"restore : cannot move back %s\n", e.target.c_str());
                ok = false;
            }
        } else if (!e.hadOriginal && fileExists(e.target)) {
            // A file the install added where there was none.
            if (!DeleteFileW(e.target.c_str())) {
                ok = false;
            }
        }
        // Otherwise the installed file never left its place.
    }
    return ok;
}

bool recoverInterruptedUpdates(const std::wstring& folder) {
    bool ok = true;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = folder + L"\\backupfiles_*";
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return true;
    }
    // The names are gathered before any folder is handled, because the loop below deletes folders
    // that the search would still be walking through.
    std::vector<std::wstring> folders;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(folder + L"\\" + found.cFileName + L"\\");
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    for (const std::wstring& backupFolder : folders) {
        std::vector<JournalEntry> entries;
        // Without a journal there is nothing to undo: the folder is left where it is and does not
        // count as a failure.
        if (!fileExists(journalPath(backupFolder))) {
            continue;
        }
        if (!readJournal(backupFolder, entries) || !rollBack(entries, platformMove())) {
            trace(L"recover : an interrupted update could not be undone\n");
            ok = false;
            continue;
        }
        // The journal goes before the folder. If deleting the folder stopped halfway and left it,
        // the next start would roll back again and could remove a file since installed at a target
        // that was empty before.
        removeJournal(backupFolder);
        deletePath(nullptr, backupFolder.substr(0, backupFolder.size() - 1).c_str());
    }
    return ok;
}

} // namespace updater
