// The update description: binding the document into records, the item's type code and paths.
#include <gtest/gtest.h>

#include <string>

#include "UpdaterRoot.h"
#include "updater/description/UpdateInfoReader.h"
#include "updater/system/Trace.h"

namespace {

// Parses a document with the description's table; the reader is released by the holder.
struct Parsed {
    // The reader starts with one reference, which the destructor gives back. A Parsed object must
    // not be copied, or the same reader would be released twice.
    UpdateInfoReader* reader = new UpdateInfoReader;
    // Look at this before trusting the result: a document that breaks off partway may leave a
    // partly filled result behind a failure code.
    HRESULT hr;
    explicit Parsed(const std::wstring& xml) {
        hr = reader->parse(xml, updateInfoBindingTable(), kUpdateInfoBindingRows);
    }
    ~Parsed() { reader->Release(); }
    UpdateResult* result() const { return reader->result(); }
    // Gives null both for a document without a result and for an index past the end, so a test can
    // ask without checking first.
    UpdateItem* item(size_t i) const {
        return result() && i < result()->items.size() ? result()->items[i] : nullptr;
    }
};

// The first item fills the fields, with an empty targetPath among them; the second has just a type
// and a name. The line breaks and indents between elements are blank text that must not end up in
// a field.
const wchar_t* const kFullItem = LR"(<?xml version="1.0" encoding="UTF-8"?>
<result>
  <code>200</code><status>OK</status><description>최신 버전</description>
  <item type="6">
    <newVersion>1.0.6.0</newVersion><criticalVersion>1.0.0.0</criticalVersion>
    <localFileName>Kivo Maps.exe</localFileName>
    <fileUrl>http://127.0.0.1:8631/update/files/KivoMaps.exe</fileUrl>
    <hashcode>0123456789abcdef0123456789abcdef</hashcode>
    <specialPath>CSIDL_APP</specialPath><targetPath></targetPath>
    <fileSize>123456</fileSize>
  </item>
  <item type="7"><localFileName>Kivo Maps Updater.exe</localFileName></item>
</result>)";

TEST(UpdateDescription, BindsTheResultAndItsItemsInDocumentOrder) {
    Parsed p(kFullItem);
    ASSERT_EQ(p.hr, S_OK);
    ASSERT_NE(p.result(), nullptr);
    EXPECT_EQ(p.result()->code, 200);
    EXPECT_EQ(p.result()->status, L"OK");
    EXPECT_EQ(p.result()->description, L"최신 버전");
    // Guards the item pointers used below, which would be null if an item were missing.
    ASSERT_EQ(p.result()->items.size(), 2u);
    UpdateItem* a = p.item(0);
    EXPECT_EQ(a->type, L"6");
    EXPECT_EQ(a->newVersion, L"1.0.6.0");
    EXPECT_EQ(a->criticalVersion, L"1.0.0.0");
    EXPECT_EQ(a->localFileName, L"Kivo Maps.exe");
    EXPECT_EQ(a->fileUrl, L"http://127.0.0.1:8631/update/files/KivoMaps.exe");
    EXPECT_EQ(a->hashcode, L"0123456789abcdef0123456789abcdef");
    EXPECT_EQ(a->specialPath, L"CSIDL_APP");
    EXPECT_EQ(a->targetPath, L"");
    EXPECT_EQ(a->fileSize, 123456);
    // The document has no such element. An item starts as current, and the core's evaluation
    // changes that later.
    EXPECT_EQ(a->state, UpdateItem::kCurrent);
    // Elements missing from an item keep the construction values.
    UpdateItem* b = p.item(1);
    EXPECT_EQ(b->type, L"7");
    EXPECT_EQ(b->newVersion, L"");
    EXPECT_EQ(b->fileSize, 0);

    // The caller owns the iterator and deletes it, while the items it hands out still belong to
    // the result.
    UpdateItemIterator* it = p.result()->itemIterator();
    EXPECT_EQ(it->count(), 2);
    EXPECT_EQ(it->get(1), b);
    // An index outside the list, above or below, gives null instead of failing.
    EXPECT_EQ(it->get(2), nullptr);
    EXPECT_EQ(it->get(-1), nullptr);
    // Still the first item: get() reads by index and does not move the position that next() works
    // from.
    EXPECT_EQ(it->next(), a);
    EXPECT_EQ(it->next(), b);
    EXPECT_FALSE(it->hasNext());
    // Going past the end can be repeated without harm, and reset() below makes the same iterator
    // usable again.
    EXPECT_EQ(it->next(), nullptr);
    it->reset();
    EXPECT_EQ(it->next(), a);
    delete it;
}

// A document and the fields expected from it. Fields that a document does not fill are expected at
// their starting values, 0 and the empty string.
struct BindCase {
    const char* name;
    const wchar_t* xml;
    int32_t code;
    const wchar_t* status;
    size_t items;
    const wchar_t* fileUrl; // of the first item, when there is one
};

// The description cases: blanks, integers read like _wtol, unknown and misplaced elements, text that the
// parser hands over in pieces.
const BindCase kBindCases[] = {
    {"blank-only text leaves the field", L"<result><status>OK</status><status> \t\r\n</status></result>", 0,
     L"OK", 0, nullptr},
    {"text with blanks is kept whole", L"<result><status> O K </status></result>", 0, L" O K ", 0, nullptr},
    {"a later text replaces an earlier one", L"<result><status>A</status><status>B</status></result>", 0,
     L"B", 0, nullptr},
    {"integer with trailing characters", L"<result><code>200abc</code></result>", 200, L"", 0, nullptr},
    {"integer without digits", L"<result><code>5</code><code>abc</code></result>", 0, L"", 0, nullptr},
    {"unknown elements at any depth are skipped, their known children bound",
     L"<result><meta><code>7</code><x>zz</x></meta><item type='1'><extra><fileUrl>u</fileUrl>junk</extra>"
     L"</item></result>",
     7, L"", 1, L"u"},
    {"a result element inside an item is not bound",
     L"<result><code>1</code><item><code>99</code><status>bad</status><fileUrl>f</fileUrl></item></result>",
     1, L"", 1, L"f"},
    {"an item element directly in the result is not bound", L"<result><fileUrl>f</fileUrl><item/></result>",
     0, L"", 1, L""},
    {"an item inside an item is not bound",
     L"<result><item><item><fileUrl>inner</fileUrl></item></item></result>", 0, L"", 1, L"inner"},
    {"entity references inside a text",
     L"<result><item><fileUrl>http://h/f?a=1&amp;b=2&lt;3</fileUrl></item></result>", 0, L"", 1,
     L"http://h/f?a=1&b=2<3"},
    {"character data sections", L"<result><item><fileUrl><![CDATA[a&b]]></fileUrl></item></result>", 0, L"",
     1, L"a&b"},
    {"a second root is not bound", L"<result><code>3</code><result><code>4</code></result></result>", 4, L"",
     0, nullptr},
};

// The rows rest on two rules. An unknown or misplaced element is passed over, yet its children
// still bind to the record that is open: code 7 inside meta reaches the result, and the inner
// item's URL reaches the outer item without making a second one. And a later text replaces an
// earlier one even if it has no digits, so 5 followed by "abc" reads as 0.
TEST(UpdateDescription, DescriptionCases) {
    for (const BindCase& c : kBindCases) {
        SCOPED_TRACE(c.name);
        Parsed p(c.xml);
        ASSERT_EQ(p.hr, S_OK);
        ASSERT_NE(p.result(), nullptr);
        EXPECT_EQ(p.result()->code, c.code);
        EXPECT_EQ(p.result()->status, c.status);
        // An assertion, because the URL comparison below follows the first item's pointer without
        // a test.
        ASSERT_EQ(p.result()->items.size(), c.items);
        // Null stands for a document without items. An empty string is a real expectation: the
        // item exists and its URL stayed empty.
        if (c.fileUrl) {
            EXPECT_EQ(p.item(0)->fileUrl, c.fileUrl);
        }
    }
}

// The text takes 60000 bytes in UTF-8, enough to arrive in several pieces. Pieces of one element
// have to be joined, whereas the text of a second element of the same name replaces the first.
TEST(UpdateDescription, LongTextArrivesWhole) {
    std::wstring text(20000, L'가');
    Parsed p(L"<result><description>" + text + L"</description></result>");
    ASSERT_NE(p.result(), nullptr);
    EXPECT_EQ(p.result()->description, text);
}

// Besides broken XML, this covers documents that declare entities. Those must fail as a whole,
// with neither the expanded text nor the content of an outside file reaching a field.
TEST(UpdateDescription, FailedParses) {
    struct Case {
        const char* name;
        const wchar_t* xml;
    };
    const Case cases[] = {
        {"cut in an element", L"<result><code>200</code><item type=\"6\"><newVer"},
        {"empty", L""},
        {"not XML", L"<html>oops"},
        {"entity declarations",
         L"<?xml version=\"1.0\"?><!DOCTYPE result [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         L"\"&a;&a;&a;&a;\">]><result><status>&b;</status></result>"},
        {"outside entity",
         L"<?xml version=\"1.0\"?><!DOCTYPE result [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         L"<result><status>&x;</status></result>"},
    };
    std::wstring traced;
    // The sink writes into a local string, so it has to be taken out again before the string goes
    // away.
    updater::setTraceSink([&](const std::wstring& line) { traced += line; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p(c.xml);
        EXPECT_LT(p.hr, 0);
        // A failed parse may or may not leave a result. If there is one, its status must hold
        // neither the start of a passwd file nor the repeated letters of the expanded entity.
        if (p.result()) {
            EXPECT_EQ(p.result()->status.find(L"root"), std::wstring::npos);
            EXPECT_EQ(p.result()->status.find(L"aaaa"), std::wstring::npos);
        }
    }
    updater::setTraceSink({});
    // The trace is gathered over the whole table, so this asks for at least one fatal error line
    // in total, not one per document.
    EXPECT_NE(traced.find(L"fatalError : "), std::wstring::npos);
}

// The XML is well formed, so the parse succeeds and only the missing result tells the caller. The
// core reports this case as no update items found.
TEST(UpdateDescription, ADocumentWithoutResultBindsNothing) {
    Parsed p(L"<answer><code>200</code></answer>");
    EXPECT_EQ(p.hr, S_OK);
    EXPECT_EQ(p.result(), nullptr);
}

TEST(UpdateItemType, CodesFromTheTypeText) {
    // The text is matched exactly, so "06" and " 6" are unknown although they would read as the
    // number 6. Note that "1" and "2" trade places: they give 2 and 1.
    const std::pair<const wchar_t*, int> cases[] = {{L"0", 0},  {L"1", 2}, {L"2", 1},   {L"3", 3},
                                                    {L"4", 4},  {L"5", 5}, {L"6", 6},   {L"7", 7},
                                                    {L"8", -1}, {L"", -1}, {L"06", -1}, {L" 6", -1}};
    for (const auto& [type, code] : cases) {
        UpdateItem* item = new UpdateItem;
        item->type = type;
        EXPECT_EQ(item->typeCode(), code) << "expected " << code;
        item->release();
    }
    // An unknown type is looked at again; a known one is kept.
    UpdateItem* item = new UpdateItem;
    item->type = L"8";
    EXPECT_EQ(item->typeCode(), -1);
    item->type = L"6";
    EXPECT_EQ(item->typeCode(), 6);
    item->type = L"1";
    // On a new item "1" would give 2; the 6 found a moment ago is what comes back. Whoever fills
    // an item must therefore set its type before the code is first asked for.
    EXPECT_EQ(item->typeCode(), 6);
    item->release();
}

// Needs the handset root because CSIDL_APP and the updater's own item resolve against the path of
// the running program, "\Windows\Kivo Maps Updater.exe".
class UpdateItemPaths : public UpdaterRootTest {};

struct PathCase {
    const char* name;
    const wchar_t* type;
    const wchar_t* specialPath;
    const wchar_t* targetPath;
    const wchar_t* localFileName;
    const wchar_t* fileUrl;
    const wchar_t* target;   // null: refused
    const wchar_t* download; // null: refused
};

// A target is the special folder, the target folder and the local file name; the download path
// takes the same folder with the last part of the URL. "\Kivo Maps\" loses its outer separators
// before joining. An unrecognised special folder contributes nothing, leaving the relative
// "sub\b.dat". Type 7 ignores both its target folder and its name. In these rows a refused target
// also refuses the download path, while a bad URL name refuses the download path alone.
const PathCase kPathCases[] = {
    {"the updater's folder", L"6", L"CSIDL_APP", L"", L"Kivo Maps.exe", L"http://h/files/KivoMaps_1.exe",
     L"\\Windows\\Kivo Maps.exe", L"\\Windows\\KivoMaps_1.exe"},
    {"a folder below application data", L"0", L"CSIDL_APPDATA", L"Kivo\\Kivo Maps\\map\\data", L"a.dat",
     L"http://h/a_2.dat", L"\\Application Data\\Kivo\\Kivo Maps\\map\\data\\a.dat",
     L"\\Application Data\\Kivo\\Kivo Maps\\map\\data\\a_2.dat"},
    {"programs, target folder with separators around it", L"3", L"CSIDL_PROGRAM_FILES", L"\\Kivo Maps\\",
     L"x.dll", L"http://h/x.dll", L"\\Program Files\\Kivo Maps\\x.dll", L"\\Program Files\\Kivo Maps\\x.dll"},
    {"the Windows folder", L"2", L"CSIDL_WINDOWS", L"", L"w.txt", L"http://h/w.txt", L"\\Windows\\w.txt",
     L"\\Windows\\w.txt"},
    {"a special folder in another case adds nothing", L"0", L"csidl_app", L"sub", L"b.dat", L"http://h/b.dat",
     L"sub\\b.dat", L"sub\\b.dat"},
    {"the updater itself is the running program", L"7", L"CSIDL_APP", L"ignored", L"Other.exe",
     L"http://h/KivoMapsUpdater_2.exe", L"\\Windows\\Kivo Maps Updater.exe",
     L"\\Windows\\KivoMapsUpdater_2.exe"},
    {"a URL without a slash leaves no download name", L"0", L"CSIDL_APP", L"", L"c.dat", L"c.dat",
     L"\\Windows\\c.dat", L"\\Windows\\"},
    {"a target folder that climbs out", L"0", L"CSIDL_APPDATA", L"..\\..\\Windows", L"MsgBox.exe",
     L"http://h/m", nullptr, nullptr},
    {"a target folder with a drive", L"0", L"", L"C:\\Windows", L"x", L"http://h/x", nullptr, nullptr},
    {"a file name with a folder in it", L"0", L"CSIDL_APP", L"", L"..\\Kivo Maps.exe", L"http://h/x", nullptr,
     nullptr},
    {"a file name that is a separator path", L"0", L"CSIDL_APP", L"", L"sub/x", L"http://h/x", nullptr,
     nullptr},
    {"a URL name that climbs out", L"0", L"CSIDL_APP", L"", L"d.dat", L"http://h/files/..",
     L"\\Windows\\d.dat", nullptr},
    {"a URL name with a backslash", L"0", L"CSIDL_APP", L"", L"d.dat", L"http://h/..\\..\\evil",
     L"\\Windows\\d.dat", nullptr},
};

TEST_F(UpdateItemPaths, TargetAndDownloadPaths) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.name);
        UpdateItem* item = new UpdateItem;
        item->type = c.type;
        item->specialPath = c.specialPath;
        item->targetPath = c.targetPath;
        item->localFileName = c.localFileName;
        item->fileUrl = c.fileUrl;
        std::wstring target, download;
        // The second argument picks the path: 0 for the target, 1 for the download.
        EXPECT_EQ(item->resolveSpecialPath(target, 0), c.target != nullptr);
        // A refusal leaves the output empty, so a caller that overlooks the return value does not
        // get a half-built path.
        EXPECT_EQ(target, c.target ? c.target : L"");
        EXPECT_EQ(item->resolveSpecialPath(download, 1), c.download != nullptr);
        EXPECT_EQ(download, c.download ? c.download : L"");
        item->release();
    }
}

// A path is worked out on first use and then kept, so fields changed afterwards have no effect on
// it.
TEST_F(UpdateItemPaths, PathsAreKeptOnceResolved) {
    UpdateItem* item = new UpdateItem;
    item->specialPath = L"CSIDL_APP";
    item->localFileName = L"a.dat";
    item->fileUrl = L"http://h/a.dat";
    std::wstring path;
    ASSERT_TRUE(item->resolveSpecialPath(path, 0));
    item->localFileName = L"b.dat";
    // Set before the download path was first asked for, this takes the place of "\Windows\a.dat",
    // which the URL would have given. It lets a file be downloaded to a work folder while its
    // target stays where it was.
    item->setDownloadPath(L"\\Windows\\installfiles_1.0.0.0\\a.dat");
    EXPECT_TRUE(item->resolveSpecialPath(path, 0));
    EXPECT_EQ(path, L"\\Windows\\a.dat");
    EXPECT_TRUE(item->resolveSpecialPath(path, 1));
    EXPECT_EQ(path, L"\\Windows\\installfiles_1.0.0.0\\a.dat");
    item->release();
}

} // namespace
