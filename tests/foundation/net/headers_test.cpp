// Header maps, responses and the request-header block both roads send.
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "foundation/net/NetConnection.h"
#include "platform/inet.h"

namespace {

// Checks BasicNetHeaderMap and applyRequestHeaders without a server: which pairs the map stores,
// how it finds names, how it holds references to its values, and how a map becomes header lines
// while its cookie goes to the platform's store. The strings made here are not released by hand,
// so the fixture puts the autorelease pool in place before each test and renews it after.
BasicString* text(const wchar_t* s) {
    return BasicString::create(s);
}

class HeaderMapTest : public ::testing::Test {
protected:
    void SetUp() override { createGlobalAutoreleasePool(); }
    void TearDown() override { renewGlobalAutoreleasePool(); }
};

TEST_F(HeaderMapTest, BlankValuesAreIgnoredAndNamesAreExact) {
    BasicNetHeaderMap* map = new BasicNetHeaderMap();
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        bool stored;
    } cases[] = {
        {L"ETag", L"\"abc\"", true}, {L"X-Spaces", L"  v \t", true}, {L"X-Blank", L"  \t\r\n", false},
        {L"X-Empty", L"", false},    {L"", L"value", false},         {L"X-Null", nullptr, false},
    };
    for (const Case& c : cases) {
        map->set(c.name, text(c.value));
    }
    map->set(L"X-Nothing", nullptr);
    // Of the six cases and the null value above, only ETag and X-Spaces are kept.
    EXPECT_EQ(map->count(), 2);
    for (const Case& c : cases) {
        EXPECT_EQ(map->get(c.name) != nullptr, c.stored) << platform::toUtf8(c.name);
    }
    EXPECT_STREQ(map->get(L"X-Spaces")->c_str(), L"  v \t"); // stored as given, not trimmed
    EXPECT_EQ(map->get(L"Etag"), nullptr);                   // names are case-sensitive
    EXPECT_EQ(map->get(L"ETAG"), nullptr);

    // The same object again changes nothing; another value replaces and releases the old one.
    BasicString* value = map->get(L"ETag");
    const int32_t count = value->retainCount();
    map->set(L"ETag", value);
    EXPECT_EQ(value->retainCount(), count);
    // Our own reference keeps the old value alive through the replacement: the count goes up by
    // one here and back down when the map lets go, so it can still be read.
    value->retain();
    map->set(L"ETag", text(L"\"def\""));
    EXPECT_EQ(value->retainCount(), count);
    value->release();
    EXPECT_STREQ(map->get(L"ETag")->c_str(), L"\"def\"");

    std::vector<std::wstring> names;
    for (const auto& entry : map->entries()) {
        names.push_back(entry.first);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"ETag", L"X-Spaces"}));
    map->removeAll();
    EXPECT_EQ(map->count(), 0);
    map->release();
}

TEST_F(HeaderMapTest, RequestHeaderBlockSendsCookiesThroughTheStore) {
    // The store outlives a test, so it is emptied before and after.
    platform::clearInternetCookies();
    BasicNetHeaderMap* map = new BasicNetHeaderMap();
    map->set(L"X-B", text(L"2"));
    map->set(L"Accept-Language", text(L"ko"));
    map->set(L"COOKIE", text(L"token=xyz"));
    const std::wstring block = applyRequestHeaders(map, L"http://127.0.0.1:1/mm/a.xml");
    // The lines come out sorted by name, not in the order set, and the cookie is missing although
    // its name was written in capitals.
    EXPECT_EQ(block, L"Accept-Language: ko\r\nX-B: 2\r\n");
    wchar_t cookie[64];
    DWORD size = 64;
    // Asks for another file in the same folder: the cookie is not tied to the one URL it was set
    // with.
    ASSERT_TRUE(InternetGetCookieW(L"http://127.0.0.1:1/mm/b.xml", nullptr, cookie, &size));
    EXPECT_STREQ(cookie, L"token=xyz");
    EXPECT_EQ(applyRequestHeaders(nullptr, L"http://127.0.0.1:1/"), L"");
    map->release();
    platform::clearInternetCookies();
}

} // namespace
