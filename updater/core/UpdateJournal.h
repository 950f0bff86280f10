// The install journal: before the first installed file is moved away, the update writes down every file
// it is about to replace, so that an update cut short at any point (a kill, a power loss) can be undone
// on the next start. The journal lies in the backup folder beside the files it names; it exists exactly
// while an install is under way or could not be undone.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace updater {

struct JournalEntry {
    std::wstring target; // the installed file's place
    std::wstring backup; // where the installed file is kept meanwhile
    bool hadOriginal;    // a file was installed at target when the install began
    std::wstring digest; // the new file's MD5, to tell it from the installed one
};

// How files are moved (MoveFileW unless tests inject a failure); true on success.
using MoveFunction = std::function<bool(const std::wstring& from, const std::wstring& to)>;
MoveFunction platformMove();

// "update.journal" in the folder (which ends in "\").
std::wstring journalPath(const std::wstring& backupFolder);

// Written under a temporary name, made durable, then renamed into place: a journal is whole or absent.
// false (and no journal) when a path cannot be written down or the file cannot be made.
bool writeJournal(const std::wstring& backupFolder, const std::vector<JournalEntry>& entries);
// false when there is no journal or it is not one.
bool readJournal(const std::wstring& backupFolder, std::vector<JournalEntry>& entries);
bool removeJournal(const std::wstring& backupFolder);

// Puts every journalled file back as it was: a kept file replaces the new file at its target, and a file
// that had no predecessor is removed. Goes on after a failure; true when nothing failed.
bool rollBack(const std::vector<JournalEntry>& entries, const MoveFunction& move);

// At start-up: undoes every install the journals of the work folders in folder (the updater's own)
// still name, then removes those folders. A journal that cannot be undone stays for the next start.
// true when nothing was left to undo.
bool recoverInterruptedUpdates(const std::wstring& folder);

} // namespace updater
