/*
 * Checks a Win32-style file API that works on a real folder acting as the handset's file system.
 * The tests mostly put files in place with native helpers, call the wide-character functions with
 * handset paths, and read the result back natively, so the API isn't checked only against itself.
 * Failing calls are often followed at once by a look at GetLastError, which a later call may
 * change, so those pairs must stay together. Later steps within a test build on the files and
 * folders left by earlier ones.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/kernel.h"

namespace {

namespace sfs = std::filesystem;

// Keeps the root as a native path and reads or writes below it with plain streams, bypassing the
// functions under test. Relative names use forward slashes and no leading one.
class Paths : public testsupport::HandsetTest {
protected:
    const std::string root = handsetRoot();

    std::string readNative(const std::string& relative) {
        std::ifstream in(root + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Creates missing parent folders first, since an output stream doesn't. The temporary stream
    // is closed at the end of the statement, so the bytes are in the file before the next call
    // looks at it.
    void writeNative(const std::string& relative, const std::string& content) {
        sfs::create_directories(sfs::path(root + "/" + relative).parent_path());
        std::ofstream(root + "/" + relative, std::ios::binary) << content;
    }
};

// Each row pairs a handset path with what must follow the root. Both separators count, runs of
// them collapse and a trailing one is dropped. A ".." at the top is swallowed: a\..\..\b\.\c
// enters a, leaves it, stays at the root, then gives /b/c.
TEST_F(Paths, MixedSeparatorsMapBelowTheRootAndNeverAboveIt) {
    struct {
        const wchar_t* handset;
        const char* below;
    } rows[] = {
        {L"\\Windows\\MsgBox.exe", "/Windows/MsgBox.exe"},
        {L"\\Application Data\\Kivo\\Kivo Maps\\map/data\\history.db",
         "/Application Data/Kivo/Kivo Maps/map/data/history.db"},
        {L"/a\\\\b//c\\", "/a/b/c"},
        {L"relative\\x", "/relative/x"},
        {L"\\..\\..\\etc\\passwd", "/etc/passwd"},
        {L"a\\..\\..\\b\\.\\c", "/b/c"},
        {L"\\", ""},
        {L"\\한글.txt", "/\xED\x95\x9C\xEA\xB8\x80.txt"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(platform::nativePath(row.handset), root + row.below);
    }
    // The explicit length of 12 keeps the embedded null in the string. The path ends there, so the
    // \..\b behind it has no effect and a.txt stays.
    EXPECT_EQ(platform::nativePath(std::wstring(L"\\a.txt\0\\..\\b", 12)), root + "/a.txt");
    EXPECT_EQ(platform::handsetPath(root + "/Windows/MsgBox.exe"), L"\\Windows\\MsgBox.exe");
    EXPECT_EQ(platform::handsetPath(root), L"\\");
    EXPECT_EQ(platform::handsetPath("/etc/passwd"), L"");
    EXPECT_EQ(platform::handsetPath(root + "x/y"), L""); // a sibling whose name starts like the root

    // Paths with mixed separators land in the real folders.
    ASSERT_TRUE(CreateDirectoryW(L"\\Application Data", nullptr));
    ASSERT_TRUE(CreateDirectoryW(L"/Application Data\\Kivo", nullptr));
    HANDLE file =
        CreateFileW(L"\\Application Data/Kivo\\f.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    EXPECT_TRUE(WriteFile(file, "hi", 2, &written, nullptr));
    CloseHandle(file);
    EXPECT_EQ(readNative("Application Data/Kivo/f.txt"), "hi");
}

// Accepted names are appended to the folder; refused ones must leave the output as it was. The
// check goes by whole components, so "a..b" passes while "a\..\b" fails even though it would
// resolve to a place inside the folder. Drive prefixes, leading separators and the empty name are
// refused too.
TEST_F(Paths, JoinOutsidePathRefusesNamesThatLeaveTheFolder) {
    struct {
        const wchar_t* name;
        bool accepted;
    } rows[] = {
        {L"tile.png", true}, {L"sub\\tile.png", true}, {L"a..b", true},   {L".hidden", true},
        {L"", false},        {L"..", false},           {L"..\\x", false}, {L"a\\..\\b", false},
        {L"a/../b", false},  {L"a/..", false},         {L"\\abs", false}, {L"/abs", false},
        {L"C:\\x", false},   {L"c:x", false},
    };
    for (const auto& row : rows) {
        std::wstring out = L"untouched";
        EXPECT_EQ(platform::joinOutsidePath(L"\\Windows", row.name, out), row.accepted) << row.name;
        if (row.accepted) {
            EXPECT_EQ(out, std::wstring(L"\\Windows\\") + row.name);
        } else {
            EXPECT_EQ(out, L"untouched");
        }
    }
    std::wstring out;
    EXPECT_TRUE(platform::joinOutsidePath(L"\\Windows\\", L"x", out));
    EXPECT_EQ(out, L"\\Windows\\x");
    // An embedded null is refused rather than cut off, unlike in nativePath above.
    EXPECT_FALSE(platform::joinOutsidePath(L"\\Windows", std::wstring(L"a\0b", 3), out));
}

TEST_F(Paths, CopyNeverOverwritesWhenAskedNotTo) {
    writeNative("src.txt", "new");
    writeNative("dst.txt", "old");
    SetLastError(0);
    EXPECT_FALSE(CopyFileW(L"\\src.txt", L"\\dst.txt", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(readNative("dst.txt"), "old");
    EXPECT_TRUE(CopyFileW(L"\\src.txt", L"/fresh.txt", TRUE));
    EXPECT_EQ(readNative("fresh.txt"), "new");
    EXPECT_TRUE(CopyFileW(L"\\src.txt", L"\\dst.txt", FALSE));
    EXPECT_EQ(readNative("dst.txt"), "new");
    EXPECT_FALSE(CopyFileW(L"\\src.txt", L"\\src.txt", FALSE)); // never truncates its own source
    EXPECT_EQ(readNative("src.txt"), "new");

    EXPECT_FALSE(CopyFileW(L"\\missing.txt", L"\\x.txt", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileW(L"\\src.txt", L"\\no\\such\\x.txt", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(Paths, FoldersFollowWin32ResultRules) {
    EXPECT_TRUE(CreateDirectoryW(L"\\Temp", nullptr));
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryW(L"\\Temp", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(L"\\a\\b", nullptr)); // one level only
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(CreateDirectoryW(L"\\", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));

    writeNative("Temp/f", "x");
    EXPECT_EQ(GetFileAttributesW(L"\\Temp") & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(L"\\Temp\\f") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The two codes tell which part is missing: \Temp exists but not its entry, while in
    // \None\none the parent is already absent.
    EXPECT_EQ(GetFileAttributesW(L"\\Temp\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(L"\\None\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(nullptr), INVALID_FILE_ATTRIBUTES);

    // Temp still holds f here, so removal must fail. Only after the file is deleted below can the
    // folder go, which fixes the order of these steps.
    EXPECT_FALSE(RemoveDirectoryW(L"\\Temp"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectoryW(L"\\Temp\\f"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    EXPECT_FALSE(DeleteFileW(L"\\Temp"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileW(L"\\Temp\\f"));
    EXPECT_FALSE(DeleteFileW(L"\\Temp\\f"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectoryW(L"\\Temp"));
}

TEST_F(Paths, ReadOnlyFilesAreNotDeletedAndMovesNeverReplace) {
    writeNative("ro.txt", "keep");
    // Leaves only the owner's read bit, which shows up as the read-only attribute. POSIX decides
    // on deletion by the folder's permissions, not the file's, so the refusal has to come from an
    // explicit check.
    sfs::permissions(root + "/ro.txt", sfs::perms::owner_read);
    EXPECT_EQ(GetFileAttributesW(L"\\ro.txt") & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileW(L"\\ro.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    writeNative("a.txt", "a");
    // A plain POSIX rename would silently replace the target, so the move has to refuse an
    // existing name and leave its content alone.
    EXPECT_FALSE(MoveFileW(L"\\a.txt", L"\\ro.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(readNative("ro.txt"), "keep");
    EXPECT_TRUE(MoveFileW(L"\\a.txt", L"\\b.txt"));
    EXPECT_EQ(readNative("b.txt"), "a");
    EXPECT_EQ(GetFileAttributesW(L"\\a.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(MoveFileW(L"\\a.txt", L"\\c.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Paths, HandleFilesReadWriteSeekAndReportShortWrites) {
    HANDLE file =
        CreateFileW(L"\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
    EXPECT_EQ(done, 10u);
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);
    // From offset 4 of 10 bytes a request for 16 can deliver 6, which counts as success. The
    // zeroed buffer ends the text for the string comparison.
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
    EXPECT_EQ(done, 6u);
    EXPECT_STREQ(buffer, "456789");
    EXPECT_TRUE(ReadFile(file, buffer, 16, &done, nullptr)); // at the end: success, nothing read
    EXPECT_EQ(done, 0u);
    // Three before the end of 10 is 7, and SetEndOfFile cuts at the current position, so the size
    // becomes 7.
    EXPECT_EQ(SetFilePointer(file, -3, nullptr, FILE_END), 7u);
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(GetFileSize(file, nullptr), 7u);
    EXPECT_EQ(SetFilePointer(file, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    FILETIME written;
    EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    EXPECT_GT(platform::fromFILETIME(written), 116444736000000000ULL);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    EXPECT_EQ(CreateFileW(L"\\data.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(CreateFileW(L"\\none.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // OPEN_ALWAYS succeeds on an existing file and still sets ERROR_ALREADY_EXISTS, so a non-zero
    // last error isn't a failure here; the returned handle decides.
    file = CreateFileW(L"\\data.bin", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    CloseHandle(file);

    // A full device: the write fails and says how much went out.
    ASSERT_EQ(::symlink("/dev/full", (root + "/full").c_str()), 0);
    file = CreateFileW(L"\\full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    done = 99;
    EXPECT_FALSE(WriteFile(file, "abc", 3, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    CloseHandle(file);
}

// Collects the names matching a pattern, without regard to the order they come in. A failed first
// search gives an empty set; otherwise the loop must end with ERROR_NO_MORE_FILES, checked before
// FindClose can change the last error.
std::set<std::wstring> found(const wchar_t* pattern) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.insert(data.cFileName);
    } while (FindNextFileW(find, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    return names;
}

// The pattern *.txt also finds b.TXT, so matching ignores case, and *.* takes names without a dot
// such as noext. The exact sets also show that "." and ".." aren't listed.
TEST_F(Paths, FindMatchesWildcardsInTheLastComponent) {
    writeNative("dir/a.txt", "12345");
    writeNative("dir/b.TXT", "");
    writeNative("dir/c.png", "");
    writeNative("dir/noext", "");
    sfs::create_directories(root + "/dir/sub");
    using Names = std::set<std::wstring>;
    EXPECT_EQ(found(L"\\dir\\*.txt"), (Names{L"a.txt", L"b.TXT"}));
    EXPECT_EQ(found(L"/dir\\?.png"), (Names{L"c.png"}));
    EXPECT_EQ(found(L"\\dir\\*"), (Names{L"a.txt", L"b.TXT", L"c.png", L"noext", L"sub"}));
    EXPECT_EQ(found(L"\\dir\\*.*"), (Names{L"a.txt", L"b.TXT", L"c.png", L"noext", L"sub"}));
    EXPECT_EQ(found(L"\\dir\\a.txt"), (Names{L"a.txt"}));

    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(L"\\dir\\a*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(find);
    find = FindFirstFileW(L"\\dir\\su?", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    FindClose(find);

    EXPECT_EQ(FindFirstFileW(L"\\dir\\*.jpg", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(L"\\nodir\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

// The mode string is checked too: "rt" is taken, while an unknown letter and a ccs suffix give
// null even though the file exists.
TEST_F(Paths, StreamFilesTakeWideModes) {
    FILE* out = _wfopen(L"\\s.bin", L"wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::fwrite("abc", 1, 3, out), 3u);
    std::fclose(out);
    FILE* in = _wfopen(L"/s.bin", L"rt");
    ASSERT_NE(in, nullptr);
    char buffer[4] = {};
    EXPECT_EQ(std::fread(buffer, 1, 4, in), 3u);
    EXPECT_STREQ(buffer, "abc");
    std::fclose(in);
    EXPECT_EQ(_wfopen(L"\\s.bin", L"z"), nullptr);
    EXPECT_EQ(_wfopen(L"\\s.bin", L"r, ccs=UTF-8"), nullptr);
    EXPECT_EQ(_wfopen(L"\\none.bin", L"rb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Paths, SpecialFoldersAndTheStorageCard) {
    struct {
        int folder;
        const wchar_t* path;
    } rows[] = {
        {CSIDL_APPDATA, L"\\Application Data"}, {CSIDL_PROGRAM_FILES, L"\\Program Files"},
        {CSIDL_WINDOWS, L"\\Windows"},          {CSIDL_MYPICTURES, L"\\My Documents\\My Pictures"},
        {CSIDL_PERSONAL, L"\\My Documents"},
    };
    // TRUE asks for the folder to be created, so after the call it must exist natively below the
    // root, not just have a name.
    for (const auto& row : rows) {
        wchar_t path[MAX_PATH];
        ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, row.folder, TRUE));
        EXPECT_STREQ(path, row.path);
        EXPECT_TRUE(sfs::is_directory(platform::nativePath(row.path)));
    }
    wchar_t path[MAX_PATH];
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7777, TRUE));

    // Presence follows the folder at the moment of the call: the earlier false answer must not be
    // remembered.
    EXPECT_FALSE(platform::storageCardPresent());
    sfs::create_directories(root + "/Storage Card");
    EXPECT_TRUE(platform::storageCardPresent());
}

TEST_F(Paths, ModuleFileNameIsAHandsetPath) {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    const std::string native(exe, size_t(n));
    const std::wstring name = sfs::path(native).filename().wstring();

    wchar_t buffer[MAX_PATH];
    // Null drops any set name. The answer is then made up from the executable: one called demo
    // gives \Program Files\demo\demo.exe.
    platform::setModuleFileName(nullptr);
    ASSERT_GT(GetModuleFileNameW(nullptr, buffer, MAX_PATH), 0u);
    EXPECT_EQ(std::wstring(buffer), L"\\Program Files\\" + name + L"\\" + name + L".exe");

    platform::setModuleFileName(L"\\Program Files\\Kivo Maps\\Kivo Maps.exe");
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, MAX_PATH), 38u);
    EXPECT_STREQ(buffer, L"\\Program Files\\Kivo Maps\\Kivo Maps.exe");
    // Room for 8 holds seven characters and the null, "\Progra". The return value is then the
    // buffer size rather than the needed 38, so callers must compare it with the size to notice
    // the cut.
    wchar_t small[8];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 8), 8u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(small, L"\\Progra");
    EXPECT_EQ(GetModuleHandleW(L"Kivo Maps.exe"), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetModuleHandleW(L"other.dll"), nullptr);

    // An executable below the root is named by its own handset path.
    platform::setHandsetRoot(sfs::path(native).parent_path().string());
    // The path is real this time, so it keeps the file's own name without an added .exe, and the
    // name set earlier no longer shows.
    ASSERT_GT(GetModuleFileNameW(nullptr, buffer, MAX_PATH), 0u);
    EXPECT_EQ(std::wstring(buffer), L"\\" + name);
    // Drops the set name so that it doesn't carry over to tests run later in this process.
    platform::setModuleFileName(nullptr);
}

} // namespace
