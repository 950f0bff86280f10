#include "CoreTestSupport.h"

#include <cstring>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"

namespace {

class BasicDataTest : public CoreTest {
protected:
    AutoreleasePoolScope _pool;
};

TEST_F(BasicDataTest, GrowsToNextPowerOfTwo) {
    MutableBasicData* data = MutableBasicData::create(0);
    EXPECT_STREQ(data->getRuntimeInfo()->name(), L"MutableBasicData");
    EXPECT_EQ(data->storageKind(), BasicData::kGrowable);
    EXPECT_EQ(data->bytes(), nullptr);

    data->append("abcde", 5);
    EXPECT_EQ(data->length(), 5);
    EXPECT_EQ(data->capacity(), 8);
    data->append("fghi", 4);
    EXPECT_EQ(data->length(), 9);
    EXPECT_EQ(data->capacity(), 16);
    data->append("zz", 0);
    data->append("zz", -3);
    EXPECT_EQ(data->length(), 9);
    EXPECT_EQ(data->capacity(), 16);
    EXPECT_EQ(std::memcmp(data->bytes(), "abcdefghi", 9), 0);
}

TEST_F(BasicDataTest, AppendUpToCapacityKeepsStorage) {
    MutableBasicData* data = MutableBasicData::create(16);
    data->append("0123456789", 10);
    EXPECT_EQ(data->capacity(), 16);
    const uint8_t* storage = data->bytes();
    data->append("abcdef", 6); // exactly the capacity
    EXPECT_EQ(data->bytes(), storage);
    EXPECT_EQ(data->capacity(), 16);
    data->append("!", 1);
    EXPECT_NE(data->bytes(), storage);
    EXPECT_EQ(data->capacity(), 32);
    EXPECT_EQ(std::memcmp(data->bytes(), "0123456789abcdef!", 17), 0);

    data->clear();
    EXPECT_EQ(data->length(), 0);
    EXPECT_EQ(data->capacity(), 32);
}

TEST_F(BasicDataTest, ReserveOnlyGrows) {
    MutableBasicData* data = MutableBasicData::create(4);
    data->reserve(2); // no storage yet: the larger of the two
    EXPECT_EQ(data->capacity(), 4);
    ASSERT_NE(data->bytes(), nullptr);
    data->append("ab", 2);
    data->reserve(3);
    EXPECT_EQ(data->capacity(), 4);
    data->reserve(100);
    EXPECT_EQ(data->capacity(), 100);
    EXPECT_EQ(std::memcmp(data->bytes(), "ab", 2), 0);
}

TEST_F(BasicDataTest, GrowthNeverOverruns) {
    // Many appends of odd sizes: every byte lands where it belongs (the sanitizer run checks bounds).
    MutableBasicData* data = MutableBasicData::create(3);
    std::string expected;
    for (int i = 1; i <= 300; ++i) {
        std::string piece(static_cast<size_t>(i % 37 + 1), static_cast<char>('a' + i % 26));
        data->append(piece.data(), static_cast<int32_t>(piece.size()));
        expected += piece;
        ASSERT_GE(data->capacity(), data->length());
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->bytes()), static_cast<size_t>(data->length())),
              expected);

    // A size whose power of two no longer fits 32 bits is refused, and nothing changes.
    MutableBasicData* big = MutableBasicData::create(0);
    big->append("x", 1);
    std::string out = captureConsole([&] { big->append("y", 0x7FFFFFFF); });
    EXPECT_EQ(big->length(), 1);
    EXPECT_EQ(big->capacity(), 1);
    EXPECT_NE(out.find("ERROR:"), std::string::npos);
}

TEST_F(BasicDataTest, CreateAdoptsTheArray) {
    uint8_t* bytes = new uint8_t[4]{1, 2, 3, 4};
    BasicData* data = BasicData::create(bytes, 4);
    EXPECT_EQ(data->bytes(), bytes);
    EXPECT_EQ(data->length(), 4);
    EXPECT_EQ(data->storageKind(), BasicData::kAdopted);
    EXPECT_STREQ(data->getRuntimeInfo()->name(), L"BasicData");
    // The pool frees the array with the buffer; the sanitizer run reports a leak otherwise.
}

} // namespace
