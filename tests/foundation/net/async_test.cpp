// The asynchronous road: the shared worker pool and delivery on the UI thread through the draw loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/net/NetConnectionWin.h"
#include "foundation/net/NetFactories.h"
#include "foundation/net/NetLimits.h"
#include "platform/console.h"

using namespace nettest;

namespace {

class AsyncTest : public StandinTest {
protected:
    // Limits go back first, so a 300 ms time-out set by one test cannot fail the next one.
    void TearDown() override {
        netLimits().reset();
        StandinTest::TearDown();
    }

    // One connection and its recorder; the connection is released when the test ends.
    struct Fetch {
        // Outlives the connection's release: the destructor body runs before the members go, so
        // the listener still exists when the reference is given up.
        Recorder recorder;
        NetConnectionWin* connection = new NetConnectionWin();
        Fetch() {
            // Set before any request, so that the recorder's place check covers the very first
            // call.
            recorder.requireDrawLoop = true;
            connection->setListener(&recorder);
        }
        ~Fetch() { connection->release(); }
    };

    // True means that a last event came, and "error" counts as one: callers still have to look at
    // the events. False means that the request was refused or the time ran out.
    static bool fetch(Fetch& f, const std::string& target) {
        return f.connection->request(url(target).c_str()) && pumpUntil([&] { return f.recorder.finished(); });
    }
};

TEST_F(AsyncTest, AnswersArriveInsideTheDeliveryJobInOrder) {
    const auto expected = standin->get(std::string(kTile) + "?fault=pad:20000");
    ASSERT_TRUE(standin->reset());
    Fetch f;
    ASSERT_TRUE(fetch(f, std::string(kTile) + "?fault=pad:20000"));
    // Content-Length is known: the whole body in one buffer.
    EXPECT_EQ(f.recorder.events,
              (std::vector<std::string>{"response 200 image/png", "data 20000", "complete"}));
    EXPECT_EQ(f.recorder.body, expected.body);
    // Latched by any call from another thread or from outside a tick, so one look at the end
    // covers all three events.
    EXPECT_FALSE(f.recorder.wrongPlace);
    EXPECT_EQ(f.recorder.header(L"Content-Length"), "20000");
    const auto log = standin->log();
    ASSERT_EQ(log.requests.size(), 1u);
    EXPECT_EQ(log.requests[0].header("User-Agent"), "HttpClient");
}

TEST_F(AsyncTest, ALargeAnnouncedBodyComesWholeInOneBufferWithoutStalling) {
    // Larger than what the transfer keeps buffered before it pauses: one full read must still complete.
    const std::string target = std::string(kTile) + "?fault=pad:1000000";
    const auto expected = standin->get(target);
    ASSERT_TRUE(standin->reset());
    Fetch f;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(fetch(f, target));
    // The body could also arrive whole after a long stall, which the events would not show; only
    // the clock tells the two apart.
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::seconds(5)));
    EXPECT_EQ(f.recorder.events,
              (std::vector<std::string>{"response 200 image/png", "data 1000000", "complete"}));
    EXPECT_EQ(f.recorder.body, expected.body);
}

// An HTTP error status is still an answer: it ends in "complete" and its body is delivered.
// Without a Content-Type the listener gets a null response, yet the body and "complete" follow.
TEST_F(AsyncTest, StatusesAndMissingContentTypeAreDeliveredAsAnswers) {
    struct Case {
        const char* fault;
        std::vector<std::string> first; // the events up to the body
    } cases[] = {
        {"no-content-type", {"response null"}},
        {"status:404", {"response 404 text/html"}},
        {"status:500", {"response 500 text/html"}},
        {"status-empty:200", {"response 200 text/html", "complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Fetch f;
        ASSERT_TRUE(fetch(f, std::string(kTile) + "?fault=" + c.fault));
        // Guards the iterator arithmetic below: begin() + first.size() would run past the end of a
        // shorter list.
        ASSERT_GE(f.recorder.events.size(), c.first.size());
        // Only the start is compared, because the body's length, and so the text of the "data"
        // line, is not fixed by the table.
        EXPECT_EQ(
            std::vector<std::string>(f.recorder.events.begin(), f.recorder.events.begin() + c.first.size()),
            c.first);
        EXPECT_EQ(f.recorder.events.back(), "complete");
        if (std::string(c.fault) != "status-empty:200") {
            // Three events are the response, one data call and "complete". The empty answer has
            // just two: no data call is made for a body of no bytes.
            EXPECT_EQ(f.recorder.events.size(), 3u);
            EXPECT_FALSE(f.recorder.body.empty());
        }
    }
}

TEST_F(AsyncTest, HeaderNamesAreKeptAndBlankValuesDropped) {
    // A canned reply, since the exact blanks and letter case of the header lines matter here.
    CannedServer server("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nETag: \"v1\"\r\nX-Blank:   \r\n"
                        "X-Padded:   lead and trail  \r\nx-lower: yes\r\nContent-Length: 2\r\n\r\nok");
    Fetch f;
    ASSERT_TRUE(f.connection->request(server.url("/a").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return f.recorder.finished(); }));
    EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"response 200 text/xml", "data 2", "complete"}));
    EXPECT_EQ(f.recorder.header(L"ETag"), "\"v1\"");
    // Lookup is by exact case: the name stored is "ETag" as the server wrote it, so "Etag" misses.
    EXPECT_EQ(f.recorder.header(L"Etag"), "<absent>");
    EXPECT_EQ(f.recorder.header(L"x-lower"), "yes");
    EXPECT_EQ(f.recorder.header(L"X-Blank"), "<absent>");
    // This road cuts leading blanks only.
    EXPECT_EQ(f.recorder.header(L"X-Padded"), "lead and trail  ");
}

TEST_F(AsyncTest, ACutBodyIsAnErrorNeverAPartialAnswer) {
    for (const char* fault : {"truncate", "huge-length", "close"}) {
        SCOPED_TRACE(fault);
        Fetch f;
        ASSERT_TRUE(fetch(f, std::string(kTile) + "?fault=" + fault));
        // The error stands alone, without a response before it: this road reports nothing until
        // the body is whole. The synchronous road differs and reports the response first.
        EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"error"}));
    }
}

TEST_F(AsyncTest, ACancelInsideAListenerCallEndsTheDelivery) {
    Fetch f;
    // The recorder calls this after noting the event and while still inside onResponse, so the
    // cancel falls between the response and the data of one delivery.
    f.recorder.onEvent = [&](const char* kind) {
        if (std::string(kind) == "response") {
            f.connection->cancel();
        }
    };
    ASSERT_TRUE(f.connection->request(url(std::string(kTile) + "?fault=pad:20000").c_str()));
    // Waits for the first event rather than for finished(), which would never be true here: the
    // last event stays "response".
    ASSERT_TRUE(pumpUntil([&] { return !f.recorder.events.empty(); }));
    // Gives the data and "complete" calls time to show up if the cancel did not hold them back.
    pumpFor(200);
    EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"response 200 image/png"}));
}

TEST_F(AsyncTest, AStalledServerTimesOut) {
    // Must be lowered before the request goes out, so that the transfer runs under it.
    netLimits().pool.timeoutMs = 300;
    Fetch f;
    // The server would answer after two minutes: an error long before that is the time-out's.
    ASSERT_TRUE(f.connection->request(url(std::string(kTile) + "?fault=hang:120000").c_str()));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return f.recorder.finished(); }));
    EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"error"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::seconds(5)));
}

TEST_F(AsyncTest, CancelAbortsTransfersInProgressAndFreesTheWorkers) {
    std::vector<std::unique_ptr<Fetch>> stalled;
    // Four requests take up every worker, the pool's limit that the next test measures. The n
    // parameter makes each target different.
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(std::make_unique<Fetch>());
        ASSERT_TRUE(stalled.back()->connection->request(
            url(std::string(kTile) + "?fault=hang:60000&n=" + std::to_string(i)).c_str()));
    }
    // Cancelling earlier could hit requests still waiting in the queue; this test is about
    // transfers that have already reached the server.
    ASSERT_TRUE(pumpUntil([&] { return standin->log().inFlight == 4; }));
    // Starts before the cancels, because an aborted open would write its message as soon as it is
    // cut short.
    platform::beginConsoleCapture();
    for (auto& f : stalled) {
        f->connection->cancel();
    }
    // With every worker held, this would wait a minute; the cancels free them at once.
    Fetch next;
    ASSERT_TRUE(next.connection->request(url(kTile).c_str()));
    // The limit of 5 seconds is far below the 60 second hang, so finishing in time shows that a
    // worker was freed by the cancel and not by the server's answer.
    ASSERT_TRUE(pumpUntil([&] { return next.recorder.finished(); }, 5000));
    EXPECT_EQ(next.recorder.events.back(), "complete");
    pumpFor(200);
    for (auto& f : stalled) {
        // A cancelled request is silent: its listener gets no "error" either.
        EXPECT_TRUE(f->recorder.events.empty());
    }
    // The opens that the cancels cut short are no errors.
    EXPECT_EQ(platform::endConsoleCapture().find("_httpClientHandle is null"), std::string::npos);
}

// With 300 ms of latency each, the requests run in waves: 0 to 3, then 4 to 7, then 8. Number 9 is
// cancelled while it waits, so the server sees nine requests.
TEST_F(AsyncTest, TenRequestsRunAtMostFourAtOnceOldestFirstAndACancelBeforePickUpReachesNobody) {
    std::vector<std::unique_ptr<Fetch>> fetches;
    for (int i = 0; i < 10; ++i) {
        fetches.push_back(std::make_unique<Fetch>());
        ASSERT_TRUE(fetches.back()->connection->request(
            url(std::string(kTile) + "?fault=latency:300&n=" + std::to_string(i)).c_str()));
    }
    // The last one is still waiting for a worker: cancelled, it is never fetched and never reported.
    fetches.back()->connection->cancel();
    ASSERT_TRUE(pumpUntil([&] {
        // Leaves out the last one: being cancelled it never finishes, and waiting for it would use
        // up the whole time limit.
        return std::all_of(fetches.begin(), fetches.end() - 1,
                           [](auto& f) { return f->recorder.finished(); });
    }));
    pumpFor(300);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(fetches[i]->recorder.events.back(), "complete") << i;
    }
    EXPECT_TRUE(fetches.back()->recorder.events.empty());

    const auto log = standin->log();
    // The most requests the server had open at one moment: more would mean extra workers, fewer
    // that they did not run side by side.
    EXPECT_EQ(log.peak, 4);
    ASSERT_EQ(log.requests.size(), 9u);
    // Reads the number after the last '=': a target ending in "?fault=latency:300&n=7" gives 7, as
    // the search from the end skips the '=' of fault.
    auto number = [](const std::string& target) { return std::stoi(target.substr(target.rfind('=') + 1)); };
    // Sets, because the four workers of a wave may reach the server in any order; only membership
    // of the wave is certain.
    std::set<int> firstFour, secondFour;
    for (size_t i = 0; i < 8; ++i) {
        (i < 4 ? firstFour : secondFour).insert(number(log.requests[i].target));
    }
    EXPECT_EQ(firstFour, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(secondFour, (std::set<int>{4, 5, 6, 7}));
    EXPECT_EQ(number(log.requests[8].target), 8);
}

TEST_F(AsyncTest, RequestsThatWouldNeverBeDeliveredAnswerFalse) {
    Fetch f;
    // A refused null URL does not use up the connection: the fetch below still succeeds on the
    // same one.
    EXPECT_FALSE(f.connection->request(nullptr));
    ASSERT_TRUE(fetch(f, kTile));
    // Remembered so that a late event from the refused second request would show as growth.
    const size_t events = f.recorder.events.size();
    EXPECT_FALSE(f.connection->request(url(kTile).c_str())); // one request per connection
    pumpFor(200);
    EXPECT_EQ(f.recorder.events.size(), events);
    // The refusal happens before anything is sent: the server saw the first request only.
    EXPECT_EQ(standin->log().requests.size(), 1u);
}

TEST_F(AsyncTest, TheFactoryHookHandsOutPoolConnections) {
    MapCorePlatformAbstractionWin::Factories factories;
    installNetConnectionFactories(factories);
    ASSERT_TRUE(factories.netConnection && factories.syncNetConnection);
    NetConnection* connection = factories.netConnection();
    // The factory returns the base type, so the cast is what tells which road it belongs to.
    EXPECT_NE(dynamic_cast<NetConnectionWin*>(connection), nullptr);
    connection->release();
    EXPECT_TRUE(NetConnectionWin::poolReady());
}

TEST_F(AsyncTest, ConnectionsMadeOnSeveralThreadsAtOnceSetThePoolUpOnce) {
    // A starting gate: each thread counts itself in and spins until the count reaches 0, so the
    // eight constructors run as close together as possible.
    std::atomic<int> waiting{8};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&waiting] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            // No listener and no request: making a connection must be enough to set the pool up.
            NetConnectionWin* connection = new NetConnectionWin();
            connection->release();
        });
    }
    // The draw loop's job list is read only after every thread has ended, so nothing can still be
    // adding to it.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_TRUE(NetConnectionWin::poolReady());
    // Each set-up of the pool would leave its own delivery job in the draw loop, so a lost race
    // would show as a count above 1.
    int deliveryJobs = 0;
    DrawLoop* loop = DrawLoop::getInstance();
    for (int i = 0; i < loop->jobCount(); ++i) {
        if (dynamic_cast<NetDeliveryJob*>(loop->jobAt(i))) {
            ++deliveryJobs;
        }
    }
    EXPECT_EQ(deliveryJobs, 1);
}

} // namespace
