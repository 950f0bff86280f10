// Downloads with progress from the stand-in's update server, and the update description it serves.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UpdateServerTest.h"
#include "platform/urlmon.h"
#include "real_time.h"
#include "standin/StandinProcess.h"
#include "updater/description/UpdateInfoReader.h"
#include "updater/system/Handset.h"
#include "updater/system/Md5.h"
#include "updater/system/Text.h"
#include "updater/system/Versions.h"

// POSIX leaves it to the program to declare this; posix_spawn needs it to pass the environment on
// to the child.
extern char** environ;

namespace {

using kivo::standin::harness::StandinProcess;

// Records the progress reports; aborts at a chosen report.
class RecordingCallback : public IBindStatusCallback {
public:
    // One progress call as it arrived; the status tells connecting, beginning, data and end apart.
    struct Report {
        ULONG progress, max, status;
    };
    std::vector<Report> reports;
    // Index of the report to answer with E_ABORT, counted from 0. The default of -1 matches no
    // index, so the download runs through.
    int abortAt = -1;
    int starts = 0, stops = 0;
    HRESULT stopResult = S_OK;

    // The object lives on the test's stack, so the reference count is not real: the calls return a
    // fixed 1 and nothing is deleted.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Not implemented is an accepted answer here; the download goes on regardless.
    HRESULT OnStartBinding(DWORD, IBinding*) override {
        ++starts;
        return E_NOTIMPL;
    }
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT OnProgress(ULONG progress, ULONG max, ULONG status, LPCWSTR) override {
        reports.push_back({progress, max, status});
        // The report has already been stored, so its own index is the size less one. With abortAt
        // 3 the fourth report is stored and then refused.
        return int(reports.size()) - 1 == abortAt ? E_ABORT : S_OK;
    }
    HRESULT OnStopBinding(HRESULT result, LPCWSTR) override {
        ++stops;
        // Kept apart from the return value of the download so that a test can check that both tell
        // the same story.
        stopResult = result;
        return S_OK;
    }
    HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }
};

class UpdateServer : public UpdateServerTest {
protected:
    std::wstring fileUrl(const std::string& name) {
        return updater::fromUtf8(standin->url("/update/files/" + name));
    }
    // Fetches and parses the description the updater would ask for.
    UpdateInfoReader* check(HRESULT& fetched, HRESULT& parsed) {
        // Both codes are set on every path: if the fetch fails, the parse is not tried and its
        // code becomes E_FAIL. The reader comes back with its reference, which the caller has to
        // release even after a failure.
        std::wstring url, text;
        buildUpdateInfoUrl(url);
        UpdateInfoReader* reader = new UpdateInfoReader;
        fetched = reader->fetch(url, text);
        parsed = SUCCEEDED(fetched) ? reader->parse(text, updateInfoBindingTable(), kUpdateInfoBindingRows)
                                    : E_FAIL;
        return reader;
    }
};

// Follows one successful download through its reports, from connecting to the end, and then looks
// at what is on disk.
TEST_F(UpdateServer, DownloadReportsProgressAndWritesTheFile) {
    RecordingCallback cb;
    const std::wstring path = L"\\Windows\\installfiles_1.0.6.0\\KivoMaps_1.0.6.0.exe";
    // A file is already in place, so success has to mean replacing it.
    writeFile(path, "old");
    ASSERT_EQ(URLDownloadToFileW(nullptr, fileUrl("KivoMaps_1.0.6.0.exe").c_str(), path.c_str(), 0, &cb),
              S_OK);
    const std::string body = readFile(path);
    // A body this large gives the download something to report between its beginning and its end.
    EXPECT_GT(body.size(), 90000u);
    std::wstring version;
    EXPECT_EQ(updater::fileVersionNumber(path, version), updater::parseVersion(L"1.0.6.0"));
    EXPECT_EQ(cb.starts, 1);
    EXPECT_EQ(cb.stops, 1);
    EXPECT_EQ(cb.stopResult, S_OK);
    // Connecting, beginning, at least one data report and the end. The indexes used below rely on
    // this.
    ASSERT_GE(cb.reports.size(), 4u);
    EXPECT_EQ(cb.reports.front().status, ULONG(BINDSTATUS_CONNECTING));
    EXPECT_EQ(cb.reports[1].status, ULONG(BINDSTATUS_BEGINDOWNLOADDATA));
    EXPECT_EQ(cb.reports.back().status, ULONG(BINDSTATUS_ENDDOWNLOADDATA));
    EXPECT_EQ(cb.reports.back().progress, ULONG(body.size()));
    ULONG last = 0;
    // Starts behind the first two reports and stops before the last, which were checked above.
    // Adding 1 on the left avoids subtracting from an unsigned size. Progress must strictly grow,
    // and the maximum must be the full size from the first data report on.
    for (size_t i = 2; i + 1 < cb.reports.size(); ++i) {
        EXPECT_EQ(cb.reports[i].status, ULONG(BINDSTATUS_DOWNLOADINGDATA));
        EXPECT_EQ(cb.reports[i].max, ULONG(body.size()));
        EXPECT_GT(cb.reports[i].progress, last);
        last = cb.reports[i].progress;
    }
    // Nothing but the file is left in its folder.
    size_t entries = 0;
    // Counts what lies directly in the folder, so a temporary file left over from the download
    // would make it 2.
    for (auto& e :
         std::filesystem::directory_iterator(platform::nativePath(L"\\Windows\\installfiles_1.0.6.0"))) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

// Whatever goes wrong, the file that was there before must keep its content and nothing else may
// remain beside it.
TEST_F(UpdateServer, FailedDownloadsLeaveNoFileBehind) {
    struct Case {
        const char* name;
        std::string target; // below the stand-in
        int abortAt;
        HRESULT expected;
    };
    // Index 0 is the connecting report, so that abort comes before a byte has been received. Index
    // 3 follows connecting, beginning and one data report, so there a partial download has to be
    // dropped. A missing file has an error of its own, while a status of 500 and a body that
    // breaks off share the general one.
    const Case cases[] = {
        {"aborted by the listener", "/update/files/KivoMaps_1.0.6.0.exe", 3, E_ABORT},
        {"aborted before connecting", "/update/files/KivoMaps_1.0.6.0.exe", 0, E_ABORT},
        {"missing file", "/update/files/none.exe", -1, INET_E_RESOURCE_NOT_FOUND},
        {"server error", "/update/files/KivoMaps_1.0.6.0.exe?fault=status:500", -1, INET_E_DOWNLOAD_FAILURE},
        {"cut download", "/update/files/KivoMaps_1.0.6.0.exe?fault=truncate", -1, INET_E_DOWNLOAD_FAILURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = L"\\Windows\\dl\\file.exe";
        writeFile(path, "previous");
        RecordingCallback cb;
        cb.abortAt = c.abortAt;
        EXPECT_EQ(URLDownloadToFileW(nullptr, updater::fromUtf8(standin->url(c.target)).c_str(), path.c_str(),
                                     0, &cb),
                  c.expected);
        // The callback hears the same code that the call returns.
        EXPECT_EQ(cb.stopResult, c.expected);
        EXPECT_EQ(readFile(path), "previous");
        size_t entries = 0;
        for (auto& e : std::filesystem::directory_iterator(platform::nativePath(L"\\Windows\\dl"))) {
            (void)e;
            ++entries;
        }
        EXPECT_EQ(entries, 1u);
    }
    // Both failures come without a callback, which is optional: first a scheme that is not HTTP,
    // then a port where no server is expected to listen.
    EXPECT_EQ(URLDownloadToFileW(nullptr, L"ftp://127.0.0.1/x", L"\\Windows\\x", 0, nullptr),
              INET_E_INVALID_URL);
    EXPECT_EQ(URLDownloadToFileW(nullptr, L"http://127.0.0.1:1/x", L"\\Windows\\x", 0, nullptr),
              INET_E_CANNOT_CONNECT);
}

// Linux would let a running program's file be replaced by a rename, so the sharing violation a
// handset gives has to be produced on purpose; this test runs a real program to see it.
TEST_F(UpdateServer, ARunningProgramIsNotOverwritten) {
    const std::wstring path = L"\\Windows\\Kivo Maps Updater.exe";
    const std::string native = platform::nativePath(path);
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    // A real executable is needed, as the file has to be run from the handset path. Its bytes are
    // kept to compare with afterwards.
    std::filesystem::copy_file("/bin/sleep", native);
    const std::string before = readFile(path);
    pid_t pid = -1;
    // Long enough to be still running when the download is tried; the test kills it at the end and
    // collects it.
    const char* argv[] = {native.c_str(), "30", nullptr};
    ASSERT_EQ(::posix_spawn(&pid, native.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    HRESULT hr = S_OK;
    // Until the child runs the program, the download replaces it; put back, it is tried again.
    testsupport::waitUntil(
        [&] {
            hr = URLDownloadToFileW(nullptr, fileUrl("KivoMapsUpdater_1.0.6.0.exe").c_str(), path.c_str(), 0,
                                    nullptr);
            // Any failure ends the wait. Whether it was the right one is checked after it.
            if (hr != S_OK) {
                return true;
            }
            // The file is removed first because copy_file without options throws if the target
            // exists.
            std::filesystem::remove(native);
            std::filesystem::copy_file("/bin/sleep", native);
            return false;
        },
        [] { usleep(10000); });
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION));
    // The refused download must not have touched the program's file.
    EXPECT_EQ(readFile(path), before);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Compares the whole request line, because the server accepts the parameters in one order only, as
// a later test shows.
TEST_F(UpdateServer, TheRequestUrlAsTheServerSeesIt) {
    auto handset = std::make_shared<updater::DefaultHandsetServices>();
    updater::setHandsetServices(handset);
    writeFile(L"\\Windows\\Kivo Maps.exe", "map" + updater::versionRecord(updater::parseVersion(L"1.0.5.0")));
    HRESULT fetched, parsed;
    UpdateInfoReader* reader = check(fetched, parsed);
    EXPECT_EQ(fetched, S_OK);
    EXPECT_EQ(parsed, S_OK);
    std::vector<kivo::standin::harness::LoggedRequest> asked;
    // The log may hold other requests as well, so just those below the description's path are
    // kept, and there must be exactly one.
    for (const auto& r : standin->log().requests) {
        if (r.target.find("/update/mm/") == 0) {
            asked.push_back(r);
        }
    }
    ASSERT_EQ(asked.size(), 1u);
    // Parameter values are percent-encoded strictly: the hyphen in "ce-5.2" becomes %2D and the
    // spaces in the device name %20, while the dots stay.
    EXPECT_EQ(asked[0].target, "/update/mm/wm/system/updateInfo.xml?lang=ko&platform=ce%2D5.2"
                               "&deviceModelName=Kivo%20Linux%20Handset&installedVersion=1.0.5.0");
    EXPECT_EQ(asked[0].method, "GET");
    ASSERT_NE(reader->result(), nullptr);
    EXPECT_EQ(reader->result()->code, 200);
    ASSERT_EQ(reader->result()->items.size(), 3u);
    reader->Release();
}

// Checks that description and files agree: digest, size and the version record inside the file
// must fit what the item promises.
TEST_F(UpdateServer, TheOfferedFilesMatchTheirDigests) {
    HRESULT fetched, parsed;
    UpdateInfoReader* reader = check(fetched, parsed);
    ASSERT_EQ(parsed, S_OK);
    std::filesystem::create_directories(platform::nativePath(L"\\Windows\\check"));
    // The document's order is the map program, the data file, then the updater.
    const char* types[] = {"6", "0", "7"};
    int i = 0;
    for (UpdateItem* item : reader->result()->items) {
        SCOPED_TRACE(i);
        EXPECT_EQ(item->type, updater::fromUtf8(types[i++]));
        EXPECT_EQ(item->newVersion, L"1.0.6.0");
        const std::wstring path = L"\\Windows\\check\\" + updater::urlFileName(item->fileUrl);
        ASSERT_EQ(URLDownloadToFileW(nullptr, item->fileUrl.c_str(), path.c_str(), 0, nullptr), S_OK);
        // Returns 0 when the digest matches; a file that was read but differs gives 1, as the test
        // with the wrong checksum shows.
        EXPECT_EQ(updater::md5OfFile(path, item->hashcode, updater::kAlgorithmMd5), 0);
        EXPECT_EQ(std::filesystem::file_size(platform::nativePath(path)), uintmax_t(item->fileSize));
        std::wstring version;
        EXPECT_EQ(updater::fileVersionNumber(path, version), updater::parseVersion(item->newVersion));
    }
    // The updater is served under another name than the one it is installed as, so the last part
    // of the URL cannot stand in for the local name.
    EXPECT_NE(reader->result()->items[2]->localFileName,
              updater::urlFileName(reader->result()->items[2]->fileUrl));
    reader->Release();
}

// Turns on the server's faults one setting after another. A new setting replaces the one before:
// after "malformed", the next document parses again.
TEST_F(UpdateServer, FaultSwitches) {
    HRESULT fetched, parsed;
    switches("malformed");
    // Just the two codes matter here, so the reader is released at once. The fetch succeeds, and
    // the damage is noticed when the text is parsed.
    check(fetched, parsed)->Release();
    EXPECT_EQ(fetched, S_OK);
    EXPECT_LT(parsed, 0);

    switches("server-error");
    UpdateInfoReader* reader = check(fetched, parsed);
    ASSERT_NE(reader->result(), nullptr);
    // The error is told inside a document that parses normally, with a description to go with it
    // but no items.
    EXPECT_EQ(reader->result()->code, 500);
    EXPECT_TRUE(reader->result()->items.empty());
    EXPECT_FALSE(reader->result()->description.empty());
    reader->Release();

    switches("no-items");
    reader = check(fetched, parsed);
    ASSERT_NE(reader->result(), nullptr);
    EXPECT_EQ(reader->result()->code, 200);
    EXPECT_TRUE(reader->result()->items.empty());
    reader->Release();

    // The redirect is followed for the description and the files alike.
    switches("redirect,wrong-checksum:map_styles_1.0.6.0.dat,missing-file:KivoMapsUpdater_1.0.6.0.exe,"
             "cut:KivoMaps_1.0.6.0.exe");
    // Four faults at once, one of them for the requests in general and the others tied to single
    // files, so each file can fail in its own way.
    reader = check(fetched, parsed);
    ASSERT_EQ(parsed, S_OK);
    ASSERT_EQ(reader->result()->items.size(), 3u);
    const std::wstring dir = L"\\Windows\\faults\\";
    std::filesystem::create_directories(platform::nativePath(dir));
    UpdateItem* map = reader->result()->items[0];
    UpdateItem* data = reader->result()->items[1];
    UpdateItem* self = reader->result()->items[2];
    EXPECT_LT(URLDownloadToFileW(nullptr, map->fileUrl.c_str(), (dir + L"map").c_str(), 0, nullptr), 0);
    EXPECT_EQ(URLDownloadToFileW(nullptr, data->fileUrl.c_str(), (dir + L"data").c_str(), 0, nullptr), S_OK);
    // This download succeeds in full; the wrong content shows up in nothing but the digest.
    EXPECT_EQ(updater::md5OfFile(dir + L"data", data->hashcode, updater::kAlgorithmMd5), 1);
    EXPECT_EQ(URLDownloadToFileW(nullptr, self->fileUrl.c_str(), (dir + L"self").c_str(), 0, nullptr),
              INET_E_RESOURCE_NOT_FOUND);
    bool redirected = false;
    // The results above do not reveal a redirect, so the server's log has to prove that the moved
    // address was really asked for.
    for (const auto& r : standin->log().requests) {
        redirected = redirected || r.target.find("/update/moved/") == 0;
    }
    EXPECT_TRUE(redirected);
    reader->Release();

    // No answer: the stand-in holds the request; the client gives up on its own.
    switches("no-answer:3000");
    // The limit of 300 lies well below the 3000 given to the switch, so the client's timeout comes
    // first.
    auto reply = standin->get(
        "/update/mm/wm/system/updateInfo.xml?lang=ko&platform=&deviceModelName=&installedVersion=", {}, 300);
    EXPECT_TRUE(reply.timedOut);
    // An unknown switch name is rejected, so a misspelt fault cannot pass unnoticed as a test
    // without faults.
    EXPECT_EQ(standin->get("/update/control/faults?set=bogus").status, 400);
}

// The parameters are complete but platform stands before lang. The refusal is in the document:
// HTTP still says 200, while the code element says 400 and no items are offered.
TEST_F(UpdateServer, AQueryOfAnotherShapeIsAnswered400) {
    auto reply =
        standin->get("/update/mm/wm/system/updateInfo.xml?platform=ce%2D5.2&lang=ko&deviceModelName=x"
                     "&installedVersion=1.0.0.0");
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("<code>400</code>"), std::string::npos);
    EXPECT_EQ(reply.body.find("<item"), std::string::npos);
}

} // namespace

namespace {

// The same settings given at start instead of through the control address. The version must reach
// both the newVersion element and the names of the offered files.
TEST(UpdateServerOptions, VersionAndSwitchesFromTheCommandLine) {
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start({"--update-version", "2.0.0.1", "--update-faults", "wrong-checksum"}));
    // Empty parameter values are accepted as long as the names are there in the expected order.
    auto reply = standin.get(
        "/update/mm/wm/system/updateInfo.xml?lang=ko&platform=&deviceModelName=&installedVersion=");
    EXPECT_NE(reply.body.find("<newVersion>2.0.0.1</newVersion>"), std::string::npos);
    EXPECT_NE(reply.body.find("/update/files/KivoMaps_2.0.0.1.exe"), std::string::npos);
    EXPECT_EQ(standin.get("/update/control/faults").body, "wrong-checksum\n");
    EXPECT_EQ(standin.stop(), 0);

    kivo::standin::harness::StandinProcess refused;
    // A bad fault name on the command line makes the start fail, so a test would not run against a
    // server without the fault it asked for.
    EXPECT_FALSE(refused.start({"--update-faults", "bogus"}));
}

} // namespace
