#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/core/MathUtils.h"
#include "foundation/core/MemoryStatus.h"

namespace {

TEST(MathUtilsTest, RoundHalfAwayFromZero) {
    const struct {
        double in;
        double out;
    } cases[] = {{0.49, 0}, {0.5, 1}, {-0.5, -1}, {-1.49, -1}, {2.5, 3}, {-2.5, -3}, {0.0, 0}, {7.0, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfAway(c.in), c.out) << c.in;
        EXPECT_EQ(roundHalfAwayFloat(static_cast<float>(c.in)), static_cast<float>(c.out)) << c.in;
    }
}

TEST(MathUtilsTest, ComparisonsAndExtremes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(compareFloat(1.0f, 1.0f), 0);
    EXPECT_EQ(compareFloat(0.5f, 1.0f), -1);
    EXPECT_EQ(compareFloat(2.0f, 1.0f), 1);
    EXPECT_EQ(compareFloat(nan, 1.0f), 1);
    EXPECT_EQ(compareFloat(1.0f, nan), 1);
    EXPECT_EQ(compareInt(-3, 2), -1);
    EXPECT_EQ(compareInt(2, 2), 0);
    EXPECT_EQ(compareInt(3, 2), 1);
    EXPECT_EQ(maxInt(-3, 2), 2);
    EXPECT_EQ(maxFloat(1.5f, -1.0f), 1.5f);
    EXPECT_EQ(minFloat(1.5f, -1.0f), -1.0f);
    EXPECT_EQ(minDouble(1.5, -1.0), -1.0);
    EXPECT_EQ(absFloat(-2.0f), 2.0f);
    EXPECT_EQ(absDouble(-2.0), 2.0);
    EXPECT_DOUBLE_EQ(log2Double(8.0), 3.0);
}

TEST(MemoryStatusTest, ReadsTheSystemStatus) {
    MemoryStatus* status = globalMemoryStatus();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(globalMemoryStatus(), status);
    double load = status->memoryLoad();
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 1.0);
    EXPECT_GT(status->totalPhysical(), 0u);
    const wchar_t* text = status->memoryLoadText();
    EXPECT_EQ(std::wstring(text).rfind(L"memory load = ", 0), 0u);
    EXPECT_EQ(status->memoryLoadText(), text); // one shared buffer
}

} // namespace
