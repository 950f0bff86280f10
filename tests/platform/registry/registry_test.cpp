// The registry: keys and values with the handset's sizes and errors, and one store for every program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

// Checks key creation, value sizes, error codes and sharing between processes on the handset root
// that HandsetTest provides. Most tests make a key with create(), fill it with setText() or a
// direct call, and read it back through RegQueryValueExW. peer() runs a separate program on the
// same root, so what one process writes can be read by the other. The last test blocks the hive's
// path before its first registry call, since it needs the opening itself to fail.
class Registry : public testsupport::HandsetTest {
protected:
    HKEY create(const wchar_t* path) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    // The size passed counts two bytes for each character, terminator included, while reads report
    // sizes in units of sizeof(wchar_t). "1" is therefore set with a size of 4.
    void setText(HKEY key, const wchar_t* name, const std::wstring& text) {
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 (DWORD)(text.size() + 1) * 2),
                  ERROR_SUCCESS);
    }
    // Returns what the program printed, so an empty string is a success without output; "<failed>"
    // covers a failed start and a non-zero exit. The arguments go through the shell, so callers
    // quote keys that contain spaces or backslashes.
    std::string peer(const std::string& args) {
        std::string command = "KIVO_HANDSET_ROOT='" + handsetRoot() + "' " KIVO_REGISTRY_PEER " " + args;
        FILE* p = popen(command.c_str(), "r");
        std::string out;
        char buf[256];
        while (p && std::fgets(buf, sizeof buf, p)) {
            out += buf;
        }
        // The -1 used when popen failed does not count as a normal exit, so it ends in "<failed>"
        // too.
        int status = p ? pclose(p) : -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "<failed>";
    }
};

TEST_F(Registry, KeysAreCreatedWithTheirParentsAndOpenedWithoutRegardToCase) {
    DWORD disposition = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kivo\\Kivo Maps", 0, nullptr, 0, 0, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    HKEY parent = nullptr, again = nullptr;
    // Only the full path was created, so finding this middle key shows that parents are made along
    // the way.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\KIVO", 0, 0, &parent), ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKeyExW(parent, L"kivo maps", 0, nullptr, 0, 0, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_OPENED_EXISTING_KEY);
    // Opening, unlike creating, does not add a missing key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Other", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(parent), ERROR_INVALID_HANDLE);
    // One character more than the 255 a key name may have.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(256, L'k')).c_str(), 0, nullptr, 0, 0, nullptr,
                              &key, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, TextsAreCountedInTheirCharacterWidthAndATooSmallBufferIsRefusedUntouched) {
    HKEY key = create(L"Software\\Kivo");
    setText(key, L"path", L"\\My Documents");
    constexpr DWORD kNeeded = 14 * sizeof(wchar_t); // 13 characters and the terminator
    DWORD type = 0, size = 0;
    // Without a buffer the call succeeds and only reports type and size.
    ASSERT_EQ(RegQueryValueExW(key, L"PATH", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(size, kNeeded);
    wchar_t small[14];
    std::fill(std::begin(small), std::end(small), L'#');
    // One byte short is enough for a refusal; the size then reports the full need and the '#'
    // marks show that nothing was copied in part.
    size = kNeeded - 1;
    EXPECT_EQ(RegQueryValueExW(key, L"path", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, kNeeded);
    EXPECT_EQ(small[0], L'#');
    wchar_t exact[14];
    size = kNeeded;
    ASSERT_EQ(RegQueryValueExW(key, L"path", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(exact, L"\\My Documents");
    RegCloseKey(key);
}

// A value of another type where a number is expected (a damaged or restored hive, another program): a
// read into four bytes takes at most four, whatever the type.
TEST_F(Registry, AReadNeverWritesPastTheCallersRoom) {
    HKEY key = create(L"Software\\Kivo");
    setText(key, L"one", L"1");
    setText(key, L"empty", L"");
    const wchar_t multi[] = {L'a', 0, 0};
    ASSERT_EQ(RegSetValueExW(key, L"multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), 6),
              ERROR_SUCCESS);
    struct Case {
        const wchar_t* name;
        LSTATUS status;
        DWORD size;
    };
    // With a four-byte wchar_t the texts need 8, 12 and 4 bytes, so only the empty one, a lone
    // terminator, fits the four bytes offered.
    const Case cases[] = {
        {L"one", ERROR_MORE_DATA, 2 * sizeof(wchar_t)},
        {L"multi", ERROR_MORE_DATA, 3 * sizeof(wchar_t)},
        {L"empty", ERROR_SUCCESS, sizeof(wchar_t)},
    };
    for (const Case& c : cases) {
        unsigned char room[16];
        std::fill(std::begin(room), std::end(room), 0xAB);
        // The call is told of 4 bytes although room has 16, so an overrun would land in the marked
        // bytes and be seen by the loop below.
        DWORD size = 4;
        EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, nullptr, room, &size), c.status);
        EXPECT_EQ(size, c.size);
        for (size_t i = 4; i < sizeof room; ++i) {
            ASSERT_EQ(room[i], 0xAB) << "byte " << i << " of " << platform::toUtf8(c.name);
        }
    }
    RegCloseKey(key);
}

TEST_F(Registry, NumbersKeepTheirBytesAndMissingValuesAreReported) {
    HKEY key = create(L"Software\\Kivo");
    // Four different bytes with the top bit set, so a swapped order or a lost byte would show.
    DWORD value = 0x87654321;
    ASSERT_EQ(RegSetValueExW(key, L"n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
    DWORD out = 0, type = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(key, L"n", nullptr, &type, reinterpret_cast<BYTE*>(&out), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(out, value);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(RegQueryValueExW(key, L"other", nullptr, &type, reinterpret_cast<BYTE*>(&out), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, L"n"), ERROR_SUCCESS);
    // The second delete shows that the first one removed the value.
    EXPECT_EQ(RegDeleteValueW(key, L"n"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, AValueWrittenByAnotherProgramIsSeenByTheNextReadAndTheOtherWay) {
    HKEY key = create(L"Software\\Kivo\\Kivo Maps");
    setText(key, L"mine", L"지도");
    // The key handle stays open while the other process writes, so the read below must not rely on
    // what this process saw earlier.
    ASSERT_EQ(peer("set 'Software\\Kivo\\Kivo Maps' updater.app.version 1.2.3.4"), "");
    wchar_t buf[32];
    DWORD size = sizeof buf;
    ASSERT_EQ(
        RegQueryValueExW(key, L"updater.app.version", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(buf, L"1.2.3.4");
    // The other direction: the peer prints the text as UTF-8 and adds the line break.
    EXPECT_EQ(peer("get 'Software\\Kivo\\Kivo Maps' mine"), "지도\n");
    RegCloseKey(key);
}

TEST_F(Registry, AHiveThatCannotBeOpenedFailsEveryCall) {
    // A folder where the hive's file should be: nothing can be opened or created.
    std::filesystem::create_directories(handsetRoot() + "/Windows/Registry/HKCU.hv");
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kivo", 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_CANTOPEN);
    // A failed create leaves no handle behind, so there is nothing to close.
    EXPECT_EQ(key, nullptr);
}

} // namespace
