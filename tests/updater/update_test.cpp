// The update against the stand-in's update server: the installed files after every outcome, injected
// failures of the file moves, and real kills of an updating process at every step with the next start's
// recovery.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "UpdateServerTest.h"
#include "platform/fs.h"
#include "platform/urlmon.h"
#include "standin/StandinProcess.h"
#include "updater/core/AutoUpdaterCore.h"
#include "updater/core/UpdateJournal.h"
#include "updater/system/Handset.h"
#include "updater/system/Text.h"
#include "updater/system/Versions.h"

namespace {

using kivo::standin::harness::StandinProcess;

class Listener : public DownloadListener {
public:
    std::string calls;
    int killAtProgress = -1; // raise SIGKILL at this progress report
    int reports = 0;
    void onBegin(const std::wstring&, const std::wstring& path) override {
        calls += "begin " + updater::toUtf8(updater::fileNameOf(path)) + ";";
    }
    HRESULT onProgress(ULONG, ULONG, ULONG status, LPCWSTR) override {
        if (reports++ == killAtProgress) {
            ::raise(SIGKILL);
        }
        if (status == BINDSTATUS_ENDDOWNLOADDATA) {
            calls += "done;";
        }
        return S_OK;
    }
    void onEnd(const std::wstring&, const std::wstring&, HRESULT result) override {
        calls += "end " + std::to_string(result) + ";";
    }
};

const std::wstring kMap = L"\\Windows\\Kivo Maps.exe";
const std::wstring kUpdater = L"\\Windows\\Kivo Maps Updater.exe";
const std::wstring kStyles = L"\\Application Data\\Kivo\\Kivo Maps\\map\\data\\map_styles.dat";

// Where an updating process is killed (see AKilledUpdateIsFinishedOrUndoneByTheNextStart).
struct KillPoint {
    int progressReport = -1; // -1: not during the downloads
    int move = -1;           // -1: not at a move of the install
    int delayUs = -1;        // -1: not killed from outside
};

class Update : public UpdateServerTest {
protected:
    void SetUp() override {
        UpdateServerTest::SetUp();
        install(kMap, "1.0.5.0");
        install(kUpdater, "1.0.6.0"); // current: the update is not the updater's own
        install(kStyles, "1.0.5.0");
        before = snapshot();
    }
    void install(const std::wstring& path, const char* version) {
        writeFile(path, "installed " + updater::toUtf8(path) + "\n" +
                            updater::versionRecord(updater::parseVersion(updater::fromUtf8(version))));
    }
    // Every file below the root with its bytes.
    std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> files;
        for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                files[e.path().string().substr(root.size())] =
                    std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return files;
    }
    std::unique_ptr<AutoUpdaterCore> checkedCore(AutoUpdaterCore::Move move = {},
                                                 AutoUpdaterCore::FreeSpace free = {}) {
        auto core = std::make_unique<AutoUpdaterCore>(AutoUpdaterCore::Fetch{}, move, free);
        std::wstring url;
        buildUpdateInfoUrl(url);
        int result = 0;
        EXPECT_EQ(core->checkForUpdate(url, &result, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
        EXPECT_EQ(result, AutoUpdaterCore::CHECK_UPDATE_OFFERED);
        return core;
    }
    bool isNew(const std::wstring& path) {
        std::wstring text;
        return updater::fileVersionNumber(path, text) == updater::parseVersion(L"1.0.6.0") &&
               readFile(path).starts_with("kivo-standin update fixture:");
    }
    std::wstring itemUrl(AutoUpdaterCore& core, size_t i) {
        return core.reader()->result()->items[i]->fileUrl;
    }
    bool workFoldersGone() {
        return !updater::fileExists(L"\\Windows\\backupfiles_1.0.5.0") &&
               !updater::fileExists(L"\\Windows\\installfiles_1.0.6.0");
    }

    void runKilled(const KillPoint& point);

    std::map<std::string, std::string> before;
};

// A move that fails from its nth call on (counting from 0), or fails only at the nth.
AutoUpdaterCore::Move failingMove(int failAt, bool fromThenOn, int* calls) {
    return [=](const std::wstring& from, const std::wstring& to) {
        const int call = (*calls)++;
        if (call == failAt || (fromThenOn && call > failAt)) {
            return false;
        }
        return MoveFileW(from.c_str(), to.c_str()) != FALSE;
    };
}

TEST_F(Update, ReplacesEveryOutdatedFileAndRemovesTheWorkFolders) {
    ::chmod(platform::nativePath(kMap).c_str(), 0755);
    ::chmod(platform::nativePath(kStyles).c_str(), 0640);
    Listener listener;
    auto core = checkedCore();
    core->setListener(&listener);
    EXPECT_EQ(core->update(), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    EXPECT_TRUE(isNew(kMap));
    EXPECT_TRUE(isNew(kStyles));
    EXPECT_EQ(readFile(kUpdater), before["/Windows/Kivo Maps Updater.exe"]);
    EXPECT_TRUE(workFoldersGone());
    // The new files keep the permissions of those they replace: the program stays runnable.
    struct stat st {};
    ASSERT_EQ(::stat(platform::nativePath(kMap).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat(platform::nativePath(kStyles).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(listener.calls,
              "begin KivoMaps_1.0.6.0.exe;done;end 0;begin map_styles_1.0.6.0.dat;done;end 0;");
}

TEST_F(Update, AFileAlreadyDownloadedIsNotFetchedAgain) {
    Listener listener;
    auto core = checkedCore();
    core->setListener(&listener);
    ASSERT_TRUE(core->prepareFolders());
    const std::wstring name = L"\\Windows\\installfiles_1.0.6.0\\KivoMaps_1.0.6.0.exe";
    ASSERT_EQ(URLDownloadToFileW(nullptr, itemUrl(*core, 0).c_str(), name.c_str(), 0, nullptr), S_OK);
    standin->reset();
    EXPECT_EQ(core->update(), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    EXPECT_EQ(listener.calls.substr(0, 40), "begin KivoMaps_1.0.6.0.exe;done;end 0;be");
    int fetched = 0;
    for (const auto& r : standin->log().requests) {
        fetched += r.target.find("KivoMaps_1.0.6.0.exe") != std::string::npos;
    }
    EXPECT_EQ(fetched, 0);
    EXPECT_TRUE(isNew(kMap));
}

TEST_F(Update, AFailedDownloadOrVerificationInstallsNothing) {
    struct Case {
        const char* name;
        std::string switches;
        int outcome;
    };
    const Case cases[] = {
        {"wrong checksum of the second file", "wrong-checksum:map_styles_1.0.6.0.dat",
         AutoUpdaterCore::AUTOUPDATE_ERROR_INVALIDITEM},
        {"cut download", "cut:KivoMaps_1.0.6.0.exe", AutoUpdaterCore::AUTOUPDATE_ERROR_DOWNLOADITEM},
        {"missing file", "missing-file:map_styles_1.0.6.0.dat",
         AutoUpdaterCore::AUTOUPDATE_ERROR_DOWNLOADITEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switches(c.switches);
        auto core = checkedCore();
        EXPECT_EQ(core->update(), c.outcome);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(workFoldersGone());
    }
}

TEST_F(Update, AFailedMoveRestoresEveryFileByteForByte) {
    // Moves in order: keep the map program, place it, keep the data file, place it.
    for (int failAt = 0; failAt < 4; ++failAt) {
        SCOPED_TRACE(failAt);
        int calls = 0;
        auto core = checkedCore(failingMove(failAt, false, &calls));
        EXPECT_EQ(core->update(), AutoUpdaterCore::AUTOUPDATE_ERROR_INSTALL);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(workFoldersGone());
    }
}

TEST_F(Update, AFailedRestoreKeepsTheBackupForTheNextStart) {
    int calls = 0;
    // The data file cannot be placed, and nothing can be moved back.
    auto core = checkedCore(failingMove(3, true, &calls));
    EXPECT_EQ(core->update(), AutoUpdaterCore::AUTOUPDATE_ERROR_RESTORE);
    EXPECT_TRUE(updater::fileExists(L"\\Windows\\backupfiles_1.0.5.0\\update.journal"));
    EXPECT_TRUE(updater::fileExists(L"\\Windows\\backupfiles_1.0.5.0\\Kivo Maps.exe"));
    EXPECT_FALSE(updater::fileExists(L"\\Windows\\installfiles_1.0.6.0"));
    EXPECT_TRUE(AutoUpdaterCore::recoverInterruptedUpdate());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(workFoldersGone());
    EXPECT_TRUE(AutoUpdaterCore::recoverInterruptedUpdate()); // nothing left to do
}

TEST_F(Update, DiskSpaceAndWorkFolders) {
    ULONGLONG free = 0;
    bool answers = true;
    auto space = [&](ULONGLONG& bytes) {
        bytes = free;
        return answers;
    };
    auto core = checkedCore({}, space);
    ULONGLONG sizes = 0;
    for (UpdateItem* item : core->reader()->result()->items) {
        sizes += item->state != UpdateItem::kCurrent ? ULONGLONG(item->fileSize) : 0;
    }
    free = sizes + 1048576; // exactly enough
    EXPECT_TRUE(core->checkDiskSpace());
    free -= 1;
    EXPECT_FALSE(core->checkDiskSpace());
    EXPECT_EQ(core->update(), AutoUpdaterCore::AUTOUPDATE_ERROR_DISKSPACE);
    EXPECT_EQ(snapshot(), before);
    answers = false; // the platform cannot tell
    EXPECT_TRUE(core->checkDiskSpace());
    // Without a check there is nothing to measure.
    AutoUpdaterCore unchecked;
    EXPECT_FALSE(unchecked.checkDiskSpace());
    EXPECT_EQ(unchecked.update(), AutoUpdaterCore::AUTOUPDATE_ERROR_DISKSPACE);
}

TEST_F(Update, NothingOutdatedMovesNothing) {
    install(kMap, "1.0.6.0");
    install(kStyles, "1.0.6.0");
    const auto current = snapshot();
    AutoUpdaterCore core;
    std::wstring url;
    buildUpdateInfoUrl(url);
    int result = 0;
    ASSERT_EQ(core.checkForUpdate(url, &result, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    ASSERT_EQ(result, AutoUpdaterCore::CHECK_UP_TO_DATE);
    EXPECT_EQ(core.update(), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    EXPECT_EQ(snapshot(), current);
}

// A real process runs the update and is killed with SIGKILL: at a progress report of the downloads, at
// one of the file moves of the install, or from outside after a delay (any step at all). The next start
// then finds either the finished update or the previous files, byte for byte.

void Update::runKilled(const KillPoint& point) {
    SCOPED_TRACE(testing::Message() << "report " << point.progressReport << " move " << point.move
                                    << " delay " << point.delayUs);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Listener listener;
        listener.killAtProgress = point.progressReport;
        int calls = 0;
        AutoUpdaterCore::Move move = [&](const std::wstring& from, const std::wstring& to) {
            if (calls++ == point.move) {
                ::raise(SIGKILL);
            }
            return MoveFileW(from.c_str(), to.c_str()) != FALSE;
        };
        AutoUpdaterCore worker(AutoUpdaterCore::Fetch{}, move);
        std::wstring url;
        buildUpdateInfoUrl(url);
        int result = 0;
        worker.checkForUpdate(url, &result, 0);
        worker.setListener(&listener);
        ::_exit(worker.update() == AutoUpdaterCore::AUTOUPDATE_SUCCESS ? 0 : 1);
    }
    if (point.delayUs >= 0) {
        ::usleep(useconds_t(point.delayUs));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    EXPECT_TRUE(AutoUpdaterCore::recoverInterruptedUpdate());
    if (!killed || (isNew(kMap) && isNew(kStyles))) {
        EXPECT_TRUE(isNew(kMap) && isNew(kStyles));
        // A kill at a move of the install always comes before the update is complete.
        EXPECT_FALSE(killed && point.move >= 0);
    } else {
        auto now = snapshot();
        for (const auto& [path, bytes] : before) {
            EXPECT_EQ(now[path], bytes) << path;
        }
    }
    // Back to the start for the next run.
    std::filesystem::remove_all(platform::nativePath(L"\\Windows\\installfiles_1.0.6.0"));
    std::filesystem::remove_all(platform::nativePath(L"\\Windows\\backupfiles_1.0.5.0"));
    install(kMap, "1.0.5.0");
    install(kStyles, "1.0.5.0");
}

TEST_F(Update, AKilledUpdateIsFinishedOrUndoneByTheNextStart) {
    for (int report = 0; report < 8; ++report) {
        runKilled({report, -1, -1});
    }
    for (int move = 0; move < 5; ++move) { // the fifth is never reached: that run finishes
        runKilled({-1, move, -1});
    }
}

// Kill points chosen at random: KIVO_KILL_TRIALS runs (10 unless set; tests/updater/kill-trials runs
// 100), from the seed KIVO_KILL_SEED when given.
TEST_F(Update, KilledAtRandomPoints) {
    const char* trials = std::getenv("KIVO_KILL_TRIALS");
    const char* seedText = std::getenv("KIVO_KILL_SEED");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    const int count = trials ? std::atoi(trials) : 10;
    std::mt19937 random(seed);
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE(testing::Message() << "KIVO_KILL_SEED=" << seed);
    for (int i = 0; i < count; ++i) {
        KillPoint point;
        switch (random() % 3) {
        case 0:
            point.progressReport = int(random() % 12);
            break;
        case 1:
            point.move = int(random() % 4);
            break;
        default:
            point.delayUs = int(random() % 40000);
        }
        runKilled(point);
    }
}

} // namespace

// The offered files are installed and started, and the description carries their digests itself: only
// files on the update host are fetched.
TEST(UpdateHostFiles, OnlyTheUpdateHostsFilesAreFetched) {
    const std::wstring host = updateHosts()[0].name.substr(0, updateHosts()[0].name.find(L'/'));
    struct Case {
        std::wstring url;
        bool allowed;
    };
    const Case cases[] = {
        {L"http://" + host + L"/update/files/a.bin", true},
        {L"https://" + host + L"/files/a.bin", true},
        {L"HTTP://" + host + L"/files/a.bin", false}, // the scheme as the description gives it
        {L"http://127.0.0.2:9/update/files/a.bin", false},
        {L"http://" + host + L".example/files/a.bin", false},
        {L"http://user@" + host + L"/files/a.bin", false},
        {L"ftp://" + host + L"/files/a.bin", false},
        {L"file:///etc/passwd", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isFromUpdateHost(c.url), c.allowed) << std::string(c.url.begin(), c.url.end());
    }
    AutoUpdaterCore core;
    EXPECT_EQ(core.downloadItem(L"http://127.0.0.2:9/files/a.bin", L"\\Windows\\a.bin"), E_ACCESSDENIED);
    EXPECT_FALSE(updater::fileExists(L"\\Windows\\a.bin"));
}
