// The install journal and the undoing of an install from it, at each state a cut-short install can leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UpdaterRoot.h"
#include "updater/core/UpdateJournal.h"
#include "updater/system/Md5.h"
#include "updater/system/Text.h"

namespace {

// Lays out on disk the states a cut-short install can leave, writes a journal for each, reads it
// back and undoes the install from the entries that were read. The round trip through the file is
// thus tested together with the undoing. Each state is judged by what lies at the target
// afterwards and by the backup being gone. A second test covers the refusals: a path the journal
// can't hold, and a file that is no journal.
class Journal : public UpdaterRootTest {};

std::wstring md5(const std::string& bytes) {
    std::wstring text;
    updater::md5Hex(bytes.data(), bytes.size(), updater::kAlgorithmMd5, text);
    return text;
}

TEST_F(Journal, RollBackFromEveryStateOfAnInstall) {
    const std::wstring folder = L"\\Windows\\backupfiles_1.0.5.0\\";
    const std::wstring target = L"\\Windows\\a.dat", backup = folder + L"a.dat";
    struct Case {
        const char* name;
        // Goes into the journal entry. Without an original, undoing means removing the new file,
        // not bringing one back.
        bool hadOriginal;
        const char* atTarget; // null: nothing
        const char* atBackup;
        const char* expected; // at the target afterwards; null: nothing
    };
    const Case cases[] = {
        {"nothing moved yet", true, "old file", nullptr, "old file"},
        {"a partial copy in the backup folder", true, "old file", "old f", "old file"},
        {"kept, nothing placed", true, nullptr, "old file", "old file"},
        {"kept and the new file placed", true, "new file", "old file", "old file"},
        {"a new file without a predecessor", false, "new file", nullptr, nullptr},
        {"no predecessor, nothing placed", false, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty folder, so a target or backup left by the case before
        // can't pass for this one's.
        std::filesystem::remove_all(root + "/Windows");
        std::filesystem::create_directories(platform::nativePath(folder));
        if (c.atTarget) {
            writeFile(target, c.atTarget);
        }
        if (c.atBackup) {
            writeFile(backup, c.atBackup);
        }
        // The digest of "new file" tells the placed new file from the original.
        const std::vector<updater::JournalEntry> entries{{target, backup, c.hadOriginal, md5("new file")}};
        ASSERT_TRUE(updater::writeJournal(folder, entries));
        std::vector<updater::JournalEntry> read;
        ASSERT_TRUE(updater::readJournal(folder, read));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].target, target);
        EXPECT_EQ(read[0].hadOriginal, c.hadOriginal);
        // Takes the entries read from disk. With "old file" at the target and "old f" in the
        // backup, the target's digest is not that of "new file", so the target has to stay and the
        // partial copy must not replace it.
        EXPECT_TRUE(updater::rollBack(read, updater::platformMove()));
        EXPECT_EQ(updater::fileExists(target), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(readFile(target), c.expected);
        }
        EXPECT_FALSE(updater::fileExists(backup));
    }
}

TEST_F(Journal, PathsThatCannotBeWrittenDownAreRefused) {
    const std::wstring folder = L"\\Windows\\backupfiles_1\\";
    std::filesystem::create_directories(platform::nativePath(folder));
    // The tab inside the target path is what makes this entry unwritable; the refusal must also
    // leave no journal file behind.
    EXPECT_FALSE(updater::writeJournal(folder, {{L"\\Windows\\a\tb", L"x", true, L""}}));
    EXPECT_FALSE(updater::fileExists(updater::journalPath(folder)));
    writeFile(updater::journalPath(folder), "something else\n");
    std::vector<updater::JournalEntry> read;
    EXPECT_FALSE(updater::readJournal(folder, read));
}

} // namespace
