// The updater's text, path, version, digest and handset helpers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "UpdaterRoot.h"
#include "host/HostSettings.h"
#include "updater/description/UpdateInfoReader.h"
#include "updater/system/Handset.h"
#include "updater/system/Md5.h"
#include "updater/system/Text.h"
#include "updater/system/Versions.h"

namespace {

using namespace updater;

// Checks the updater's helpers from the bottom up: text and path functions on plain values,
// version records and digests on files under the test root, and the handset rules and request
// address against a fake handset. The fake is installed by the fixture's SetUp and answers from
// tables the tests fill in. It also counts connection attempts and keeps what the code writes, so
// a test can check both the result and how it was reached.
TEST(UpdaterText, UrlEncoding) {
    // Only ASCII letters, digits, "/" and "." pass unchanged in these cases. Even "-", "_" and "~"
    // are escaped, and a character outside ASCII becomes one escape for each of its UTF-8 bytes.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"ce-5.2", L"ce%2D5.2"},
        {L"Kivo Handset", L"Kivo%20Handset"},
        {L"AZaz09/.", L"AZaz09/."},
        {L"지", L"%EC%A7%80"},
        {L"a&b=c?d%e+f_g~h", L"a%26b%3Dc%3Fd%25e%2Bf%5Fg%7Eh"},
        {L"", L""},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(urlEncode(text), encoded);
    }
}

TEST(UpdaterText, PathParts) {
    EXPECT_EQ(parentFolder(L"\\Windows\\Kivo Maps Updater.exe"), L"\\Windows");
    EXPECT_EQ(fileNameOf(L"\\Windows\\Kivo Maps Updater.exe"), L"Kivo Maps Updater.exe");
    // A name without a separator yields neither a folder nor a file name, so callers have to pass
    // a full path.
    EXPECT_EQ(parentFolder(L"name.exe"), L"");
    EXPECT_EQ(fileNameOf(L"name.exe"), L"");
    EXPECT_EQ(fileNameOf(L"\\Windows\\"), L"");
    EXPECT_EQ(urlFileName(L"http://h/files/a.exe"), L"a.exe");
    EXPECT_EQ(urlFileName(L"http://h/files/"), L"");
    EXPECT_EQ(urlFileName(L"a.exe"), L"");
    // Each of the two Korean syllables takes three bytes in UTF-8.
    EXPECT_EQ(toUtf8(L"지도"), "\xEC\xA7\x80\xEB\x8F\x84");
    EXPECT_EQ(fromUtf8("\xEC\xA7\x80\xEB\x8F\x84"), L"지도");
    EXPECT_EQ(fromUtf8("\xFF\xFE"), L""); // not UTF-8: nothing
}

TEST(UpdaterVersions, ParsedAsNumbersAndComparedUnsigned) {
    // Each part fills 16 bits, the first part the highest, so a plain number comparison orders
    // versions.
    EXPECT_EQ(parseVersion(L"1.2.3.4"), (1ULL << 48) | (2ULL << 32) | (3ULL << 16) | 4);
    EXPECT_EQ(parseVersion(L"1.0.0.12"), (1ULL << 48) + 12);
    EXPECT_EQ(parseVersion(L"2.10"), (2ULL << 16) | 10);
    EXPECT_EQ(parseVersion(L""), 0u);
    EXPECT_EQ(parseVersion(L"v1.2"), (1ULL << 16) | 2);
    EXPECT_EQ(parseVersion(L"1.0.65536.1"), (1ULL << 48) | 1); // each part modulo 2^16
    // Numbers, not texts: 1.0.10.0 is newer than 1.0.9.0.
    EXPECT_GT(parseVersion(L"1.0.10.0"), parseVersion(L"1.0.9.0"));
    // The closest pair across a change of the first part: 2^48 against 2^48 - 1.
    EXPECT_GT(parseVersion(L"1.0.0.0"), parseVersion(L"0.65535.65535.65535"));
    // A first part of 32768 or more is still newer.
    EXPECT_GT(parseVersion(L"40000.0.0.0"), parseVersion(L"1.0.0.0"));
    EXPECT_EQ(versionText(parseVersion(L"1.0.6.0")), L"1.0.6.0");

    // Stricter than parseVersion, which also takes "v1.2" or an empty text: exactly four numbers
    // of at most 65535, with nothing before, between or after them but the dots.
    EXPECT_TRUE(isPlainVersion(L"1.0.6.0"));
    EXPECT_TRUE(isPlainVersion(L"65535.0.0.65535"));
    for (const wchar_t* bad : {L"1.0.6", L"1.0.6.0.1", L"1.0.65536.0", L"1..6.0", L"1.0.6.0\\..\\..",
                               L"a.b.c.d", L"", L"1.0.6.0 ", L"-1.0.6.0"}) {
        EXPECT_FALSE(isPlainVersion(bad));
    }
}

class UpdaterFiles : public UpdaterRootTest {};

TEST_F(UpdaterFiles, VersionRecordOfAFile) {
    writeFile(L"\\Windows\\with.exe",
              std::string(100, 'x') + versionRecord(parseVersion(L"1.2.3.40000")) + "tail");
    // A record across the boundary of two reads is found too.
    writeFile(L"\\Windows\\split.exe",
              std::string(64 * 1024 - 10, 'y') + versionRecord(parseVersion(L"2.0.0.1")));
    writeFile(L"\\Windows\\without.exe", std::string(5000, 'z'));
    // The marker text shows whether the function wrote to it. It is filled when a record is found
    // and left alone when the file has none or is missing.
    std::wstring text = L"unchanged";
    EXPECT_EQ(fileVersionNumber(L"\\Windows\\with.exe", text), parseVersion(L"1.2.3.40000"));
    EXPECT_EQ(text, L"1.2.3.40000");
    // The 65526 filler bytes make the record begin ten bytes before the 64 KiB mark.
    EXPECT_EQ(fileVersionNumber(L"\\Windows\\split.exe", text), parseVersion(L"2.0.0.1"));
    text = L"unchanged";
    EXPECT_EQ(fileVersionNumber(L"\\Windows\\without.exe", text), 0u);
    EXPECT_EQ(fileVersionNumber(L"\\Windows\\missing.exe", text), 0u);
    EXPECT_EQ(text, L"unchanged");
    EXPECT_TRUE(fileExists(L"\\Windows\\with.exe"));
    // A folder counts as existing too, so a true answer does not mean there is a file to read.
    EXPECT_TRUE(fileExists(L"\\Windows"));
    EXPECT_FALSE(fileExists(L"\\Windows\\missing.exe"));
}

TEST_F(UpdaterFiles, Md5OfFiles) {
    writeFile(L"\\empty", "");
    writeFile(L"\\abc", "abc");
    // 196625 bytes, three blocks of 64 KiB and 17 more, so the file does not end on a block
    // boundary.
    std::string big(3 * 64 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = char(i * 31 + 7);
    }
    writeFile(L"\\big", big);
    std::wstring bigDigest;
    // Digests the bytes in one call, as the reference for the same bytes read from the file.
    ASSERT_TRUE(md5Hex(big.data(), big.size(), kAlgorithmMd5, bigDigest));

    // The results are 0 for a match, 1 for a different digest, -1 for a file that can't be read
    // and 255 for an algorithm other than MD5.
    EXPECT_EQ(md5OfFile(L"\\empty", L"d41d8cd98f00b204e9800998ecf8427e", kAlgorithmMd5), 0);
    EXPECT_EQ(md5OfFile(L"\\abc", L"900150983cd24fb0d6963f7d28e17f72", kAlgorithmMd5), 0);
    EXPECT_EQ(md5OfFile(L"\\abc", L"900150983CD24FB0D6963F7D28E17F72", kAlgorithmMd5), 1); // exact text only
    EXPECT_EQ(md5OfFile(L"\\big", bigDigest, kAlgorithmMd5), 0);
    EXPECT_EQ(md5OfFile(L"\\missing", L"d41d8cd98f00b204e9800998ecf8427e", kAlgorithmMd5), -1);
    EXPECT_EQ(md5OfFile(L"\\abc", L"900150983cd24fb0d6963f7d28e17f72", 0x8004), 255);
    std::wstring text;
    EXPECT_FALSE(md5Hex("abc", 3, 0x8004, text));
}

// The handset as a table of values, with a connection that answers as told.
class FakeHandset : public HandsetServices {
public:
    std::map<std::tuple<Hive, std::wstring, std::wstring>, DWORD> dwords;
    std::map<std::tuple<Hive, std::wstring, std::wstring>, std::wstring> strings;
    bool connects = false;
    // hasDestination says yes for indexes below this number, so 0 means there is nothing to
    // connect to.
    int destinations = 1;
    int attempts = 0;
    std::wstring mappedUrl;
    std::wstring oem = L"BM-M7200 Kivo";
    bool hasPlatform = true;

    DWORD readDword(Hive h, const std::wstring& k, const std::wstring& n) override {
        // Looks the value up without inserting it. Using the index operator would create the entry
        // on reading, and the later test for whether HSDPAWarningSkip was written would no longer
        // mean anything.
        auto it = dwords.find({h, k, n});
        return it == dwords.end() ? 0 : it->second;
    }
    std::wstring readString(Hive h, const std::wstring& k, const std::wstring& n) override {
        auto it = strings.find({h, k, n});
        return it == strings.end() ? std::wstring() : it->second;
    }
    void writeDword(Hive h, const std::wstring& k, const std::wstring& n, DWORD v) override {
        dwords[{h, k, n}] = v;
    }
    bool oemInfo(std::wstring& text) override {
        text = oem;
        return true;
    }
    // Fills in 5 and 2 even when it returns false, so a caller has to go by the result; RequestUrl
    // then expects an empty platform.
    bool platformVersion(int& major, int& minor) override {
        major = 5;
        minor = 2;
        return hasPlatform;
    }
    bool mapUrl(const std::wstring& url, ConnectionGuid& network) override {
        mappedUrl = url;
        network = kNetwork;
        return true;
    }
    bool hasDestination(int index) override { return index < destinations; }
    // Checks its arguments at each attempt, so a wrong timeout or network shows up in whichever
    // test makes the connection.
    bool establishConnection(const ConnectionGuid& network, DWORD timeoutMs) override {
        ++attempts;
        EXPECT_EQ(timeoutMs, 10000u);
        EXPECT_EQ(network.data1, kNetwork.data1); // every attempt asks for the portal's network
        return connects;
    }
    static constexpr ConnectionGuid kNetwork = {0x1234, 5, 6, {7, 8, 9, 10, 11, 12, 13, 14}};

    void setModel(const std::wstring& name) { strings[{Hive::LocalMachine, L"Ident", L"OrigName"}] = name; }
};

class UpdaterHandset : public UpdaterRootTest {
protected:
    // The test keeps its own pointer to the fake so that it can change the answers after the
    // updater has been given it.
    void SetUp() override {
        UpdaterRootTest::SetUp();
        handset = std::make_shared<FakeHandset>();
        setHandsetServices(handset);
    }
    void TearDown() override {
        setHandsetServices(nullptr);
        UpdaterRootTest::TearDown();
    }
    std::shared_ptr<FakeHandset> handset;
};

TEST_F(UpdaterHandset, ModelClassesAndNetworkState) {
    EXPECT_EQ(deviceModelClass(), 1); // no name
    // The names match exactly and with regard to case: "bm-m7200" falls into class 1 like any
    // unknown name.
    const std::pair<const wchar_t*, int> models[] = {{L"BM-M7200", 2}, {L"BM-M7250", 2}, {L"BM-M8000", 3},
                                                     {L"BM-M6900", 1}, {L"bm-m7200", 1}, {L"Other", 1}};
    for (const auto& [name, modelClass] : models) {
        handset->setModel(name);
        EXPECT_EQ(deviceModelClass(), modelClass);
    }
    // Compared over at most 255 characters.
    handset->setModel(L"BM-M8000" + std::wstring(300, L'x'));
    // The text begins with a class 3 name but goes on after it, so it must not match by its
    // beginning.
    EXPECT_EQ(deviceModelClass(), 1);

    auto& d = handset->dwords;
    EXPECT_FALSE(isWifiConnected());
    EXPECT_FALSE(isWirelessConnected());
    EXPECT_FALSE(isPhoneRadioOff());
    // Phone status 0x10 with no Wi-Fi means that the radio is off. Once Wi-Fi is connected below,
    // the same status no longer counts.
    d[{Hive::LocalMachine, L"System\\State\\Phone", L"Status"}] = 0x10;
    EXPECT_TRUE(isPhoneRadioOff());
    d[{Hive::LocalMachine, L"System\\State\\Wibro", L"WIBROSTATUS"}] = 1;
    EXPECT_TRUE(isWirelessConnected());
    // 0x0F sets just the low four bits and does not count as connected, while 0x11, which has a
    // higher bit set, does.
    d[{Hive::LocalMachine, L"System\\State\\Hardware", L"Wifi"}] = 0x0F;
    EXPECT_FALSE(isWifiConnected());
    d[{Hive::LocalMachine, L"System\\State\\Hardware", L"Wifi"}] = 0x11;
    EXPECT_TRUE(isWifiConnected());
    EXPECT_FALSE(isPhoneRadioOff()); // Wi-Fi still carries data
}

TEST_F(UpdaterHandset, ConnectionAndTheHandsetsRules) {
    struct Case {
        const char* name;
        const wchar_t* model;
        bool connects;
        DWORD exData, warning;
        // 1 is connected, 0 a plain failure, and -1 a failure that the handset's own rules
        // explain, after which no further destination is tried.
        int state;
        // Rows that leave out the last two values get one destination and expect one attempt.
        int destinations = 1;
        int attempts = 1;
    };
    // The first row sets both registry values to 2 and still expects 1, so the rules matter only
    // after a failed attempt. Then class 1 goes by the external data value, class 3 by the warning
    // value and class 2 by neither.
    const Case cases[] = {
        {"connected", L"Other", true, 2, 2, 1},
        {"plain failure", L"Other", false, 0, 0, 0},
        {"a failure on each of two destinations", L"Other", false, 0, 0, 0, 2, 2},
        {"no destination", L"Other", true, 0, 0, 0, 0, 0},
        {"class 1 with external data active", L"Other", false, 1, 0, -1, 2, 1},
        {"class 1 with external data 2", L"BM-M6900", false, 2, 0, -1},
        {"class 3 ignores external data", L"BM-M8000", false, 1, 0, 0},
        {"class 3 with the HSDPA warning", L"BM-M8000", false, 0, 2, -1},
        {"class 2 ignores both", L"BM-M7200", false, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops an HSDPAWarningSkip value written in an earlier case, which would otherwise
        // be counted as written in this one.
        handset->dwords.clear();
        handset->setModel(c.model);
        handset->connects = c.connects;
        handset->destinations = c.destinations;
        handset->attempts = 0;
        handset->dwords[{Hive::LocalMachine, L"Software\\Belmora\\RIL", L"isExDataActive"}] = c.exData;
        handset->dwords[{Hive::CurrentUser, L"Software\\Belmora\\Phone", L"HSDPAWarningStatus"}] = c.warning;
        // 99 is none of the outcomes, so the check below also proves that connectNetwork set the
        // value.
        int state = 99;
        // Both 0 and -1 return false; only the state tells a plain failure from a refusal.
        EXPECT_EQ(connectNetwork(state), c.state == 1);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(handset->attempts, c.attempts); // a refusal stops at once
        EXPECT_EQ(handset->mappedUrl, handsetSettings().portalUrl);
        const bool skipWritten =
            handset->dwords.count({Hive::CurrentUser, L"Software\\Belmora\\Phone", L"HSDPAWarningSkip"}) > 0;
        // The skip value is expected for class 2 and must be absent for the other classes.
        EXPECT_EQ(skipWritten, deviceModelClass() == 2);
    }
}

TEST_F(UpdaterHandset, RequestUrl) {
    // Changes a host entry that outlives this test, so the last line puts the configured name
    // back. The checks between are EXPECTs, which do not return early and skip that.
    updateHosts()[0].name = L"127.0.0.1:9999/update";
    writeFile(L"\\Windows\\Kivo Maps.exe", "prog" + versionRecord(parseVersion(L"1.0.5.3")));
    std::wstring url;
    buildUpdateInfoUrl(url);
    // The platform is built from the fake's 5 and 2, and the version comes from the record in the
    // map program written above.
    EXPECT_EQ(url, L"http://127.0.0.1:9999/update/mm/wm/system/updateInfo.xml?lang=ko&platform=ce%2D5.2"
                   L"&deviceModelName=BM%2DM7200%20Kivo&installedVersion=1.0.5.3");

    // No map program, no platform type, and a long Korean OEM text: no length limit.
    ::unlink(platform::nativePath(L"\\Windows\\Kivo Maps.exe").c_str());
    handset->hasPlatform = false;
    handset->oem = std::wstring(200, L'지');
    buildUpdateInfoUrl(url);
    std::wstring model;
    // Each syllable becomes nine characters, so the model name alone takes 1800 in the address.
    for (int i = 0; i < 200; ++i) {
        model += L"%EC%A7%80";
    }
    // Values that are unknown stay in the address as empty parameters instead of being left out.
    EXPECT_EQ(url,
              L"http://127.0.0.1:9999/update/mm/wm/system/updateInfo.xml?lang=ko&platform=&deviceModelName=" +
                  model + L"&installedVersion=");
    updateHosts()[0].name = hosts::hostSetting(hosts::Host::Update);
}

} // namespace
