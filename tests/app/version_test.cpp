// Version numbers of texts and of program files.
#include <filesystem>
#include <fstream>

#include "handset_fixture.h"
#include "platform/fs.h"
#include "core/VersionHelpers.h"
#include "platform/text.h"

namespace {

// Checks how versions are parsed from texts and read from program files. Both ways give one 64-bit
// number with four parts of 16 bits, the first part highest, and this helper builds the expected
// values from parts below 65536. The file tests put files under the handset's root and open them
// by their device paths.
constexpr uint64_t parts(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    return a << 48 | b << 32 | c << 16 | d;
}

// Parts fill up from the right, so "2.10" gives 0, 0, 2, 10, and the letter in "v1.2" is skipped.
// In "65536.65537.1.2" the first two parts wrap to 0 and 1, and the long digit run leaves 2770.
TEST(ParseVersion, ReadsFourPartsFromTheRight) {
    struct Case {
        const wchar_t* text;
        uint64_t value;
    } cases[] = {
        {L"1.2.3.4", parts(1, 2, 3, 4)},
        {L"1.0.0.12", (1ull << 48) + 12},
        {L"", 0},
        {L"2.10", parts(0, 0, 2, 10)},
        {L"v1.2", parts(0, 0, 1, 2)},
        {L"65536.65537.1.2", parts(0, 1, 1, 2)},                    // each part modulo 2^16
        {L"9.1.2.3.4", parts(1, 2, 3, 4)},                          // only four parts: the rest is left out
        {L"12345678901234567890", 12345678901234567890ull % 65536}, // long digit runs stay in their part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseVersion(c.text), c.value) << "\"" << platform::toUtf8(c.text) << "\"";
    }
    EXPECT_EQ(parseVersion(nullptr), 0u);
}

class FileVersion : public testsupport::HandsetTest {};

TEST_F(FileVersion, TheProgramCarriesItsVersionRecord) {
    std::filesystem::create_directories(handsetRoot() + "/Program Files/Kivo Maps");
    std::filesystem::copy_file(KIVO_MAPS, handsetRoot() + "/Program Files/Kivo Maps/Kivo Maps.exe");
    // The starting text shows whether a call wrote to the buffer.
    wchar_t text[32] = L"unchanged";
    EXPECT_EQ(fileVersionNumber(L"\\Program Files\\Kivo Maps\\Kivo Maps.exe", text, 32), parts(1, 0, 5, 0));
    EXPECT_STREQ(text, L"1.0.5.0");
    wchar_t version[64] = L"unchanged";
    fileVersionOf(L"\\Program Files\\Kivo Maps\\Kivo Maps.exe", version, 64);
    EXPECT_STREQ(version, L"1.0.5.0");
}

TEST_F(FileVersion, FilesWithoutARecordLeaveTheTextAlone) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is read.
    std::ofstream(handsetRoot() + "/plain.txt") << "no record here";
    for (const wchar_t* path : {L"\\plain.txt", L"\\missing.exe"}) {
        wchar_t text[32] = L"unchanged";
        EXPECT_EQ(fileVersionNumber(path, text, 32), 0u);
        EXPECT_STREQ(text, L"unchanged");
        fileVersionOf(path, text, 32);
        EXPECT_STREQ(text, L"unchanged");
    }
}

} // namespace
