// Background tasks with the registry's two real worker threads: which side runs each step, the finish
// on the UI thread, runNow, and the scheduler in front of the registry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/loop/AsyncTask.h"
#include "foundation/loop/AsyncTaskWorkerRegistry.h"
#include "foundation/loop/BaseAsyncTaskScheduler.h"
#include "foundation/loop/BasicAsyncTaskWorkerGroup.h"
#include "platform/console.h"
#include "platform/kernel.h"
#include "real_time.h"

namespace {

// Returns the scripted statuses in turn (start first) and records the thread of every call.
class ScriptedTask : public AsyncTask {
public:
    explicit ScriptedTask(std::vector<int32_t> statuses) : _statuses(std::move(statuses)) {}

    int32_t start() override { return next(); }
    int32_t step() override {
        if (gate) {
            entered = true;
            while (gate->load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return next();
    }
    int32_t finish() override {
        finishThread = GetCurrentThreadId();
        return kTaskStatusKeep;
    }

    std::vector<DWORD> stepThreads() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _threads;
    }
    int calls() {
        std::lock_guard<std::mutex> lock(_mutex);
        return static_cast<int>(_threads.size());
    }

    std::atomic<DWORD> finishThread{0};
    std::atomic<bool>* gate = nullptr;
    std::atomic<bool> entered{false};

private:
    int32_t next() {
        std::lock_guard<std::mutex> lock(_mutex);
        _threads.push_back(GetCurrentThreadId());
        size_t i = _threads.size() - 1;
        return i < _statuses.size() ? _statuses[i] : kTaskStatusDone;
    }

    std::vector<int32_t> _statuses;
    std::vector<DWORD> _threads;
    std::mutex _mutex;
};

class AsyncTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry = AsyncTaskWorkerRegistry::getInstance();
        registry->serviceInterface()->initialize();
        ui = GetCurrentThreadId();
    }

    // Plays the UI thread's main-loop job until the task is completed (the workers run in real time).
    bool runUntilCompleted(AsyncTask* task) {
        return testsupport::waitUntil([&] { return task->isCompleted(); }, [&] { registry->mainLoop(); });
    }

    AsyncTaskWorkerRegistry* registry = nullptr;
    DWORD ui = 0;
};

} // namespace

TEST_F(AsyncTaskTest, RegistryRunsTwoWorkers) {
    ASSERT_NE(registry->group(), nullptr);
    EXPECT_EQ(registry->group()->workerCount(), 2);
}

TEST_F(AsyncTaskTest, StepsRunOnTheSideTheirStatusNames) {
    struct Case {
        std::vector<int32_t> statuses;
        std::vector<bool> onUi; // per call: start, steps...
        int32_t endState;
    } cases[] = {
        {{kTaskStatusNextOnWorker, kTaskStatusDone}, {true, false}, kTaskStateDone},
        {{kTaskStatusNextOnMain, kTaskStatusNextOnWorker, kTaskStatusDone},
         {true, true, false},
         kTaskStateDone},
        {{kTaskStatusNextOnWorker, kTaskStatusNextOnMain, kTaskStatusFailedDone},
         {true, false, true},
         kTaskStateFailed},
        {{kTaskStatusFailed}, {true}, kTaskStateFailed},
    };
    for (const Case& k : cases) {
        ScriptedTask* task = new ScriptedTask(k.statuses);
        ASSERT_TRUE(registry->submit(task));
        ASSERT_TRUE(runUntilCompleted(task));
        std::vector<DWORD> threads = task->stepThreads();
        ASSERT_EQ(threads.size(), k.onUi.size());
        for (size_t i = 0; i < threads.size(); ++i) {
            EXPECT_EQ(threads[i] == ui, k.onUi[i]) << "call " << i;
        }
        EXPECT_EQ(task->finishThread.load(), ui);
        EXPECT_EQ(task->schedulingState(), k.endState);
        EXPECT_EQ(task->retainCount(), 1); // the group gave its reference back
        task->release();
    }
}

TEST_F(AsyncTaskTest, AUiStepThatStaysOnTheUiIsWarnedAndFinished) {
    ScriptedTask* task = new ScriptedTask({kTaskStatusNextOnMain, kTaskStatusNextOnMain});
    platform::beginConsoleCapture();
    registry->submit(task);
    bool completed = runUntilCompleted(task);
    std::string log = platform::endConsoleCapture();
    EXPECT_TRUE(completed);
    EXPECT_NE(log.find("WARN :BasicAsyncTaskWorkerGroup::onMainLoop invalid operation\n"), std::string::npos);
    EXPECT_EQ(task->calls(), 2);
    task->release();
}

// A task whose start hands the registry a follow-up task: the follow-up is taken in too, not lost.
class SubmittingTask : public ScriptedTask {
public:
    SubmittingTask(AsyncTaskWorkerRegistry* registry, AsyncTask* followUp)
        : ScriptedTask({kTaskStatusNextOnWorker, kTaskStatusDone}), _registry(registry), _followUp(followUp) {
    }
    int32_t start() override {
        _registry->submit(_followUp);
        return ScriptedTask::start();
    }

private:
    AsyncTaskWorkerRegistry* _registry;
    AsyncTask* _followUp;
};

TEST_F(AsyncTaskTest, ATaskSubmittedFromAStartRunsToo) {
    ScriptedTask* followUp = new ScriptedTask({kTaskStatusNextOnWorker, kTaskStatusDone});
    SubmittingTask* first = new SubmittingTask(registry, followUp);
    ASSERT_TRUE(registry->submit(first));
    ASSERT_TRUE(runUntilCompleted(first));
    ASSERT_TRUE(runUntilCompleted(followUp));
    EXPECT_EQ(followUp->calls(), 2);
    EXPECT_EQ(followUp->schedulingState(), kTaskStateDone);
    EXPECT_EQ(followUp->retainCount(), 1);
    first->release();
    followUp->release();
}

TEST_F(AsyncTaskTest, RunNowRunsEveryStepOnTheCaller) {
    ScriptedTask* done =
        new ScriptedTask({kTaskStatusNextOnWorker, kTaskStatusNextOnWorker, kTaskStatusDone});
    EXPECT_TRUE(registry->runNow(done));
    EXPECT_EQ(done->stepThreads(), (std::vector<DWORD>{ui, ui, ui}));
    EXPECT_TRUE(done->isCompleted());
    EXPECT_EQ(done->finishThread.load(), ui);
    ScriptedTask* failed = new ScriptedTask({kTaskStatusNextOnWorker, kTaskStatusFailedDone});
    EXPECT_FALSE(registry->runNow(failed));
    ScriptedTask* kept = new ScriptedTask({kTaskStatusKeep});
    EXPECT_FALSE(registry->runNow(kept)); // straight to finish
    EXPECT_TRUE(kept->isCompleted());
    EXPECT_FALSE(registry->runNow(nullptr));
    done->release();
    failed->release();
    kept->release();
}

static HANDLE failingCreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                                  LPDWORD) {
    return nullptr;
}

TEST_F(AsyncTaskTest, AWorkerThatCannotStartIsReportedAndLeftOut) {
    BasicAsyncTaskWorkerGroup* group = new BasicAsyncTaskWorkerGroup();
    threadParts.creator.set(&failingCreateThread);
    platform::beginConsoleCapture();
    group->startWorkers(2);
    std::string log = platform::endConsoleCapture();
    threadParts.creator.clear();
    EXPECT_EQ(log, "ERROR:cannot create thread\nERROR:cannot create thread\n");
    EXPECT_EQ(group->workerCount(), 0);
    group->release();
}

TEST_F(AsyncTaskTest, ARegistryWithoutAGroupRefuses) {
    AsyncTaskWorkerRegistry* empty = new AsyncTaskWorkerRegistry();
    ScriptedTask* task = new ScriptedTask({});
    platform::beginConsoleCapture();
    EXPECT_FALSE(empty->submit(task));
    EXPECT_EQ(platform::endConsoleCapture(), "ERROR:THE WORKER GROUP NOT FOUND\n");
    EXPECT_EQ(task->calls(), 0);
    task->release();
    empty->release();
}

TEST_F(AsyncTaskTest, SchedulerStartsOneTaskPerCallAndDropsTheOldest) {
    BaseAsyncTaskScheduler* scheduler = new BaseAsyncTaskScheduler();
    ScriptedTask* tasks[3];
    for (ScriptedTask*& t : tasks) {
        t = new ScriptedTask({kTaskStatusNextOnWorker, kTaskStatusDone});
        scheduler->add(t);
    }
    scheduler->startQueued();
    EXPECT_NE(tasks[0]->schedulingState(), kTaskStateNew);
    EXPECT_EQ(tasks[1]->schedulingState(), kTaskStateNew);
    scheduler->startQueued(); // before any main-loop pass: the next one, not the first again
    EXPECT_NE(tasks[1]->schedulingState(), kTaskStateNew);
    EXPECT_EQ(tasks[2]->schedulingState(), kTaskStateNew);
    ASSERT_TRUE(runUntilCompleted(tasks[0]));
    ASSERT_TRUE(runUntilCompleted(tasks[1]));
    EXPECT_EQ(tasks[0]->calls(), 2);
    scheduler->removeFinished(); // the third is not completed and stays
    EXPECT_EQ(scheduler->count(), 1);
    EXPECT_EQ(scheduler->taskAt(0), tasks[2]);

    // The queue holds one task more than its maximum.
    scheduler->setMaxQueueLength(2);
    ScriptedTask* extra[3];
    for (ScriptedTask*& t : extra) {
        t = new ScriptedTask({});
    }
    scheduler->add(extra[0]);
    EXPECT_EQ(scheduler->count(), 2);
    scheduler->add(extra[1]);
    EXPECT_EQ(scheduler->count(), 3);
    scheduler->add(extra[2]);
    EXPECT_EQ(scheduler->count(), 3);
    EXPECT_EQ(scheduler->taskAt(0), extra[0]);
    EXPECT_EQ(tasks[2]->retainCount(), 1);

    // A negative maximum keeps just the newest task, and an empty queue has nothing to drop.
    BaseAsyncTaskScheduler* tiny = new BaseAsyncTaskScheduler();
    tiny->setMaxQueueLength(-1);
    tiny->add(extra[0]);
    tiny->add(extra[1]);
    EXPECT_EQ(tiny->count(), 1);
    EXPECT_EQ(tiny->taskAt(0), extra[1]);
    tiny->release();
    scheduler->release();
    for (ScriptedTask* t : tasks) {
        t->release();
    }
    for (ScriptedTask* t : extra) {
        t->release();
    }
}

// runAllNow on the UI thread runs only tasks nobody took yet; a task that a worker is stepping is
// left to the group and never stepped twice.
TEST_F(AsyncTaskTest, RunAllNowLeavesSubmittedTasksToTheWorkers) {
    BaseAsyncTaskScheduler* scheduler = new BaseAsyncTaskScheduler();
    std::atomic<bool> gate{true};
    ScriptedTask* busy = new ScriptedTask({kTaskStatusNextOnWorker, kTaskStatusDone});
    busy->gate = &gate;
    ScriptedTask* waiting = new ScriptedTask({kTaskStatusNextOnWorker, kTaskStatusDone});
    ScriptedTask* fresh = new ScriptedTask({kTaskStatusNextOnWorker, kTaskStatusDone});
    scheduler->add(busy);
    scheduler->add(waiting);
    scheduler->add(fresh);
    scheduler->startQueued();
    ASSERT_TRUE(testsupport::waitUntil([&] { return busy->entered.load(); }, [&] { registry->mainLoop(); }));
    scheduler->startQueued(); // submitted, not yet prepared

    scheduler->runAllNow();
    EXPECT_EQ(scheduler->count(), 0);
    EXPECT_EQ(fresh->stepThreads(), (std::vector<DWORD>{ui, ui}));
    EXPECT_TRUE(fresh->isCompleted());
    EXPECT_EQ(busy->calls(), 1); // only its start so far; the worker is still inside its step
    EXPECT_EQ(waiting->calls(), 0);

    gate = false;
    ASSERT_TRUE(runUntilCompleted(busy));
    ASSERT_TRUE(runUntilCompleted(waiting));
    EXPECT_EQ(busy->calls(), 2);
    EXPECT_EQ(waiting->calls(), 2);
    EXPECT_NE(busy->stepThreads()[1], ui);
    scheduler->release();
    busy->release();
    waiting->release();
    fresh->release();
}
