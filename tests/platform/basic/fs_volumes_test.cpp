// Moves between volumes and the free space of a volume.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/kernel.h"

namespace {

// Puts the storage card on a second file system so that moves have to cross volumes. The handset
// sees it through a symbolic link in its root, while the tests look at the real folder directly.
class Volumes : public testsupport::HandsetTest {
protected:
    void SetUp() override {
        // A storage card on another file system than the root (memory-backed), when this host has one.
        char pattern[] = "/dev/shm/kivo-card-XXXXXX";
        // mkdtemp writes the chosen name into the array, which is why it can't be a literal. On
        // failure card stays empty, and otherVolume and TearDown take that as no card.
        if (mkdtemp(pattern)) {
            card = pattern;
            std::filesystem::create_directory_symlink(card, handsetRoot() + "/Storage Card");
        }
    }
    void TearDown() override {
        std::error_code error;
        if (!card.empty()) {
            // The error-code form reports a failed removal without throwing, so cleanup trouble
            // doesn't end the test with an exception.
            std::filesystem::remove_all(card, error);
        }
    }
    // Different st_dev values mean different file systems; a card folder on the root's own device
    // doesn't count.
    bool otherVolume() {
        struct stat a, b;
        return !card.empty() && ::stat(handsetRoot().c_str(), &a) == 0 && ::stat(card.c_str(), &b) == 0 &&
               a.st_dev != b.st_dev;
    }
    void write(const std::string& native, const std::string& bytes) {
        std::ofstream(native, std::ios::binary) << bytes;
    }
    std::string read(const std::string& native) {
        std::ifstream in(native, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string card;
};

TEST_F(Volumes, AFileMovesToAnotherVolumeWithoutReplacing) {
    if (!otherVolume()) {
        GTEST_SKIP() << "no second file system";
    }
    write(handsetRoot() + "/a.bin", std::string(200000, 'a'));
    ::chmod((handsetRoot() + "/a.bin").c_str(), 0750);
    // A rename can't cross file systems, so the move has to copy the bytes and the 0750 mode and
    // then remove the source.
    ASSERT_TRUE(MoveFileW(L"\\a.bin", L"\\Storage Card\\a.bin"));
    EXPECT_FALSE(std::filesystem::exists(handsetRoot() + "/a.bin"));
    EXPECT_EQ(read(card + "/a.bin"), std::string(200000, 'a'));
    struct stat st;
    ASSERT_EQ(::stat((card + "/a.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);

    // An existing destination is never replaced, and the source stays.
    write(handsetRoot() + "/b.bin", "new");
    write(card + "/b.bin", "old");
    EXPECT_FALSE(MoveFileW(L"\\b.bin", L"\\Storage Card\\b.bin"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(read(handsetRoot() + "/b.bin"), "new");
    EXPECT_EQ(read(card + "/b.bin"), "old");

    // Folders stay on their volume.
    std::filesystem::create_directory(handsetRoot() + "/folder");
    EXPECT_FALSE(MoveFileW(L"\\folder", L"\\Storage Card\\folder"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SAME_DEVICE));
    EXPECT_TRUE(std::filesystem::is_directory(handsetRoot() + "/folder"));
}

TEST_F(Volumes, FreeSpace) {
    ULARGE_INTEGER callerFree{}, total{}, allFree{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"\\", &callerFree, &total, &allFree));
    EXPECT_GT(total.QuadPart, 0u);
    // Space the caller may use can be less than all free space, because a file system may hold
    // blocks back. Null outputs and a null path are accepted below.
    EXPECT_LE(callerFree.QuadPart, allFree.QuadPart);
    EXPECT_LE(allFree.QuadPart, total.QuadPart);
    EXPECT_TRUE(GetDiskFreeSpaceExW(nullptr, nullptr, nullptr, &allFree));
    EXPECT_FALSE(GetDiskFreeSpaceExW(L"\\missing\\folder", &callerFree, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

} // namespace
