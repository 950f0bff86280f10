#include "CoreTestSupport.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "platform/text.h"

namespace {

class BasicStringTest : public CoreTest {
protected:
    AutoreleasePoolScope _pool;
};

struct ReadCase {
    const wchar_t* text; // null: a null string
    int length;
    bool empty;
    bool blank;
    int toInt;
    float toFloat;
    bool toBool;
};

TEST_F(BasicStringTest, ReadersOverEdgeTexts) {
    const ReadCase cases[] = {
        {nullptr, 0, true, true, 0, 0.0f, false},      {L"", 0, true, true, 0, 0.0f, false},
        {L" \t\r\n", 4, false, true, 0, 0.0f, false},  {L" a", 2, false, false, 0, 0.0f, false},
        {L"42abc", 5, false, false, 42, 42.0f, false}, {L"-7", 2, false, false, -7, -7.0f, false},
        {L"  12", 4, false, false, 12, 12.0f, false},  {L"abc", 3, false, false, 0, 0.0f, false},
        {L"37.5", 4, false, false, 37, 37.5f, false},  {L"true", 4, false, false, 0, 0.0f, true},
        {L"TRUE", 4, false, false, 0, 0.0f, true},     {L"t", 1, false, false, 0, 0.0f, true},
        {L"T", 1, false, false, 0, 0.0f, true},        {L"True", 4, false, false, 0, 0.0f, false},
        {L"1", 1, false, false, 1, 1.0f, false},       {L"yes", 3, false, false, 0, 0.0f, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"(null)");
        BasicString* s = BasicString::create(c.text);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->c_str() == nullptr, c.text == nullptr);
        EXPECT_EQ(s->length(), c.length);
        EXPECT_EQ(s->byteLength(), c.length * 2);
        EXPECT_EQ(s->isEmpty(), c.empty);
        EXPECT_EQ(s->isBlank(), c.blank);
        EXPECT_EQ(s->toInt(), c.toInt);
        EXPECT_FLOAT_EQ(s->toFloat(), c.toFloat);
        EXPECT_EQ(s->toBool(), c.toBool);
        EXPECT_EQ(s->utf8() == nullptr, c.text == nullptr);
    }
}

TEST_F(BasicStringTest, ConcatReturnsOperandWhenOtherAddsNothing) {
    BasicString* empty = BasicString::create(L"");
    BasicString* null = BasicString::create(nullptr);
    BasicString* x = BasicString::create(L"x");
    EXPECT_EQ(empty->concat(x), x);
    EXPECT_EQ(null->concat(x), x);
    EXPECT_EQ(empty->concat(nullptr), nullptr);
    EXPECT_EQ(x->concat(null), x);
    EXPECT_EQ(x->concat(empty), x);
    EXPECT_EQ(x->concat(nullptr), x);
    BasicString* ab = BasicString::create(L"a")->concat(BasicString::create(L"b"));
    EXPECT_STREQ(ab->c_str(), L"ab");
    EXPECT_EQ(AutoreleasePool::current()->pendingCount(), 6);
}

TEST_F(BasicStringTest, AppendFormatOnEmptyGivesPooledResult) {
    BasicString* result = BasicString::create(L"")->appendFormat(L"%d", 5);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result->c_str(), L"5");
    EXPECT_EQ(result->retainCount(), 1); // held by the pool only
    EXPECT_STREQ(BasicString::create(L"n=")->appendFormat(L"%d", 5)->c_str(), L"n=5");
}

TEST_F(BasicStringTest, Comparisons) {
    BasicString* null = BasicString::create(nullptr);
    BasicString* a = BasicString::create(L"a");
    EXPECT_FALSE(null->equals(BasicString::create(nullptr)));
    EXPECT_FALSE(a->equals(nullptr));
    EXPECT_TRUE(a->equals(BasicString::create(L"a")));
    EXPECT_FALSE(a->equals(BasicString::create(L"ab")));
    EXPECT_TRUE(a->equalsChars(L"a"));
    EXPECT_FALSE(a->equalsChars(nullptr));
    EXPECT_FALSE(null->equalsChars(L""));

    BasicString* abc = BasicString::create(L"abc");
    EXPECT_TRUE(abc->startsWith(L"ab"));
    EXPECT_TRUE(abc->startsWith(L""));
    EXPECT_FALSE(abc->startsWith(L"bc"));
    EXPECT_FALSE(abc->startsWith(L"abcd"));
    EXPECT_FALSE(null->startsWith(L""));
}

TEST_F(BasicStringTest, FormatTakesWideStringArguments) {
    BasicString* s = BasicString::format(L"'%s' 검색 결과입니다.", L"맛집");
    EXPECT_STREQ(s->c_str(), L"'맛집' 검색 결과입니다.");
    EXPECT_STREQ(BasicString::format(L"%s → %s", L"서울", L"부산")->c_str(), L"서울 → 부산");
    EXPECT_STREQ(BasicString::format(L"%d/%s", -3, L"x")->c_str(), L"-3/x");
}

TEST_F(BasicStringTest, HangulUtf8IsCachedAndRoundTrips) {
    BasicString* s = BasicString::create(L"한글");
    const char* first = s->utf8();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "\xED\x95\x9C\xEA\xB8\x80");
    EXPECT_EQ(s->utf8(), first);
    EXPECT_EQ(s->length(), 2);

    BasicString* back = BasicString::createFromUtf8("\xED\x95\x9C\xEA\xB8\x80");
    EXPECT_TRUE(back->equals(s));
    EXPECT_EQ(BasicString::createFromUtf8(nullptr)->c_str(), nullptr);
    EXPECT_EQ(BasicString::createFromUtf8("\xFF\xFE bad")->c_str(), nullptr);
}

TEST_F(BasicStringTest, UnencodableTextLogsAndGivesNoUtf8) {
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    BasicString* s = BasicString::create(lone);
    const char* utf8 = reinterpret_cast<const char*>(1);
    std::string out = captureConsole([&] { utf8 = s->utf8(); });
    EXPECT_EQ(utf8, nullptr);
    EXPECT_EQ(out.rfind("ERROR:cannot encode to utf8 : a", 0), 0u) << out;
    EXPECT_FLOAT_EQ(s->toFloat(), 0.0f);
}

TEST_F(BasicStringTest, FormattedTextIsBoundedAt2047Characters) {
    std::wstring fits(2047, L'x');
    std::wstring over(3000, L'y');
    BasicString* ok = nullptr;
    std::string quiet = captureConsole([&] { ok = BasicString::format(L"%s", fits.c_str()); });
    EXPECT_EQ(ok->length(), 2047);
    EXPECT_EQ(quiet, "");

    BasicString* cut = nullptr;
    BasicString* appended = nullptr;
    std::string out = captureConsole([&] {
        cut = BasicString::format(L"%s", over.c_str());
        appended = BasicString::create(L"ab")->appendFormat(L"%s", over.c_str());
    });
    EXPECT_EQ(cut->length(), 2047);
    EXPECT_EQ(std::wstring(cut->c_str()), over.substr(0, 2047));
    EXPECT_EQ(appended->length(), 2 + 2047);
    EXPECT_EQ(out, "ERROR:formatted text cut at 2047 characters\n"
                   "ERROR:formatted text cut at 2047 characters\n");
}

TEST_F(BasicStringTest, IndexesOutsideTheStringAreHarmless) {
    BasicString* s = BasicString::create(L"abc");
    EXPECT_EQ(s->charAt(0), L'a');
    EXPECT_EQ(s->charAt(2), L'c');
    EXPECT_EQ(s->charAt(3), 0);
    EXPECT_EQ(s->charAt(-1), 0);
    EXPECT_EQ(BasicString::create(nullptr)->charAt(0), 0);

    EXPECT_STREQ(s->substring(1, 100)->c_str(), L"bc");
    EXPECT_STREQ(s->substring(0, 2)->c_str(), L"ab");
    EXPECT_STREQ(s->substring(3, 1)->c_str(), L"");
    EXPECT_STREQ(s->substring(1, -1)->c_str(), L"bc");
    EXPECT_EQ(s->substring(4, 1), nullptr);
    EXPECT_EQ(s->substring(-1, 1), nullptr);
    EXPECT_EQ(BasicString::create(nullptr)->substring(0, 1), nullptr);
}

TEST_F(BasicStringTest, ConversionFunctionsAllocateArrays) {
    char* narrow = utf16ToUtf8(L"é한");
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "\xC3\xA9\xED\x95\x9C");
    wchar_t* wide = utf8ToUtf16(narrow);
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide, L"é한");
    delete[] narrow;
    delete[] wide;
    EXPECT_EQ(utf16ToUtf8(nullptr), nullptr);
    EXPECT_EQ(utf8ToUtf16(nullptr), nullptr);
}

TEST_F(BasicStringTest, EveryWayOfMakingAStringHoldsTheSameText) {
    const std::wstring withNul(L"a\0b", 3);
    BasicString* made = new BasicString(withNul);
    BasicString* fromChars = BasicString::newWithChars(withNul.data(), withNul.size());
    BasicString* pooled = BasicString::createFromStdString(withNul);
    for (BasicString* s : {made, fromChars, pooled}) {
        EXPECT_EQ(s->length(), 3);
        EXPECT_EQ(s->charAt(2), L'b');
        EXPECT_FALSE(s->equalsChars(L"a")); // the NUL is part of the text
        EXPECT_TRUE(s->equals(made));
        EXPECT_EQ(s->substring(1, 5)->length(), 2);
        EXPECT_EQ(s->concat(BasicString::create(L"c"))->length(), 4);
        EXPECT_STREQ(s->utf8(), "a");
    }
    EXPECT_FALSE(made->equals(BasicString::create(L"a")));
    EXPECT_EQ(fromChars->retainCount(), 1);
    EXPECT_EQ(pooled->retainCount(), 1); // the pool's
    made->release();
    fromChars->release();

    BasicString* null = BasicString::newWithChars(nullptr, 4);
    EXPECT_TRUE(null->isNull());
    EXPECT_EQ(null->length(), 0);
    null->release();
    BasicString* empty = BasicString::newWithChars(L"", 0);
    EXPECT_FALSE(empty->isNull());
    EXPECT_STREQ(empty->c_str(), L"");
    empty->release();
}

// Every length from one byte up, ASCII, Hangul (often the last three bytes), two- and four-byte
// characters, NUL bytes; and each kind of bad sequence at the start, inside and at the end. The decoding
// into the string's own block must agree with the platform's strict conversion.
TEST_F(BasicStringTest, Utf8DecodesAsTheStrictConversionDoes) {
    const std::string good[] = {
        "a", "7016", "한글", "\xC3\xA9", "\xF0\x9F\x98\x80", " ", std::string(1, '\0'), "0123456789"};
    const std::string bad[] = {
        "\x80",     "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
        "\xE4\xB8", "\xFF"};
    std::vector<std::string> texts = {"",
                                      "\xC3\xA9",
                                      "\xC3\xA9"
                                      "a",
                                      "한",
                                      "한a",
                                      "a한",
                                      "\xF0\x9F\x98\x80"};
    for (const std::string& a : good) {
        for (const std::string& b : good) {
            for (const std::string& c : good) {
                texts.push_back(a + b + c);
            }
        }
    }
    for (const std::string& wrong : bad) {
        for (const std::string& around :
             {std::string("서울"), std::string("서"), std::string("x1"), std::string("0123456789")}) {
            texts.push_back(wrong + around);
            texts.push_back(around + wrong + around);
            texts.push_back(around + wrong);
        }
    }
    for (const std::string& text : texts) {
        std::wstring expected;
        const bool valid = platform::utf8ToWide(text, expected);
        BasicString* made = BasicString::newFromUtf8(text.data(), text.size());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->isNull(), !valid) << testing::PrintToString(text);
        if (valid && !made->isNull()) {
            EXPECT_EQ(std::wstring(made->c_str(), static_cast<size_t>(made->length())), expected)
                << testing::PrintToString(text);
        }
        made->release();
    }
    BasicString* none = BasicString::newFromUtf8(nullptr, 3);
    EXPECT_TRUE(none->isNull());
    none->release();
}

TEST_F(BasicStringTest, JoinedLongTextsKeepBothHalves) {
    const std::wstring head(300, L'가'), tail(200, L'z');
    BasicString* joined = BasicString::create(head.c_str())->concat(BasicString::create(tail.c_str()));
    ASSERT_EQ(joined->length(), 500);
    EXPECT_EQ(std::wstring(joined->c_str()), head + tail);
    EXPECT_EQ(std::strlen(joined->utf8()), 300u * 3 + 200u);
}

} // namespace
