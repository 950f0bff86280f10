// The hand-over to a new copy of the updater, against the stand-in's update server: the old copy's
// download, verification and start, and the new copy's move into place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "UpdateServerTest.h"
#include "platform/shell.h"
#include "standin/StandinProcess.h"
#include "updater/core/AutoUpdaterCore.h"
#include "updater/core/StoreVersions.h"
#include "updater/system/Handset.h"
#include "updater/system/Text.h"
#include "updater/system/Versions.h"

namespace {

using kivo::standin::harness::StandinProcess;

// Plays both sides of the updater's hand-over. As the old copy it checks for an update, then lets
// selfUpdate fetch, verify and start the new copy; as the new copy it calls relocateSelf to move
// into the old one's place. A launch hook stands in for the real program start and records what
// would have been run. The check has to come first on the same core object, since selfUpdate works
// from what the check found.
const std::wstring kUpdater = L"\\Windows\\Kivo Maps Updater.exe";
const std::wstring kNewCopy = L"\\Windows\\KivoMapsUpdater_1.0.6.0.exe";

class SelfUpdate : public UpdateServerTest {
protected:
    void SetUp() override {
        UpdateServerTest::SetUp();
        install(L"\\Windows\\Kivo Maps.exe", L"1.0.6.0");
        install(L"\\Application Data\\Kivo\\Kivo Maps\\map\\data\\map_styles.dat", L"1.0.6.0");
        install(kUpdater, L"1.0.5.0");
        // Records the request and answers with the launches field, so a test can make the start
        // fail. The lambda holds this fixture's address, which is why TearDown removes it.
        platform::setLaunchHook([this](const std::wstring& file, const std::wstring& parameters) {
            launched = file;
            launchParameters = parameters;
            return launches;
        });
    }
    void TearDown() override {
        platform::setLaunchHook(nullptr);
        UpdateServerTest::TearDown();
    }
    // Begins the content with "installed" so that a test can tell this file from a downloaded
    // copy, and ends it with the version record from which the version is read.
    void install(const std::wstring& path, const wchar_t* version) {
        writeFile(path, "installed " + updater::toUtf8(path) +
                            updater::versionRecord(updater::parseVersion(version)));
    }
    // Expects the call itself to succeed and returns what the check found; the two are separate
    // results.
    int check(AutoUpdaterCore& core) {
        std::wstring url;
        buildUpdateInfoUrl(url);
        int result = 0;
        EXPECT_EQ(core.checkForUpdate(url, &result, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
        return result;
    }

    bool launches = true;
    std::wstring launched, launchParameters;
};

TEST_F(SelfUpdate, TheNewCopyIsVerifiedAndStartedWithTheOldProcessId) {
    AutoUpdaterCore core;
    ASSERT_EQ(check(core), AutoUpdaterCore::CHECK_UPDATER_OUTDATED);
    std::wstring newPath;
    EXPECT_EQ(core.selfUpdate(nullptr, newPath, true), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    EXPECT_EQ(newPath, kNewCopy);
    EXPECT_EQ(launched, kNewCopy);
    // The parameter is this process's own id, in the same form in which relocateSelf takes it as
    // its command line.
    EXPECT_EQ(launchParameters, std::to_wstring(::getpid()));
    struct stat st {};
    ASSERT_EQ(::stat(platform::nativePath(kNewCopy).c_str(), &st), 0);
    // A downloaded file needs the owner's execute bit before it can be started.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_TRUE(readFile(kUpdater).starts_with("installed")); // the running copy is untouched
}

TEST_F(SelfUpdate, Outcomes) {
    struct Case {
        const char* name;
        std::string switches;
        bool launches;
        int outcome;
    };
    const Case cases[] = {
        {"missing file", "missing-file:KivoMapsUpdater_1.0.6.0.exe", true,
         AutoUpdaterCore::AUTOUPDATE_ERROR_DOWNLOADITEM},
        {"cut download", "cut:KivoMapsUpdater_1.0.6.0.exe", true,
         AutoUpdaterCore::AUTOUPDATE_ERROR_DOWNLOADITEM},
        {"wrong checksum", "wrong-checksum:KivoMapsUpdater_1.0.6.0.exe", true,
         AutoUpdaterCore::AUTOUPDATE_ERROR_INVALIDITEM},
        {"cannot be started", "", false, AutoUpdaterCore::AUTOUPDATE_ERROR_EXECUTEFILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the faults anew for each case. The last case passes an empty text and must get an
        // undisturbed download, or it would fail before the start is tried.
        ASSERT_EQ(standin->get("/update/control/faults?set=" + c.switches).status, 200);
        launches = c.launches;
        launched.clear();
        AutoUpdaterCore core;
        ASSERT_EQ(check(core), AutoUpdaterCore::CHECK_UPDATER_OUTDATED);
        std::wstring newPath = L"unchanged";
        EXPECT_EQ(core.selfUpdate(nullptr, newPath, false), c.outcome);
        // On failure the caller's path keeps its old value.
        EXPECT_EQ(newPath, L"unchanged");
        // The launches column serves twice. In the first three rows it is true and the failure
        // comes before the start, so nothing was recorded; in the last the hook was called and
        // refused, so the path was recorded.
        EXPECT_EQ(launched.empty(), c.launches);
        EXPECT_TRUE(readFile(kUpdater).starts_with("installed"));
    }
    // After a failure the downloaded copy stays beside the updater. A current updater: nothing to hand
    // over, nothing fetched.
    EXPECT_TRUE(updater::fileExists(kNewCopy));
    ::unlink(platform::nativePath(kNewCopy).c_str());
    install(kUpdater, L"1.0.6.0");
    AutoUpdaterCore core;
    ASSERT_EQ(check(core), AutoUpdaterCore::CHECK_UP_TO_DATE);
    std::wstring newPath;
    EXPECT_EQ(core.selfUpdate(nullptr, newPath, false), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    EXPECT_EQ(newPath, L"");
    EXPECT_FALSE(updater::fileExists(kNewCopy));
}

TEST_F(SelfUpdate, TheNewCopyTakesTheOldPlace) {
    writeFile(kNewCopy, "new copy");
    struct Case {
        const char* name;
        const wchar_t* commandLine;
        bool moves;
    };
    const Case cases[] = {
        {"no command line", L"", false},
        {"an id that is no process", L"0", true},
        {"not a number", L"-1", true},
        {"the old copy's id", L"999999", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install(kUpdater, L"1.0.5.0");
        writeFile(kNewCopy, "new copy");
        // Makes the test process appear to run from the new copy, the file that relocateSelf is to
        // move.
        platform::setModuleFileName(kNewCopy.c_str());
        AutoUpdaterCore::relocateSelf(L"Kivo Maps Updater.exe", c.commandLine);
        EXPECT_EQ(readFile(kUpdater) == "new copy", c.moves);
        // The copy is moved, not duplicated: its own name is gone exactly when the updater's place
        // holds it.
        EXPECT_EQ(updater::fileExists(kNewCopy), !c.moves);
    }
    // The last case has moved the new copy away, so the module name is set to the place where it
    // now lies.
    platform::setModuleFileName(kUpdater.c_str());
}

} // namespace

namespace {

TEST_F(SelfUpdate, ACheckLeavesTheOfferedVersionAndTheUpdatersPathInTheRegistry) {
    std::wstring value;
    AutoUpdaterCore unchecked;
    // Without a check there is no offered version to store, so the call fails and the value stays
    // absent.
    EXPECT_FALSE(updater::storeVersions(unchecked));
    EXPECT_FALSE(updater::readMapProgramValue(L"updater.app.version", value));

    AutoUpdaterCore core;
    check(core);
    platform::setModuleFileName(kNewCopy.c_str()); // a copy that could not move to its place
    EXPECT_TRUE(updater::storeVersions(core));
    platform::setModuleFileName(kUpdater.c_str());
    EXPECT_TRUE(updater::readMapProgramValue(L"updater.app.version", value));
    // The offered version is stored, not that of the installed updater, which is still 1.0.5.0.
    EXPECT_EQ(value, L"1.0.6.0");
    EXPECT_TRUE(updater::readMapProgramValue(L"updater.app.installedPath", value));
    // The stored path follows the running module, even when that is not the updater's usual place.
    EXPECT_EQ(value, kNewCopy);
}

} // namespace
