// The panorama on the map against the stand-in: switching the layer on, the question when the view holds no
// panorama, the walker's drops, the viewer launch with a fake host window, and failures of the network
// that must not read as answers.
#include <functional>
#include <string>
#include <vector>

#include "InfoWindowTestSupport.h"
#include "foundation/core/LocalizedTextTable.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/net/NetFactories.h"
#include "foundation/store/TextHelpers.h"
#include "map/camera/MapViewUiModel.h"
#include "map/control/EngineControls.h"
#include "map/layer/LayerRegistry.h"
#include "map/overlay/OverlayList.h"
#include "platform/text.h"
#include "real_time.h"
#include "services/panorama/map/StrevioLayer.h"
#include "services/panorama/map/StrevioPointOverlayHolder.h"
#include "services/panorama/map/StrevioPointRequest.h"
#include "services/panorama/map/StrevioViewFactoryWin.h"
#include "services/panorama/map/WalkerOverlay.h"
#include "services/search/SearchManager.h"
#include "standin/StandinProcess.h"

namespace {

struct Box {
    std::wstring text, title;
    int style;
};
std::vector<Box> gBoxes;
std::vector<int> gAnswers; // the buttons pressed, in turn; none left: the first

// Stands in for the message box: notes the call and returns at once with a button index instead of
// waiting for a person. Scripted answers are used from the front, so a test that expects two boxes
// must queue them in the order they appear. A null text or title is recorded as empty.
int recordBox(const wchar_t* text, const wchar_t* title, int style, void*) {
    gBoxes.push_back({text ? text : L"", title ? title : L"", style});
    if (gAnswers.empty()) {
        return 0;
    }
    int answer = gAnswers.front();
    gAnswers.erase(gAnswers.begin());
    return answer;
}

// Plays the viewer's window without opening one. It keeps what the launch handed over, and the
// viewer counts as running until the test calls finish() on the connector kept here.
class FakeHost : public StrevioHost {
public:
    void setLauncher(StrevioLauncherConnector* c) override { connector = c; }
    void enterViewer(StrevioViewerArgument* argument) override {
        ++entered;
        id = argument->id() ? argument->id()->c_str() : L"";
        photo = argument->coordinate();
        from = argument->launchCoordinate();
    }

    StrevioLauncherConnector* connector = nullptr;
    int entered = 0;
    std::wstring id;
    CoordPoint photo, from;
};

class FakeApplication : public StrevioApplication {
public:
    StrevioHost* openStreetPanoramaHost() override { return hostAvailable ? &host : nullptr; }
    void saveLayerChoice(bool on) override { saved.push_back(on); }
    void postViewEvent() override { ++viewEvents; }

    FakeHost host;
    bool hostAvailable = true;
    std::vector<bool> saved;
    int viewEvents = 0;
};

// The stand-in's photographs PN0001 and PN0002, in wcong.
const CoordPoint kPhotoOne(501217, 1120872, kCoordSystemWcong);
const CoordPoint kPhotoTwo(501217, 1121672, kCoordSystemWcong);
const wchar_t* const kNotInArea = L"스트레비오 지역이 아닙니다.";

} // namespace

class PanoramaMapTest : public InfoWindowTest {
protected:
    static void SetUpTestSuite() {
        // A function-local static, so the process is made when the suite first needs it and
        // outlives the individual tests. Their absolute request counts rely on the reset in
        // SetUp().
        static kivo::standin::harness::StandinProcess process;
        standin = &process;
        ASSERT_TRUE(standin->start());
    }
    void SetUp() override {
        InfoWindowTest::SetUp();
        ASSERT_TRUE(standin->reset());
        MapCorePlatformAbstractionWin::Factories factories;
        factories.drawableBuilder = &WinDrawableBuilder::createForPlatform;
        factories.textRasterizer = &GdiTextRasterizer::createForPlatform;
        installNetConnectionFactories(factories);
        platformParts.core.set(factories);
        MapCorePlatformAbstractionWin* core = new MapCorePlatformAbstractionWin();
        MapCore::getInstance()->set(core);
        core->release();
        setServiceMode(kDefaultServiceMode);
        std::wstring host = platform::fromUtf8(standin->host(""));
        setServiceHosts(host.c_str(), host.c_str());
        LocalizedTextTable::instance()->initialize();

        mode = StrevioMode::instance();
        // StrevioMode is a single shared instance, so what an earlier test left in it has to go
        // before this one begins.
        mode->resetForTest();
        mode->plugIn();
        // The link holds the address of a fixture member. TearDown() clears it before the fixture
        // is destroyed; a later call through it would otherwise reach a dead object.
        strevioHostLinks.application.set(&app);
        seam::StrevioViewFactory* factory = StrevioViewFactoryWin::make();
        holder = StrevioPointOverlayHolder::instance();
        seam::PlacedView* walker = factory->createWalkerOverlay();
        seam::PlacedView* control = factory->createWalkerControl();
        holder->setWalker(walker);
        holder->setWalkerControl(control);
        // The holder keeps the views in use: walker() and walkerControl() go on returning them
        // after the creator's references are dropped here.
        walker->release();
        control->release();
        factory->release();
        gBoxes.clear();
        gAnswers.clear();
        alertParts.messageBox.set(&recordBox);
    }
    void TearDown() override {
        // Undoes SetUp() while the base fixture is still up: the message box and the views go
        // first, then the mode and the layer's entry, then the links and services, and the base
        // TearDown() last.
        alertParts.messageBox.clear();
        holder->forgetAll();
        mode->resetForTest();
        LayerRegistry::instance()->setLayerEnabled(kStrevioLayerId, false);
        strevioHostLinks.clear();
        markerServices.clear();
        controlServices.clear();
        infoWindowServices.clear();
        seam::engineParts.strevioOverlays.clear();
        InfoWindowTest::TearDown();
    }

    // Ticks the draw loop (the network's delivery and the hint job) on the fixture's clock, 10 ms a tick and
    // no faster than real time, until done() or the time, scaled, is up.
    static bool pumpUntil(const std::function<bool()>& done,
                          int timeoutMs = testsupport::kRealLimit.count()) {
        return testsupport::waitUntil(
            done,
            [] {
                platform::advanceVirtualClock(10);
                DrawLoop::getInstance()->tick();
                Sleep(10);
            },
            std::chrono::milliseconds(timeoutMs));
    }
    static int asked(const std::string& path) {
        int n = 0;
        for (const std::string& target : standin->log().targets()) {
            n += target.rfind(path, 0) == 0;
        }
        return n;
    }
    // The area question is answered before apply() returns, which is why tests check its box or
    // the walker's photograph with no pumping in between. The points come later, through the
    // executor, and have to be waited for.
    void switchOn() {
        mode->setEnabled(true);
        mode->apply();
    }
    void switchOff() {
        mode->setEnabled(false);
        mode->apply();
    }
    bool pointsArrived() {
        // Both halves matter. After a failed request the executor is gone but there are still no
        // points, so waiting for the executor alone would take a failure for an arrival. Waiting
        // for the points alone could return with the request not yet wound up.
        return pumpUntil([this] { return mode->points() && !mode->executor(); });
    }
    void lookAt(const CoordPoint& centre, double level) {
        MapCamera* camera = MapCamera::instance();
        camera->target()->setCenter(centre);
        camera->setLevel(level);
        // The displayed view is copied from the target last, so it takes the new centre too and
        // the two do not differ.
        camera->displayed()->assign(*camera->target());
    }
    WalkerOverlay* walker() { return holder->walker(); }
    std::wstring spotId() {
        return walker()->spot() && walker()->spot()->id() ? walker()->spot()->id()->c_str() : L"";
    }
    int visibleMarkers() {
        int n = 0;
        // The holder may have no markers yet, before points have arrived; that counts as none
        // visible instead of being dereferenced.
        for (int32_t i = 0; holder->pointMarkers() && i < holder->pointMarkers()->count(); ++i) {
            n += holder->pointMarkers()->at(i)->isVisible();
        }
        return n;
    }

    static kivo::standin::harness::StandinProcess* standin;
    StrevioMode* mode = nullptr;
    StrevioPointOverlayHolder* holder = nullptr;
    FakeApplication app;
};

kivo::standin::harness::StandinProcess* PanoramaMapTest::standin = nullptr;

TEST_F(PanoramaMapTest, SwitchingOnAsksTheAreaOnceLoadsThePointsOnceAndShowsTheZoomBand) {
    switchOn();
    EXPECT_TRUE(LayerRegistry::instance()->contains(kStrevioLayerId));
    EXPECT_TRUE(LayerRegistry::instance()->hasOverlay());
    EXPECT_EQ(asked("/mm/streetView/area.xml"), 1);
    // The view holds a photograph: the walker stands on the one nearest the centre, its window open.
    EXPECT_EQ(spotId(), L"PN0002");
    WalkerInfoWindow* window = walker()->infoWindow();
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->strevioInfo(), walker()->spot());
    EXPECT_STREQ(static_cast<BasicString*>(window->labelStyle().content)->c_str(), L"스트레비오 보기");
    EXPECT_TRUE(gBoxes.empty());

    ASSERT_TRUE(pointsArrived());
    EXPECT_EQ(mode->points()->count(), 5);
    ASSERT_TRUE(holder->pointMarkers());
    EXPECT_EQ(holder->pointMarkers()->count(), 5);
    // Zoomed in: the walker and its control, no camera icons.
    EXPECT_TRUE(walker()->isVisible());
    EXPECT_TRUE(holder->walkerControl()->isVisible());
    EXPECT_EQ(visibleMarkers(), 0);

    // Zoomed out: only the camera icons.
    lookAt(MapCamera::instance()->target()->getCenter(), kStrevioZoomedOutLevel);
    mode->updateVisibility();
    EXPECT_EQ(visibleMarkers(), 5);
    EXPECT_FALSE(walker()->isVisible());
    EXPECT_FALSE(holder->walkerControl()->isVisible());

    // Applying again changes nothing; off and on again asks the area again but never the points.
    mode->apply();
    switchOff();
    EXPECT_FALSE(LayerRegistry::instance()->contains(kStrevioLayerId));
    EXPECT_EQ(visibleMarkers(), 0);
    switchOn();
    // The condition is never true, so this waits out its 300 ms on purpose, giving a wrongly
    // repeated points request time to reach the log. The two area requests are one for each
    // switch-on, which shows that the plain apply() above added none.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(asked("/mm/streetView/area.xml"), 2);
    EXPECT_EQ(asked("/mm/streetView/streets.xml"), 1);
}

TEST_F(PanoramaMapTest, AViewWithoutPanoramaOffersTheNearestArea) {
    const CoordPoint elsewhere(kPhotoTwo.x + 6000, kPhotoTwo.y + 6000, kCoordSystemWcong);
    // The button is the index recordBox() returns for the question: 0 accepts, 1 declines. In the
    // third case accepting cannot move the map, because there are no points yet to measure
    // against, so a second box says that no nearby area can be found.
    struct Case {
        const char* name;
        bool pointsKnown;
        int button;
        bool mapMoves;
        size_t boxes;
    } cases[] = {
        {"declined", true, 1, false, 1},
        {"accepted", true, 0, true, 1},
        {"accepted before the points are known", false, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the points of the previous case; without this the third case would start with
        // points already known. Where a case wants them, they are loaded over a photograph and
        // survive the switching off.
        mode->resetForTest();
        lookAt(kPhotoTwo, 0);
        if (c.pointsKnown) {
            switchOn();
            ASSERT_TRUE(pointsArrived());
            switchOff();
        }
        lookAt(elsewhere, 0);
        gBoxes.clear();
        gAnswers = {c.button};
        switchOn();
        ASSERT_EQ(gBoxes.size(), c.boxes);
        // The program's strings 18, 25 and 19.
        EXPECT_EQ(gBoxes[0].text,
                  L"스트레비오 지역이 아닙니다.\n 가까운 스트레비오 지역으로\n 이동하시겠습니까?");
        EXPECT_EQ(gBoxes[0].title, L"스트레비오");
        EXPECT_EQ(gBoxes[0].style, 2);
        if (c.boxes > 1) {
            EXPECT_EQ(gBoxes[1].text, L"가까운 스트레비오 지역을 확인 할 수 없습니다.");
            EXPECT_EQ(gBoxes[1].style, 1);
        }
        MapViewpoint* target = MapCamera::instance()->target();
        if (c.mapMoves) {
            // The nearest point is the last of the chain, PN0004.
            EXPECT_NEAR(target->getCenter().x, 501217, 1);
            // The view's y is 1127672, so PN0004 is 4000 away along y and PN0002 is 6000, both at
            // the same 6000 in x. That makes PN0004 the nearer one.
            EXPECT_NEAR(target->getCenter().y, 1123672, 1);
            EXPECT_EQ(target->getLevel(), 8);
        } else {
            EXPECT_NEAR(target->getCenter().x, elsewhere.x, 1);
            EXPECT_NEAR(target->getCenter().y, elsewhere.y, 1);
        }
        // Declining runs no visibility update: the walker stays as it was.
        if (c.button != 0) {
            EXPECT_FALSE(holder->walkerControl()->isVisible());
        }
        // Lets a points request begun by this case finish, so that its answer does not arrive in
        // the middle of the next one.
        pumpUntil([this] { return !mode->executor(); });
        switchOff();
    }
}

TEST_F(PanoramaMapTest, DroppingTheWalkerOnItsControlOnNothingAndOnAPhotograph) {
    mode->setEnabled(true);
    mode->sync();
    ASSERT_TRUE(pointsArrived());
    WalkerControl* control = holder->walkerControl();
    ASSERT_TRUE(control->isVisible());
    Rect button = control->button()->frame();
    const Coordinate onButton(button.x() + button.width() / 2, button.y() + button.height() / 2,
                              kCoordSystemCong);
    const Coordinate onMap(20, 20, kCoordSystemCong);

    // Pulled from its control: the walker stands where the finger is, on the view's coordinates.
    const Coordinate pulledTo(100, 150, kCoordSystemCong);
    ASSERT_EQ(mode->placeWalkerAt(pulledTo), walker());
    const Coordinate shown = screenOf(walker()->coordinate());
    EXPECT_NEAR(shown.x, pulledTo.x, 1);
    EXPECT_NEAR(shown.y, pulledTo.y, 1);
    EXPECT_TRUE(walker()->isVisible());

    // Dropped on its control: back into it, without asking the map service.
    MapViewUiModel::instance()->setTouchPosition(flipScreenY(onButton));
    const int before = asked("/mm/streetView/info.xml");
    EXPECT_EQ(walker()->onDragEnd(), 1);
    EXPECT_EQ(asked("/mm/streetView/info.xml"), before);
    EXPECT_FALSE(walker()->isVisible());
    EXPECT_TRUE(walker()->coordinate().isInvalid());

    // Pulled from the control onto a place without photographs: back into the control, and told why.
    MapViewUiModel::instance()->setTouchPosition(flipScreenY(onMap));
    const CoordPoint far(kPhotoTwo.x + 6000, kPhotoTwo.y, kCoordSystemWcong);
    // Having gone back into its control, the walker holds no photograph. When this drop finds none
    // either there is no earlier place to return to, and the control is what remains.
    walker()->setCoordinate(far);
    walker()->setVisible(true);
    EXPECT_EQ(walker()->onDragEnd(), 1);
    EXPECT_FALSE(walker()->isVisible());
    EXPECT_EQ(spotId(), L"");
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].text, kNotInArea);

    // On a photograph: it stands there with its window open.
    walker()->setCoordinate(CoordPoint(kPhotoOne.x + 20, kPhotoOne.y - 10, kCoordSystemWcong));
    walker()->setVisible(true);
    EXPECT_EQ(walker()->onDragEnd(), 1);
    EXPECT_EQ(spotId(), L"PN0001");
    settle();
    EXPECT_TRUE(walker()->infoWindow()->isVisible());
    EXPECT_NEAR(walker()->coordinate().x, kPhotoOne.x, 1);
    EXPECT_NEAR(walker()->coordinate().y, kPhotoOne.y, 1);
    EXPECT_EQ(gBoxes.size(), 1u);

    // Dragged from there onto nothing: back on its photograph.
    walker()->setDragOffset(Coordinate(1500, 0, kCoordSystemCong));
    EXPECT_EQ(walker()->onDragEnd(), 1);
    EXPECT_EQ(walker()->getDragOffset().x, 0);
    EXPECT_EQ(spotId(), L"PN0001");
    EXPECT_NEAR(walker()->coordinate().x, kPhotoOne.x, 1);
    EXPECT_EQ(gBoxes.size(), 2u);
}

TEST_F(PanoramaMapTest, OneViewerAtATimeAndTheMapFollowsWhereItEnded) {
    StrevioInfoRecord* record = StrevioInfoRecord::create(L"PN0001");
    // The fractions show that the launch cuts them off instead of rounding: 300412.9 reaches the
    // host as 300412.
    record->setX(300412.9f);
    record->setY(600208.4f);
    EXPECT_STREQ(record->getRuntimeInfo()->name(), L"StrevioInfo");

    EXPECT_TRUE(mode->launchStrevio(record, CoordPoint::invalid(kCoordSystemWcong), true));
    EXPECT_EQ(strevioModeValue, kStrevioModeViewer);
    ASSERT_EQ(app.host.entered, 1);
    EXPECT_EQ(app.host.id, L"PN0001");
    EXPECT_EQ(app.host.photo.x, 300412);
    EXPECT_EQ(app.host.photo.y, 600208);
    EXPECT_TRUE(app.host.from.isInvalid());

    // A second launch while the viewer runs is refused and changes nothing.
    StrevioInfoRecord* other = StrevioInfoRecord::create(L"PN0003");
    EXPECT_FALSE(mode->launchStrevio(other, kPhotoOne, false));
    EXPECT_EQ(app.host.entered, 1);
    // The refused launch passed false for moving the map, so a flag that is still true shows that
    // the first launch's setting was kept.
    EXPECT_EQ(mode->launcher()->info(), record);
    EXPECT_TRUE(mode->launcher()->moveMapOnExit());

    // The viewer ends at PN0002: the map goes there and the walker stands on it.
    mode->setEnabled(true);
    mode->sync();
    StrevioViewerResult* result = StrevioViewerResult::create();
    // The viewer reports its end in cong while the map's centre is checked in wcong, so the exit
    // has to convert between them.
    result->setCoordinate(kPhotoTwo.toCong());
    app.host.connector->finish(result);
    EXPECT_EQ(strevioModeValue, kStrevioModeMap);
    EXPECT_FALSE(mode->launcher()->isBusy());
    EXPECT_FALSE(mode->launcher()->info());
    EXPECT_EQ(app.viewEvents, 1);
    EXPECT_NEAR(MapCamera::instance()->target()->getCenter().y, kPhotoTwo.y, 1);
    EXPECT_EQ(spotId(), L"PN0002");
    // A second finish is not a second exit.
    app.host.connector->finish(result);
    EXPECT_EQ(app.viewEvents, 1);

    // Ending at no place, or a launch that keeps the map, leaves the map where it is.
    struct Case {
        bool moveMap;
        CoordPoint end;
    } cases[] = {{true, CoordPoint::invalid(kCoordSystemWcong)}, {false, kPhotoOne}};
    // The centre is read before the launch. It lies at PN0002, 800 units along y from PN0001,
    // where the second case ends, so a move that should not happen would show.
    for (const Case& c : cases) {
        const CoordPoint centre = MapCamera::instance()->target()->getCenter();
        ASSERT_TRUE(mode->launchStrevio(record, kPhotoTwo, c.moveMap));
        StrevioViewerResult* end = StrevioViewerResult::create();
        end->setCoordinate(c.end);
        app.host.connector->finish(end);
        EXPECT_FALSE(mode->launcher()->isBusy());
        EXPECT_TRUE(MapCamera::instance()->target()->getCenter().equals(centre));
    }

    // No host window: the low-memory box, and the launcher is free again at once.
    app.hostAvailable = false;
    BusyIndicatorHolder::instance()->show(0);
    // The result is still true without a window: it tells that the launcher was free to take the
    // launch, not that a viewer opened.
    EXPECT_TRUE(mode->launchStrevio(record, kPhotoTwo, false));
    EXPECT_FALSE(BusyIndicatorHolder::instance()->isShown());
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].text, L"메모리 부족으로 스트레비오에 진입 할 수 없습니다.");
    EXPECT_EQ(gBoxes[0].title, L"Kivo 지도");
    EXPECT_FALSE(mode->launcher()->isBusy());
    EXPECT_EQ(strevioModeValue, kStrevioModeMap);
}

TEST_F(PanoramaMapTest, NetworkFailuresAreNotAnswersAndThePointsAreAskedAgain) {
    // The area question fails: no "not a panorama area" question; the layer stays on.
    ASSERT_TRUE(standin->setFault("/mm/streetView/area.xml", "close"));
    // This fault is not lifted by hand further down, yet the points request made after switching
    // on again succeeds: it covers a single request.
    ASSERT_TRUE(standin->setFault("/mm/streetView/streets.xml", "close"));
    switchOn();
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_TRUE(mode->isWanted());
    // The executor going away marks the end of the request, whether it failed or not.
    // pointsArrived() would wait here until its time limit.
    ASSERT_TRUE(pumpUntil([this] { return !mode->executor(); }));
    EXPECT_FALSE(mode->points());

    // The walker's question fails: it goes back, and is not told the place has no panorama.
    ASSERT_TRUE(standin->setFault("/mm/streetView/info.xml", "status:500"));
    walker()->setCoordinate(kPhotoOne);
    walker()->setDragOffset(Coordinate(5, 0, kCoordSystemCong));
    walker()->onDragEnd();
    EXPECT_EQ(spotId(), L"");
    EXPECT_EQ(walker()->getDragOffset().x, 0);
    EXPECT_TRUE(gBoxes.empty());

    // Switched on again, the points are asked again and arrive.
    switchOff();
    switchOn();
    ASSERT_TRUE(pointsArrived());
    EXPECT_EQ(mode->points()->count(), 5);
    EXPECT_EQ(asked("/mm/streetView/streets.xml"), 2);
}

TEST_F(PanoramaMapTest, AnAnswerWithoutPointsSwitchesTheLayerOff) {
    switchOn();
    // Lets the real answer come in first; otherwise it could arrive after the empty list and
    // replace it.
    pumpUntil([this] { return !mode->executor(); });
    mode->setPoints(StrevioPointList::create());
    EXPECT_FALSE(mode->isWanted());
    EXPECT_FALSE(LayerRegistry::instance()->contains(kStrevioLayerId));
    // A single entry: the switch-off that the empty answer causes is saved as the new choice,
    // while switchOn() saved nothing.
    EXPECT_EQ(app.saved, std::vector<bool>{false});
}

TEST_F(PanoramaMapTest, PagesFindPhotographsNearAPlace) {
    class Done : public SearchListener {
    public:
        void onSearchDone(BaseObject* sender, bool ok) override {
            results.push_back(ok);
            senders.push_back(sender);
        }
        std::vector<bool> results;
        std::vector<BaseObject*> senders;
    } done;
    // Declared after the listener, so it is destroyed first and does not outlive the object it
    // reports to.
    StrevioPointRequest request;
    // Marker values: findNearest() must leave both outputs alone when it returns 0. The second
    // call finds PN0002 30 units away, inside the radius of 100, so it returns 1 and fills them.
    std::wstring id = L"unchanged";
    CoordPoint at(1, 2, kCoordSystemCong);
    EXPECT_EQ(
        request.findNearest(id, at, CoordPoint(kPhotoTwo.x + 6000, kPhotoTwo.y, kCoordSystemWcong), 100), 0);
    EXPECT_EQ(id, L"unchanged");
    EXPECT_EQ(at.x, 1);
    EXPECT_EQ(request.findNearest(id, at, CoordPoint(kPhotoTwo.x + 30, kPhotoTwo.y, kCoordSystemWcong), 100),
              1);
    EXPECT_EQ(id, L"PN0002");
    EXPECT_NEAR(at.toWcong().y, kPhotoTwo.y, 1);

    request.requestAround(kPhotoTwo, 2500, &done);
    ASSERT_TRUE(pumpUntil([&] { return !done.results.empty(); }));
    EXPECT_EQ(done.results, std::vector<bool>{true});
    ASSERT_TRUE(request.answer());
    EXPECT_EQ(request.answer()->spots()->count(), 5);
    // The sender is the executor, whose result is the answer.
    auto* executor = dynamic_cast<ApiRequestExecutor*>(done.senders[0]);
    ASSERT_TRUE(executor);
    EXPECT_EQ(executor->result(), request.answer());

    ASSERT_TRUE(standin->setFault("/mm/streetView/info.xml", "close"));
    request.requestAround(kPhotoTwo, 2500, &done);
    ASSERT_TRUE(pumpUntil([&] { return done.results.size() == 2; }));
    // A failed request still calls the listener, with false, so whoever waits on it is told
    // instead of waiting on.
    EXPECT_FALSE(done.results[1]);
}

TEST_F(PanoramaMapTest, TheHintsFollowTheZoomBandAndTheIconsOnScreen) {
    class Heard : public NotificationListener {
    public:
        void onNotification(int32_t id, Notification*) override { ids.push_back(id); }
        std::vector<int32_t> ids;
    };
    Heard* heard = new Heard();
    for (int32_t id : {kNotificationStrevioPointsGone, kNotificationStrevioZoomBand}) {
        NotificationCenter::getInstance()->addListener(heard, id);
    }
    lookAt(kPhotoTwo, kStrevioZoomedOutLevel + 1);
    switchOn();
    ASSERT_TRUE(pointsArrived());
    PanoramaUiFlags* flags = PanoramaUiFlags::instance();
    mode->updateHints();
    EXPECT_EQ(flags->zoomedOut, 1);
    EXPECT_EQ(flags->pointsOnScreen, 1);
    EXPECT_EQ(flags->dirty, 0);
    EXPECT_EQ(heard->ids, std::vector<int32_t>{});

    // Zoomed in: the band changed, and the icons left the screen with it.
    lookAt(kPhotoTwo, 2);
    mode->updateHints();
    EXPECT_EQ(heard->ids,
              (std::vector<int32_t>{kNotificationStrevioZoomBand, kNotificationStrevioPointsGone}));
    EXPECT_EQ(flags->zoomedOut, 0);
    EXPECT_EQ(flags->pointsOnScreen, 0);
    EXPECT_TRUE(walker()->isVisible());
    EXPECT_EQ(visibleMarkers(), 0);
    // Nothing has moved since the last call, so nothing more is posted: the notifications mark
    // changes, not states.
    mode->updateHints();
    EXPECT_EQ(heard->ids.size(), 2u);

    // Off, the hints rest.
    switchOff();
    lookAt(kPhotoTwo, kStrevioZoomedOutLevel + 1);
    mode->updateHints();
    EXPECT_EQ(heard->ids.size(), 2u);
    NotificationCenter::getInstance()->removeListener(heard);
    heard->release();
}
