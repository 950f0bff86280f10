// The reader's events and the binder's rules: text runs arrive whole, broken documents still end and keep
// what was bound, and elements out of place never write into an object of another class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BindSupport.h"
#include "foundation/core/AutoreleasePool.h"
#include "services/model/SearchModels.h"
#include "services/model/StrevioModels.h"

using namespace bindtest;

namespace {

class XmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { createGlobalAutoreleasePool(); }
    void TearDown() override { renewGlobalAutoreleasePool(); }
};

// Records every event as a line.
class EventRecorder : public XmlSaxHandler {
public:
    void startDocument() override { events.push_back("start-document"); }
    void startElement(const char*, const char* name, const char*, SaxAttributes* a) override {
        std::string line = std::string("<") + name;
        if (!a) {
            line += " (no attributes)";
        }
        for (int i = 0; a && i < a->count(); ++i) {
            line += std::string(" ") + a->nameAt(i) + "=" + text(a->valueAt(i));
        }
        events.push_back(line);
    }
    void characters(BasicString* t, int32_t bytes) override {
        events.push_back("text " + text(t) + " " + std::to_string(bytes));
    }
    void endElement(const char*, const char* name, const char*) override {
        events.push_back(std::string("/") + name);
    }
    void endDocument() override {
        events.push_back("end-document");
        if (releaseOnEnd) {
            SaxReader* r = releaseOnEnd;
            releaseOnEnd = nullptr;
            r->release(); // the reader and its parser context go inside the callback
        }
    }
    std::vector<std::string> events;
    SaxReader* releaseOnEnd = nullptr;
};

std::vector<std::string> events(const std::string& xml, int* result = nullptr) {
    EventRecorder recorder;
    SaxReader* reader = SaxReader::create();
    reader->setHandler(&recorder);
    const int r =
        reader->parseMemory(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<int32_t>(xml.size()));
    reader->release();
    if (result) {
        *result = r;
    }
    return recorder.events;
}

TEST_F(XmlTest, EventsInOrderWithTextRunsWhole) {
    const std::string longHangul = [] {
        std::string s;
        for (int i = 0; i < 400; ++i) {
            s += "가";
        }
        return s;
    }();
    int result = 1;
    const auto got = events("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a k=\"v&amp;w\" n=\"서울\">\n  \t"
                            "<b/>A &amp; B<c>Seoul 서울역 &#xAC00;&lt;x&gt;</c><d>" +
                                longHangul + "</d><![CDATA[ raw <t> ]]></a>",
                            &result);
    EXPECT_EQ(result, 0);
    const std::vector<std::string> expected = {
        "start-document",
        "<a k=v&w n=서울",
        "<b (no attributes)",
        "/b",
        "text A & B 10",
        "<c (no attributes)",
        "text Seoul 서울역 가<x> 28",
        "/c",
        "<d (no attributes)",
        "text " + longHangul + " 800",
        "/d",
        "text  raw <t>  18",
        "/a",
        "end-document",
    };
    EXPECT_EQ(got, expected);
}

TEST_F(XmlTest, BrokenDocumentsStillEndAndNullInputsGiveNoEvents) {
    int result = 0;
    auto got = events("<a><b>cut", &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(got, (std::vector<std::string>{"start-document", "<a (no attributes)", "<b (no attributes)",
                                             "text cut 6", "end-document"}));
    got = events("<a></b>", &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(got.back(), "end-document");
    got = events("", &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(got, (std::vector<std::string>{}));
    got = events("   ", &result);
    EXPECT_EQ(got, (std::vector<std::string>{"start-document", "end-document"}));

    // An entity that names a file is never read; one declared inline is plain XML.
    got = events(
        "<!DOCTYPE a [<!ENTITY f SYSTEM \"file:///etc/hostname\"><!ENTITY i \"inner\">]><a>&f;&i;</a>");
    std::vector<std::string> texts;
    for (const std::string& e : got) {
        if (e.rfind("text", 0) == 0) {
            texts.push_back(e);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"text inner 10"}));

    EventRecorder recorder;
    SaxReader* reader = SaxReader::create();
    reader->setHandler(&recorder);
    EXPECT_EQ(reader->parseMemory(nullptr, 10), 0);
    EXPECT_EQ(reader->parseFile(nullptr), 0);
    EXPECT_TRUE(recorder.events.empty());
    reader->release();
}

TEST_F(XmlTest, TheHandlerMayReleaseTheReaderAtTheEnd) {
    for (const std::string xml : {"<a>x</a>", "<a><b>broken"}) {
        EventRecorder recorder;
        SaxReader* reader = SaxReader::create();
        reader->setHandler(&recorder);
        recorder.releaseOnEnd = reader;
        reader->parseMemory(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<int32_t>(xml.size()));
        EXPECT_EQ(recorder.events.back(), "end-document");
        EXPECT_EQ(recorder.releaseOnEnd, nullptr);
    }
}

TEST_F(XmlTest, FieldRules) {
    // Entity-split text kept whole; a blank-only element leaves null; the second occurrence replaces;
    // booleans; an attribute differing in case is not bound.
    PlaceSearchResult* r = bind<PlaceSearchResult>(
        0,
        "<result><totalCount>7</totalCount><query>A &amp; B</query>"
        "<item TYPE=\"place\"><name> \n\t</name><id>1</id><id>2</id><inView>T</inView><phone></phone></item>"
        "<item type=\"address\"><name>x</name><name>Lotte &amp; "
        "Co</name><inView>yes</inView></item></result>");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text(r->query()), "A & B");
    ResultListView* items = r->allItems();
    ASSERT_EQ(items->count(), 2);
    auto* first = dynamic_cast<PlaceSearchItem*>(items->itemAt(0));
    auto* second = dynamic_cast<PlaceSearchItem*>(items->itemAt(1));
    EXPECT_EQ(first->name(), nullptr);
    EXPECT_EQ(first->type(), nullptr);
    EXPECT_EQ(text(first->id()), "2");
    EXPECT_TRUE(first->inView());
    EXPECT_EQ(first->phone(), nullptr);
    EXPECT_EQ(text(second->name()), "Lotte & Co");
    EXPECT_FALSE(second->inView());
    EXPECT_EQ(r->totalCount(), 7);
    r->release();
}

TEST_F(XmlTest, MisplacedElementsNeverWriteIntoAnotherClass) {
    // An item's fields directly under the root, a root field inside an item, a list element inside an item
    // and a spot inside a spot: each lands nowhere (and leaks nothing).
    PlaceSearchResult* r = bind<PlaceSearchResult>(
        0, "<result><name>n</name><x>5</x><item><totalCount>9</totalCount><item><id>inner</id></item>"
           "<id>outer</id></item><pageNo>3</pageNo></result>");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->totalCount(), 0);
    EXPECT_EQ(r->pageNo(), 3);
    ResultListView* items = r->allItems();
    ASSERT_EQ(items->count(), 1);
    EXPECT_EQ(text(dynamic_cast<SearchResultItem*>(items->itemAt(0))->id()), "outer");
    r->release();

    StrevioStreet* street =
        bind<StrevioStreet>(5, "<street id=\"S\"><spot id=\"A\"><spot id=\"B\"/></spot><unknown><spot "
                               "id=\"C\"/></unknown></street>");
    ASSERT_NE(street, nullptr);
    ResultListView* spots = street->spots();
    ASSERT_EQ(spots->count(), 2); // known elements inside an unknown one fill the enclosing object
    EXPECT_EQ(text(dynamic_cast<StrevioInfo*>(spots->itemAt(0))->id()), "A");
    EXPECT_EQ(text(dynamic_cast<StrevioInfo*>(spots->itemAt(1))->id()), "C");
    street->release();
}

TEST_F(XmlTest, BrokenAnswersKeepWhatWasBound) {
    int ended = 0;
    int result = 0;
    PlaceSearchResult* r =
        bind<PlaceSearchResult>(0, "<result><totalCount>2</totalCount><item><name>서울", &ended, &result);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(r->totalCount(), 2);
    ASSERT_EQ(r->allItems()->count(), 1);
    EXPECT_EQ(text(dynamic_cast<SearchResultItem*>(r->allItems()->itemAt(0))->name()), "서울");
    r->release();

    // Malformed in the middle: what came before the error stays, nothing after it is bound.
    r = bind<PlaceSearchResult>(0, "<result><totalCount>2</totalCount><item><id>1</id></itm><item/></result>",
                                &ended);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(r->allItems()->count(), 1);
    r->release();

    // A root the table does not know: no root, and the known elements inside it go nowhere.
    EXPECT_EQ(bind<PlaceSearchResult>(0, "<answer><totalCount>3</totalCount><item/></answer>", &ended),
              nullptr);
    EXPECT_EQ(ended, 1);
    // A second root element inside the first replaces it; the first is released, not leaked.
    r = bind<PlaceSearchResult>(0, "<result><totalCount>1</totalCount><result><totalCount>2</totalCount>"
                                   "</result><pageNo>4</pageNo></result>");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->totalCount(), 2);
    EXPECT_EQ(r->pageNo(), 0);
    r->release();
    // A second root at the top is not XML; the first root stays.
    r = bind<PlaceSearchResult>(0, "<result><totalCount>1</totalCount></result><result/>", &ended);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->totalCount(), 1);
    r->release();
}

TEST_F(XmlTest, TablesRegisterOnceByName) {
    XmlBinder binder;
    registerSchema(&binder, 0);
    EXPECT_NE(binder.findDescriptor("address"), nullptr);
    EXPECT_EQ(binder.findDescriptor("busType"), nullptr);
    EXPECT_EQ(binder.findDescriptor(nullptr), nullptr);
    XmlBinder none;
    registerSchema(&none, 11);
    registerSchema(&none, -1);
    EXPECT_EQ(none.findDescriptor("result"), nullptr);
    XmlBinder shared;
    registerSchema(&shared, 6);
    EXPECT_NE(shared.findDescriptor("busType"), nullptr);
}

} // namespace

namespace {

// Numbers read from the parser's bytes follow the string rules exactly, except that a float which is not
// finite (written so, or out of range) is no number at all: it reads as 0 and is marked.
TEST_F(XmlTest, NumbersFromBytesFollowTheStringRules) {
    const char* texts[] = {"12",         " -7.25",
                           "+3.5",       "1e3",
                           "1.5e",       ".5",
                           "-.5",        "0x1A",
                           "inf",        "nan",
                           "+-5",        "--5",
                           "abc",        "",
                           "1e400",      "-1e-400",
                           "2147483648", "-2147483649",
                           "\t42x",      "3.",
                           "+.e1",       "99999999999999999999"};
    for (const char* t : texts) {
        BasicString* s = BasicString::createFromUtf8(t);
        const XmlText bytes(t, std::strlen(t));
        EXPECT_EQ(bytes.toInt(), s->toInt()) << t;
        const float a = bytes.toFloat(), b = s->toFloat();
        const std::string text = t;
        const bool notANumber = text == "inf" || text == "nan" || text == "1e400";
        EXPECT_EQ(bytes.notANumber(), notANumber) << t;
        EXPECT_EQ(a, notANumber ? 0.0f : b) << t;
        EXPECT_EQ(bytes.toBool(), s->toBool()) << t;
    }
}

// Coordinates and distances with up to 16 digits, at every position of the point: the same float as
// the string's reading, digit for digit.
TEST_F(XmlTest, DecimalsFromBytesRoundAsTheStringDoes) {
    uint64_t seed = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        const int digits = 1 + static_cast<int>(seed % 16);
        std::string text = (seed >> 8) % 3 == 0 ? "-" : "";
        std::string body = std::to_string(seed >> 12).substr(0, static_cast<size_t>(digits));
        body.insert(static_cast<size_t>((seed >> 20) % (body.size() + 1)), ".");
        text += body;
        AutoreleasePoolScope pool;
        BasicString* s = BasicString::createFromUtf8(text.c_str());
        const XmlText bytes(text.c_str(), text.size());
        ASSERT_EQ(bytes.toFloat(), s->toFloat()) << text;
    }
}

} // namespace
