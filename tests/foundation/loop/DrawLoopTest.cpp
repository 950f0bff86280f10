// The draw loop on the virtual clock: job order and rhythm, gesture pauses, the draw interval's
// adaptation, the two budgets, and the standard jobs against stand-ins of the map engine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Timer.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "foundation/loop/StandardJobs.h"
#include "foundation/loop/WorkBudget.h"
#include "handset_fixture.h"
#include "platform/kernel.h"

namespace {

class FunctionJob : public PeriodicJob {
public:
    FunctionJob(double interval, int32_t mode, std::function<void()> body)
        : PeriodicJob(interval, mode), _body(std::move(body)) {}
    void run() override { _body(); }

private:
    std::function<void()> _body;
};

struct FakeMap : seam::MapFrame, seam::BusySignal, seam::TilePump, seam::DiskUpkeep, seam::TextureUpkeep {
    std::vector<std::string> calls;
    bool busy = false;
    void init(float, float) override { calls.push_back("init"); }
    void resizeView(float, float) override { calls.push_back("resize"); }
    void startTileRefresh() override { calls.push_back("refresh"); }
    bool onBeforeDraw() override {
        calls.push_back("beforeDraw");
        return true;
    }
    bool draw() override {
        calls.push_back("draw");
        return true;
    }
    bool isBusy() override { return busy; }
    void flushReceivedIfAny() override { calls.push_back("flush"); }
    void step() override { calls.push_back("tileStep"); }
    void tick() override { calls.push_back("diskCache"); }
    void releaseOffscreenTextures() override { calls.push_back("imageCache"); }
};

class DrawLoopTest : public testsupport::HandsetTest {
protected:
    DrawLoopTest() : HandsetTest(100000) {}

    void SetUp() override {
        loop = new DrawLoop();
        seam::drawLoopParts.frame.set(&map);
        seam::drawLoopParts.busy.set(&map);
        seam::drawLoopParts.tiles.set(&map);
        seam::drawLoopParts.diskUpkeep.set(&map);
        seam::drawLoopParts.textureUpkeep.set(&map);
    }
    void TearDown() override {
        loop->release();
        seam::drawLoopParts.frame.set(nullptr);
        seam::drawLoopParts.busy.set(nullptr);
        seam::drawLoopParts.tiles.set(nullptr);
        seam::drawLoopParts.diskUpkeep.set(nullptr);
        seam::drawLoopParts.textureUpkeep.set(nullptr);
    }

    PeriodicJob* add(double interval, int32_t mode, std::function<void()> body) {
        FunctionJob* job = new FunctionJob(interval, mode, std::move(body));
        loop->addJob(job);
        job->release();
        return job;
    }
    void tickEvery(int count, uint64_t ms) {
        for (int i = 0; i < count; ++i) {
            platform::advanceVirtualClock(ms);
            loop->tick();
        }
    }

    DrawLoop* loop = nullptr;
    FakeMap map;
};

} // namespace

TEST_F(DrawLoopTest, JobsRunInRegistrationOrderAtTheirIntervals) {
    std::vector<std::string> runs;
    std::vector<int> slowTicks;
    int tickIndex = 0;
    add(0.1, kJobModeAlways, [&] {
        runs.push_back("slow");
        slowTicks.push_back(tickIndex);
    });
    add(0.01, kJobModeAlways, [&] { runs.push_back("fast"); });
    loop->tick();
    EXPECT_EQ(runs, (std::vector<std::string>{"slow", "fast"}));
    // Ticks every 0.03 s: the 0.1 s job runs at its first visit, then at +0.12, +0.24, ...
    for (tickIndex = 1; tickIndex <= 8; ++tickIndex) {
        platform::advanceVirtualClock(30);
        loop->tick();
    }
    EXPECT_EQ(slowTicks, (std::vector<int>{0, 4, 8}));
}

TEST_F(DrawLoopTest, GesturePausesModeOneJobsButStampsThem) {
    int idle = 0, gesture = 0, always = 0;
    PeriodicJob* idleJob = add(0.1, kJobModeIdleOnly, [&] { ++idle; });
    add(0.1, kJobModeGestureOnly, [&] { ++gesture; });
    add(0.1, kJobModeAlways, [&] { ++always; });
    loop->setLoopState(kLoopStateGesture);
    loop->tick();
    EXPECT_EQ(idle, 0);
    EXPECT_GT(idleJob->lastRun(), 0.0);
    EXPECT_EQ(gesture, 1);
    EXPECT_EQ(always, 1);
    // The gesture ends at once: the skipped job is not run late, only at its next due time.
    loop->setLoopState(kLoopStateIdle);
    tickEvery(1, 50);
    EXPECT_EQ(idle, 0);
    tickEvery(1, 50);
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(gesture, 1);
}

TEST_F(DrawLoopTest, DrawIntervalFollowsTheTickPeriod) {
    loop->addDrawJobs();
    ASSERT_NE(loop->drawFrameJob(), nullptr);
    EXPECT_DOUBLE_EQ(loop->drawFrameJob()->interval(), 1.0 / 60.0);
    loop->tick(); // the first tick counts nothing
    EXPECT_EQ(loop->countedFrames(), 0);
    tickEvery(2, 20);
    EXPECT_EQ(loop->countedFrames(), 2);
    EXPECT_NEAR(loop->drawFrameJob()->interval(), 0.026, 1e-9);
    tickEvery(20, 20);
    EXPECT_NEAR(loop->drawFrameJob()->interval(), 0.026, 1e-9);

    DrawLoop* slow = new DrawLoop();
    slow->addDrawJobs();
    slow->tick();
    for (int i = 0; i < 2; ++i) {
        platform::advanceVirtualClock(2000);
        slow->tick();
    }
    EXPECT_DOUBLE_EQ(slow->drawFrameJob()->interval(), 1.0);
    slow->release();
}

TEST_F(DrawLoopTest, StatisticsRestartAfter10000FramesKeepingTheMean) {
    loop->addDrawJobs();
    loop->tick();
    tickEvery(10000, 20);
    EXPECT_EQ(loop->countedFrames(), 10000);
    tickEvery(1, 20);
    EXPECT_EQ(loop->countedFrames(), 1);
    EXPECT_NEAR(loop->frameTimeSum(), 0.026, 1e-9);
    tickEvery(1, 100); // the second counted frame again: the interval is set from the kept mean
    EXPECT_EQ(loop->countedFrames(), 2);
    EXPECT_NEAR(loop->drawFrameJob()->interval(), (0.026 + 0.13) / 2, 1e-9);
}

TEST_F(DrawLoopTest, BusyFramesAreNotCounted) {
    loop->addDrawJobs();
    loop->tick();
    tickEvery(1, 20);
    double sum = loop->frameTimeSum();
    map.busy = true;
    tickEvery(3, 500);
    EXPECT_EQ(loop->countedFrames(), 1);
    EXPECT_DOUBLE_EQ(loop->frameTimeSum(), sum);
    map.busy = false;
    // Measured from the last (busy) tick, not from the last counted one.
    tickEvery(1, 20);
    EXPECT_EQ(loop->countedFrames(), 2);
    EXPECT_NEAR(loop->frameTimeSum() - sum, 0.026, 1e-9);
}

TEST_F(DrawLoopTest, BudgetsAllowTheFirstUnitAlwaysAndMoreOnlyInTime) {
    std::vector<bool> answers;
    add(0.0, kJobModeAlways, [&] {
        answers.push_back(diskCacheBudgetAllows(0));
        answers.push_back(diskCacheBudgetAllows(1)); // just after its first use
        platform::advanceVirtualClock(11);
        answers.push_back(diskCacheBudgetAllows(0));
        answers.push_back(diskCacheBudgetAllows(1)); // 11 ms after its first use
        // The other budget was not used yet: its first use is now, but the frame started long ago.
        platform::advanceVirtualClock(60);
        answers.push_back(textGenerationBudgetAllows(1));
        answers.push_back(textGenerationBudgetAllows(0));
    });
    loop->tick();
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, false, false, true}));
    // Between ticks only unit 0 is allowed.
    EXPECT_EQ(WorkBudget::frameStartTime(), 0.0);
    EXPECT_TRUE(textGenerationBudgetAllows(0));
    EXPECT_FALSE(textGenerationBudgetAllows(1));
}

TEST_F(DrawLoopTest, AJobAddedDuringATickRunsInThatTick) {
    std::vector<std::string> runs;
    bool added = false;
    add(1.0, kJobModeAlways, [&] {
        runs.push_back("first");
        if (!added) {
            added = true;
            add(1.0, kJobModeAlways, [&] { runs.push_back("added"); });
        }
    });
    loop->tick();
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "added"}));
}

TEST_F(DrawLoopTest, StandardJobsInOrderAndPausedDuringAGesture) {
    createGlobalAutoreleasePool();
    loop->registerAll();
    ASSERT_EQ(loop->jobCount(), 10);
    const double intervals[] = {1.0, 0.01, 0.01, 1.0 / 60, 1.0 / 60, 0.025, 0.1, 1.0 / 21, 0.1, 1.0};
    const int32_t modes[] = {1, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 10; ++i) {
        EXPECT_DOUBLE_EQ(loop->jobAt(i)->interval(), intervals[i]) << i;
        EXPECT_EQ(loop->jobAt(i)->mode(), modes[i]) << i;
    }
    EXPECT_NE(dynamic_cast<AutoreleasePoolJob*>(loop->jobAt(0)), nullptr);
    EXPECT_EQ(loop->drawFrameJob(), loop->jobAt(4));
    loop->tick();
    EXPECT_EQ(map.calls, (std::vector<std::string>{"beforeDraw", "draw", "flush", "tileStep", "diskCache",
                                                   "imageCache"}));
    map.calls.clear();
    loop->setLoopState(kLoopStateGesture);
    tickEvery(1, 1000);
    EXPECT_EQ(map.calls, (std::vector<std::string>{"beforeDraw", "draw"}));
    // Without the map engine the jobs have nothing to call and do nothing.
    seam::drawLoopParts.frame.set(nullptr);
    seam::drawLoopParts.tiles.set(nullptr);
    map.calls.clear();
    loop->setLoopState(kLoopStateIdle);
    tickEvery(1, 1000);
    EXPECT_EQ(map.calls, (std::vector<std::string>{"diskCache", "imageCache"}));
}

// nowSeconds runs on the 64-bit count: crossing 2^32 ms, where the handset's tick count wraps, must not
// stall jobs or timers.
TEST_F(DrawLoopTest, RhythmSurvivesTheTickCountWrap) {
    platform::setVirtualClock((1ULL << 32) - 50);
    struct Listener : TimerListener {
        int fired = 0;
        void onTimer(Timer*) override { ++fired; }
    } listener;
    Timer* timer = new Timer();
    timer->setListener(&listener);
    timer->setInterval(0.025);
    timer->setRepeatCount(-1);
    timer->start();
    int runs = 0;
    add(0.01, kJobModeAlways, [&] { ++runs; });
    add(0.01, kJobModeAlways, [] { tickTimers(); });
    loop->tick();
    tickEvery(10, 11); // to 2^32 + 60 ms
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(listener.fired, 4); // at +33, +55, +77 and +110 ms
    timer->stop();
    tickTimers();
    timer->release();
}
