// Sharing: the messaging command lines, the account choice, the operator lookup and the text message,
// calls, contacts, and the composer program's drafts.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/Settings.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/messaging.h"
#include "platform/radio.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "screen_support.h"
#include "screens/share/MapShare.h"
#include "screens/share/OperatorName.h"
#include "screens/share/Sharing.h"

namespace {

using screentest::ScreenTest;

// Checks sharing at the point where it leaves the program. Launches are caught by a hook as pairs
// of file and parameters, message boxes by the base fixture, and accounts, contacts and drafts are
// ordinary files below the handset root. The Sharing tests script the radio or write the account
// file, call a function and look at started and boxes. The Composer tests take the other side:
// they run the composer as a child process, for mail with lines from emailCommandLine, and read
// the drafts it leaves in the outbox. Handset paths go through platform::nativePath before the
// standard library can open them.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates missing parent folders and replaces an existing file. Binary mode and the string's own
// length keep line ends and zero bytes exactly as given, which the picture in the mail test relies
// on.
void writeHandsetFile(const std::wstring& handsetPath, const std::string& text) {
    std::string path = platform::nativePath(handsetPath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class Sharing : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Returning true counts as a successful launch, so the code under test carries on while
        // nothing is started. A test may put its own hook in place of this one.
        platform::setLaunchHook([this](const std::wstring& file, const std::wstring& parameters) {
            started.push_back({file, parameters});
            return true;
        });
    }
    void TearDown() override {
        platform::setLaunchHook(nullptr);
        platform::resetRadioScript();
        ScreenTest::TearDown();
    }
    // Replaces the whole radio script, so no refusal or error code from an earlier case remains in
    // force.
    static void answerOperator(const std::string& name, uint32_t delayMs = 0) {
        platform::RadioScript script;
        script.delayMs = delayMs;
        script.data = platform::operatorNamesRecord(name);
        platform::setRadioScript(script);
    }
    std::vector<std::pair<std::wstring, std::wstring>> started;
};

TEST(ShareCommandLine, EveryValueStaysOneArgumentOfItsSwitch) {
    ShareRequest r;
    r.service = L"회사 메일";
    r.subject = L"서울 \"중구\" 태평로";
    r.body = L"주소 : 중구 ( http://m.example/map/look?p=37.5,126.9 ) " + std::wstring(300, L'x');
    r.attach = L"\\My Documents\\My Pictures\\중구\\";
    const std::wstring line = emailCommandLine(r);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The quotes around 중구 are gone from the subject, and the empty recipient is still written as
    // a quoted pair so that it keeps its place.
    EXPECT_EQ(line.rfind(L"-service \"회사 메일\" -to \"\" -subject \"서울 중구 태평로\" -body \"", 0), 0u);
    EXPECT_GT(line.size(), 260u); // the long link is kept whole
    std::vector<std::wstring> args = platform::splitCommandLine(line);
    // Five switches with one value each. The value of switch n, counted from 0, is at 2n + 1, so
    // the body, the fourth switch, is at index 7.
    ASSERT_EQ(args.size(), 10u);
    EXPECT_EQ(args[3], L"");
    EXPECT_EQ(args[5], L"서울 중구 태평로");
    EXPECT_EQ(args[7], r.body);
    EXPECT_EQ(args[8], L"-attach");
    EXPECT_EQ(args[9], r.attach); // a value ending in a backslash does not swallow its closing quote

    struct Case {
        const wchar_t* value;
        const wchar_t* argument;
    } cases[] = {{L"a\\\" -to \"evil", L"a\\ -to evil"}, {L"\\\\", L"\\\\"}, {L"", L""}, {L"a\\b", L"a\\b"}};
    for (const Case& c : cases) {
        std::vector<std::wstring> one = platform::splitCommandLine(quotedArgument(c.value));
        ASSERT_EQ(one.size(), 1u) << platform::toUtf8(c.value);
        EXPECT_EQ(one[0], c.argument);
    }
}

TEST_F(Sharing, TheAccountChoiceAsksOnlyWhenItMustAndNeverListsPseudoStores) {
    std::wstring name = L"none";
    // No account file: the question, and on its first button the messaging program to make one.
    EXPECT_EQ(chooseEmailAccount(name), 0);
    // The fixture's answer is still 0, which stands for the first button and leads to the launch
    // checked below.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"전송 할 이메일 계정이 존재하지 않습니다. 계정을 생성하시겠습니까?");
    EXPECT_EQ(boxes[0].style, 2);
    EXPECT_EQ(started, (std::vector<std::pair<std::wstring, std::wstring>>{{L"tmail.exe", L""}}));

    // One real account beside the pseudo-stores, in any letter case: taken at once.
    writeHandsetFile(platform::mailAccountsFile(),
                     "# accounts\nactivesync\nSms <sms@x>\n집 <home@example.com>\n");
    boxes.clear();
    // Of the four lines one is a comment and two are pseudo-stores, so a single account is left
    // and no list is opened. Sms is skipped although an address follows it: the name decides.
    EXPECT_EQ(chooseEmailAccount(name), 1);
    EXPECT_EQ(name, L"집");
    EXPECT_TRUE(boxes.empty());
    std::vector<EmailAccount> accounts;
    // Here 0 means success, while chooseEmailAccount returns 1 when an account was chosen.
    EXPECT_EQ(listEmailAccounts(accounts), 0);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].address, L"home@example.com");

    // An account file that cannot be read: the failure is told and nothing is chosen.
    std::filesystem::remove(platform::nativePath(platform::mailAccountsFile()));
    // A folder under the file's name exists but cannot be read as a file. This tells a failed read
    // apart from a missing file, which leads to the offer to create an account.
    std::filesystem::create_directories(platform::nativePath(platform::mailAccountsFile()));
    EXPECT_EQ(chooseEmailAccount(name), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"이메일 계정 정보를 획득하는데 실패 하였습니다.");
    EXPECT_EQ(boxes[0].title, L"메일 보내기");
}

TEST_F(Sharing, WithSeveralAccountsTheTappedRowIsChosenAndBackChoosesNone) {
    writeHandsetFile(platform::mailAccountsFile(), "회사 <work@example.com>\nSMS\n개인 <me@example.com>\n");
    platform::startShell();
    // chooseEmailAccount blocks in its own message loop, so the test acts through a message posted
    // to this window beforehand and handled inside that loop.
    HWND helper = _spy->create(WS_POPUP, 0, 0, 1, 1);
    int step = 0;
    bool sipButtonHiddenByTap = false;
    _spy->setHandler(helper, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER + 7) {
            return std::nullopt;
        }
        HWND window = GetActiveWindow();
        if (step == 0) {
            // Both windows are painted at once here, so that the picture saved next shows their
            // finished state.
            InvalidateRect(SHFindMenuBar(window), nullptr, TRUE);
            UpdateWindow(window);
            UpdateWindow(SHFindMenuBar(window));
            testui::saveScreen("share_accounts.png");
            // Row numbers start at 0. With SMS left out the rows are 회사 and 개인, so row 1 is 개인; if
            // the pseudo-store were listed, this tap would choose it and the name check would
            // fail.
            PostMessageW(window, WM_USER, kListRowTapped, 1); // the second row
        } else {
            // A tap on the title puts the input panel's button away again.
            HWND sipButton = FindWindowW(L"MS_SIPBUTTON", nullptr);
            // The button is shown first, since hiding it could not be observed otherwise.
            SHFullScreen(window, SHFS_SHOWSIPBUTTON);
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 20));
            // If no such button window exists this stays false, so the test cannot pass merely
            // because there was nothing to hide.
            sipButtonHiddenByTap = sipButton && !IsWindowVisible(sipButton);
            PostMessageW(window, WM_COMMAND, 40000, 0); // "이전"
        }
        return 0;
    });
    std::wstring name;
    PostMessageW(helper, WM_USER + 7, 0, 0);
    EXPECT_EQ(chooseEmailAccount(name), 1);
    EXPECT_EQ(name, L"개인");
    step = 1;
    // A name that is already set must survive a choice that was given up.
    name = L"kept";
    PostMessageW(helper, WM_USER + 7, 0, 0);
    EXPECT_EQ(chooseEmailAccount(name), 0);
    EXPECT_EQ(name, L"kept");
    EXPECT_TRUE(sipButtonHiddenByTap);
}

TEST_F(Sharing, TheOperatorNameLookupResults) {
    struct Case {
        const char* what;
        platform::RadioScript script;
        int result;
        const wchar_t* name;
    };
    // A missing data value stands for an answer that carries nothing, and refuseQuery makes the
    // request itself fail before any answer.
    auto script = [](DWORD code, std::optional<std::string> data, bool refuseQuery = false) {
        platform::RadioScript s;
        s.resultCode = code;
        s.data = std::move(data);
        s.refuseQuery = refuseQuery;
        return s;
    };
    const Case cases[] = {
        {"a name", script(RIL_RESULT_OK, platform::operatorNamesRecord("SKTelecom")), 0, L"SKTelecom"},
        {"a long name is cut to 30 bytes",
         script(RIL_RESULT_OK, platform::operatorNamesRecord(std::string(40, 'K'))), 0,
         L"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK"},
        {"an error answer leaves the buffer", script(RIL_RESULT_ERROR, platform::operatorNamesRecord("KT")),
         4, L"untouched"},
        {"an answer without data", script(RIL_RESULT_OK, std::nullopt), 3, L"untouched"},
        {"a refused query", script(RIL_RESULT_OK, std::nullopt, true), 2, L"untouched"},
    };
    for (const Case& c : cases) {
        platform::setRadioScript(c.script);
        // Filled anew for each case, so finding "untouched" afterwards proves that a failed lookup
        // wrote nothing.
        wchar_t buffer[64] = L"untouched";
        EXPECT_EQ(openRil(), 0) << c.what;
        // The results: 0 for a name, 2 for a refused query, 3 for an answer without data, 4 for an
        // error answer. A lookup that runs out of time or has no open radio also gives 2.
        EXPECT_EQ(getOperatorName(buffer), c.result) << c.what;
        EXPECT_EQ(closeRil(), 0) << c.what;
        EXPECT_STREQ(buffer, c.name) << c.what;
    }
    platform::RadioScript refused;
    refused.refuseOpen = true;
    platform::setRadioScript(refused);
    wchar_t buffer[64] = L"untouched";
    EXPECT_EQ(openRil(), 1);
    EXPECT_EQ(getOperatorName(buffer), 2);
    EXPECT_EQ(closeRil(), 1);
}

TEST_F(Sharing, AnAnswerAfterTheLookupGaveUpTouchesNothingNotEvenTheNextLookup) {
    // The answer takes 300 ms but the lookup waits for 50 ms, so it returns while its request is
    // still under way.
    answerOperator("SKTelecom", 300);
    wchar_t late[64] = L"untouched";
    openRil();
    EXPECT_EQ(getOperatorName(late, 50), 2);
    // The next lookup waits while the first answer arrives; it takes only its own.
    answerOperator("KT", 600);
    wchar_t next[64] = {};
    // This lookup needs about 600 ms, so the older answer arrives in the middle of its wait.
    // Taking the first answer that comes would yield SKTelecom instead of KT.
    EXPECT_EQ(getOperatorName(next, 2000), 0);
    EXPECT_STREQ(next, L"KT");
    closeRil();
    // Real time, to let a stray write happen before the first buffer is looked at once more.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_STREQ(late, L"untouched");
}

TEST_F(Sharing, TheTextMessageGoesToTheOperatorsComposerOnly) {
    struct Case {
        const char* operatorName;
        std::vector<std::pair<std::wstring, std::wstring>> started;
    } cases[] = {
        {"SKTelecom", {{L"MMSC.exe", L"\"5\" \"서울 중구 tel 02\""}}},
        {"KT", {{L"KTFMMS.exe", L" -type edit -sentence \"서울 중구 tel 02\""}}},
        {"LG U+", {}},
        {"sktelecom", {}},
    };
    for (const Case& c : cases) {
        answerOperator(c.operatorName);
        started.clear();
        // The result is 1 even for LG U+ and the lower-case sktelecom, which start nothing, so it
        // does not tell whether a composer was opened. Operator names are compared with regard to
        // case.
        EXPECT_EQ(sendMms(L"서울 \"중구\" tel 02"), 1);
        EXPECT_EQ(started, c.started) << c.operatorName;
    }
    // No operator at all (the stand-in's radio without service).
    platform::resetRadioScript();
    started.clear();
    sendMms(L"x");
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Sharing, ACallIsHandedToTheTelHandlerOrRefused) {
    // No handler has been configured by this test yet, so the call is refused and nothing is
    // started.
    EXPECT_EQ(makePhoneCall(L"02-123-4567"), 0);
    EXPECT_TRUE(started.empty());
    writeHandsetFile(L"\\Windows\\handset.ini", "operator=KT\ntel.handler=/usr/bin/true\n");
    // Everything but the digits is dropped, which turns this text into 021234567 and leaves no
    // command behind.
    EXPECT_EQ(makePhoneCall(L"02-123-4567; rm -rf ~"), 1);
    EXPECT_EQ(started,
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"tel-handler", L"\"tel:021234567\""}}));
    // No digit remains, so there is nothing to dial. The call after it has a valid number, and its
    // 0 comes from the failed launch.
    EXPECT_EQ(makePhoneCall(L"--"), 0);
    platform::setLaunchHook([](const std::wstring&, const std::wstring&) { return false; });
    EXPECT_EQ(makePhoneCall(L"114"), 0);
}

TEST_F(Sharing, AContactIsAVCardWithItsFieldsInOrderAndNoInjectedOnes) {
    // The arguments are name, phone and address. A semicolon is escaped, and a CR LF pair becomes
    // the two characters \n, so the TEL and END lines in the address remain part of the ADR line.
    // An empty phone still gets its TEL line.
    saveContact(L"카페; 본점", L"", L"서울 중구\r\nTEL:0000\r\nEND:VCARD");
    saveContact(L"역", L"02-1", L"중구");
    // readFile returns an empty string for a missing file, so a contact that was not written fails
    // the comparison below.
    const std::string card = readFile(platform::nativePath(platform::contactsFile()));
    const std::string first =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:카페\\; 본점\r\nN:카페\\; 본점;;;;\r\n"
        "ADR;TYPE=WORK:;;서울 중구\\nTEL:0000\\nEND:VCARD;;;;\r\nTEL;TYPE=VOICE:\r\nEND:VCARD\r\n";
    EXPECT_EQ(card.substr(0, first.size()), first);
    // The search starts behind the first card, which shows that the second contact was appended
    // and did not replace the first.
    EXPECT_NE(card.find("FN:역\r\n", first.size()), std::string::npos);
    EXPECT_TRUE(boxes.empty());

    // The contacts folder cannot be made: the user is told.
    std::filesystem::remove_all(platform::nativePath(L"\\My Documents\\Contacts"));
    // An ordinary file under the folder's name keeps the folder from being created.
    writeHandsetFile(L"\\My Documents\\Contacts", "a file");
    saveContact(L"x", L"1", L"y");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"등록에 실패하였습니다.");
    EXPECT_EQ(boxes[0].title, L"Kivo 지도");
}

TEST_F(Sharing, TheMapPictureIsWrittenUnderASafeUnusedNameInThePictureFolderAndAttached) {
    Settings::instance()->setImageSavePath(L"\\My Documents\\My Pictures\\Kivo Maps\\");
    std::filesystem::create_directories(platform::nativePath(L"\\My Documents\\My Pictures\\Kivo Maps"));
    for (int i = 0; i < 2; ++i) {
        ShareRequest r;
        r.service = L"a";
        // The title loses its dots and separators, so ..\..\Windows\중구 becomes Windows중구 and stays
        // in the picture folder. The second round meets the file of the first and gets the suffix
        // (2).
        ASSERT_TRUE(sendMapPictureByEmail(r, L"..\\..\\Windows\\중구", nullptr));
    }
    ASSERT_EQ(started.size(), 2u);
    std::vector<std::wstring> first = platform::splitCommandLine(started[0].second);
    std::vector<std::wstring> second = platform::splitCommandLine(started[1].second);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first[9], L"\\My Documents\\My Pictures\\Kivo Maps\\Windows중구.jpg");
    EXPECT_EQ(second[9], L"\\My Documents\\My Pictures\\Kivo Maps\\Windows중구(2).jpg");
    EXPECT_TRUE(std::filesystem::exists(platform::nativePath(first[9])));
}

// The composer as the real program behind the program map.
class Composer : public ::testing::Test {
protected:
    void SetUp() override {
        testui::start();
        for (const wchar_t* p : {L"tmail.exe", L"MMSC.exe", L"KTFMMS.exe"}) {
            platform::mapProgram(p, KIVO_COMPOSE);
        }
    }
    void TearDown() override {
        platform::clearProgramMap();
        testui::stop();
    }
    // The program as the program map starts it: the command line split by the handset's rule.
    static int run(const wchar_t* program, const std::wstring& parameters) {
        EXPECT_TRUE(platform::programAvailable(program));
        // The first argument is the same for all three program names, so the composer can tell a
        // mail from a text message only by the arguments that follow.
        std::vector<std::string> args{KIVO_COMPOSE};
        for (const std::wstring& a : platform::splitCommandLine(parameters)) {
            args.push_back(platform::toUtf8(a));
        }
        // These pointers lead into the strings of args, so args must be complete by now: adding to
        // it later could move them. The list ends with a null pointer, as posix_spawn requires.
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::string root = "KIVO_HANDSET_ROOT=" + platform::handsetRoot();
        std::string noDesktop = "KIVO_NO_DESKTOP=1";
        // This is the child's entire environment; nothing is inherited. The handset root is passed
        // on so that the drafts land where outbox looks for them.
        char* env[] = {root.data(), noDesktop.data(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, KIVO_COMPOSE, nullptr, nullptr, argv.data(), env), 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The wait has ended, so the drafts can be read. A child that was killed by a signal gives
        // -1, which no exit code can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::vector<std::string> outbox(const char* extension) {
        std::vector<std::string> out;
        // With an error code, a missing outbox folder gives an empty list and not an exception.
        // The order of the files is unspecified.
        std::error_code ec;
        for (auto& e :
             std::filesystem::directory_iterator(platform::nativePath(platform::outboxFolder()), ec)) {
            if (e.path().extension() == extension) {
                out.push_back(readFile(e.path().string()));
            }
        }
        return out;
    }
};

TEST_F(Composer, TheMailDraftHasItsHeadersAndThePictureAndNoInjectedHeader) {
    writeHandsetFile(platform::mailAccountsFile(), "회사 <work@example.com>\n");
    // The length is given because the bytes include a zero, where a plain literal would end: 4
    // bytes, the 9 of " picture " and 3 more make 16.
    const std::string picture("\xFF\xD8\xFF\xE0 picture \x00\x01\x02", 16);
    writeHandsetFile(L"\\My Documents\\My Pictures\\중구.jpg", picture);
    ShareRequest r;
    r.service = L"회사";
    // Written out raw, the line break would end the subject and make Bcc a header of its own.
    r.subject = L"중구\r\nBcc: victim@example.com";
    r.body = L"주소 : 중구\r\n--boundary\r\nContent-Type: text/html";
    r.attach = L"\\My Documents\\My Pictures\\중구.jpg";
    ASSERT_EQ(run(L"tmail.exe", emailCommandLine(r)), 0);
    std::vector<std::string> drafts = outbox(".eml");
    ASSERT_EQ(drafts.size(), 1u);
    const std::string& m = drafts[0];
    // The headers end at the first empty line; the 2 keeps the line end of the last header, so
    // that it can be matched as well.
    const std::string headers = m.substr(0, m.find("\r\n\r\n") + 2);
    EXPECT_NE(headers.find("From: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(headers.find(" <work@example.com>\r\n"), std::string::npos);
    EXPECT_NE(headers.find("To: \r\n"), std::string::npos);
    EXPECT_NE(headers.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_EQ(headers.find("Bcc:"), std::string::npos);
    EXPECT_EQ(m.find("Content-Type: text/html"), std::string::npos); // the body is encoded
    EXPECT_NE(m.find("Content-Disposition: attachment; filename=\"=?UTF-8?B?"), std::string::npos);
    // The picture's bytes, base64 of the 16 bytes.
    EXPECT_NE(m.find("/9j/4CBwaWN0dXJlIAABAg=="), std::string::npos);
    EXPECT_EQ(outbox(".part").size(), 0u);
}

TEST_F(Composer, AMissingAttachmentOrOneOutsideTheRootWritesNoDraftAndTextMessagesAreWritten) {
    for (const wchar_t* attach : {L"\\My Documents\\none.jpg", L"..\\..\\..\\..\\etc\\passwd"}) {
        ShareRequest r;
        r.service = L"a";
        r.attach = attach;
        // Both attachments, the missing one and the one that climbs out of the root, must end with
        // the same exit code 3.
        EXPECT_EQ(run(L"tmail.exe", emailCommandLine(r)), 3);
    }
    EXPECT_TRUE(outbox(".eml").empty());
    EXPECT_EQ(run(L"MMSC.exe", L"\"5\" \"서울 중구\""), 0);
    EXPECT_EQ(run(L"KTFMMS.exe", L" -type edit -sentence \"역 앞\""), 0);
    std::vector<std::string> texts = outbox(".txt");
    ASSERT_EQ(texts.size(), 2u);
    // The files may come in either order, so the two texts are joined and searched together.
    std::string both = texts[0] + texts[1];
    EXPECT_NE(both.find("\r\n\r\n서울 중구\r\n"), std::string::npos);
    EXPECT_NE(both.find("\r\n\r\n역 앞\r\n"), std::string::npos);
}

} // namespace
