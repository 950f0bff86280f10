// The update core's check: outcomes, the evaluation of the offered files and the work folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UpdateServerTest.h"
#include "host/HostSettings.h"
#include "standin/StandinProcess.h"
#include "updater/core/AutoUpdaterCore.h"
#include "updater/core/DownloadStatusCallback.h"
#include "updater/system/Handset.h"
#include "updater/system/Text.h"
#include "updater/system/Versions.h"

namespace {

using updater::parseVersion;
using updater::versionRecord;

// Builds one item element of the update document. The name serves twice: as the local file name
// and, with ".new" added, as the last part of the file URL, so both stay plain unless a test
// passes a path in it. The arguments are pasted in without XML escaping and must hold no markup
// characters. Leaving out the last two puts the file directly in CSIDL_APP. The item carries no
// hashcode and no fileSize.
std::wstring item(const wchar_t* type, const wchar_t* name, const wchar_t* newVersion,
                  const wchar_t* critical, const wchar_t* special = L"CSIDL_APP",
                  const wchar_t* target = L"") {
    return std::wstring(L"<item type=\"") + type + L"\"><localFileName>" + name +
           L"</localFileName><newVersion>" + newVersion + L"</newVersion><criticalVersion>" + critical +
           L"</criticalVersion><specialPath>" + special + L"</specialPath><targetPath>" + target +
           L"</targetPath><fileUrl>http://h/files/" + name + L".new</fileUrl></item>";
}

// Wraps the items in a result element. The code is the one inside the document, not an HTTP
// status, and the Korean description lets a test see non-ASCII text come back unharmed.
std::wstring document(const std::wstring& items, int code = 200) {
    return L"<result><code>" + std::to_wstring(code) +
           L"</code><status>OK</status><description>설명</description>" + items + L"</result>";
}

// Runs the core against a temporary handset root and a replaceable set of handset services. A test
// sets up the installed files with install(), hands the core its document through coreAnswering()
// and then looks at the outcome, the count and the item states, so no server is needed unless a
// test starts one.
class UpdateCheck : public UpdaterRootTest {
protected:
    // The base part goes first, so the updater's own path is set before a core is built. A new
    // ConnectingHandset for each test keeps changes to its connects and exData from reaching the
    // next one.
    void SetUp() override {
        UpdaterRootTest::SetUp();
        handset = std::make_shared<ConnectingHandset>();
        updater::setHandsetServices(handset);
    }
    // Undoes SetUp in reverse order: the services go first, then the module path.
    void TearDown() override {
        updater::setHandsetServices(nullptr);
        UpdaterRootTest::TearDown();
    }
    // Puts a version record behind some other bytes, so the version has to be found inside the
    // file and is not its first content. The version text goes through parseVersion, the same
    // function the expectations in these tests use.
    void install(const std::wstring& path, const wchar_t* version) {
        writeFile(path, "installed" + versionRecord(parseVersion(version)));
    }
    // A core whose fetch answers the given text (or fails with a null text).
    std::unique_ptr<AutoUpdaterCore> coreAnswering(const wchar_t* text) {
        // The text is copied into a string that the callback captures by value, so the core does
        // not depend on the caller's buffer. Null is turned into an empty string first, because a
        // std::wstring cannot be built from a null pointer.
        std::wstring answer = text ? text : L"";
        const bool fails = text == nullptr;
        return std::make_unique<AutoUpdaterCore>(
            [answer, fails](UpdateInfoReader&, const std::wstring&, std::wstring& out) {
                out = answer;
                return fails ? E_FAIL : S_OK;
            });
    }
    // Valid once a check has produced a result; neither the result nor the index is tested here.
    // The pointer is borrowed and callers do not release it.
    UpdateItem* itemOf(AutoUpdaterCore& core, size_t i) { return core.reader()->result()->items[i]; }

    // Hides the base fixture's member of the same name. The temporary root still lives in the
    // base, while this name means the services the core asks about the connection.
    std::shared_ptr<ConnectingHandset> handset;
};

// The rows follow the check stage by stage: connection, fetch, parse, then the content of the
// result. A new core per row keeps one outcome from colouring the next.
TEST_F(UpdateCheck, Outcomes) {
    struct Case {
        const char* name;
        bool connects;
        // Matters when connects is false: 1 gives the refusal outcome and 0 the plain connection
        // error.
        DWORD exData;
        const wchar_t* answer; // null: the fetch fails
        int outcome;
    };
    // The documents are named locals because the table keeps bare c_str() pointers, which must
    // stay valid until the loop ends.
    const std::wstring oneItem = document(item(L"0", L"a.dat", L"1.0.0.1", L"0.0.0.0"));
    const std::wstring none200 = document(L"");
    const std::wstring none500 = document(L"", 500);
    // A document without items is judged by its code: 200 means nothing was found, 500 a server
    // error. A well-formed document with another root is no parse error; it lands with the missing
    // items.
    const Case cases[] = {
        {"refused by the handset's rules", false, 1, L"", AutoUpdaterCore::AUTOUPDATE_ERROR_NETWORKREFUSED},
        {"no connection", false, 0, L"", AutoUpdaterCore::AUTOUPDATE_ERROR_CONNECTION},
        {"fetch fails", true, 0, nullptr, AutoUpdaterCore::AUTOUPDATE_ERROR_REQUESTSERVER},
        {"malformed", true, 0, L"<result><code>200", AutoUpdaterCore::AUTOUPDATE_ERROR_PARSEXML},
        {"no item, code 200", true, 0, none200.c_str(),
         AutoUpdaterCore::AUTOUPDATE_ERROR_NOTFOUNDUPDATEITEMS},
        {"no item, code 500", true, 0, none500.c_str(), AutoUpdaterCore::AUTOUPDATE_ERROR_SERVER},
        {"no result element", true, 0, L"<other/>", AutoUpdaterCore::AUTOUPDATE_ERROR_NOTFOUNDUPDATEITEMS},
        {"items", true, 0, oneItem.c_str(), AutoUpdaterCore::AUTOUPDATE_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handset->connects = c.connects;
        handset->exData = c.exData;
        auto core = coreAnswering(c.answer);
        // A value the expected results do not use, so its survival shows that a failed check
        // leaves the caller's variable alone.
        int checkResult = -7;
        EXPECT_EQ(core->checkForUpdate(L"http://h/x", &checkResult, 0), c.outcome);
        EXPECT_EQ(checkResult, c.outcome == AutoUpdaterCore::AUTOUPDATE_SUCCESS ? 2 : -7);
        EXPECT_EQ(core->lastCheckResult(), c.outcome == AutoUpdaterCore::AUTOUPDATE_SUCCESS ? 2 : 1);
    }
}

// Cancels from inside the fetch callback, which is the one point where the test gets control while
// a check is under way.
TEST_F(UpdateCheck, ACancelDuringTheCheckIsReportedAndTheNextCheckClearsIt) {
    // The callback has to reach the core that is constructed from it, so it goes through this
    // pointer, filled in once the core exists and before the first check.
    AutoUpdaterCore* self = nullptr;
    const std::wstring text = document(item(L"0", L"a.dat", L"1.0.0.1", L"0.0.0.0"));
    bool cancel = true;
    AutoUpdaterCore core([&](UpdateInfoReader&, const std::wstring&, std::wstring& out) {
        // The fetch still delivers a good document and S_OK, so the cancelled outcome can come
        // from nothing but the flag.
        if (cancel) {
            self->cancel();
        }
        out = text;
        return S_OK;
    });
    self = &core;
    core.cancel(); // an earlier cancel does not reach this check
    cancel = true;
    int result = 0;
    EXPECT_EQ(core.checkForUpdate(L"u", &result, 0), AutoUpdaterCore::AUTOUPDATE_CANCELLED);
    // The flag outlasts the check that was cancelled, so a progress report arriving afterwards is
    // still told to abort.
    EXPECT_EQ(core.onProgress(1, 2, 5, nullptr), E_ABORT);
    cancel = false;
    EXPECT_EQ(core.checkForUpdate(L"u", &result, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    // The second check cleared the flag at its start and nothing set it again, so progress may go
    // on.
    EXPECT_EQ(core.onProgress(1, 2, 5, nullptr), S_OK);
}

// One document and what the evaluation makes of it. The result is 1 for nothing to do, 2 for an
// offer, 3 for a required update and 4 for an outdated updater. States are listed in document
// order with 1 current, 2 outdated and 3 required; the loop compares as many items as are listed.
struct EvalCase {
    const char* name;
    std::wstring items;
    int result;
    int outdated;
    std::vector<int> states;
};

TEST_F(UpdateCheck, EvaluationOfTheOfferedFiles) {
    // Written by hand because item() gives a URL with a usable file name. Here the last part of
    // the URL is "..", and the criticalVersion element is absent.
    const std::wstring badUrl =
        L"<item type=\"0\"><localFileName>e.dat</localFileName><newVersion>9.0.0.0"
        L"</newVersion><specialPath>CSIDL_APP</specialPath><fileUrl>http://h/..</fileUrl></item>";
    install(L"\\Windows\\Kivo Maps.exe", L"1.0.5.0");
    install(L"\\Windows\\Kivo Maps Updater.exe", L"1.0.5.0");
    install(L"\\Application Data\\Kivo\\d.dat", L"2.0.0.0");
    const EvalCase cases[] = {
        {"equal version stays current", item(L"6", L"Kivo Maps.exe", L"1.0.5.0", L"1.0.0.0"), 1, 0, {1}},
        {"older offered version stays current",
         item(L"6", L"Kivo Maps.exe", L"1.0.4.9", L"1.0.0.0"),
         1,
         0,
         {1}},
        {"newer version offered", item(L"6", L"Kivo Maps.exe", L"1.0.6.0", L"1.0.0.0"), 2, 1, {2}},
        {"critical equal to installed is offered, not required",
         item(L"6", L"Kivo Maps.exe", L"1.0.6.0", L"1.0.5.0"),
         2,
         1,
         {2}},
        {"critical above installed is required, and stays so",
         item(L"6", L"Kivo Maps.exe", L"1.0.6.0", L"1.0.5.1") +
             item(L"0", L"d.dat", L"2.0.0.1", L"0.0.0.0", L"CSIDL_APPDATA", L"Kivo"),
         3,
         2,
         {3, 2}},
        {"a missing file has version 0", item(L"0", L"new.dat", L"0.0.0.1", L"0.0.0.0"), 2, 1, {2}},
        {"version 0 is never newer than a missing file",
         item(L"0", L"new.dat", L"0.0.0.0", L"0.0.0.0"),
         1,
         0,
         {1}},
        {"numbers compare unsigned", item(L"6", L"Kivo Maps.exe", L"40000.0.0.0", L"0.0.0.0"), 2, 1, {2}},
        {"an outdated updater first stops the evaluation",
         item(L"7", L"x", L"1.0.6.0", L"0.0.0.0") + item(L"6", L"Kivo Maps.exe", L"1.0.6.0", L"1.0.0.0"),
         4,
         0,
         {2, 1}},
        {"an outdated updater last counts the files before it",
         item(L"6", L"Kivo Maps.exe", L"1.0.6.0", L"1.0.0.0") + item(L"0", L"n.dat", L"1.0.0.0", L"0.0.0.0") +
             item(L"7", L"x", L"1.0.6.0", L"0.0.0.0"),
         4,
         2,
         {2, 2, 2}},
        {"a current updater changes nothing", item(L"7", L"x", L"1.0.5.0", L"0.0.0.0"), 1, 0, {1}},
        {"a file placed outside its folder is never touched",
         item(L"0", L"..\\Kivo Maps.exe", L"9.0.0.0", L"9.0.0.0") + badUrl +
             item(L"0", L"MsgBox.exe", L"9.0.0.0", L"9.0.0.0", L"CSIDL_APP", L"..\\..\\Windows"),
         1,
         0,
         {1, 1}},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring text = document(c.items);
        auto core = coreAnswering(text.c_str());
        int result = 0;
        // An assertion rather than an expectation, since the lines below read the items of a
        // result that a failed check might not have.
        ASSERT_EQ(core->checkForUpdate(L"u", &result, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(core->outdatedCount(), c.outdated);
        for (size_t i = 0; i < c.states.size(); ++i) {
            EXPECT_EQ(itemOf(*core, i)->state, c.states[i]) << "item " << i;
        }
    }
}

// Covers the names of the work folders and the lookup of values by file name, both of which depend
// on which item is picked when several could match.
TEST_F(UpdateCheck, WorkFoldersAndValues) {
    install(L"\\Windows\\Kivo Maps.exe", L"1.0.5.0");
    const std::wstring text =
        document(item(L"0", L"d.dat", L"2.0.0.0", L"0", L"CSIDL_APPDATA", L"Kivo\\Kivo Maps") +
                 item(L"6", L"Kivo Maps.exe", L"1.0.6.0", L"1.0.0.0") +
                 item(L"6", L"Kivo Maps.exe", L"1.0.7.0", L"1.0.0.0"));
    auto core = coreAnswering(text.c_str());
    std::wstring before;
    EXPECT_FALSE(core->getValue(L"Kivo Maps.exe", L"newVersion", before)); // before a check
    // A caller that does not need the check's result may pass null for it.
    ASSERT_EQ(core->checkForUpdate(L"u", nullptr, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    // Named by the first map program item, from its installed and offered versions.
    EXPECT_EQ(core->backupFolder(), L"\\Windows\\backupfiles_1.0.5.0\\");
    EXPECT_EQ(core->installFolder(), L"\\Windows\\installfiles_1.0.6.0\\");

    std::wstring value;
    // An empty file name asks for the values of the result itself. The code was bound as a number
    // and comes back as text.
    EXPECT_TRUE(core->getValue(L"", L"code", value));
    EXPECT_EQ(value, L"200");
    EXPECT_TRUE(core->getValue(L"", L"status", value));
    EXPECT_EQ(value, L"OK");
    EXPECT_TRUE(core->getValue(L"", L"description", value));
    EXPECT_EQ(value, L"설명");
    // Two items carry this name; the earlier one answers, hence 1.0.6.0.
    EXPECT_TRUE(core->getValue(L"Kivo Maps.exe", L"newVersion", value));
    EXPECT_EQ(value, L"1.0.6.0");
    // Not an element of the document: it is the resolved target path, made of the special folder,
    // the target folder and the file name.
    EXPECT_TRUE(core->getValue(L"d.dat", L"installedPath", value));
    EXPECT_EQ(value, L"\\Application Data\\Kivo\\Kivo Maps\\d.dat");
    // The item exists but its document gave no hashcode, which is reported with false just like a
    // file that is not in the document.
    EXPECT_FALSE(core->getValue(L"d.dat", L"hashcode", value));
    EXPECT_FALSE(core->getValue(L"none.dat", L"newVersion", value));

    // The names stay for the life of the core.
    const std::wstring later = document(item(L"6", L"Kivo Maps.exe", L"2.0.0.0", L"1.0.0.0"));
    auto again = [&](UpdateInfoReader&, const std::wstring&, std::wstring& out) {
        out = later;
        return S_OK;
    };
    AutoUpdaterCore second(again);
    ASSERT_EQ(second.checkForUpdate(L"u", nullptr, 0), 1);
    ASSERT_EQ(second.checkForUpdate(L"u", nullptr, 0), 1);
    EXPECT_EQ(second.installFolder(), L"\\Windows\\installfiles_2.0.0.0\\");
}

// A file is kept under its own name in the backup folder; the updater's item, whose installed path is the
// running updater, still may not name a file elsewhere.
TEST_F(UpdateCheck, BackupsStayInTheBackupFolder) {
    install(L"\\Windows\\Kivo Maps.exe", L"1.0.5.0");
    const std::wstring text = document(item(L"6", L"Kivo Maps.exe", L"1.0.6.0", L"1.0.0.0") +
                                       item(L"7", L"..\\..\\Kivo Maps Updater.exe", L"1.0.6.0", L"1.0.0.0"));
    auto core = coreAnswering(text.c_str());
    ASSERT_EQ(core->checkForUpdate(L"u", nullptr, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    std::wstring path;
    EXPECT_TRUE(core->backupPathOf(*itemOf(*core, 0), path));
    EXPECT_EQ(path, L"\\Windows\\backupfiles_1.0.5.0\\Kivo Maps.exe");
    // The path still holds the first item's answer when this call starts, so the empty string
    // below shows that a refusal clears it.
    EXPECT_FALSE(core->backupPathOf(*itemOf(*core, 1), path));
    EXPECT_TRUE(path.empty());
}

TEST_F(UpdateCheck, WorkFoldersNeedAPlainVersionAndTheMapProgram) {
    struct Case {
        const char* name;
        std::wstring items;
    };
    const Case cases[] = {
        {"a version that climbs out",
         item(L"6", L"Kivo Maps.exe", L"1.0.6.0\\..\\..\\Application Data", L"0")},
        {"no map program item", item(L"0", L"a.dat", L"1.0.6.0", L"0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring text = document(c.items);
        auto core = coreAnswering(text.c_str());
        // An unusable folder name does not fail the check; it shows up as empty folder names,
        // which whoever needs the folders has to look for.
        ASSERT_EQ(core->checkForUpdate(L"u", nullptr, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
        EXPECT_EQ(core->backupFolder(), L"");
        EXPECT_EQ(core->installFolder(), L"");
    }
}

// Counts the progress reports that get through and answers them with a value the test chooses.
class ProgressListener : public DownloadListener {
public:
    int progressCalls = 0;
    HRESULT answer = S_OK;
    void onBegin(const std::wstring&, const std::wstring&) override {}
    HRESULT onProgress(ULONG, ULONG, ULONG, LPCWSTR) override {
        ++progressCalls;
        return answer;
    }
    void onEnd(const std::wstring&, const std::wstring&, HRESULT) override {}
};

// Follows the reference count of the callback object by hand, then compares how the callback and
// the core treat the same listener.
TEST(DownloadStatus, CallbackPassesProgressToTheListener) {
    ProgressListener listener;
    listener.answer = E_ABORT;
    // Created with one reference. The two successful queries below add one apiece, making 3, while
    // the query with a null target and the one for an unknown interface add none. The three
    // releases therefore return 2, 1 and 0.
    auto* cb = new DownloadStatusCallback(&listener);
    void* out = nullptr;
    EXPECT_EQ(cb->QueryInterface(IID_IBindStatusCallback, &out), S_OK);
    // The cast matters because out is a bare void pointer: it has to equal the address of the
    // IBindStatusCallback part, which callers will use it as.
    EXPECT_EQ(out, static_cast<IBindStatusCallback*>(cb));
    EXPECT_EQ(cb->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(cb->QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);
    const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(cb->QueryInterface(other, &out), E_NOINTERFACE);
    // The listener's E_ABORT is handed back unchanged, which is how a listener stops a download.
    EXPECT_EQ(cb->OnProgress(1, 10, BINDSTATUS_DOWNLOADINGDATA, L"u"), E_ABORT);
    EXPECT_EQ(listener.progressCalls, 1);
    EXPECT_EQ(cb->OnStartBinding(0, nullptr), E_NOTIMPL);
    EXPECT_EQ(cb->Release(), 2u);
    EXPECT_EQ(cb->Release(), 1u);
    EXPECT_EQ(cb->Release(), 0u); // deleted

    // Without a listener, progress is simply accepted.
    auto* bare = new DownloadStatusCallback(nullptr);
    EXPECT_EQ(bare->OnProgress(1, 10, BINDSTATUS_DOWNLOADINGDATA, L"u"), S_OK);
    bare->Release();

    // The core's own progress: the listener's answer does not cancel, the cancel flag does.
    AutoUpdaterCore core;
    // The listener is declared before the core and so outlives it. Its answer is still E_ABORT,
    // and its count goes on from 1.
    core.setListener(&listener);
    EXPECT_EQ(core.onProgress(1, 10, 5, nullptr), S_OK);
    EXPECT_EQ(listener.progressCalls, 2);
    core.cancel();
    EXPECT_EQ(core.onProgress(1, 10, 5, nullptr), E_ABORT);
    // Once cancelled, the core answers by itself and does not call the listener, so the count
    // stays at 2.
    EXPECT_EQ(listener.progressCalls, 2);
}

TEST_F(UpdateCheck, AgainstTheUpdateServer) {
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start());
    // The host table is shared by the whole test program, so the entry is set back at the end.
    updateHosts()[0].name = updater::fromUtf8(standin.host("/update"));
    install(L"\\Windows\\Kivo Maps.exe", L"1.0.5.0");
    install(L"\\Windows\\Kivo Maps Updater.exe", L"1.0.6.0");
    install(L"\\Application Data\\Kivo\\Kivo Maps\\map\\data\\map_styles.dat", L"1.0.5.0");
    std::wstring url;
    buildUpdateInfoUrl(url);
    AutoUpdaterCore core;
    int result = 0;
    EXPECT_EQ(core.checkForUpdate(url, &result, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    EXPECT_EQ(result, AutoUpdaterCore::CHECK_UPDATE_OFFERED);
    EXPECT_EQ(core.outdatedCount(), 2); // the map program and the data file; the updater is current
    EXPECT_EQ(core.installFolder(), L"\\Windows\\installfiles_1.0.6.0\\");

    ::unlink(platform::nativePath(L"\\Windows\\Kivo Maps Updater.exe").c_str());
    EXPECT_EQ(core.checkForUpdate(url, &result, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    EXPECT_EQ(result, AutoUpdaterCore::CHECK_UPDATER_OUTDATED);

    ASSERT_EQ(standin.get("/update/control/faults?set=server-error").status, 200);
    // The server still delivers a document, but one with code 500 and no items, so this is not a
    // failed fetch.
    EXPECT_EQ(core.checkForUpdate(url, &result, 0), AutoUpdaterCore::AUTOUPDATE_ERROR_SERVER);
    ASSERT_EQ(standin.get("/update/control/faults?set=malformed").status, 200);
    EXPECT_EQ(core.checkForUpdate(url, &result, 0), AutoUpdaterCore::AUTOUPDATE_ERROR_PARSEXML);
    EXPECT_EQ(standin.stop(), 0);
    // The handset still reports a connection; it is the request that finds no server, hence the
    // request error and not the connection error.
    EXPECT_EQ(core.checkForUpdate(url, &result, 0), AutoUpdaterCore::AUTOUPDATE_ERROR_REQUESTSERVER);
    updateHosts()[0].name = hosts::hostSetting(hosts::Host::Update);
}

} // namespace
