// Processes of our programs: the snapshot lists only them, and they are found and ended by name.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "UpdaterRoot.h"
#include "platform/toolhelp.h"
#include "real_time.h"
#include "updater/system/Processes.h"

// Starts real child processes from the system's sleep program and checks how the process snapshot,
// OpenProcess and the updater's find and end functions treat them. A child counts as ours when its
// file lies at a handset path under the test's root, or when it has the host name of a built
// program and the same handset root in its environment. Tests install a copy, start it, wait until
// the snapshot lists it, and only then look for it or end it. Each Child object owns its process
// and reaps it, which also yields the proof of how it ended.
extern char** environ;

namespace {

// A child process that sleeps, run from a copy of the system's sleep program.
struct Child {
    pid_t pid = -1;
    // Ends and collects the process even when a failed assertion leaves the test early. The check
    // for a positive pid matters: kill() with -1 would signal every process it may reach, and with
    // 0 the test's own process group.
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // How the child ended: the exit status, or 128 + the signal.
    int reap() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Once reaped, the number may be given to another process, so it is forgotten here and the
        // destructor has nothing left to signal.
        pid = -1;
        // A killed child gives 128 + 9 = 137 for SIGKILL, while a sleep that ran to its end gives
        // 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

std::vector<std::pair<DWORD, std::wstring>> snapshot() {
    std::vector<std::pair<DWORD, std::wstring>> out;
    HANDLE s = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
    EXPECT_NE(s, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W e{};
    // The size has to be set before the first call, which checks it; SnapshotListsOnlyOurPrograms
    // shows the refusal of a size that doesn't fit.
    e.dwSize = sizeof e;
    for (BOOL more = Process32FirstW(s, &e); more; more = Process32NextW(s, &e)) {
        out.emplace_back(e.th32ProcessID, e.szExeFile);
    }
    // The loop stops on an error just as it does at the end of the list, and only the last error
    // tells the two apart. It is read before the handle is closed, since that call could change
    // it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    CloseToolhelp32Snapshot(s);
    return out;
}

bool listed(pid_t pid) {
    for (const auto& [id, name] : snapshot()) {
        if (id == DWORD(pid)) {
            return true;
        }
    }
    return false;
}

class OurProcesses : public UpdaterRootTest {
protected:
    // Starts "sleep seconds" from a program file at a handset path (or a host path when native).
    void start(Child& child, const std::string& program, const char* seconds, bool waitListed = true) {
        const char* argv[] = {program.c_str(), seconds, nullptr};
        // A failed ASSERT_EQ returns from this helper only; the calling test goes on.
        ASSERT_EQ(
            ::posix_spawn(&child.pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ),
            0);
        // Until the child has replaced its program it still runs ours.
        if (waitListed) {
            testsupport::waitUntil([&] { return listed(child.pid); });
        }
    }
    std::string install(const std::wstring& handsetPath) {
        const std::string native = platform::nativePath(handsetPath);
        std::filesystem::create_directories(std::filesystem::path(native).parent_path());
        // Without options copy_file throws if the file is already there, so a test can install
        // each path only once. The host path is returned because posix_spawn needs that, not the
        // handset path.
        std::filesystem::copy_file("/bin/sleep", native);
        return native;
    }
};

TEST_F(OurProcesses, SnapshotListsOnlyOurPrograms) {
    Child ours, other;
    start(ours, install(L"\\Program Files\\Kivo Maps\\Kivo Maps.exe"), "30");
    // Passes false because this child is never to be listed, so there is nothing to wait for. The
    // pause that follows gives it time to become the sleep program.
    start(other, "/bin/sleep", "30", false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    bool found = false;
    for (const auto& [id, name] : snapshot()) {
        EXPECT_NE(id, DWORD(other.pid));
        // The test's own process is not one of our programs either.
        EXPECT_NE(id, GetCurrentProcessId());
        if (id == DWORD(ours.pid)) {
            found = true;
            EXPECT_EQ(name, L"Kivo Maps.exe");
        }
    }
    EXPECT_TRUE(found);

    // A process that isn't ours can't be opened, so terminateProcessById has to fail on it as well
    // and leave it running.
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, DWORD(other.pid)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0), nullptr);
    EXPECT_FALSE(updater::terminateProcessById(DWORD(other.pid)));
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_EQ(::kill(other.pid, 0), 0); // still running

    PROCESSENTRY32W shortEntry{};
    shortEntry.dwSize = 564;
    HANDLE s = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_FALSE(Process32FirstW(s, &shortEntry));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_LENGTH));
    CloseHandle(s);

    // Our built programs count by their host names too.
    EXPECT_EQ(platform::handsetProgramName("/opt/kivo/bin/kivo-maps-updater"), L"Kivo Maps Updater.exe");
    EXPECT_EQ(platform::handsetProgramName("/usr/bin/sleep"), L"");
}

TEST_F(OurProcesses, BuiltProgramsCountOnTheirOwnHandsetOnly) {
    // A built program outside the root, run once on this handset root and once on another one.
    const std::string bin = root + "-bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file("/bin/sleep", bin + "/kivo-maps");
    const std::string program = bin + "/kivo-maps";
    // The two environments differ only in the handset root, so the root alone decides which child
    // is found. Each child gets this one variable and nothing else of the test's environment.
    std::string here = "KIVO_HANDSET_ROOT=" + root, elsewhere = "KIVO_HANDSET_ROOT=" + bin;
    char* hereEnv[] = {here.data(), nullptr};
    char* elsewhereEnv[] = {elsewhere.data(), nullptr};
    const char* argv[] = {program.c_str(), "30", nullptr};
    Child ours, other;
    ASSERT_EQ(::posix_spawn(&ours.pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), hereEnv),
              0);
    ASSERT_EQ(
        ::posix_spawn(&other.pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), elsewhereEnv),
        0);
    testsupport::waitUntil([&] { return listed(ours.pid); });
    std::vector<DWORD> ids;
    ASSERT_TRUE(updater::findProcessByName(L"Kivo Maps.exe", ids));
    // Compares the whole list, so the child with the other root must be absent as well as ours
    // present.
    EXPECT_EQ(ids, std::vector<DWORD>{DWORD(ours.pid)});
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, DWORD(other.pid)), nullptr);
    std::error_code error;
    // The folder lies beside the root, not in it, and is removed here. The error code overload
    // keeps a failed removal from throwing.
    std::filesystem::remove_all(bin, error);
}

TEST_F(OurProcesses, FoundByNameWithoutRegardToCase) {
    Child a, b;
    start(a, install(L"\\Windows\\Kivo Maps Updater.exe"), "30");
    start(b, install(L"\\Program Files\\Kivo Maps\\Kivo Maps.exe"), "30");
    std::vector<DWORD> ids;
    ASSERT_TRUE(updater::findProcessByName(L"kivo maps updater.EXE", ids));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], DWORD(a.pid));
    ids.clear();
    // An empty name is an error, whereas a name that nothing runs under succeeds with an empty
    // list.
    EXPECT_FALSE(updater::findProcessByName(L"", ids));
    EXPECT_TRUE(updater::findProcessByName(L"Orbisto.exe", ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(updater::terminateProcessesByName(L"Orbisto.exe")); // none runs
    // An empty list of ids fails, unlike a name that no process has.
    EXPECT_FALSE(updater::terminateProcesses({}));

    ids = {DWORD(a.pid), DWORD(b.pid)};
    EXPECT_TRUE(updater::terminateProcesses(ids));
    EXPECT_EQ(a.reap(), 128 + SIGKILL);
    EXPECT_EQ(b.reap(), 128 + SIGKILL);
}

TEST_F(OurProcesses, EndingWaitsForAProcessThatEndsByItself) {
    const std::string program = install(L"\\Windows\\Kivo Maps Updater.exe");
    Child quick, stuck;
    start(quick, program, "0.5");
    start(stuck, program, "30");
    ASSERT_TRUE(listed(quick.pid));
    // The child sleeps for half a second, so it is still running at the call and ends while
    // endProcessById waits for it.
    EXPECT_TRUE(updater::endProcessById(DWORD(quick.pid)));
    EXPECT_EQ(quick.reap(), 0); // ended on its own, not terminated

    // Keeps the id, because reap() resets the pid and the last check needs the number of a process
    // that is gone.
    const DWORD stuckId = DWORD(stuck.pid);
    EXPECT_TRUE(updater::terminateProcessesByName(L"Kivo Maps Updater.exe"));
    EXPECT_EQ(stuck.reap(), 128 + SIGKILL);
    // A process that is gone counts as ended.
    EXPECT_TRUE(updater::endProcessById(stuckId));
}

TEST_F(OurProcesses, HandleOfAnEndedProcess) {
    Child child;
    start(child, install(L"\\Windows\\Kivo Maps.exe"), "30");
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, DWORD(child.pid));
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    // A timeout of 0 only polls: the process is still running, so the answer is WAIT_TIMEOUT.
    EXPECT_EQ(WaitForSingleObject(process, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(TerminateProcess(process, 7));
    EXPECT_EQ(WaitForSingleObject(process, 5000), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    // The handle reports the code given to TerminateProcess, although the system itself records a
    // death by signal, as reap() shows below.
    EXPECT_EQ(code, 7u);
    // An ended process can't be terminated again, and the attempt must not replace the code 7.
    EXPECT_FALSE(TerminateProcess(process, 0));
    EXPECT_TRUE(CloseHandle(process));
    // The child can still be reaped here, so waiting on the handle must not have collected it;
    // otherwise waitpid would find no child and reap() would return 0.
    EXPECT_EQ(child.reap(), 128 + SIGKILL);
}

} // namespace
