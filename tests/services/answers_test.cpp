// Every answer of the stand-in's world binds, and cut anywhere or broken on purpose it still ends with the
// end of the document, keeping what was bound (run under the sanitizers, this is also a memory check).
#include <gtest/gtest.h>

#include "BindSupport.h"
#include "MapService.h"
#include "foundation/core/AutoreleasePool.h"
#include "services/model/ResultList.h"

using namespace bindtest;
using namespace kivo::standin;

namespace {

struct Endpoint {
    const char* path;
    int type;
    ServiceParams params;
};

// Types 0 to 10, once each. The first three share a path and differ in the "type" parameter:
// empty, bus or subway. An entry whose answer has a list must find at least one item, since the
// cut test refuses a count of 0.
const Endpoint kEndpoints[] = {
    {"/search/poi.xml",
     0,
     {{"q", "서울특별시"}, {"type", ""}, {"result", "20"}, {"x", "501043"}, {"y", "1120809"}}},
    {"/search/poi.xml", 1, {{"type", "bus"}, {"x", "501043"}, {"y", "1120809"}}},
    {"/search/poi.xml", 2, {{"type", "subway"}, {"x", "501043"}, {"y", "1120809"}}},
    {"/route/car.xml", 3, {{"method", "realtime"}}},
    {"/route/transit.xml", 4, {}},
    {"/streetView/info.xml", 5, {{"searchType", "1"}, {"id", "PN0002"}}},
    {"/bus/busStopDetail.xml", 6, {{"busStopId", "S1001"}}},
    {"/subway/subwayDetail.xml", 7, {{"subwayStationId", "M0202"}}},
    {"/search/getAddress.xml", 8, {{"pointX", "501043"}, {"pointY", "1120809"}}},
    {"/streetView/area.xml",
     9,
     {{"minX", "500000"}, {"minY", "1120000"}, {"maxX", "502000"}, {"maxY", "1122000"}}},
    {"/streetView/streets.xml", 10, {}},
};

class AnswersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        createGlobalAutoreleasePool();
        std::string error;
        ASSERT_TRUE(world.load(defaultDataFolder(), error)) << error;
    }
    void TearDown() override { renewGlobalAutoreleasePool(); }

    // The answer's text for an endpoint; faults is a comma-separated list of names, and the empty
    // default asks for none. A name that does not parse fails the test here.
    static std::string body(const Endpoint& e, const char* faults = "") {
        FaultSet set;
        std::string error;
        EXPECT_TRUE(parseFaults(faults, set, error)) << error;
        return answerMapService(world, e.path, e.params, XmlFaults::from(set)).body;
    }

    // Loaded once for the suite and shared by its tests.
    static inline ServiceWorld world;
};

// -1 stands for no root or a root without a list, which keeps both apart from an empty list's 0.
int listCount(ResultBase* root) {
    ResultListView* view = root ? root->list() : nullptr;
    return view ? view->count() : -1;
}

TEST_F(AnswersTest, EveryAnswerBindsAndEndsWhereverItIsCut) {
    for (const Endpoint& e : kEndpoints) {
        SCOPED_TRACE(std::string(e.path) + " type " + std::to_string(e.type));
        const std::string whole = body(e);
        // result starts at 1 so that the 0 expected below must have been written by bind.
        int ended = 0, result = 1;
        ResultBase* root = bindtest::bind<ResultBase>(e.type, whole, &ended, &result);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ended, 1);
        const int complete = listCount(root);
        // A type without a list passes with -1; a list that bound no items fails.
        EXPECT_NE(complete, 0);
        root->release();
        // Steps of 5 bytes also land inside tags and multi-byte characters.
        for (size_t cut = 0; cut < whole.size(); cut += 5) {
            ResultBase* partial = bindtest::bind<ResultBase>(e.type, whole.substr(0, cut), &ended);
            // Cut at 0 the document is empty: the reader sends no events, so not even the end
            // arrives.
            EXPECT_EQ(ended, cut == 0 ? 0 : 1) << cut;
            // A null partial counts as -1, which is never above complete.
            EXPECT_LE(listCount(partial), complete) << cut;
            if (partial) {
                partial->release();
            }
        }
    }
}

TEST_F(AnswersTest, BrokenAnswersNeverBindIntoAnotherClass) {
    const char* faults[] = {"xml-malformed", "xml-no-root",     "xml-second-root",
                            "xml-misplaced", "xml-entities",    "xml-long-hangul",
                            "xml-amp-ids",   "xml-imgpath-dot", "xml-misplaced,xml-entities,xml-cut"};
    for (const Endpoint& e : kEndpoints) {
        for (const char* f : faults) {
            SCOPED_TRACE(std::string(e.path) + " " + f);
            int ended = 0;
            ResultBase* root = bindtest::bind<ResultBase>(e.type, body(e, f), &ended);
            EXPECT_EQ(ended, 1);
            // Only this fault demands a null root; with the others a root may or may not come
            // back, and is released if it does.
            if (std::string(f) == "xml-no-root") {
                EXPECT_EQ(root, nullptr);
            }
            if (root) {
                root->release();
            }
        }
    }
}

} // namespace
