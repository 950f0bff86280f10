// The synchronous road: the GET runs on the caller's thread and every event has reached the listener,
// through the notifier window, when request returns.
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "foundation/net/HttpRequestWrapper.h"
#include "foundation/net/NetLimits.h"
#include "platform/inet.h"
#include "platform/win.h"

using namespace nettest;

namespace {

// Runs HttpRequestWrapper on the test's own thread. get() hands over the listener and makes the
// request, and when it returns the recorder already holds every event, so nothing here pumps the
// draw loop. The return value does not tell success: a failed GET also returns true and shows up
// as an "error" event. Cookies and limits outlive a test, so the former are cleared in SetUp and
// the latter restored in TearDown.
class SyncTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        platform::clearInternetCookies();
        wrapper = new HttpRequestWrapper();
    }
    void TearDown() override {
        if (wrapper) {
            wrapper->release();
        }
        netLimits().reset();
        StandinTest::TearDown();
    }

    // Sets the listener on every call, because a run uses it up; a second request without this
    // would be silent.
    bool get(const std::wstring& u) {
        wrapper->setListener(&recorder);
        return wrapper->request(u.c_str());
    }

    HttpRequestWrapper* wrapper = nullptr;
    Recorder recorder;
};

// A body of 20000 bytes comes as 3 x 6144 = 18432 and a rest of 1568. One of exactly 6144 gives a
// single data call, with no empty one after it.
TEST_F(SyncTest, RequestReturnsAfterEveryEventInSixKilobyteChunks) {
    struct Case {
        int size;
        std::vector<std::string> events;
    } cases[] = {
        {6144, {"response 200 image/png", "data 6144", "complete"}},
        {20000, {"response 200 image/png", "data 6144", "data 6144", "data 6144", "data 1568", "complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string target = std::string(kTile) + "?fault=pad:" + std::to_string(c.size);
        const auto expected = standin->get(target);
        // The recorder serves both cases and only ever appends, so it is emptied between them.
        recorder.events.clear();
        recorder.body.clear();
        ASSERT_TRUE(get(url(target)));
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(recorder.body, expected.body);
        EXPECT_FALSE(recorder.wrongPlace);
    }
    EXPECT_NE(HttpJob::notifierWindow(), nullptr);
    EXPECT_EQ(recorder.header(L"Content-Type"), "image/png");
}

TEST_F(SyncTest, WithoutAListenerTheGetHappensSilently) {
    ASSERT_TRUE(get(url(kTile)));
    ASSERT_EQ(recorder.events.back(), "complete");
    recorder.events.clear();
    // The listener was used up by the first run and not given again.
    EXPECT_TRUE(wrapper->request(url(kTile).c_str()));
    EXPECT_TRUE(recorder.events.empty());
    // Two requests in the log: the GET without a listener did reach the server.
    EXPECT_EQ(standin->log().requests.size(), 2u);
    EXPECT_FALSE(wrapper->request(nullptr));
}

TEST_F(SyncTest, OtherSchemesFailWithoutTraffic) {
    // An unsupported scheme is still accepted by request; the listener is told of the failure.
    ASSERT_TRUE(get(L"ftp://" + platform::fromUtf8(standin->host()) + L"/file.bin"));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"error"}));
    EXPECT_EQ(standin->log().requests.size(), 0u);
}

TEST_F(SyncTest, HttpsUrlsAreSentSecure) {
    // The stand-in speaks plain HTTP only: a request that really asks for TLS cannot be answered by it.
    ASSERT_TRUE(get(L"https://" + platform::fromUtf8(standin->host()) + platform::fromUtf8(kTile)));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"error"}));
    EXPECT_EQ(standin->log().requests.size(), 0u);
}

TEST_F(SyncTest, FailuresAreErrorsAfterTheBytesThatCame) {
    // The flag says whether a response came before the error. Only the body cut at 7000 of 20000
    // bytes has one; the other two fail before any header arrives.
    struct Case {
        std::wstring url;
        std::string last;
        bool response;
    } cases[] = {
        {url(std::string(kTile) + "?fault=pad:20000,truncate:7000"), "error", true}, // cut in the body
        {url(std::string(kTile) + "?fault=close"), "error", false},                  // no answer
        {L"http://127.0.0.1:9/refused", "error", false},                             // no connection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.url));
        recorder.events.clear();
        ASSERT_TRUE(get(c.url));
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.back(), c.last);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the first event begins with "response".
        EXPECT_EQ(recorder.events.front().rfind("response", 0) == 0, c.response);
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "complete"), 0);
    }
}

TEST_F(SyncTest, AStalledServerTimesOut) {
    netLimits().sync.timeoutMs = 300;
    // Taken before the request, unlike in the asynchronous test, because the whole wait happens
    // inside the call.
    const auto start = std::chrono::steady_clock::now();
    // The server would answer after two minutes: an error long before that is the time-out's.
    ASSERT_TRUE(get(url(std::string(kTile) + "?fault=hang:120000")));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"error"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::seconds(5)));
}

TEST_F(SyncTest, HeaderValuesAreTrimmed) {
    CannedServer server(
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nX-Padded:   both ends  \r\nX-Blank:  \r\n"
        "Content-Length: 0\r\n\r\n");
    ASSERT_TRUE(get(server.url("/x")));
    // With a Content-Length of 0 there is no data call between the response and "complete".
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"response 200 text/xml", "complete"}));
    // Blanks go at both ends here, while the asynchronous road keeps the trailing ones.
    EXPECT_EQ(recorder.header(L"X-Padded"), "both ends");
    EXPECT_EQ(recorder.header(L"X-Blank"), "<absent>");
}

TEST_F(SyncTest, ACookieHeaderGoesToTheStoreAndIsSentAgainLater) {
    BasicNetHeaderMap* headers = new BasicNetHeaderMap();
    headers->set(L"Cookie", BasicString::create(L"session=abc"));
    headers->set(L"X-Client", BasicString::create(L"kivo"));
    wrapper->setRequestHeaders(headers);
    // Our reference is given up before the request runs, so the wrapper must have kept what it
    // needs of the headers by itself.
    headers->release();
    ASSERT_TRUE(get(url("/http/echo")));
    // The echo page lists what the server received, so the body shows which headers were really
    // sent.
    EXPECT_NE(recorder.body.find("cookie session=abc\n"), std::string::npos) << recorder.body;
    EXPECT_NE(recorder.body.find("header X-Client: kivo\n"), std::string::npos);

    // A later request to the same host, without the header, still carries it (from the store).
    HttpRequestWrapper* later = new HttpRequestWrapper();
    Recorder second;
    later->setListener(&second);
    ASSERT_TRUE(later->request(url("/http/echo?again=1").c_str()));
    EXPECT_NE(second.body.find("cookie session=abc\n"), std::string::npos) << second.body;
    // Only the cookie is remembered; other headers belong to the wrapper they were set on.
    EXPECT_EQ(second.body.find("X-Client"), std::string::npos);
    later->release();
}

// The listener gives up the only reference the test holds while request is still running, so the
// run has to keep the object alive until it has delivered its last event.
TEST_F(SyncTest, AListenerMayReleaseTheConnectionInsideItsCalls) {
    for (const char* when : {"data", "error"}) {
        SCOPED_TRACE(when);
        HttpRequestWrapper* connection = new HttpRequestWrapper();
        Recorder r;
        r.onEvent = [&](const char* kind) {
            if (std::string(kind) == when && connection) {
                connection->release();
                // Cleared so that the release happens once: a body of 20000 bytes makes four data
                // calls, and each of them comes through here.
                connection = nullptr;
            }
        };
        connection->setListener(&r);
        const std::string fault = std::string(when) == "data" ? "pad:20000" : "pad:20000,truncate:7000";
        // A second pointer, because the listener sets the first one to null during the call.
        HttpRequestWrapper* self = connection;
        ASSERT_TRUE(self->request(url(std::string(kTile) + "?fault=" + fault).c_str()));
        EXPECT_EQ(connection, nullptr); // released inside; the run finished on a live object
        EXPECT_TRUE(r.finished());
    }
}

TEST_F(SyncTest, AListenerMayRequestAgainFromItsErrorAndNoHandleIsLeft) {
    // Read before the first request, as the level to which the count must return.
    const int before = platform::openInternetHandleCount();
    bool retried = false;
    recorder.onEvent = [&](const char* kind) {
        // The flag allows one retry, so a second failure cannot recurse without end.
        if (std::string(kind) == "error" && !retried) {
            retried = true;
            // The first run has used the listener up, so it must be given again for the retry to
            // be heard.
            wrapper->setListener(&recorder);
            EXPECT_TRUE(wrapper->request(url(kTile).c_str()));
        }
    };
    ASSERT_TRUE(get(L"http://127.0.0.1:9/refused"));
    ASSERT_TRUE(retried);
    // The retry runs completely inside the first run's error call, so both runs' events are in the
    // recorder when get returns: the first one's error in front, the retry's "complete" last.
    EXPECT_EQ(recorder.events.front(), "error");
    EXPECT_EQ(recorder.events.back(), "complete");
    // Compared while the wrapper is still alive: each run must close its handles itself and not
    // leave them to the destructor.
    EXPECT_EQ(platform::openInternetHandleCount(), before);
}

} // namespace
