#include "CoreTestSupport.h"

#include <fstream>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/FileUtils.h"

namespace {

class FileUtilsTest : public CoreTest {
protected:
    BasicString* path(const wchar_t* handsetPath) { return BasicString::create(handsetPath); }
    std::string native(const char* relative) { return handsetRoot() + "/" + relative; }
    void writeNative(const char* relative, const std::string& bytes) {
        std::ofstream(native(relative), std::ios::binary) << bytes;
    }
    std::string readNative(const char* relative) {
        std::ifstream in(native(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    AutoreleasePoolScope _pool;
};

TEST_F(FileUtilsTest, ReadFileReadsInPiecesOf1024) {
    std::string bytes;
    for (int i = 0; i < 2500; ++i) {
        bytes.push_back(static_cast<char>(i * 7));
    }
    writeNative("data.bin", bytes);

    MutableBasicData* data = readFile(path(L"\\data.bin"));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->length(), 2500);
    EXPECT_EQ(data->capacity(), kReadFileInitialCapacity);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->bytes()), 2500), bytes);

    FILE* file = std::fopen(native("data.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    MutableBasicData* again = MutableBasicData::create(kReadFileInitialCapacity);
    std::vector<int32_t> pieces;
    readStreamInPieces(file, again, &pieces);
    std::fclose(file);
    EXPECT_EQ(pieces, (std::vector<int32_t>{1024, 1024, 452}));
    EXPECT_EQ(again->length(), 2500);
}

TEST_F(FileUtilsTest, ReadFileOfMissingFileLogsAndGivesEmptyBuffer) {
    MutableBasicData* data = nullptr;
    std::string out = captureConsole([&] { data = readFile(path(L"\\nothing\\here.bin")); });
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->length(), 0);
    EXPECT_EQ(out, "ERROR:cannot read file : \\nothing\\here.bin\n");
    EXPECT_FALSE(fileExists(path(L"\\nothing\\here.bin")));
    EXPECT_FALSE(fileExists(nullptr));
}

TEST_F(FileUtilsTest, WriteFileCreatesTruncatesAndReportsFailure) {
    writeNative("out.bin", "old and longer content");
    uint8_t* bytes = new uint8_t[3]{'a', 'b', 'c'};
    EXPECT_TRUE(writeFile(path(L"/out.bin"), BasicData::create(bytes, 3)));
    EXPECT_EQ(readNative("out.bin"), "abc");

    std::string out = captureConsole([&] {
        EXPECT_FALSE(writeFile(path(L"\\missing\\out.bin"), BasicData::create(new uint8_t[1]{'x'}, 1)));
    });
    EXPECT_EQ(out, "ERROR:cannot write file : \\missing\\out.bin\n");
}

TEST_F(FileUtilsTest, WriteFileReportsAFullMediumAndLeavesNoCutFile) {
    // A file on a medium with no room left: the bytes never arrive, which only the close may tell.
    std::filesystem::create_symlink("/dev/full", native("full.bin"));
    std::string out = captureConsole([&] {
        EXPECT_FALSE(writeFile(path(L"\\full.bin"), BasicData::create(new uint8_t[3]{'a', 'b', 'c'}, 3)));
    });
    EXPECT_EQ(out, "ERROR:cannot write file : \\full.bin\n");
    EXPECT_FALSE(fileExists(path(L"\\full.bin")));
}

TEST_F(FileUtilsTest, CopyFileNeverOverwrites) {
    writeNative("a.txt", "source");
    writeNative("b.txt", "destination");
    EXPECT_FALSE(copyFile(path(L"\\a.txt"), path(L"\\b.txt")));
    EXPECT_EQ(readNative("b.txt"), "destination");
    EXPECT_TRUE(copyFile(path(L"\\a.txt"), path(L"\\c.txt")));
    EXPECT_EQ(readNative("c.txt"), "source");
    EXPECT_TRUE(deleteFile(path(L"\\c.txt")));
    EXPECT_FALSE(fileExists(path(L"\\c.txt")));
    EXPECT_FALSE(deleteFile(path(L"\\c.txt")));
}

TEST_F(FileUtilsTest, RecursiveCreateDirectoryMakesOnlyMissingFolders) {
    std::filesystem::create_directories(native("Application Data/Kivo"));
    writeNative("Application Data/Kivo/keep.txt", "kept");
    std::string out = captureConsole(
        [&] { EXPECT_TRUE(createDirectory(path(L"\\Application Data\\Kivo/Kivo Maps\\map/data"), true)); });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(std::filesystem::is_directory(native("Application Data/Kivo/Kivo Maps/map/data")));
    EXPECT_EQ(readNative("Application Data/Kivo/keep.txt"), "kept");
    // Everything exists now: nothing to create, still success.
    EXPECT_TRUE(createDirectory(path(L"\\Application Data\\Kivo/Kivo Maps\\map/data\\"), true));
    EXPECT_TRUE(createDirectory(path(L""), true));
}

TEST_F(FileUtilsTest, RecursiveCreateDirectoryNamesFailingComponent) {
    // A file stands where a folder of the path should be: the folder inside it cannot be made.
    writeNative("blocker", "a file where a folder should go");
    std::string out =
        captureConsole([&] { EXPECT_FALSE(createDirectory(path(L"\\blocker\\inner/deeper"), true)); });
    EXPECT_EQ(out, "ERROR:cannot create directory : \\blocker\\inner/\n");
    EXPECT_EQ(readNative("blocker"), "a file where a folder should go");
}

TEST_F(FileUtilsTest, NonRecursiveCreateDirectoryMakesOneLevel) {
    EXPECT_TRUE(createDirectory(path(L"\\one"), false));
    EXPECT_FALSE(createDirectory(path(L"\\one"), false));
    std::string out = captureConsole([&] { EXPECT_FALSE(createDirectory(path(L"\\two\\three"), false)); });
    EXPECT_EQ(out, ""); // the one-level form logs nothing
    EXPECT_TRUE(std::filesystem::is_directory(native("one")));
}

} // namespace
