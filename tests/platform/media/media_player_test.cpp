// The media player plays the stand-in's video into its window and reports its states; it fails honestly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/mediaplayer.h"
#include "platform/text.h"
#include "real_time.h"
#include "standin/StandinProcess.h"
#include "ui_harness.h"

namespace {

struct Recorder : MediaPlayerEvents {
    std::vector<std::string> events;
    void OpenStateChange(long state) override { events.push_back("open " + std::to_string(state)); }
    void PlayStateChange(long state) override { events.push_back("play " + std::to_string(state)); }
    void Buffering(bool start) override { events.push_back(start ? "buffering" : "buffered"); }
    void Error() override { events.push_back("error"); }
    void MediaError() override { events.push_back("media error"); }
    void Click(short, short, long x, long y) override {
        events.push_back("click " + std::to_string(x) + "," + std::to_string(y));
    }
    bool saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

class MediaPlayerTest : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        ASSERT_TRUE(AtlAxWinInit());
        spy = std::make_unique<testui::MessageSpy>(); // after the window system's start
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800);
    }
    HWND makeHost(const wchar_t* text = MEDIA_PLAYER_CLSID_TEXT) {
        return CreateWindowExW(0, ATLAXWIN_CLASS, text, WS_CHILD | WS_VISIBLE, 0, 56, 480, 360, parent,
                               nullptr, nullptr, nullptr);
    }
    // The player works on its own threads in real time: pump until done() holds, within the generous limit.
    static bool waitFor(const std::function<bool()>& done) {
        testui::pump();
        return testsupport::waitUntil(done, [] {
            testui::pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        });
    }
    void TearDown() override {
        spy.reset();
        testui::UiTest::TearDown();
    }
    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
};

TEST_F(MediaPlayerTest, TheStandinsVideoPlaysIntoTheWindowWithItsStates) {
    const std::string video = platform::handsetRoot() + "/cctv.ogv";
    ASSERT_EQ(std::system((std::string(KIVO_CCTV_VIDEO) + " '" + video + "' 2").c_str()), 0);
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start({"--cctv-video", video}));

    HWND host = makeHost();
    ASSERT_NE(host, nullptr);
    MediaPlayer* player = AtlAxGetControl(host);
    ASSERT_NE(player, nullptr);
    Recorder recorder;
    DWORD cookie = 0;
    ASSERT_TRUE(player->advise(&recorder, &cookie));
    player->putUiMode(L"none");
    player->putStretchToFit(true);
    // On a loaded machine the HTTP source can give up on a stream the stand-in is slow to serve; that is a
    // media error like any other, and the stream is played again once.
    bool shown = false;
    for (int attempt = 0; attempt < 2 && !shown; ++attempt) {
        recorder.events.clear();
        ASSERT_TRUE(player->putUrl(platform::fromUtf8("http://" + standin.host("/cctv/kangwon"))));
        player->play();
        shown = waitFor([&] { return player->framesShown() > 0 || recorder.saw("media error"); }) &&
                player->framesShown() > 0;
    }
    ASSERT_TRUE(shown) << ::testing::PrintToString(recorder.events);
    EXPECT_TRUE(recorder.saw("open 10"));
    EXPECT_TRUE(recorder.saw("open 13"));
    EXPECT_TRUE(recorder.saw("play 3"));
    // The picture fills the window: colour bars, not the black of an empty player.
    platform::ScreenImage shot = testui::screen();
    int bright = 0;
    for (int x = 10; x < 470; x += 40) {
        uint32_t p = shot.at(x, 56 + 100);
        bright += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 300 ? 1 : 0;
    }
    EXPECT_GT(bright, 4);
    // Played to its end: stopped.
    ASSERT_TRUE(waitFor([&] { return recorder.saw("play 1"); }));

    // A tap on the video is a click.
    HWND videoWindow = GetWindow(host, GW_CHILD);
    SendMessageW(videoWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    EXPECT_TRUE(recorder.saw("click 30,40"));

    // A stream the host does not have fails with a media error.
    recorder.events.clear();
    ASSERT_TRUE(player->putUrl(platform::fromUtf8("http://" + standin.host("/cctv/nowhere"))));
    player->play();
    ASSERT_TRUE(waitFor([&] { return recorder.saw("media error"); }));
    player->unadvise(cookie);
    DestroyWindow(host);
    testui::pump();
}

TEST_F(MediaPlayerTest, OnlyThePlayersClassIdMakesAControlAndBadAddressesAreRefused) {
    EXPECT_EQ(makeHost(L"{00000000-0000-0000-0000-000000000000}"), nullptr);
    HWND host = makeHost();
    ASSERT_NE(host, nullptr);
    MediaPlayer* player = AtlAxGetControl(host);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->putUrl(L""));
    EXPECT_FALSE(player->putUrl(L"not an address"));
    DestroyWindow(host);
    testui::pump();
    EXPECT_EQ(AtlAxGetControl(host), nullptr);
}

} // namespace
