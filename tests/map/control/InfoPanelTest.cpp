// The info panels and their messages: placement, the text centred in the accent colour over 70 % white,
// replacement, display time, dismissal, and messages that are shown again, hidden from their own callback,
// aimed at a missing panel or at an id outside the table.
#include "map/control/InfoPanel.h"
#include "MapRenderTestSupport.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/LocalizedTextTable.h"
#include "foundation/core/Timer.h"
#include "map/box/ImageBox.h"
#include "map/control/GroupLayerControl.h"
#include "map/control/InfoPanelMessage.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/traffic/TrafficLegend.h"
#include "platform/kernel.h"

using gltest::captureConsole;
using gltest::rgbNear;

// Puts the factory's panel group on screen for each test and offers a clock that drives timers and
// fades together. Child 0 is the top panel and child 1 the bottom one.
class InfoPanelTest : public MapRenderTest {
protected:
    void SetUp() override {
        MapRenderTest::SetUp();
        MapCoreViewFactoryWin* factory = MapCoreViewFactoryWin::create();
        MapViewEntry* group = static_cast<MapViewEntry*>(factory->createInfoPanelGroup());
        group->setVisible(true);
        MapCoreViewHolder::instance()->setInfoPanelGroup(group);
        group->release();
        factory->release();
        _group = static_cast<GroupLayerControl*>(group);
        _group->setNeedsLayout();
    }
    void TearDown() override {
        // Notifications still waiting are delivered while the panels and the manager exist, before
        // the base class takes them down.
        NotificationCenter::getInstance()->deliverPending();
        MapRenderTest::TearDown();
    }
    InfoPanel* panel(int index) { return static_cast<InfoPanel*>(_group->childAt(index)); }
    void advance(double seconds) {
        // Time passes in steps of 100 ms, and within a step the clock moves first, so that the
        // timers and then the fades see the new time. Fractions below a tenth are dropped: 4.5
        // seconds are 45 steps.
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
            platform::advanceVirtualClock(100);
            tickTimers();
            MapViewEntryManager::instance()->step(); // the fades
        }
    }
    static BasicString* text(const wchar_t* t) { return BasicString::create(t); }

    GroupLayerControl* _group = nullptr;
};

TEST_F(InfoPanelTest, PanelsLieAlongTheTopAndTheBottomAsWideAsTheView) {
    Coordinate top = panel(0)->getScreenPosition(), bottom = panel(1)->getScreenPosition();
    EXPECT_EQ(top.x, 0);
    // View coordinates count y upwards, so the top strip of 48 pixels starts at kHeight - 48 and
    // the bottom one at 0.
    EXPECT_EQ(top.y, kHeight - 48);
    EXPECT_EQ(bottom.y, 0);
    EXPECT_EQ(panel(0)->getSize().first, kWidth);
    EXPECT_EQ(panel(1)->getSize().first, kWidth);
    EXPECT_EQ(panel(1)->getSize().second, 48);
    EXPECT_EQ(infoPanelForId(1), panel(0));
    EXPECT_EQ(infoPanelForId(2), panel(1));
    // Id 1 belongs to the top panel. Id 7, like 2, leads to the bottom one, so several ids can
    // share a strip.
    EXPECT_EQ(infoPanelForId(7), panel(1));
}

TEST_F(InfoPanelTest, TextCentredInTheAccentColourOverTranslucentWhite) {
    InfoPanelMessage* message = createInfoPanelMessage(text(L"정체 구간"), kInfoPanelTop);
    message->show();
    panel(0)->setVisible(true); // without the fade
    drawEntries(0, 0, 0);
    // The background: 70 % white over black.
    EXPECT_TRUE(rgbNear(pixel(4, kHeight - 4), 179, 179, 179, 2));
    EXPECT_TRUE(rgbNear(pixel(4, kHeight - 52), 0, 0, 0)); // below the strip: the map
    // The ink: reddish pixels inside the strip, centred on the view.
    int left = kWidth, right = -1, accent = 0;
    for (int y = kHeight - 48; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            gltest::Rgba p = pixel(x, y);
            // Background pixels have equal red and green, while the full accent colour differs by
            // 153. The limit of 40 therefore also finds the blended edges of the letters, and only
            // the nearly pure pixels are added to accent.
            if (p.r - p.g > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
                accent += rgbNear(p, 204, 51, 51, 12);
            }
        }
    }
    ASSERT_GT(right, left);
    EXPECT_NEAR((left + right) / 2.0, kWidth / 2.0, 3.0);
    EXPECT_GT(accent, 20);
}

TEST_F(InfoPanelTest, ANewMessageReplacesTheOldWhoseTimerNeverFires) {
    InfoPanelMessage* first = createTimedInfoPanelMessage(text(L"first"), 5, kInfoPanelTop);
    first->show();
    InfoPanelMessage* second = createInfoPanelMessage(text(L"second"), kInfoPanelTop);
    second->show();
    // Being replaced also ends the first message's listening, so a later notification can't make
    // it hide its successor.
    EXPECT_FALSE(first->isListening());
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), second);
    EXPECT_TRUE(panel(0)->text()->equalsChars(L"second"));
    // Runs past the first message's 5 seconds. A timer that was still active would now clear the
    // panel under the second message.
    advance(6);
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), second);
    first->hide(); // no longer the shown one: nothing
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), second);
}

TEST_F(InfoPanelTest, ATimedMessageHidesItselfAndAnUntimedOneStays) {
    createTimedInfoPanelMessage(text(L"timed"), 5, kInfoPanelTop)->show();
    createInfoPanelMessage(text(L"stays"), kInfoPanelBottom)->show();
    // 4.5 seconds lie before the end of the display time and the next second leads past it, to
    // 5.5.
    advance(4.5);
    EXPECT_NE(InfoPanelMessage::shownMessage(1), nullptr);
    advance(1.0);
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), nullptr);
    EXPECT_NE(InfoPanelMessage::shownMessage(2), nullptr);
    advance(60);
    EXPECT_NE(InfoPanelMessage::shownMessage(2), nullptr);
}

TEST_F(InfoPanelTest, DismissNotifications) {
    // Every preset goes when the map mode changes.
    InfoPanelMessage* presets[] = {
        createInfoPanelMessage(text(L"a"), 1), createTimedInfoPanelMessage(text(L"b"), 5, 2),
        createInfoPanelMessageWithOption30(text(L"c"), 3), createInfoPanelMessageWithOption42(text(L"d"), 4),
        createInfoPanelMessageWithOption52(text(L"e"), 5)};
    for (InfoPanelMessage* m : presets) {
        EXPECT_TRUE(m->isDismissedBy(kNotificationMapModeChanged));
    }
    EXPECT_TRUE(presets[4]->isDismissedBy(52));
    // Ids 1 and 5 lie on different panels, so both messages can be shown at once and one
    // notification has to clear both.
    presets[0]->show();
    presets[4]->show();
    postNotification(kNotificationMapModeChanged);
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), nullptr);
    EXPECT_EQ(InfoPanelMessage::shownMessage(5), nullptr);

    // Ids added once; only those ids dismiss.
    InfoPanelMessage* m = createInfoPanelMessage(text(L"moved"), 1);
    m->addDismissNotification(20);
    m->addDismissNotification(20);
    m->show();
    // The id was added twice but must be listened to once, or one notification would call the
    // message twice.
    EXPECT_EQ(NotificationCenter::getInstance()->listenerCount(20), 1);
    // An id the message was not given leaves it on the panel.
    postNotification(21);
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), m);
    postNotification(20);
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), nullptr);
    // When the last listener goes, the id itself leaves the notification center, not just its
    // listener.
    EXPECT_FALSE(NotificationCenter::getInstance()->hasId(20));
}

TEST_F(InfoPanelTest, AMessageShownAgainStaysAliveAndListensOnce) {
    InfoPanelMessage* m = InfoPanelMessage::create(text(L"again"), 1);
    m->addDismissNotification(20);
    m->setDuration(5);
    m->show();
    // The message replaces itself here. It has to be held before the table lets go of the old
    // entry, or it could be destroyed in the middle of show.
    m->show(); // the table may hold its only lasting reference
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), m);
    EXPECT_EQ(NotificationCenter::getInstance()->listenerCount(20), 1);
    // Stopped listening, then shown again: listens afresh and can be dismissed again.
    m->invalidate();
    m->show();
    EXPECT_TRUE(m->isListening());
    EXPECT_EQ(NotificationCenter::getInstance()->listenerCount(20), 1);
    postNotification(20); // hides from its own callback
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), nullptr);
    EXPECT_EQ(NotificationCenter::getInstance()->listenerCount(20), 0);
    // Goes past the 5 second duration, where a timer that survived hiding would fire.
    advance(6); // its timer went with it
}

TEST_F(InfoPanelTest, IdsSharingTheBottomPanelDoNotHideEachOther) {
    InfoPanelMessage* two = createTimedInfoPanelMessage(text(L"two"), 3, 2);
    two->show();
    InfoPanelMessage* three = createInfoPanelMessage(text(L"three"), 3);
    three->show();
    // Ids 2 and 3 both use the bottom panel, so showing the second message also has to empty the
    // table entry of the first.
    EXPECT_EQ(InfoPanelMessage::shownMessage(2), nullptr); // the strip shows one message
    EXPECT_FALSE(two->isListening());
    // The replaced message is hidden by hand and its 3 seconds then run out. Neither may clear the
    // strip, which belongs to the other id by now.
    two->hide();
    advance(4);
    EXPECT_EQ(InfoPanelMessage::shownMessage(3), three);
    EXPECT_TRUE(panel(1)->isVisible());
    EXPECT_TRUE(panel(1)->text()->equalsChars(L"three"));
    // The top panel is separate.
    createInfoPanelMessage(text(L"top"), 1)->show();
    EXPECT_EQ(InfoPanelMessage::shownMessage(3), three);
}

TEST_F(InfoPanelTest, PanelIdsOutsideTheTableAreRefused) {
    // Tries an id below zero, 16, and one far beyond.
    for (int32_t id : {-1, 16, 1000}) {
        InfoPanelMessage* m = createInfoPanelMessage(text(L"x"), id);
        std::string out = captureConsole([&] { m->show(); });
        EXPECT_NE(out.find("out of range"), std::string::npos) << id;
        m->hide();
        // After show and hide no listener may be left, so a refused message isn't kept waiting for
        // notifications.
        EXPECT_EQ(NotificationCenter::getInstance()->listenerCount(kNotificationMapModeChanged), 0);
    }
}

TEST_F(InfoPanelTest, WithoutPanelsTheMessageIsStillRecorded) {
    // Removes the group from both places that know it, so no panel is found for id 1.
    // Unregistering comes first because it still reads the group's id.
    MapViewEntryManager::instance()->unregisterEntry(_group->getId());
    MapCoreViewHolder::instance()->forgetAll();
    InfoPanelMessage* m = createInfoPanelMessage(text(L"nowhere"), 1);
    std::string out = captureConsole([&] { m->show(); });
    EXPECT_NE(out.find("info panel (1) is NULL : cannot display message 'nowhere'"), std::string::npos);
    // Without a panel the message still takes its entry in the table, and hide has to clear that
    // entry although it too reports the missing panel.
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), m);
    out = captureConsole([&] { m->hide(); });
    EXPECT_NE(out.find("info panel (1) is NULL : cannot hide message 'nowhere'"), std::string::npos);
    EXPECT_EQ(InfoPanelMessage::shownMessage(1), nullptr);
}

TEST_F(InfoPanelTest, TheTrafficLegendShowsItsScaleBetweenItsLabels) {
    LocalizedTextTable::instance()->initialize();
    TrafficLegend* legend = TrafficLegend::create(ImageBox::createForImageId(1150)); // 133 x 14
    InfoPanelMessage::createWithContent(legend, kInfoPanelBottom)->show();
    // Shown directly, so the pixels are not read in the middle of a fade.
    panel(1)->setVisible(true);
    drawEntries(0, 0, 0);
    // 133 / 2 is cut to 66, so the image runs from 66 pixels left of the middle to 67 right of it.
    // The right bound is the first column after the image.
    int imageLeft = kWidth / 2 - 133 / 2;
    int imageRight = imageLeft + 133;
    // The scale in the middle of the strip, and reddish text left and right of it only.
    EXPECT_FALSE(rgbNear(pixel(kWidth / 2, 24), 179, 179, 179, 10));
    int leftInk = 0, rightInk = 0, strayInk = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            gltest::Rgba p = pixel(x, y);
            // The wide tolerance of 40 lets softened letter edges count as text as well.
            if (!rgbNear(p, 204, 51, 51, 40)) {
                continue;
            }
            if (x < imageLeft) {
                ++leftInk;
            } else if (x >= imageRight) {
                ++rightInk;
            } else if (y < 17 || y > 31) {
                ++strayInk; // above or below the scale image
            }
        }
    }
    EXPECT_GT(leftInk, 20);
    EXPECT_GT(rightInk, 20);
    EXPECT_EQ(strayInk, 0);
}
