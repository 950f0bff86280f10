#include "CoreTestSupport.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/LocalizedTextTable.h"

#include <iterator>

namespace {

struct KeyText {
    const wchar_t* key;
    const wchar_t* text;
};

// A few of the built-in texts: the bundle's first and last, a format with its arrow, a long alert.
const KeyText kSamples[] = {
    {L"common.message.notConnectedToInternet", L"인터넷에 연결되어 있지 않습니다."},
    {L"search.infoAlert.noResultForKeyword", L"'%s'에 대한 검색 결과가 없습니다."},
    {L"route.infoPanel.routeOverview", L"%s \u2192 %s"},
    {L"strevio.errorAlert.cannotTurnOnStrevioBecauseNotConnectedToInternet",
     L"인터넷 연결이 없어 스트레비오를 실행 할 수 없습니다."},
    {L"traffic.text.trafficScaleSlow", L"정체"},
};

class LocalizedTextTableTest : public CoreTest {
protected:
    AutoreleasePoolScope _pool;
};

TEST_F(LocalizedTextTableTest, InitializeFillsTheBundlesTextsAndTerminateEmptiesThem) {
    LocalizedTextTable* table = new LocalizedTextTable();
    EXPECT_EQ(table->get(kSamples[0].key), nullptr) << "before initialize";
    ASSERT_TRUE(table->serviceInterface()->initialize());
    for (const KeyText& e : kSamples) {
        SCOPED_TRACE(e.key);
        BasicString* text = table->get(e.key);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->c_str(), e.text);
    }
    // Every text of the bundle, which runs from the first sample to the last.
    int count = 0;
    const LocalizedTextBundle::Entry* entries = LocalizedTextBundle::entries(&count);
    ASSERT_EQ(count, 38);
    EXPECT_EQ(table->count(), count);
    EXPECT_STREQ(entries[0].key, kSamples[0].key);
    EXPECT_STREQ(entries[count - 1].key, std::end(kSamples)[-1].key);
    for (int i = 0; i < count; ++i) {
        BasicString* text = table->get(entries[i].key);
        ASSERT_NE(text, nullptr) << entries[i].key;
        EXPECT_STREQ(text->c_str(), entries[i].text);
    }

    table->serviceInterface()->terminate();
    EXPECT_EQ(table->count(), 0);
    EXPECT_EQ(table->get(kSamples[0].key), nullptr);
    ASSERT_TRUE(table->initialize());
    EXPECT_EQ(table->count(), 38);
    table->release();
}

TEST_F(LocalizedTextTableTest, KeysAreCaseSensitive) {
    LocalizedTextTable* table = new LocalizedTextTable();
    table->initialize();
    EXPECT_NE(table->get(L"traffic.text.trafficScaleFast"), nullptr);
    EXPECT_EQ(table->get(L"traffic.text.TrafficScaleFast"), nullptr);
    EXPECT_EQ(table->get(L"Traffic.text.trafficScaleFast"), nullptr);
    EXPECT_EQ(table->get(nullptr), nullptr);
    table->release();
}

TEST_F(LocalizedTextTableTest, PutReleasesTheReplacedText) {
    LocalizedTextTable* table = new LocalizedTextTable();
    BasicString* old = new BasicString(L"old");
    BasicString* replacement = new BasicString(L"new");
    table->put(L"k", old);
    EXPECT_EQ(old->retainCount(), 2);
    table->put(L"k", replacement);
    EXPECT_EQ(old->retainCount(), 1);
    EXPECT_EQ(replacement->retainCount(), 2);
    EXPECT_EQ(table->get(L"k"), replacement);
    table->put(L"k", nullptr); // present, answers null
    EXPECT_EQ(replacement->retainCount(), 1);
    EXPECT_EQ(table->get(L"k"), nullptr);
    EXPECT_EQ(table->count(), 1);
    table->put(L"k", old);
    table->clear();
    EXPECT_EQ(old->retainCount(), 1);
    EXPECT_EQ(table->count(), 0);
    old->release();
    replacement->release();
    table->release();
}

TEST_F(LocalizedTextTableTest, InstanceIsOneLastingTable) {
    LocalizedTextTable* table = LocalizedTextTable::instance();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LocalizedTextTable::instance(), table);
}

} // namespace
