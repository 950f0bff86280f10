// The map's info window: showing for a source replaces the previous one and every hide reaches the source,
// taps become events, the bubble follows the rendered text, a hidden or dragged target hides its callout,
// and the walker's window launches the viewer without leaving the busy indicator behind.
#include "InfoWindowTestSupport.h"
#include "map/box/ImageBox.h"
#include "map/drawable/Drawables.h"
#include "map/overlay/OverlayList.h"

TEST_F(InfoWindowTest, ShowingForASourceHidesThePreviousAndEveryHideReachesItsSource) {
    PinMarker* first = pinAt(-40, 0);
    PinMarker* second = pinAt(40, 30);
    RecordingSource* a = source(first, L"첫째");
    RecordingSource* b = source(second, L"둘째");

    MapCommandFacade::instance()->showInfoWindowFor(a, true);
    settle();
    EXPECT_EQ(a->attached, 1);
    EXPECT_TRUE(_window->isVisible());
    EXPECT_EQ(_window->getParent(), first);
    EXPECT_TRUE(_window->coordinate().equals(first->coordinate()));
    EXPECT_EQ(_window->labelStyle().content, a->content());

    MapCommandFacade::instance()->showInfoWindowFor(b, true);
    settle();
    EXPECT_EQ(a->closed, 1);
    EXPECT_EQ(b->closed, 0);
    EXPECT_EQ(_window->source(), b);
    EXPECT_EQ(_window->getParent(), second);

    MapCommandFacade::instance()->hideInfoWindows();
    EXPECT_EQ(b->closed, 1);
    EXPECT_FALSE(_window->isVisible());
    EXPECT_EQ(a->closed, 1);
    // The window keeps its last source until another comes, and a closed source hears it once.
    EXPECT_EQ(_window->source(), b);
    MapCommandFacade::instance()->hideInfoWindows();
    MapCommandFacade::instance()->showInfoWindowFor(a, true);
    EXPECT_EQ(b->closed, 1);
    EXPECT_EQ(a->attached, 2);
}

TEST_F(InfoWindowTest, ATapSendsTheTapEventAndCountsAsHandled) {
    PinMarker* pin = pinAt(0, 0);
    RecordingSource* s = source(pin, L"카페");
    EXPECT_EQ(_window->onTap(), 0); // no source: an ordinary entry touch
    MapCommandFacade::instance()->showInfoWindowFor(s, true);
    EXPECT_EQ(_window->onTap(), kInfoWindowHandled);
    ASSERT_EQ(s->events.size(), 1u);
    EXPECT_EQ(s->events[0], kInfoWindowEventTap);
}

TEST_F(InfoWindowTest, TheBubbleFollowsTheRenderedTextPlusMarginsAndBadge) {
    PinMarker* pin = pinAt(0, 0);
    const float m = static_cast<float>(_window->labelStyle().margin);
    ASSERT_NE(_window->badge(), nullptr);
    const float badgeSpace = _window->badge()->size().first + 4.0f;
    ASSERT_GT(badgeSpace, 4.0f);
    float previousWidth = 0;
    for (const wchar_t* text : {L"", L"가", L"서울역", L"서울역 3번 출구 앞"}) {
        SCOPED_TRACE(testing::Message() << "text length " << wcslen(text));
        MapCommandFacade::instance()->showInfoWindowFor(source(pin, text), true);
        TextLabelStyle& style = _window->labelStyle();
        FloatPair content = style.contentSize;
        if (TextureTextDrawable* drawable = dynamic_cast<TextureTextDrawable*>(style.contentDrawable)) {
            EXPECT_FLOAT_EQ(content.first, std::min(drawable->textExtent().first, style.textAreaSize.first));
            EXPECT_FLOAT_EQ(content.second,
                            std::min(drawable->textExtent().second, style.textAreaSize.second));
        }
        FloatPair box = static_cast<ImageBox*>(style.background)->explicitSize();
        EXPECT_FLOAT_EQ(box.first, std::max(content.first, 8.5f) + 2 * m + badgeSpace);
        EXPECT_FLOAT_EQ(box.second, std::max(content.second, 8.5f) + 2 * m);
        EXPECT_GE(box.first, previousWidth); // longer texts never give a narrower bubble
        previousWidth = box.first;
        if (*text) {
            EXPECT_GT(content.first, 0);
        }
    }
    // Without a badge the text gets the whole inner width.
    _window->setBadge(nullptr);
    MapCommandFacade::instance()->showInfoWindowFor(source(pin, L""), true);
    EXPECT_EQ(_window->badgeSpace(), 0);
    EXPECT_FLOAT_EQ(static_cast<ImageBox*>(_window->labelStyle().background)->explicitSize().first,
                    std::max(_window->labelStyle().contentSize.first, 8.5f) + 2 * m);
}

TEST_F(InfoWindowTest, ASourceThatLaysTheWindowOutKeepsItsSizeAndContent) {
    PinMarker* pin = pinAt(0, 0);
    RecordingSource* first = source(pin, L"충무로역");
    MapCommandFacade::instance()->showInfoWindowFor(first, true);
    FloatPair before = static_cast<ImageBox*>(_window->labelStyle().background)->explicitSize();
    BaseObject* content = _window->labelStyle().content;
    RecordingSource* own = source(pinAt(50, 50), L"다른 곳의 훨씬 더 긴 이름");
    own->layOutItself = true;
    MapCommandFacade::instance()->showInfoWindowFor(own, true);
    EXPECT_EQ(own->attached, 1);
    EXPECT_EQ(_window->labelStyle().content, content);
    FloatPair after = static_cast<ImageBox*>(_window->labelStyle().background)->explicitSize();
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.second, before.second);
}

TEST_F(InfoWindowTest, AHiddenOrDraggedTargetHidesItsCallout) {
    MapOverlayGroup* group = MapOverlayGroup::create();
    MapViewEntryManager::instance()->registerEntry(group);
    PinMarker* pin = PinMarker::create();
    pin->images().set(ImageBox::createForImageId(1200), kEntryImageNormal);
    pin->setCoordinate(centre());
    pin->setVisible(true);
    pin->setSelectable(true);
    OverlayList* list = OverlayList::create();
    list->append(pin);
    group->setOverlays(list);
    group->setVisible(true);
    MapCommandFacade::instance()->showInfoWindowFor(source(pin, L"약국"), true);
    settle();
    EXPECT_TRUE(_window->isDisplayed());
    EXPECT_TRUE(_window->hitScore(_window->getScreenPosition()).hit ||
                !_window->getFrame().isEmpty()); // it has a frame while shown

    pin->setSelected(true); // picked up for dragging
    EXPECT_FALSE(_window->isDisplayed());
    EXPECT_FALSE(_window->hitScore(_window->getScreenPosition()).hit);
    pin->setSelected(false);
    EXPECT_TRUE(_window->isDisplayed());

    group->setVisible(false);
    EXPECT_FALSE(_window->isDisplayed());
}

TEST_F(InfoWindowTest, TheOpenWindowStandsAboveItsPin) {
    PinMarker* pin = pinAt(0, -40);
    MapCommandFacade::instance()->showInfoWindowFor(source(pin, L"카페"), true);
    settle();
    Rect pinFrame = pin->getFrame();
    Rect frame = _window->getFrame();
    ASSERT_FALSE(frame.isEmpty());
    // The bubble's tail tip stands the bubble's height above the pin's point.
    const float bubbleHeight = _window->labelStyle().background->size().second;
    EXPECT_EQ(_window->getScreenPosition().x, pin->getScreenPosition().x);
    EXPECT_EQ(_window->getScreenPosition().y, pin->getScreenPosition().y + bubbleHeight);
    EXPECT_EQ(frame.y(), _window->getScreenPosition().y);
    // Drawn: the bubble's pixels lie above the pin.
    drawEntries(0, 0, 0);
    int inked = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (gltest::rgbNear(pixel(x, y), 0, 0, 0, 8)) {
                continue;
            }
            bool inFrame = x >= frame.x() - 1 && x <= frame.x() + frame.width() + 1 && y >= frame.y() - 1 &&
                           y <= frame.y() + frame.height() + 1;
            bool inPin = x >= pinFrame.x() - 1 && x <= pinFrame.x() + pinFrame.width() + 1 &&
                         y >= pinFrame.y() - 1 && y <= pinFrame.y() + pinFrame.height() + 1;
            inked += inFrame;
            outside += !inFrame && !inPin;
        }
    }
    EXPECT_GT(inked, frame.width() * frame.height() / 2);
    EXPECT_EQ(outside, 0);
}

namespace {
class RecordingLauncher : public PanoramaViewerLauncher {
public:
    bool launchViewer(BaseObject* info, const CoordPoint& at, bool fromWalker) override {
        ++launches;
        lastInfo = info;
        invalidPlace = at.isInvalid();
        walkerFlag = fromWalker;
        busyWhileLaunching = BusyIndicatorHolder::instance()->isShown();
        return accept;
    }
    bool accept = true;
    int launches = 0;
    BaseObject* lastInfo = nullptr;
    bool invalidPlace = false;
    bool walkerFlag = false;
    bool busyWhileLaunching = false;
};
} // namespace

TEST_F(InfoWindowTest, TheWalkerWindowLaunchesOncePerTapAndARefusalLeavesNoBusyIndicator) {
    RecordingLauncher launcher;
    infoWindowServices.viewerLauncher.set(&launcher);
    WalkerInfoWindow* walker = WalkerInfoWindow::create();
    BaseObject* spot = BasicString::create(L"spot");
    walker->setStrevioInfo(spot);

    EXPECT_EQ(walker->onTap(), kInfoWindowHandled);
    EXPECT_EQ(launcher.launches, 1);
    EXPECT_EQ(launcher.lastInfo, spot);
    EXPECT_TRUE(launcher.invalidPlace);
    EXPECT_TRUE(launcher.walkerFlag);
    EXPECT_TRUE(launcher.busyWhileLaunching);
    EXPECT_TRUE(BusyIndicatorHolder::instance()->isShown()); // the viewer's host hides it when it opens

    // Shown again: hidden first, then shown.
    walker->onTap();
    EXPECT_EQ(launcher.launches, 2);
    EXPECT_EQ(_busy->shows, 2);
    EXPECT_EQ(_busy->hides, 1);

    launcher.accept = false;
    walker->onTap();
    EXPECT_EQ(launcher.launches, 3);
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());

    infoWindowServices.viewerLauncher.set(nullptr);
    walker->onTap(); // no launcher at all
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
    infoWindowServices.clear();
}
