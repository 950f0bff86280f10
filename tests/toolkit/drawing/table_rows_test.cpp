// The table view's rows and cells: the add operations, the layout table, the icon table, and how a row's
// cells are fitted and drawn.
#include "toolkit/tableview/ImageUtil.h"
#include "toolkit/tableview/TableViewRows.h"
#include "drawing_support.h"

using toolkittest::Canvas;
using toolkittest::Resources;
using toolkittest::rgb;

namespace {

// Replaces the relayout with a counter, so the tests can see how often the add operations ask for
// one without a window to lay out.
class Rows : public TableViewRows {
public:
    using TableViewRows::TableViewRows;
    int relayouts = 0;

protected:
    void relayout() override { ++relayouts; }
};

class TableRows : public ::testing::Test {
protected:
    // Registers the images and label strings the rows look up by id. The labels 94, 128 and 127
    // reappear in the expected texts below, so changing one here changes those too.
    void SetUp() override {
        // Status icons of distinct widths, so a row tells which one it got.
        res.png(22352, 1, 5, toolkittest::solid(0xFF000000));
        res.png(22351, 2, 5, toolkittest::solid(0xFF000000));
        res.png(22349, 3, 5, toolkittest::solid(0xFF000000));
        res.png(22350, 4, 5, toolkittest::solid(0xFF000000));
        res.png(620, 6, 6, toolkittest::solid(0xFF00FF00));
        res.png(261, 7, 7, toolkittest::solid(0xFF0000FF)); // code 101
        res.png(463, 8, 8, toolkittest::solid(0xFF0000FF)); // unknown codes
        res.bitmap(30, 5, 5, toolkittest::solid(0x00FF00));
        res.string(94, L"총거리 : ");
        res.string(128, L"예상 소요시간 : ");
        res.string(127, L"예상 택시비 : ");
        // Built last, since it takes the handle that install() returns. The width 480 is the base
        // of the right-aligned positions checked below.
        rows = std::make_unique<Rows>(res.install(), 480);
    }
    // Declared before rows, so the rows are destroyed first, while the resources still exist.
    Resources res;
    std::unique_ptr<Rows> rows;
};

TEST_F(TableRows, EmptyTextsAddNothing) {
    std::vector<std::function<TableItem*()>> adds = {
        [&] { return rows->addTextItem(L"", nullptr, 0, 0); },
        [&] { return rows->addTaggedItem(L"", L"a", L"b", nullptr); },
        [&] { return rows->addImageItem(L"", 30, nullptr, ImageUtil::kBitmap); },
        [&] { return rows->addIconItem(L"", 0, 620, nullptr); },
        [&] { return rows->addStatusItem(L"", L"x", L"0", nullptr, 0, nullptr); },
        [&] { return rows->addTwoLineItem(L"", L"sub"); },
        [&] { return rows->addTransitSummaryItem(L"", {101}, L"", L"", L"", L"", L"", nullptr); },
        // An image that cannot be loaded adds nothing either.
        [&] { return rows->addImageItem(L"text", 404, nullptr, ImageUtil::kBitmap); },
    };
    for (size_t i = 0; i < adds.size(); ++i) {
        EXPECT_EQ(adds[i](), nullptr) << i;
    }
    EXPECT_EQ(rows->itemCount(), 0u);
    // A refused add must not ask for a relayout either; the count of 2 at the end therefore
    // belongs to the two accepted rows alone.
    EXPECT_EQ(rows->relayouts, 0);

    int record = 7;
    TableItem* a = rows->addTextItem(L"하나", &record, 1, 0x123456);
    // Unlike the operations above, a bullet row is added even with its texts empty: it keeps its
    // height of 197 and holds no text cells.
    TableItem* b = rows->addBulletItem(L"", L"", L"", 0, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->userData, &record);
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(a->textCell(0)->color, 0x123456u);
    EXPECT_EQ(a->textCell(0)->pressedColor, 0xFFFFFFu);
    EXPECT_EQ(b->height, 197);
    EXPECT_TRUE(b->textCells.empty());
    EXPECT_EQ(b->sequence, a->sequence + 1);
    EXPECT_EQ(rows->relayouts, 2);
}

TEST_F(TableRows, StatusRowsShowTheirIcon) {
    rows->setStyle(14);
    // Pairs a status text with the width of the icon it should select. An empty status gives the
    // same icon as "3".
    const std::pair<const wchar_t*, int> cases[] = {{L"0", 1}, {L"1", 2}, {L"2", 3}, {L"3", 4}, {L"", 4}};
    for (const auto& [status, width] : cases) {
        TableItem* item = rows->addStatusItem(L"정류장", L"다음", status, L"3분", 0, nullptr);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->imageCells.size(), 2u);
        EXPECT_EQ(item->imageCell(1)->width, width) << status;
        // Placed by key 5 of style 14, keeping the image's own size for drawing.
        EXPECT_EQ(item->imageCell(1)->x, 480 - 64);
        // The bounds are 70 wide from x = 416 and so end at 486, although the icon itself is at
        // most 4 pixels wide here.
        EXPECT_EQ(item->imageCell(1)->bounds.right, 480 - 64 + 70);
        EXPECT_EQ(item->textCells.size(), 3u);
        EXPECT_EQ(item->textCell(2)->x, 480 - 90);
    }
}

TEST_F(TableRows, TransitSummaryHeightsLinesAndIcons) {
    // Title length, then row height and the y of the second text. The lengths lie on both sides of
    // the two steps: 16 to 17 characters moves the text from 80 to 110, and 51 to 52 moves it on
    // to 140.
    const std::pair<size_t, std::pair<int, int>> cases[] = {
        {16, {190, 80}}, {17, {225, 110}}, {51, {225, 110}}, {52, {255, 140}}};
    for (const auto& [n, want] : cases) {
        TableItem* item = rows->addTransitSummaryItem(std::wstring(n, L'가'), {101, 101, 999}, L"버스 1",
                                                      L"40분", L"약 12km", L"km", L"환승 1회", nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->height, want.first) << n;
        EXPECT_EQ(item->textCell(1)->y, want.second) << n;
        // The codes are kept as given, with the repeated 101 and the unknown 999.
        EXPECT_EQ(item->codes, (std::vector<int>{101, 101, 999}));
        EXPECT_EQ(item->textCell(2)->text, L"평균 40분");
        // The two leading characters of the distance are dropped, then the bullet and label 94 go
        // in front. The separate km argument is not appended, or the text would end in "kmkm".
        EXPECT_EQ(item->textCell(3)->text, L"• 총거리 : 12km");
        EXPECT_EQ(item->textCell(4)->text, L"• 환승 1회");
    }
    ItemImageBMP* bus = rows->icon(101);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->width, 7);
    // Code 999 has no icon of its own and falls back to image 463, which is 8 wide.
    EXPECT_EQ(rows->icon(999)->width, 8);
    // A later row with the same code keeps the icon loaded first.
    rows->addTransitSummaryItem(L"요약", {101}, L"", L"", L"", L"", L"", nullptr);
    // Compares pointers, not sizes: a replaced icon would leave the pointer held from before
    // pointing at the wrong object.
    EXPECT_EQ(rows->icon(101), bus);
    EXPECT_EQ(transitInlineIconId(61157), 380);
    EXPECT_EQ(transitTypeIconId(105), 210);
    EXPECT_EQ(transitTypeIconId(62402), 228);
    EXPECT_EQ(transitTypeIconId(12345), 463);
}

TEST_F(TableRows, DistancesLoseTheirTwoCharacterPrefixOnlyWhenTheyHaveOne) {
    // The cut depends on length, not on what the characters are: "ab" has exactly two and becomes
    // empty, while "5" is too short and stays whole.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"약 1234", L"총거리 : 1234"}, {L"5", L"총거리 : 5"}, {L"ab", L"총거리 : "}};
    for (const auto& [distance, want] : cases) {
        TableItem* item = rows->addCarRouteSummaryItem(L"추천", L"30분", distance, L"km", L"", nullptr);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->textCells.size(), 3u);
        EXPECT_EQ(item->textCell(2)->text, want);
        EXPECT_EQ(item->textCell(1)->text, L"예상 소요시간 : 평균 30분");
    }
    TableItem* bullets = rows->addBulletItem(L"3km", L"10분", L"5000원", 0, nullptr);
    ASSERT_EQ(bullets->textCells.size(), 3u);
    // Bullet rows do not cut the prefix: "3km" stays whole, where the summary row's rule would
    // leave just "m".
    EXPECT_EQ(bullets->textCell(0)->text, L"• 총거리 : 3km");
    EXPECT_EQ(bullets->textCell(1)->color, 0x333333u);
    EXPECT_EQ(bullets->textCell(2)->text, L"• 예상 택시비 : 5000원");
}

TEST_F(TableRows, StylesWriteOnlyTheirKeysAndImageRowsFollowStyle17) {
    // The order matters: style 14 fills keys that style 0 does not touch, and the checks below
    // rely on those values surviving the later calls.
    rows->setStyle(14);
    rows->setStyle(0);
    EXPECT_EQ(rows->layout(0).y, 14);
    EXPECT_EQ(rows->layout(0).height, 40);
    EXPECT_EQ(rows->layout(5).x, 480 - 64); // left by style 14
    rows->setStyle(17);
    EXPECT_EQ(rows->layout(0).fontWeight, 400);
    // The height steps up between 21 and 22 characters, from 80 to 100.
    EXPECT_EQ(rows->addImageItem(std::wstring(21, L'a'), 30, nullptr, ImageUtil::kBitmap)->height, 80);
    TableItem* tall = rows->addImageItem(std::wstring(22, L'a'), 30, nullptr, ImageUtil::kBitmap);
    EXPECT_EQ(tall->height, 100);
    EXPECT_EQ(tall->imageCell(0)->x, 15); // key 4 as style 14 left it
    rows->setStyle(10);
    EXPECT_EQ(rows->editTextX(), 25);
    EXPECT_EQ(rows->checkBoxPlace().x, -45);
}

TEST_F(TableRows, DrawingFitsACopyAndGreysDisabledRows) {
    Canvas canvas(480, 200, 0xFFFFFF);
    rows->setStyle(0);
    TableItem* one = rows->addTwoLineItem(L"가나다라마바", nullptr);
    ItemText* cell = one->textCell(0);
    // A width that holds three characters and the ellipsis.
    SelectObject(canvas.dc, cell->font.handle);
    SIZE three{};
    GetTextExtentPoint32W(canvas.dc, L"가나다\u2026", 4, &three);
    // Exactly the width of three characters and the ellipsis, so a fourth character cannot fit.
    cell->width = three.cx;
    rows->drawTextCells(canvas.dc, one, 100, false);
    EXPECT_EQ(cell->displayText, L"가나다\u2026");
    EXPECT_EQ(cell->text, L"가나다라마바"); // what screens read back stays whole
    RECT ink = canvas.inkBox(0xFFFFFF);
    EXPECT_GE(ink.top, 129); // one text cell: 29 below the row top, whatever the layout says
    // The text starts at x = 10; the extra pixel leaves room for smoothed glyph edges.
    EXPECT_LE(ink.right, 10 + three.cx + 1);

    canvas.clear(0xFFFFFF);
    TableItem* two = rows->addTaggedItem(L"제목", L"본문", L"태그", nullptr);
    // Value 1 marks the row as disabled, which is what turns its text grey.
    two->value = 1;
    rows->drawTextCells(canvas.dc, two, 0, true);
    bool sawGrey = false;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 200; ++x) {
            uint32_t p = canvas.at(x, y);
            // The grey is a COLORREF, so its red is the low byte 0xAA. Smoothed edges between it
            // and white stay between 0xAA and 0xFF, above the limit of 0xA0, while dark text would
            // fall below it.
            EXPECT_TRUE(p == 0xFFFFFF || ((p >> 16) & 0xFF) >= 0xA0) << std::hex << p; // never dark
            sawGrey |= p == rgb(0x98A5AA);
        }
    }
    // Needed because an empty canvas would pass the loop above: white pixels are accepted there.
    EXPECT_TRUE(sawGrey);

    toolkittest::DebugLog log;
    rows->drawImageCell(canvas.dc, nullptr);
    EXPECT_NE(log.text().find(L" pImage Is NULL\r\n"), std::wstring::npos);
    std::wstring tiny = L"가나";
    // Too little room for even one character: the ellipsis is returned alone, not an empty text.
    EXPECT_EQ(rows->fitTextToWidth(canvas.dc, tiny, 0, 0, 1), L"\u2026");
}

} // namespace
