#include <gtest/gtest.h>

#include <chrono>

#include "platform/kernel.h"

namespace {

class VirtualClockTest : public ::testing::Test {
protected:
    void TearDown() override { platform::useRealClock(); }
};

TEST_F(VirtualClockTest, SetAndAdvanceAndNeverZero) {
    platform::useVirtualClock(1000);
    EXPECT_TRUE(platform::virtualClockActive());
    EXPECT_EQ(platform::monotonicMs(), 1000u);
    platform::advanceVirtualClock(5);
    EXPECT_EQ(platform::monotonicMs(), 1005u);
    EXPECT_EQ(GetTickCount(), 1005u);
    platform::setVirtualClock(0);
    EXPECT_EQ(platform::monotonicMs(), 1u);
    platform::useVirtualClock(0);
    EXPECT_EQ(platform::monotonicMs(), 1u);
}

TEST_F(VirtualClockTest, TickCountWrapsWhileTheMonotonicCountRises) {
    const uint64_t justBelow = (1ULL << 32) - 10;
    platform::useVirtualClock(justBelow);
    EXPECT_EQ(GetTickCount(), DWORD(0xFFFFFFF6));
    platform::advanceVirtualClock(20);
    EXPECT_EQ(GetTickCount(), 10u);
    EXPECT_EQ(platform::monotonicMs(), (1ULL << 32) + 10);
}

TEST_F(VirtualClockTest, FileTimeMovesWithTheVirtualClock) {
    const uint64_t start = 133000000000000000ULL;
    platform::useVirtualClock(1000, start);
    platform::advanceVirtualClock(1500);
    EXPECT_EQ(platform::fileTimeNow(), start + 15000000);
    FILETIME ft;
    GetCurrentFT(&ft);
    EXPECT_EQ(platform::fromFILETIME(ft), start + 15000000);

    // 1970-01-01T00:00:00Z, a Thursday.
    platform::useVirtualClock(1000, 116444736000000000ULL);
    SYSTEMTIME st;
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 1970);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 4);
    EXPECT_EQ(st.wHour + st.wMinute + st.wSecond + st.wMilliseconds, 0);
}

void countCall(void* context) {
    ++*static_cast<int*>(context);
}

TEST_F(VirtualClockTest, ListenersHearEveryChangeUntilRemoved) {
    int calls = 0;
    int id = platform::addClockListener(countCall, &calls);
    platform::useVirtualClock(1000);
    platform::advanceVirtualClock(10);
    platform::setVirtualClock(5000);
    EXPECT_EQ(calls, 3);
    platform::removeClockListener(id);
    platform::advanceVirtualClock(10);
    EXPECT_EQ(calls, 3);
}

TEST_F(VirtualClockTest, WaitsTakeRealTimeUnderTheVirtualClock) {
    platform::useVirtualClock(1000);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 100), DWORD(WAIT_TIMEOUT));
    auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, std::chrono::milliseconds(95));
    EXPECT_EQ(platform::monotonicMs(), 1000u);
    CloseHandle(event);
}

TEST(RealClock, NeverZeroAndNeverBackwards) {
    platform::useRealClock();
    uint64_t first = platform::monotonicMs();
    EXPECT_NE(first, 0u);
    Sleep(2);
    EXPECT_GT(platform::monotonicMs(), first);
    EXPECT_EQ(GetTickCount(), DWORD(platform::monotonicMs()));
}

TEST(TimeConversions, SystemTimeRoundTripsAndRejectsBadDates) {
    SYSTEMTIME leap{2024, 2, 0, 29, 12, 34, 56, 789};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&leap, &ft));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wDayOfWeek, 4); // a Thursday
    EXPECT_EQ(back.wHour, 12);
    EXPECT_EQ(back.wMinute, 34);
    EXPECT_EQ(back.wSecond, 56);
    EXPECT_EQ(back.wMilliseconds, 789);

    SYSTEMTIME bad[] = {{2023, 2, 0, 29, 0, 0, 0, 0},
                        {2024, 13, 0, 1, 0, 0, 0, 0},
                        {1600, 12, 0, 31, 0, 0, 0, 0},
                        {2024, 1, 0, 1, 24, 0, 0, 0}};
    for (const SYSTEMTIME& st : bad) {
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    }
    SYSTEMTIME first{1601, 1, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&first, &ft));
    EXPECT_EQ(platform::fromFILETIME(ft), 0u);
}

} // namespace
