// The table view under the finger on the virtual clock: the drag threshold, taps reaching the owner once,
// the fling, the snap, the spring-back at both ends, the press delay, the fading thumb, row buttons and
// the slide of the edit mode.
#include <cmath>

#include "table_support.h"

using tabletest::TableTest;

namespace {

class TableTouch : public TableTest {
protected:
    TableViewWindow& longList(int style = 0) {
        TableViewWindow& page = makeList(style);
        addRows(page, 20); // 1600 pixels in a view of 696
        testui::pump();
        return page;
    }
};

TEST_F(TableTouch, TwentyPixelsStartADragNineteenKeepTheTap) {
    struct Case {
        int to;
        int offset;
        size_t notes;
    };
    for (const Case& c : {Case{381, 0, 1}, Case{380, -20, 0}, Case{419, 0, 1}, Case{420, 20, 0}}) {
        longList();
        spy->clear();
        testui::press(100, 400);
        testui::move(100, c.to);
        EXPECT_EQ(table().offset(), c.offset) << c.to;
        testui::release(100, c.to);
        const auto notes = notifications();
        ASSERT_EQ(notes.size(), c.notes) << c.to;
        if (c.notes) {
            EXPECT_EQ(notes[0], (std::pair<WPARAM, LPARAM>{1024, 5})); // the row under y = 400
        }
        testui::advance(1000);
        list->DestroyWindow();
    }
}

TEST_F(TableTouch, ADragBackWithinTheThresholdRestsAtPressOffsetPlusDy) {
    longList();
    testui::press(100, 400);
    testui::move(100, 340);
    EXPECT_EQ(table().offset(), -60);
    testui::move(100, 390);
    testui::release(100, 390);
    EXPECT_EQ(table().offset(), -10);
    EXPECT_FALSE(table().flinging());
    EXPECT_TRUE(notifications().empty());
}

TEST_F(TableTouch, FlingSpeedIsMeasuredFromThePressAndDecays) {
    longList();
    testui::press(100, 400);
    testui::advance(100);
    testui::move(100, 340);
    testui::release(100, 340);
    EXPECT_DOUBLE_EQ(table().velocity(), -0.6); // 60 pixels in 100 ms
    EXPECT_TRUE(table().flinging());
    EXPECT_EQ(table().offset(), -80); // the release snapped to a row first
    testui::advance(100);
    EXPECT_LT(table().offset(), -80);
    EXPECT_GT(table().velocity(), -0.6);
    testui::advance(2000);
    EXPECT_FALSE(table().flinging());
    EXPECT_EQ(table().velocity(), 0.0);
}

TEST_F(TableTouch, AStepInThePressMillisecondKeepsTheSpeedFinite) {
    longList();
    testui::press(100, 400);
    testui::move(100, 300);
    EXPECT_TRUE(std::isfinite(table().velocity()));
    testui::release(100, 300);
    testui::advance(3000);
    EXPECT_GE(table().offset(), 696 - 1600);
    EXPECT_LE(table().offset(), 0);
}

TEST_F(TableTouch, APulledDownListSpringsBackWithAnEaseOut) {
    longList();
    testui::press(100, 300);
    testui::move(100, 400);
    EXPECT_EQ(table().offset(), 100);
    testui::release(100, 400);
    testui::advance(250);
    EXPECT_EQ(table().offset(), 13); // 100 - trunc(0.875 x 100)
    testui::advance(260);
    EXPECT_EQ(table().offset(), 0);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(TableTouch, AFlingPastTheEndSpringsBackToTheBottom) {
    for (const auto& [style, target] : {std::pair{0, 696 - 1600}, std::pair{17, 696 - 1600 - 8}}) {
        longList(style);
        testui::press(100, 600);
        testui::advance(50);
        testui::move(100, 100);
        testui::release(100, 100);
        testui::advance(400);
        EXPECT_LE(table().offset(), 696 - 1600 + 200) << style; // run past the end, springing back
        testui::advance(1000);
        EXPECT_EQ(table().offset(), target) << style;
        EXPECT_FALSE(table().flinging());
        list->DestroyWindow();
    }
}

TEST_F(TableTouch, AShortListPushedUpSpringsBackToTheTop) {
    TableViewWindow& page = makeList(0);
    addRows(page, 3);
    testui::press(100, 200);
    testui::move(100, 100);
    testui::release(100, 100);
    testui::advance(600);
    EXPECT_EQ(table().offset(), 0);
    // A press below the last row springs it back as well and selects nothing.
    table().setOffset(-30);
    testui::tap(100, 600);
    testui::advance(600);
    EXPECT_EQ(table().offset(), 0);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(TableTouch, ASlowReleaseSnapsToTheNearestRow) {
    const std::pair<int, int> cases[] = {{-60, -80}, {-40, 0}, {-100, -80}, {-130, -160}, {-121, -160}};
    for (const auto& [dy, rest] : cases) {
        longList();
        testui::press(100, 400);
        testui::advance(5000);
        testui::move(100, 400 + dy);
        testui::release(100, 400 + dy);
        testui::advance(100);
        EXPECT_EQ(table().offset(), rest) << dy;
        list->DestroyWindow();
    }
}

TEST_F(TableTouch, APressStopsAFlingAndSelectsNothing) {
    longList();
    testui::press(100, 600);
    testui::advance(100);
    testui::move(100, 300);
    testui::release(100, 300);
    testui::advance(30);
    ASSERT_TRUE(table().flinging());
    testui::press(100, 300);
    EXPECT_FALSE(table().flinging());
    const int stopped = table().offset();
    testui::advance(200);
    EXPECT_EQ(table().offset(), stopped);
    // The release lets it come to rest on the nearest row.
    testui::release(100, 300);
    testui::advance(200);
    EXPECT_EQ(table().offset() % 80, 0);
    EXPECT_LE(std::abs(table().offset() - stopped), 40);
    EXPECT_TRUE(notifications().empty());
}

TEST_F(TableTouch, ATapReachesTheOwnerOnceAndAPressBelowTheRowsRepeatsNothing) {
    TableViewWindow& page = makeList(0);
    addRows(page, 3);
    page.rows().addTextItem(L"disabled", nullptr, 1, 0);
    testui::tap(100, 100);
    EXPECT_EQ(notifications(), (std::vector<std::pair<WPARAM, LPARAM>>{{1024, 1}}));
    EXPECT_EQ(page.getSelectedIndex(), 1);
    // Below the rows, then on a disabled row: neither reports the earlier tap again.
    testui::tap(100, 600);
    testui::tap(100, 290);
    testui::advance(1000);
    EXPECT_EQ(notifications().size(), 1u);
    EXPECT_EQ(page.getSelectedIndex(), -1);
    // Refilled lists do not inherit the old tap either.
    page.removeAllItems();
    addRows(page, 1);
    testui::tap(100, 600);
    EXPECT_EQ(notifications().size(), 1u);
}

TEST_F(TableTouch, TheThumbShowsWhileDraggingAndFadesInFiveSteps) {
    longList();
    testui::press(100, 400);
    testui::move(100, 340);
    EXPECT_TRUE(table().scrollBarVisible());
    testui::pump();
    EXPECT_EQ(testui::pixel(470, 100), tabletest::kThumb);
    testui::move(100, 390);
    testui::release(100, 390);
    std::vector<int> alphas;
    for (int i = 0; i < 5; ++i) {
        alphas.push_back(table().scrollBarAlpha());
        testui::advance(10);
    }
    EXPECT_EQ(alphas, (std::vector<int>{255, 192, 129, 66, 3}));
    EXPECT_FALSE(table().scrollBarVisible());
    testui::pump();
    EXPECT_NE(testui::pixel(470, 100), tabletest::kThumb);
}

TEST_F(TableTouch, NoThumbForAListThatFits) {
    // Style 11 shows four rows; five short rows still fit the view and have nothing to scroll.
    TableViewWindow& page = makeList(11);
    addRows(page, 5);
    testui::press(100, 300);
    testui::move(100, 250);
    testui::pump();
    for (int y = 0; y < 696; y += 20) {
        EXPECT_NE(testui::pixel(470, y), tabletest::kThumb) << y;
    }
    testui::release(100, 250);
    testui::advance(1000);
    EXPECT_EQ(table().offset(), 0);
}

TEST_F(TableTouch, RowButtonsReportTheirOwnTap) {
    TableViewWindow& page = makeList(1);
    addRows(page, 3);
    testui::pump();
    // The button of row 0 lies at x = 480 - 40 - 21, centred in the row.
    EXPECT_EQ(testui::pixel(430, 40), tabletest::kButton);
    testui::press(450, 40);
    EXPECT_EQ(table().item(0)->rowButtonPressed, 1);
    testui::pump();
    EXPECT_EQ(testui::pixel(430, 40), tabletest::kButtonPressed);
    testui::release(450, 40);
    EXPECT_EQ(table().item(0)->rowButtonPressed, 0);
    // Sliding out of the button column turns it into a plain tap.
    testui::press(450, 120);
    testui::move(300, 120);
    testui::release(300, 120);
    EXPECT_EQ(notifications(), (std::vector<std::pair<WPARAM, LPARAM>>{{1025, 0}, {1024, 1}}));
}

TEST_F(TableTouch, EditModeSlidesInTogglesMarksAndClearsThemOnLeaving) {
    TableViewWindow& page = makeList(10);
    addRows(page, 3);
    EXPECT_EQ(table().editTextX(), 25);
    EXPECT_EQ(table().checkBoxPlace().left, -45);
    page.setEditModeAnimated(true);
    testui::advance(300);
    EXPECT_EQ(table().editTextX(), 85);
    EXPECT_EQ(table().checkBoxPlace().left, 15);
    testui::tap(200, 120);
    EXPECT_EQ(page.getItemValue(1), 1);
    testui::tap(200, 120);
    EXPECT_EQ(page.getItemValue(1), 0);
    testui::tap(200, 40);
    page.setEditModeAnimated(false);
    EXPECT_EQ(page.getItemValue(0), 0);
    testui::advance(300);
    EXPECT_EQ(table().editTextX(), 15);
    EXPECT_EQ(table().checkBoxPlace().left, -45);
    page.setEditModeAnimated(true);
    testui::advance(300);
    EXPECT_EQ(table().editTextX(), 85);
    EXPECT_EQ(table().checkBoxPlace().left, 25);
    // Outside style 10 there is no edit mode to enter.
    TableViewWindow& plain = makeList(0);
    plain.setEditModeAnimated(true);
    EXPECT_FALSE(table().editMode());
}

} // namespace
