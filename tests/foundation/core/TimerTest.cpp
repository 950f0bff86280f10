#include "CoreTestSupport.h"

#include "foundation/core/AnimationRenderer.h"
#include "foundation/core/Service.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/core/Timer.h"

namespace {

// Timers run on the virtual clock: each step advances it and runs one timer pass, as the timer job does.
class TimerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        _baseline = runningTimerCount();
    }
    void TearDown() override {
        tickTimers(); // drop what the test finished
        EXPECT_EQ(runningTimerCount(), _baseline);
        CoreTest::TearDown();
    }
    void step(int ms, int times) {
        for (int i = 0; i < times; ++i) {
            platform::advanceVirtualClock(static_cast<uint64_t>(ms));
            tickTimers();
        }
    }

    int _baseline = 0;
};

class FireRecorder : public TimerListener {
public:
    void onTimer(Timer* timer) override { fired.push_back(nowSeconds() - timer->startTime()); }
    std::vector<double> fired;
};

// A started timer (the caller keeps its reference).
Timer* startTimer(TimerListener* listener, double interval, int32_t repeatCount) {
    Timer* timer = new Timer();
    timer->setListener(listener);
    timer->setInterval(interval);
    timer->setRepeatCount(repeatCount);
    timer->start();
    return timer;
}

TEST_F(TimerTest, FiresRepeatCountTimesOneIntervalApart) {
    FireRecorder recorder;
    Timer* timer = startTimer(&recorder, 0.5, 3);
    timer->release(); // the running list holds it
    EXPECT_EQ(runningTimerCount(), _baseline + 1);

    step(10, 200);
    ASSERT_EQ(recorder.fired.size(), 3u);
    const double due[] = {0.5, 1.0, 1.5};
    for (int i = 0; i < 3; ++i) {
        // Due strictly after the interval: at the first pass past it (the clock is a double of ms * 0.001).
        EXPECT_GE(recorder.fired[i], due[i] - 1e-9);
        EXPECT_LE(recorder.fired[i], due[i] + 0.0105);
    }
    EXPECT_EQ(runningTimerCount(), _baseline); // finished and dropped
}

TEST_F(TimerTest, EndlessTimerFiresUntilStopped) {
    FireRecorder recorder;
    Timer* timer = startTimer(&recorder, 0.1, -1);
    step(10, 1000);
    int fired = timer->firedCount();
    EXPECT_GE(fired, 99);
    EXPECT_LE(fired, 100);
    EXPECT_FALSE(timer->isFinished());
    timer->stop();
    EXPECT_TRUE(timer->isFinished());
    step(10, 100);
    EXPECT_EQ(timer->firedCount(), fired);
    EXPECT_FALSE(isTimerRunningListed(timer));

    timer->start(); // a stopped timer stays stopped
    EXPECT_FALSE(isTimerRunningListed(timer));
    step(10, 100);
    EXPECT_EQ(timer->firedCount(), fired);
    timer->release();
}

TEST_F(TimerTest, ATimerThatFellBehindFiresOncePerTickUntilCaughtUp) {
    FireRecorder recorder;
    Timer* timer = startTimer(&recorder, 0.1, -1);
    step(550, 1); // one long frame
    EXPECT_EQ(timer->firedCount(), 1);
    step(0, 10); // the following passes catch up, one firing each, and then stop
    EXPECT_EQ(timer->firedCount(), 5);
    step(60, 1); // no drift: due again at 0.6 s after the start
    EXPECT_EQ(timer->firedCount(), 6);
    timer->stop();
    timer->release();
}

TEST_F(TimerTest, TimerWithoutListenerCountsAndFinishes) {
    Timer* timer = startTimer(nullptr, 0.05, 2);
    addTimer(timer); // already listed: stays once
    EXPECT_EQ(runningTimerCount(), _baseline + 1);
    addTimer(nullptr);
    step(10, 20);
    EXPECT_EQ(timer->firedCount(), 2);
    EXPECT_TRUE(timer->isFinished());
    EXPECT_EQ(timer->retainCount(), 1); // the list let go
    timer->release();
}

// Starts a second timer from its first firing; the new timer is visited in the same pass.
class Starter : public TimerListener {
public:
    void onTimer(Timer*) override {
        if (!started) {
            started = startTimer(nullptr, 0.01, 1);
            listedDuringPass = runningTimerCount();
        }
    }
    Timer* started = nullptr;
    int listedDuringPass = 0;
};

TEST_F(TimerTest, TimerStartedByListenerJoinsThePass) {
    Starter starter;
    Timer* timer = startTimer(&starter, 0.01, 1);
    step(20, 1);
    ASSERT_NE(starter.started, nullptr);
    EXPECT_EQ(starter.listedDuringPass, _baseline + 2);
    EXPECT_EQ(starter.started->firedCount(), 0); // ticked at once: not due yet
    step(20, 1);
    EXPECT_EQ(starter.started->firedCount(), 1);
    EXPECT_TRUE(starter.started->isFinished());
    timer->release();
    starter.started->release();
}

TEST_F(TimerTest, ClockKeepsRisingWhenTheTickCountWraps) {
    const uint64_t wrap = uint64_t(1) << 32;
    platform::setVirtualClock(wrap - 300);
    EXPECT_EQ(nowTicks(), static_cast<uint32_t>(wrap - 300));
    double before = nowSeconds();

    FireRecorder recorder;
    Timer* timer = startTimer(&recorder, 0.1, -1);
    step(10, 100); // one second, across the wrap
    EXPECT_EQ(nowTicks(), 700u);
    EXPECT_NEAR(nowSeconds(), before + 1.0, 1e-6);
    ASSERT_GE(recorder.fired.size(), 9u);
    EXPECT_LE(recorder.fired.size(), 10u);
    EXPECT_GT(recorder.fired.back(), 0.9); // still firing after the wrap
    timer->stop();
    timer->release();
}

TEST_F(TimerTest, ClocksFollowTheVirtualClock) {
    platform::useVirtualClock(5000, 116444736000000000ULL); // 1970-01-01T00:00:00Z
    EXPECT_DOUBLE_EQ(unixTimeSeconds(), 0.0);
    EXPECT_EQ(nowTicks(), 5000u);
    double start = nowSeconds();
    platform::advanceVirtualClock(1500);
    EXPECT_NEAR(nowSeconds() - start, 1.5, 1e-9);
    EXPECT_NEAR(unixTimeSeconds(), 1.5, 1e-6);
}

class CountingService : public Service {
public:
    bool onInitialize() override {
        ++initialized;
        return answer;
    }
    void onTerminate() override { ++terminated; }
    int initialized = 0;
    int terminated = 0;
    bool answer = true;
};

TEST(ServiceTest, InitializeAndTerminateHappenAtMostOnce) {
    CountingService* service = new CountingService();
    ServiceInterface* control = service->serviceInterface();
    control->terminate(); // not initialised: nothing
    EXPECT_EQ(service->terminated, 0);
    service->answer = false;
    EXPECT_FALSE(control->initialize());
    EXPECT_FALSE(service->isInitialized());
    service->answer = true;
    EXPECT_TRUE(control->initialize()); // a failed service is asked again
    EXPECT_TRUE(control->initialize());
    EXPECT_EQ(service->initialized, 2);
    control->terminate();
    control->terminate();
    EXPECT_EQ(service->terminated, 1);
    EXPECT_TRUE(control->initialize());
    EXPECT_EQ(service->initialized, 3);
    service->release();

    EmptyService* empty = new EmptyService();
    EXPECT_TRUE(empty->initialize());
    empty->release();
}

class RecordingRenderer : public AnimationRenderer {
public:
    void apply(AnimationTransformList*) override { ++applied; }
    void applyTilted(AnimationTransformList*) override { ++applied; }
    int applied = 0;
};

TEST(AnimationRendererTest, DefaultAsksForARendererUntilOneIsSet) {
    AnimationRenderer* fallback = animationRenderer();
    std::string out = captureConsole([&] {
        fallback->apply(nullptr);
        fallback->applyTilted(nullptr);
    });
    EXPECT_EQ(out, "INFO :Please set animation renderer.\nINFO :Please set animation renderer.\n");

    RecordingRenderer* renderer = new RecordingRenderer();
    setAnimationRenderer(renderer);
    EXPECT_EQ(renderer->retainCount(), 2);
    EXPECT_EQ(animationRenderer(), renderer);
    animationRenderer()->apply(nullptr);
    EXPECT_EQ(renderer->applied, 1);
    setAnimationRenderer(nullptr);
    EXPECT_EQ(renderer->retainCount(), 1);
    EXPECT_EQ(animationRenderer(), fallback);
    renderer->release();
}

} // namespace
