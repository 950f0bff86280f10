// The updater end to end: real processes on a fresh handset root, the boxes answered from a file and
// written down in a journal, the stand-in offering release 1.0.6.0 of the real programs.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/win.h"
#include "program_process.h"
#include "real_time.h"
#include "standin/StandinProcess.h"
#include "updater/core/StoreVersions.h"
#include "updater/system/Text.h"
#include "updater/system/Versions.h"

extern char** environ;

namespace {

using kivo::standin::harness::StandinProcess;

const std::wstring kUpdater = L"\\Windows\\Kivo Maps Updater.exe";
const std::wstring kMapProgram = L"\\Windows\\Kivo Maps.exe";
const std::wstring kNewUpdater = L"\\Windows\\KivoMapsUpdater_1.0.6.0.exe";
const std::wstring kMapStyles = L"\\Application Data\\Kivo\\Kivo Maps\\map\\data\\map_styles.dat";
const std::wstring kStarter = L"\\Windows\\Orbisto.exe";

// The journal's lines start with the box's title and message.
const std::string kNetworkQuestion =
    "무선네트워크\t무선 네트워크에 접속합니다.\t연결하기|취소\t접속 안내 띄우지 않기 체크";
const std::string kConnectionNotice = "무선네트워크\t무선 네트워크에 접속합니다.\t연결하기|취소";
const std::string kOffer = "Kivo 지도 업데이터\t최신 버전의 Kivo 지도가 있습니다.";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The programs run in real time: the limit is scaled (real_time.h).
bool waitUntil(const std::function<bool()>& done, int seconds) {
    return testsupport::waitUntil(
        done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); },
        std::chrono::seconds(seconds));
}

// The processes running the file at a native path (whoever started them).
std::vector<pid_t> processesOf(const std::string& program) {
    std::vector<pid_t> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path() / "exe", error).string() == program) {
            pids.push_back(pid_t(std::stoi(name)));
        }
    }
    return pids;
}

class UpdaterProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        standin = new StandinProcess;
        ASSERT_TRUE(standin->start({"--update-program", std::string("Kivo Maps.exe=") + KIVO_MAPS,
                                    "--update-program", std::string("Kivo Maps Updater.exe=") + KIVO_UPDATER},
                                   // it reads and digests both programs first: slow in the sanitizer builds
                                   int(testsupport::scaled(std::chrono::minutes(3)).count())));
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(standin->stop(), 0);
        delete standin;
        standin = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(standin->reset());
        switches("");
        install(kUpdater, readAll(KIVO_UPDATER), L"");
        install(kMapProgram, readAll(KIVO_MAPS), L"1.0.5.0");
        install(kMapStyles, "map styles", L"1.0.5.0");
    }
    void TearDown() override {
        for (const std::wstring& program : {kMapProgram, kUpdater, kNewUpdater}) {
            for (pid_t pid : processesOf(native(program))) {
                kill(pid, SIGKILL);
            }
        }
    }

    static void switches(const std::string& list) {
        ASSERT_EQ(standin->get("/update/control/faults?set=" + list).status, 200);
    }
    static std::string native(const std::wstring& handsetPath) { return platform::nativePath(handsetPath); }

    // A file at a handset path, executable, with a version record appended when a version is given.
    void install(const std::wstring& path, const std::string& bytes, const wchar_t* version) {
        const std::string file = native(path);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary)
            << bytes << (*version ? updater::versionRecord(updater::parseVersion(version)) : std::string());
        std::filesystem::permissions(file, std::filesystem::perms(0755));
    }
    // The updater of the release itself, as the stand-in serves it: no hand-over before the offer.
    void installCurrentUpdater() {
        const auto reply = standin->get("/update/files/KivoMapsUpdater_1.0.6.0.exe", {},
                                        int(testsupport::scaled(std::chrono::seconds(30)).count()));
        ASSERT_EQ(reply.status, 200);
        install(kUpdater, reply.body, L"");
    }
    std::wstring versionOf(const std::wstring& path) {
        std::wstring text;
        return updater::versionText(updater::fileVersionNumber(path, text));
    }

    // Runs a program of the handset headless with the boxes answered from answers; the exit code, or
    // -1000 when it did not end in time.
    int run(const std::wstring& program, const std::string& answers, std::vector<std::string> args = {}) {
        std::ofstream(root + "/answers.txt") << answers;
        std::vector<std::string> env = {
            "KIVO_HANDSET_ROOT=" + root,
            "KIVO_STANDIN=" + standin->host(),
            "KIVO_UPDATER_ANSWERS=" + root + "/answers.txt",
            "KIVO_UPDATER_JOURNAL=" + root + "/journal.txt",
            "KIVO_UPDATER_TRACE=1",
        };
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            if (!var.starts_with("KIVO_") && !var.starts_with("DISPLAY=") &&
                !var.starts_with("WAYLAND_DISPLAY=")) {
                env.push_back(var);
            }
        }
        args.insert(args.begin(), native(program));
        std::vector<char*> argv, envp;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (root + "/trace.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            return -1;
        }
        return testsupport::waitForExit(pid, 120);
    }
    // Until no updater runs any more (a new copy outlives the one that started it).
    bool updatersEnded() {
        return waitUntil(
            [&] { return processesOf(native(kUpdater)).empty() && processesOf(native(kNewUpdater)).empty(); },
            120);
    }
    bool mapProgramRuns(int seconds = 10) {
        return waitUntil([&] { return !processesOf(native(kMapProgram)).empty(); }, seconds);
    }
    std::vector<std::string> journal() {
        std::vector<std::string> lines;
        std::ifstream in(root + "/journal.txt");
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    bool checkedForUpdates() {
        for (const std::string& target : standin->log().targets()) {
            if (target.find("updateInfo.xml") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    DWORD registryDword(const wchar_t* name) {
        HKEY key = nullptr;
        DWORD value = 0xFFFF, size = sizeof value;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, updater::kMapProgramKey, 0, 0, &key) == ERROR_SUCCESS) {
            RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }

    static inline StandinProcess* standin = nullptr;
    testsupport::TempHandset handset{testsupport::RealClock{}}; // the programs keep real time
    const std::string root = handset.root();
};

TEST_F(UpdaterProgram, ReplacesItselfThenUpdatesAndStartsTheNewMapProgram) {
    ASSERT_EQ(run(kUpdater, "button1\nbutton1\n"), 0); // connect; then the new copy's offer: update
    ASSERT_TRUE(updatersEnded());
    ASSERT_TRUE(mapProgramRuns());
    const std::vector<std::string> boxes = journal();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], kNetworkQuestion);
    EXPECT_TRUE(boxes[1].starts_with(kOffer)) << boxes[1];
    // The new copy took the old one's place and installed the release.
    EXPECT_EQ(versionOf(kUpdater), L"1.0.6.0");
    EXPECT_FALSE(std::filesystem::exists(native(kNewUpdater)));
    EXPECT_EQ(versionOf(kMapProgram), L"1.0.6.0");
    EXPECT_EQ(versionOf(kMapStyles), L"1.0.6.0");
    std::wstring value;
    EXPECT_TRUE(updater::readMapProgramValue(L"updater.app.version", value));
    EXPECT_EQ(value, L"1.0.6.0");
    EXPECT_TRUE(updater::readMapProgramValue(L"updater.app.installedPath", value));
    EXPECT_EQ(value, kUpdater);
    const std::string trace = readAll(root + "/trace.txt");
    EXPECT_NE(trace.find("ProgressDialog::OnInitDialog"), std::string::npos);
    EXPECT_EQ(registryDword(L"updater.app.usenetwork"), 0u);
}

TEST_F(UpdaterProgram, YieldsToARunningMapProgram) {
    // A map program that stays up until it is closed.
    std::ofstream(root + "/map.txt") << "wait 60000\nquit\n";
    std::vector<std::string> args = {native(kMapProgram), "--headless", "--script", root + "/map.txt"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const std::string rootVar = "KIVO_HANDSET_ROOT=" + root;
    std::vector<char*> env = {const_cast<char*>(rootVar.c_str()), nullptr};
    pid_t map = 0;
    ASSERT_EQ(posix_spawn(&map, argv[0], nullptr, nullptr, argv.data(), env.data()), 0);
    ASSERT_TRUE(waitUntil([] { return FindWindowW(L"KIVO_MAP_MAIN", nullptr) != nullptr; }, 60));

    EXPECT_EQ(run(kUpdater, "button1\nbutton1\n"), 0);
    EXPECT_TRUE(journal().empty()); // no question
    EXPECT_FALSE(checkedForUpdates());
    EXPECT_EQ(versionOf(kMapProgram), L"1.0.5.0");

    PostMessageW(FindWindowW(L"KIVO_MAP_MAIN", nullptr), WM_CLOSE, 0, 0);
    int status = -1;
    EXPECT_TRUE(waitUntil([&] { return waitpid(map, &status, WNOHANG) == map; }, 60));
    // With the map program gone the updater goes on.
    installCurrentUpdater();
    EXPECT_EQ(run(kUpdater, "button1\nbutton2\n"), 0); // connect; decline the offer
    EXPECT_EQ(journal().size(), 2u);
    EXPECT_TRUE(checkedForUpdates());
}

TEST_F(UpdaterProgram, TheNetworkQuestion) {
    installCurrentUpdater();
    // Refused: nothing is fetched and the map program is not started.
    EXPECT_EQ(run(kUpdater, "button2\n"), 0);
    EXPECT_EQ(journal(), std::vector<std::string>{kNetworkQuestion});
    EXPECT_FALSE(checkedForUpdates());
    EXPECT_FALSE(mapProgramRuns(1));
    EXPECT_EQ(registryDword(L"updater.app.usenetwork"), 0xFFFFu);

    // Accepted with "do not ask again": the check runs; the offer declined starts the installed program.
    std::filesystem::remove(root + "/journal.txt");
    EXPECT_EQ(run(kUpdater, "button1 checked\nbutton2\n"), 0);
    EXPECT_EQ(registryDword(L"updater.app.usenetwork"), 1u);
    EXPECT_TRUE(journal().back().starts_with(kOffer));
    EXPECT_TRUE(mapProgramRuns());
    for (pid_t pid : processesOf(native(kMapProgram))) {
        kill(pid, SIGKILL);
    }
    EXPECT_EQ(versionOf(kMapProgram), L"1.0.5.0");

    // From then on no question: accepting the offer shows the connection notice once, without check box.
    std::filesystem::remove(root + "/journal.txt");
    EXPECT_EQ(run(kUpdater, "button1\nbutton1\n"), 0);
    const std::vector<std::string> boxes = journal();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].starts_with(kOffer));
    EXPECT_EQ(boxes[1], kConnectionNotice);
    EXPECT_TRUE(mapProgramRuns());
    EXPECT_EQ(versionOf(kMapProgram), L"1.0.6.0");
}

// What the handset reports decides the first box: none with the radio off but a notice, the question in
// the words of the model's class, or none at all on Wi-Fi.
TEST_F(UpdaterProgram, TheHandsetsStateDecidesTheFirstBox) {
    installCurrentUpdater();
    struct Case {
        const char* name;
        const wchar_t* key;
        const wchar_t* value;
        DWORD number;        // for a DWORD value
        const wchar_t* text; // for a text value
        std::string answers;
        std::string firstBox; // the start of its journal line
        bool checks;
    };
    const Case cases[] = {
        {"radio off", L"System\\State\\Phone", L"Status", 0x10, nullptr, "button1\n",
         "Kivo 지도 업데이터\t네트워크에 연결 할 수 없습니다.\t확인", false},
        {"model of class 2", L"Ident", L"OrigName", 0, L"BM-M7200", "button2\n",
         "무선네트워크\t네트워크에 접속합니다. 가입 하신 요금제에 따라 별도 과금이 될 수 있습니다.", false},
        {"Wi-Fi up", L"System\\State\\Hardware", L"Wifi", 0x10, nullptr, "button2\n", kOffer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(standin->reset());
        std::filesystem::remove(root + "/journal.txt");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, c.key, 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (c.text) {
            const std::wstring text = c.text;
            RegSetValueExW(key, c.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           DWORD(text.size() + 1) * 2);
        } else {
            RegSetValueExW(key, c.value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.number),
                           sizeof c.number);
        }
        EXPECT_EQ(run(kUpdater, c.answers), 0);
        const DWORD zero = 0;
        if (c.text) {
            RegSetValueExW(key, c.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), 2);
        } else {
            RegSetValueExW(key, c.value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
        }
        RegCloseKey(key);
        const std::vector<std::string> boxes = journal();
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.front().starts_with(c.firstBox)) << boxes.front();
        EXPECT_EQ(checkedForUpdates(), c.checks);
        if (!c.checks) {
            EXPECT_FALSE(mapProgramRuns(1)); // the radio's notice and a refusal end the updater
        }
        for (pid_t pid : processesOf(native(kMapProgram))) {
            kill(pid, SIGKILL);
        }
    }
}

// Every failure shows its message, leaves the installation as it was, and its answer starts the map
// program that is installed.
TEST_F(UpdaterProgram, FailuresShowTheirMessageAndLeaveTheInstallationAlone) {
    installCurrentUpdater();
    struct Case {
        const char* name;
        std::string switches;
        std::string answers; // after "connect"
        std::string message; // the start of the last box's journal line
    };
    const Case cases[] = {
        {"nothing offered", "no-items", "button1\n", "Kivo 지도 업데이터\t최신버전을 체크 할 수 없습니다."},
        {"server error", "server-error", "button1\n", "업데이트 서버 에러\t"},
        {"missing download", "missing-file:KivoMaps_1.0.6.0.exe", "button1\nbutton2\n",
         "Kivo 지도 업데이터\t업데이트파일을 다운로드 할 수 없습니다."},
        {"cut download", "cut:map_styles_1.0.6.0.dat", "button1\nbutton2\n",
         "Kivo 지도 업데이터\t업데이트파일을 다운로드 할 수 없습니다."},
        {"wrong checksum", "wrong-checksum:KivoMaps_1.0.6.0.exe", "button1\nbutton2\n",
         "Kivo 지도 업데이터\t다운로드 받은 파일이 손상되었거나 최신 버전과 일치하지 않습니다."},
    };
    const std::string mapBefore = readAll(native(kMapProgram));
    const std::string stylesBefore = readAll(native(kMapStyles));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switches(c.switches);
        std::filesystem::remove(root + "/journal.txt");
        EXPECT_EQ(run(kUpdater, "button1\n" + c.answers), 0);
        const std::vector<std::string> boxes = journal();
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().starts_with(c.message)) << boxes.back();
        EXPECT_TRUE(mapProgramRuns());
        for (pid_t pid : processesOf(native(kMapProgram))) {
            kill(pid, SIGKILL);
        }
        EXPECT_TRUE(readAll(native(kMapProgram)) == mapBefore);
        EXPECT_EQ(readAll(native(kMapStyles)), stylesBefore);
    }
}

TEST_F(UpdaterProgram, TheStarterStartsTheInstalledUpdaterAndNothingElse) {
    install(kStarter, readAll(KIVO_STARTER), L"");
    installCurrentUpdater();
    // The updater it starts asks its network question (an empty command line) and is refused.
    EXPECT_EQ(run(kStarter, "button2\n"), 0);
    EXPECT_TRUE(waitUntil([&] { return !journal().empty(); }, 60));
    EXPECT_TRUE(updatersEnded());
    EXPECT_EQ(journal(), std::vector<std::string>{kNetworkQuestion});
    EXPECT_FALSE(mapProgramRuns(1));

    // Without the updater it ends at once and starts nothing.
    std::filesystem::remove(native(kUpdater));
    std::filesystem::remove(root + "/journal.txt");
    EXPECT_EQ(run(kStarter, "button2\n"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(mapProgramRuns(1));
}

} // namespace
