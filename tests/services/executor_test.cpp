// The request executor against the stand-in, on both roads: answers bound and delivered on the UI thread
// inside the delivery job, restarts, failures, and listeners that release the executor in their calls.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/net/NetConnection.h"
#include "foundation/net/NetFactories.h"
#include "foundation/net/NetListener.h"
#include "foundation/net/NetResponse.h"
#include "hostile_server.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "real_time.h"
#include "services/executor/AddressLookup.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/model/RouteModels.h"
#include "services/model/SearchModels.h"
#include "services/model/StrevioModels.h"
#include "services/request/ServiceHosts.h"
#include "standin/StandinProcess.h"

namespace {

// True just while pumpUntil() is inside DrawLoop::tick(). Recorder::note() reads it to tell a
// callback made by the delivery job from one made at any other moment.
bool gInTick = false;

// Ticks the draw loop, as the UI thread does every frame, until done() or the time, scaled, is up.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = testsupport::kRealLimit.count()) {
    // The flag is raised and lowered around one tick, so a callback that runs between two ticks,
    // even on the right thread, still finds it false.
    const auto tick = [] {
        gInTick = true;
        DrawLoop::getInstance()->tick();
        gInTick = false;
    };
    // One tick runs before the wait begins, so a job that is already queued is delivered without
    // sleeping first.
    tick();
    return testsupport::waitUntil(
        done,
        [&] {
            // The short sleep gives the transfer time to progress between ticks and keeps the wait
            // from spinning. It comes before the tick, so whatever arrived during the sleep is
            // delivered in the same round.
            Sleep(8);
            tick();
        },
        std::chrono::milliseconds(timeoutMs));
}

// Turns each callback into a short string, so that one comparison of vectors checks the order, the
// number and the outcome of the calls together. A type is written as its number: a place search
// that binds reads "start 0", "result 0 ok", and a car route has 3 in place of 0.
class Recorder : public ApiRequestListener {
public:
    // Makes no note() check: just the two callbacks that end a request are held to the delivery
    // rule.
    void onStart(BasicString* url, ApiRequestType type) override {
        events.push_back("start " + std::to_string(type));
    }
    void onError(NetError*, ApiRequestExecutor* source) override {
        note();
        events.push_back("error");
        // The event is stored before the release, because the release may destroy the executor
        // that is making this call. After it the recorder touches nothing but its own members, and
        // clearing the pointer keeps a second callback from releasing twice.
        if (releaseInCallback) {
            releaseInCallback->release();
            releaseInCallback = nullptr;
        }
    }
    void onResult(BasicString* url, ApiRequestType type, bool ok) override {
        note();
        // Copied into a string of the recorder's own, so a test can compare it after the URL
        // object has gone.
        lastUrl = platform::toUtf8(url->c_str());
        events.push_back(std::string("result ") + std::to_string(type) + (ok ? " ok" : " failed"));
        if (releaseInCallback) {
            releaseInCallback->release();
            releaseInCallback = nullptr;
        }
    }
    // Looks at the last event alone; rfind(..., 0) == 0 means "starts with", so "result 0 ok" and
    // "result 3 failed" both count as an end. A test that reuses the recorder clears events first,
    // or the previous ending could satisfy the wait at once.
    bool finished() const {
        return !events.empty() && (events.back() == "error" || events.back().rfind("result", 0) == 0);
    }

    std::vector<std::string> events;
    std::string lastUrl;
    // Sticky: one callback in the wrong place sets it, and nothing in the recorder resets it.
    bool outsideDelivery = false;
    // Tests that use startSync() turn this off, since no pumpUntil() runs there and gInTick stays
    // false. The thread check in note() applies either way.
    bool requireTick = true;
    // Taken when the recorder is constructed, so it must be constructed on the thread that is to
    // receive the callbacks.
    DWORD thread = GetCurrentThreadId();
    // When set, the callback that ends the request gives up this reference and clears the pointer.
    // A null here afterwards therefore proves that the callback ran.
    ApiRequestExecutor* releaseInCallback = nullptr;

private:
    void note() {
        // The thread is compared first, so gInTick is read just on the recorder's own thread and
        // needs no lock.
        if (GetCurrentThreadId() != thread || (requireTick && !gInTick)) {
            outsideDelivery = true;
        }
    }
};

class ExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A function-local static lives until the process exits, so the pointer kept in standin
        // stays valid for every test and for the suite's tear-down.
        static kivo::standin::harness::StandinProcess process;
        standin = &process;
        ASSERT_TRUE(standin->start());
        createGlobalAutoreleasePool();
        MapCorePlatformAbstractionWin::Factories factories;
        installNetConnectionFactories(factories);
        // The network factories go in before the core is created and set, so that they are in
        // place when the first connection is asked for.
        platformParts.core.set(factories);
        MapCorePlatformAbstraction* core = new MapCorePlatformAbstractionWin();
        MapCore::getInstance()->set(core);
        // Gives back the creating reference once MapCore has been handed the object; the suite
        // keeps no pointer of its own.
        core->release();
        setServiceMode(kDefaultServiceMode);
        hostSetting = platform::fromUtf8(standin->host(""));
        // Raw character pointers are passed, so the text lives in a static member and not in a
        // temporary that would end with this statement.
        setServiceHosts(hostSetting.c_str(), hostSetting.c_str());
    }
    static void TearDownTestSuite() {
        // Undone in the reverse order of the set-up: the core is unset first, then the parts it
        // was built on are cleared.
        MapCore::getInstance()->set(nullptr);
        platformParts.core.clear();
    }
    void SetUp() override {
        // Tests that count requests, expecting exactly 1, 2 or 7, depend on a log that starts
        // empty.
        ASSERT_TRUE(standin->reset());
        executor = ApiRequestExecutor::create();
        executor->setListener(&recorder);
    }
    void TearDown() override {
        // The executor goes while recorder, a member of the fixture, still exists, so it cannot be
        // left pointing at a dead listener. The pool is renewed after that, so pointers to pooled
        // strings must not be carried into another test.
        releaseAndClear(executor);
        renewGlobalAutoreleasePool();
    }

    static BasicString* url(const std::string& target) {
        return BasicString::createFromStdString(platform::fromUtf8("http://" + standin->host("") + target));
    }
    // Builds the URL with the real request code and then appends extra as it stands, without
    // encoding. Extra text therefore has to begin with "&", as in "&fault=close", to arrive as one
    // more query parameter.
    static BasicString* placeSearch(const wchar_t* keyword, const char* extra = "") {
        ApiRequest request;
        SearchView view;
        view.targetCenter = CoordPoint(501043, 1120809, kCoordSystemCong);
        request.addPlaceSearchParams(BasicString::create(keyword), 1, false, false, view);
        BasicString* u = request.buildUrl();
        return u->concat(BasicString::createFromStdString(platform::fromUtf8(extra)));
    }
    // The second point is the destination. The synchronous test expects the last point of the
    // bound line to be exactly this one, so the two places must change together.
    static BasicString* carRoute(int method, const char* extra = "") {
        ApiRequest request;
        request.setType(kApiRequestCarRoute);
        request.addRouteParams(CoordPoint(499717, 1116572, kCoordSystemWcong),
                               CoordPoint(511217, 1122572, kCoordSystemWcong), method);
        return request.buildUrl()->concat(BasicString::createFromStdString(platform::fromUtf8(extra)));
    }

    static inline kivo::standin::harness::StandinProcess* standin = nullptr;
    static inline std::wstring hostSetting;
    ApiRequestExecutor* executor = nullptr;
    Recorder recorder;
};

TEST_F(ExecutorTest, AnAsynchronousAnswerIsBoundAndDeliveredInsideTheDeliveryJob) {
    BasicString* u = placeSearch(L"카페");
    // Zero means the request was accepted, not that it succeeded; how it ended is known from the
    // listener and result().
    ASSERT_EQ(executor->start(u, kApiRequestPlaceSearch), 0);
    // Still null at this point, since an asynchronous answer needs a tick of the draw loop to be
    // delivered and none has run yet.
    EXPECT_EQ(executor->result(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return recorder.finished(); }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 0", "result 0 ok"}));
    EXPECT_FALSE(recorder.outsideDelivery);
    EXPECT_EQ(recorder.lastUrl, platform::toUtf8(u->c_str()));
    // The cast checks that the request type chose the right model class; a wrong class gives null
    // and stops the test here.
    auto* answer = dynamic_cast<PlaceSearchResult*>(executor->result());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->totalCount(), 3);
    EXPECT_EQ(answer->placeItems()->count(), 3);
    // The stand-in saw the URL exactly as built.
    const auto log = standin->log();
    ASSERT_EQ(log.requests.size(), 1u);
    EXPECT_EQ("http://" + standin->host("") + log.requests[0].target, platform::toUtf8(u->c_str()));
}

TEST_F(ExecutorTest, ASecondStartCancelsTheFirst) {
    // The delay keeps the first answer outstanding while the second start is made, so there is
    // something to cancel.
    ASSERT_EQ(executor->start(placeSearch(L"카페", "&fault=latency:300"), kApiRequestPlaceSearch), 0);
    BasicString* second = carRoute(kCarRouteMethodDist);
    ASSERT_EQ(executor->start(second, kApiRequestCarRoute), 0);
    ASSERT_TRUE(pumpUntil([&] { return recorder.finished(); }));
    DrawLoop::getInstance()->tick();
    // The sleep of 400 outlasts the latency of 300 given to the first request, so a late answer
    // would have arrived by now. The pump after it would then deliver that answer, and it would
    // show up as an extra event.
    Sleep(400);
    // The condition is never met, so this ticks for the full time; the false it returns is
    // expected and ignored.
    pumpUntil([] { return false; }, 200);
    // The cancelled request leaves its "start 0" and nothing more: a listener gets no error and no
    // result for a request replaced by a later start.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 0", "start 3", "result 3 ok"}));
    EXPECT_EQ(recorder.lastUrl, platform::toUtf8(second->c_str()));
    auto* path = dynamic_cast<CarRoutePathData*>(executor->result());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->methodKind(), kMethodKindShortest);
}

TEST_F(ExecutorTest, ASynchronousStartHasDeliveredEverythingWhenItReturns) {
    recorder.requireTick = false;
    ASSERT_EQ(executor->startSync(carRoute(kCarRouteMethodRealtime), kApiRequestCarRoute), 0);
    // Read with no pump in between, so both callbacks must have come from inside startSync()
    // itself.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 3", "result 3 ok"}));
    EXPECT_FALSE(recorder.outsideDelivery);
    auto* path = dynamic_cast<CarRoutePathData*>(executor->result());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->methodKind(), kMethodKindOptimal);
    // The last point of every link is on the line: it ends where the route ends.
    RouteLine* line = path->pathPoints();
    // Guards the two calls of back() below, which are undefined on an empty vector.
    ASSERT_FALSE(line->points().empty());
    EXPECT_FLOAT_EQ(line->points().back().x, 511217.0f);
    EXPECT_FLOAT_EQ(line->points().back().y, 1122572.0f);
    // pathPoints() hands the caller a reference to give back, unlike result(), whose object is
    // borrowed from the executor.
    line->release();

    BasicString* address = lookupAddressAtPoint(CoordPoint(501043, 1120809, kCoordSystemCong));
    ASSERT_NE(address, nullptr);
    // Compares the beginning alone, so more detail may follow the district in the answer.
    EXPECT_EQ(platform::toUtf8(address->c_str()).rfind("서울특별시 중구 태평로1가", 0), 0u);
    // A point without an address gives null and not an empty string, so callers must test for it.
    EXPECT_EQ(lookupAddressAtPoint(CoordPoint(0, 0, kCoordSystemCong)), nullptr);
}

TEST_F(ExecutorTest, FailuresReachOnErrorAndNothingElse) {
    // Nothing listens on port 9 of the loopback: the transfer fails on both roads.
    BasicString* nowhere = BasicString::create(L"http://127.0.0.1:9/mm/search/poi.xml?q=x");
    ASSERT_EQ(executor->start(nowhere, kApiRequestPlaceSearch), 0);
    ASSERT_TRUE(pumpUntil([&] { return recorder.finished(); }));
    // Pumps on after the error, so that a result delivered late would be caught by the comparison
    // below.
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 0", "error"}));
    EXPECT_EQ(executor->result(), nullptr);

    recorder.events.clear();
    recorder.requireTick = false;
    EXPECT_EQ(executor->startSync(nowhere, kApiRequestPlaceSearch),
              0); // it ran; the failure shows in the result
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 0", "error"}));
    EXPECT_EQ(executor->result(), nullptr);

    recorder.events.clear();
    // Here a server is reached and the fault makes the transfer fail. It has to end like the
    // refused connection, in onError and not in a failed result.
    ASSERT_EQ(executor->startSync(placeSearch(L"카페", "&fault=close"), kApiRequestPlaceSearch), 0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 0", "error"}));
}

// The dividing line is whether an answer arrived. A completed transfer ends in onResult even with
// status 500 or an empty body, and ok tells whether anything was bound; onError is kept for
// transfers that failed.
TEST_F(ExecutorTest, AnswersThatBindNothingEndAsFailedResults) {
    struct Case {
        const char* fault;
        const char* expected;
    } cases[] = {
        {"status:500", "result 0 failed"}, // an HTML error page
        {"html", "result 0 failed"},       // an HTML page where the answer should be
        {"empty", "result 0 failed"},      // no body at all: no screen waits for ever
        {"status-empty:200", "result 0 failed"},
        {"xml-no-root", "result 0 failed"},
        {"xml-cut:200", "result 0 ok"}, // the root had begun: what was bound is kept
        {"xml-malformed", "result 0 ok"},
        {"xml-misplaced,xml-second-root", "result 0 ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Without this, the ending of the previous case could make finished() true before the new
        // request has ended.
        recorder.events.clear();
        ASSERT_EQ(executor->start(placeSearch(L"카페", (std::string("&fault=") + c.fault).c_str()), 0), 0);
        ASSERT_TRUE(pumpUntil([&] { return recorder.finished(); }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 0", c.expected}));
    }
    // Reads what the last case left behind, so a case that binds has to stay last in the table.
    auto* answer = dynamic_cast<PlaceSearchResult*>(executor->result());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->totalCount(), 3); // the misplaced count inside an item went nowhere
    EXPECT_EQ(answer->allItems()->count(), 3);
}

// Answers a hostile service may send: what entities expand to, how many attributes one element carries and
// the numbers it gives are bounded, and an answer past a bound fails whole. Entities of a modest size
// still expand.
TEST_F(ExecutorTest, AnswersPastTheReadersBoundsEndAsFailedResults) {
    auto repeat = [](const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) {
            out += piece;
        }
        return out;
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The prologue defines one entity of 50,000 characters. Used 400 times in one name it stands
    // for 20,000,000 characters, from a document little longer than the entity itself. Spread over
    // 40 items it makes 2,000,000 in all but just 50,000 per text, which tests the bound on the
    // whole answer.
    const std::string bomb =
        declaration + "<!DOCTYPE result [<!ENTITY e \"" + std::string(50000, 'x') + "\">]>";
    std::string attributes;
    // Numbered names keep the attributes distinct, so it is their count that is tested and not a
    // repeated name. Cutting the string before " a300=" leaves a0 to a299, which is 300
    // attributes.
    for (int i = 0; i < 20000; ++i) {
        attributes += " a" + std::to_string(i) + "=\"1\"";
    }
    auto item = [](const std::string& fields) { return "<item type=\"place\">" + fields + "</item>"; };
    struct Case {
        const char* what;
        std::string xml;
        int type;
        bool ok;
    };
    // The numbers probe different limits: 1e400 is beyond a double, while 1e39 fits a double but
    // not a float, whose largest value is about 3.4e38. NaN and infinity are refused in element
    // text and in attributes. The good case stands last because its graph is examined after the
    // loop.
    const Case cases[] = {
        {"one text expands past its bound",
         bomb + "<result><item><name>" + repeat("&e;", 400) + "</name></item></result>",
         kApiRequestPlaceSearch, false},
        {"the answer expands past its bound",
         bomb + "<result>" + repeat(item("<name>&e;</name><x>1</x><y>2</y>"), 40) + "</result>",
         kApiRequestPlaceSearch, false},
        {"an element with thousands of attributes",
         declaration + "<result><item" + attributes + "/></result>", kApiRequestPlaceSearch, false},
        {"an element with more attributes than any answer",
         declaration + "<result><item" + attributes.substr(0, attributes.find(" a300=")) + "/></result>",
         kApiRequestPlaceSearch, false},
        {"NaN", declaration + "<result>" + item("<x>NaN</x><y>1</y>") + "</result>", kApiRequestPlaceSearch,
         false},
        {"1e400", declaration + "<result>" + item("<x>1</x><y>1e400</y>") + "</result>",
         kApiRequestPlaceSearch, false},
        {"an infinite attribute", declaration + "<pathdata><rout:node x=\"-inf\" y=\"1\"/></pathdata>",
         kApiRequestCarRoute, false},
        {"a float past its range", declaration + "<result>" + item("<x>1e39</x><y>1</y>") + "</result>",
         kApiRequestPlaceSearch, false},
        {"a modest entity",
         declaration + "<!DOCTYPE result [<!ENTITY city \"서울\">]><result>" +
             repeat(item("<name>&city;역</name><x>499343.0</x><y>1115709.0</y>"), 3) + "</result>",
         kApiRequestPlaceSearch, true},
    };
    recorder.requireTick = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The length is the size of the UTF-8 string in bytes, so the Korean text in the last case
        // is counted correctly.
        testnet::HostileScript script{"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                                      std::to_string(c.xml.size()) + "\r\n\r\n" + c.xml};
        // Each case has its own server, which lives to the end of the round; the synchronous start
        // has finished with it by then.
        testnet::HostileServer server(script);
        recorder.events.clear();
        ASSERT_EQ(
            executor->startSync(BasicString::createFromStdString(platform::fromUtf8(server.url("/a.xml"))),
                                static_cast<ApiRequestType>(c.type)),
            0);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"start " + std::to_string(c.type),
                                                             "result " + std::to_string(c.type) +
                                                                 (c.ok ? " ok" : " failed")}));
        // A failed answer must also clear the result: neither a partly bound graph nor the one
        // from an earlier request may remain.
        EXPECT_EQ(executor->result() != nullptr, c.ok);
    }
    auto* answer = dynamic_cast<PlaceSearchResult*>(executor->result());
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->allItems()->count(), 3);
    auto* place = dynamic_cast<PlaceSearchItem*>(answer->allItems()->itemAt(2));
    ASSERT_NE(place, nullptr);
    // The expansion of the entity and the plain text after it are joined into one name: "&city;"
    // gives 서울, and 역 follows.
    EXPECT_EQ(platform::toUtf8(place->name()->c_str()), "서울역");
}

TEST_F(ExecutorTest, AListenerMayReleaseTheExecutorInItsCallback) {
    // Covers both roads and both ending callbacks, with a cut answer as well, since each may leave
    // the executor by a different way after its listener has returned.
    struct Case {
        bool sync;
        std::string extra;
        const char* last;
    } cases[] = {{false, "", "result 0 ok"},
                 {true, "", "result 0 ok"},
                 {false, "&fault=xml-cut:120", "result 0 ok"},
                 {false, "&fault=close", "error"},
                 {true, "&fault=close", "error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra + (c.sync ? " sync" : " async"));
        // Declared before the executor is created and alive until the round ends, so the executor
        // cannot outlast its listener.
        Recorder listener;
        listener.requireTick = !c.sync;
        ApiRequestExecutor* owned = ApiRequestExecutor::create();
        owned->setListener(&listener);
        listener.releaseInCallback = owned; // the only reference
        BasicString* u = placeSearch(L"카페", c.extra.c_str());
        if (c.sync) {
            // The executor is released during this call, so startSync() must still be able to
            // return 0 without relying on a reference held by the caller.
            EXPECT_EQ(owned->startSync(u, kApiRequestPlaceSearch), 0);
        } else {
            ASSERT_EQ(owned->start(u, kApiRequestPlaceSearch), 0);
            ASSERT_TRUE(pumpUntil([&] { return listener.finished(); }));
        }
        // Null proves that the callback ran and released. From here on owned must not be used.
        EXPECT_EQ(listener.releaseInCallback, nullptr);
        EXPECT_EQ(listener.events.back(), c.last);
    }
}

TEST_F(ExecutorTest, IdsFromAnswersGoBackEncoded) {
    recorder.requireTick = false;
    ApiRequest around;
    around.setType(kApiRequestStrevioInfo);
    around.addStrevioAroundParams(CoordPoint(501043, 1120909, kCoordSystemCong), 50);
    ASSERT_EQ(executor->startSync(around.buildUrl()->concat(BasicString::create(L"&fault=xml-amp-ids")),
                                  kApiRequestStrevioInfo),
              0);
    auto* street = dynamic_cast<StrevioStreet*>(executor->result());
    ASSERT_NE(street, nullptr);
    BasicString* id = street->id();
    ASSERT_NE(id, nullptr);
    // The id holds characters that mean something in a query, which is what makes the encoding
    // below observable.
    EXPECT_STREQ(id->c_str(), L"PN0002&v=2");
    // The id is borrowed from the result graph, so the test holds its own reference while it hands
    // the id to the second request.
    id->retain();
    ApiRequest byId;
    byId.setType(kApiRequestStrevioInfo);
    byId.addStrevioByIdParams(id);
    id->release();
    // This start replaces the result, so street and id from the first answer must not be used
    // after it; street is fetched again below.
    ASSERT_EQ(executor->startSync(byId.buildUrl(), kApiRequestStrevioInfo), 0);
    const auto log = standin->log();
    ASSERT_EQ(log.requests.size(), 2u);
    // "&" became %26 and "=" became %3D. Left as they were, the text would split into id=PN0002
    // and a separate v=2.
    EXPECT_NE(log.requests[1].target.find("id=PN0002%26v%3D2&lang=ko"), std::string::npos)
        << log.requests[1].target;
    // The service took the whole text as the id (an unknown one), not as two parameters.
    street = dynamic_cast<StrevioStreet*>(executor->result());
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(street->id(), nullptr);
}

// The panorama image host and its four mirrors are settings too: pointed at the stand-in, the thumbnail
// and the tiles of a photograph from an answer come from it, tile n from mirror n mod 4.
TEST_F(ExecutorTest, PanoramaImagesComeFromTheMirrorHostSettings) {
    // The setting carries a path as well as a host. For tiles the mirror number is appended to it
    // directly, so "/pano" becomes "/pano0" to "/pano3" in the log.
    const std::wstring pano = L"http://" + hostSetting + L"/pano";
    setMapHosts(pano.c_str(), pano.c_str(), L"");
    recorder.requireTick = false;
    ApiRequest byId;
    byId.setType(kApiRequestStrevioInfo);
    byId.addStrevioByIdParams(BasicString::create(L"PN0003"));
    ASSERT_EQ(executor->startSync(byId.buildUrl(), kApiRequestStrevioInfo), 0);
    auto* street = dynamic_cast<StrevioStreet*>(executor->result());
    ASSERT_NE(street, nullptr);
    const std::wstring path = street->imgPath()->c_str();
    // Tiles lie in a folder named after the photograph, so the last part of the path is repeated:
    // a path ending in 0905/PN0003 becomes 0905/PN0003/PN0003, to which the tile number is added.
    const std::wstring tileName = path + path.substr(path.rfind(L'/'));

    // Keeps the three failures apart: 0 means no response came, -1 a null response and -2 an
    // error. Bytes are summed because data may come in several pieces.
    struct Status : NetListener {
        void onResponse(NetResponse* r, int32_t) override { status = r ? r->statusCode() : -1; }
        void onData(const uint8_t*, int32_t length) override { bytes += length; }
        void onError(NetError*, int32_t) override { status = -2; }
        void onComplete() override {}
        int status = 0;
        long bytes = 0;
    };
    std::vector<std::wstring> urls = {panoramaThumbnailUrl(path)};
    // Five tiles are one more than there are mirrors, so the last wraps round. File numbers start
    // at 1: n = 3 is _04 from pano3, and n = 4 is _05 from pano0 again.
    for (int n = 0; n < 5; ++n) {
        urls.push_back(panoramaTileUrl(tileName, n));
    }
    for (const std::wstring& u : urls) {
        // A fresh listener for each image, which outlives its connection because that is released
        // before the round ends.
        Status status;
        NetConnection* connection = mapCorePlatformAbstraction()->createSyncNetConnection();
        connection->setListener(&status);
        EXPECT_TRUE(connection->request(u.c_str()));
        connection->release();
        EXPECT_EQ(status.status, 200) << platform::toUtf8(u);
        EXPECT_GT(status.bytes, 0);
    }
    const auto log = standin->log();
    // One request for the information, one for the thumbnail and five for tiles. Entry 0 is the
    // information, so tile n is at index n + 2.
    ASSERT_EQ(log.requests.size(), 7u);
    EXPECT_EQ(log.requests[1].target, "/pano/p/0905/PN0003.jpg");
    EXPECT_EQ(log.requests[2].target, "/pano0/p/0905/PN0003/PN0003_01.jpg");
    EXPECT_EQ(log.requests[5].target, "/pano3/p/0905/PN0003/PN0003_04.jpg");
    EXPECT_EQ(log.requests[6].target, "/pano0/p/0905/PN0003/PN0003_05.jpg");
    // The hosts are global settings and pano is a local string, so they are replaced before it
    // goes out of scope.
    setMapHosts(L"", L"", L"");
}

// A refused start returns 1 and is silent, without even onStart, so the caller has to look at the
// return value. Refused are a null URL, an empty one, a string made from null and the type none.
TEST_F(ExecutorTest, RefusedStartsCallNobody) {
    EXPECT_EQ(executor->start(nullptr, kApiRequestPlaceSearch), 1);
    EXPECT_EQ(executor->start(BasicString::create(L""), kApiRequestPlaceSearch), 1);
    EXPECT_EQ(executor->startSync(BasicString::create(nullptr), kApiRequestPlaceSearch), 1);
    ApiRequest none;
    EXPECT_EQ(executor->start(none.buildUrl(), kApiRequestNone), 1);
    EXPECT_TRUE(recorder.events.empty());
    executor->setListener(nullptr);
    // Passing null does not detach the listener: the previous one stays set. A listener must
    // therefore outlive the executor or be replaced by another.
    EXPECT_EQ(executor->listener(), &recorder);
    EXPECT_EQ(executor->tag(), 1);
}

} // namespace
