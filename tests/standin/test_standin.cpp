// The stand-in program as later tests use it: started on a free port, fetched from, faulted, stopped.
#include "Images.h"
#include "standin/StandinProcess.h"
#include "standin/TileColor.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace kivo::standin;
using harness::HttpReply;
using harness::StandinProcess;

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST(TileColorFormula, DecodesBackThroughLossyChannels) {
    struct Case {
        TileKind kind;
        int level, column, row;
    };
    // The cases include negative columns and a column and row of one digit, so the code has to
    // cope with tile numbers on both sides of zero.
    const Case cases[] = {{TileKind::Map, 2, 3601, 7947},      {TileKind::Aerial, 13, -1, 0},
                          {TileKind::Hybrid, 4, -1875, 18462}, {TileKind::Traffic, 3, 3, 4},
                          {TileKind::Coverage, 7, -59, 576},   {TileKind::PanoramaTile, 0, 7, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.kind) << " L" << c.level << " " << c.column << "," << c.row);
        const TileColor color = tileColor(c.kind, c.level, c.column, c.row);
        const TileCode want = tileCode(c.kind, c.level, c.column, c.row);
        EXPECT_EQ(decodeTileColor(color.r, color.g, color.b), want);
        // JPEG rounding error, and an RGB565 texture expanded back by bit replication.
        EXPECT_EQ(decodeTileColor(color.r + 3, color.g - 4, color.b + 3), want);
        // RGB565 keeps 5, 6 and 5 bits, and expanding copies the top bits into the gap. A red of
        // 200 becomes 25 and comes back as 206; a green of 200 becomes 50 and comes back as 203.
        // Decoding must absorb such shifts.
        const int r5 = color.r >> 3, g6 = color.g >> 2, b5 = color.b >> 3;
        EXPECT_EQ(decodeTileColor(r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2), want);
        // Neighbours in every direction look different.
        EXPECT_NE(tileColor(c.kind, c.level, c.column + 1, c.row), color);
        // The colours themselves are compared here, not their codes, so two adjacent tiles, levels
        // or kinds can be told apart by looking at the screen.
        EXPECT_NE(tileColor(c.kind, c.level, c.column, c.row + 1), color);
        EXPECT_NE(tileColor(c.kind, c.level + 1, c.column, c.row), color);
        EXPECT_NE(tileColor(TileKind::Map, c.level, c.column, c.row),
                  tileColor(TileKind::Aerial, c.level, c.column, c.row));
    }
}

// The fixture starts one process for the whole suite, which saves a start per test but makes the
// tests share its fault rules and its log. Several tests count the log's entries or read them by
// index from zero, so they depend on the reset before each test leaving the log empty.
class Standin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(standin().start()); }
    static void TearDownTestSuite() { EXPECT_EQ(standin().stop(), 0); }
    void SetUp() override {
        // A process that ended during an earlier test stops the next one here, with a clear cause,
        // before its requests fail one by one.
        ASSERT_TRUE(standin().running());
        ASSERT_TRUE(standin().reset());
    }
    static StandinProcess& standin() {
        // The process object is made on first use and lives until the program exits, so the static
        // suite functions and the test bodies reach the same one.
        static StandinProcess process;
        return process;
    }
};

Image decode(const HttpReply& r) {
    // A JPEG is known by its header or by its first two bytes, FF D8, so an answer with a missing
    // or wrong type can still be read. Anything else is tried as PNG.
    return r.header("Content-Type") == "image/jpeg" || r.body.starts_with("\xff\xd8") ? decodeJpeg(r.body)
                                                                                      : decodePng(r.body);
}

TEST_F(Standin, ServesEveryTileKindInItsFormulaColour) {
    struct Case {
        const char* target;
        const char* type;
        TileKind kind;
        int level, column, row, width, height;
    };
    // The targets name the row before the column, while Case holds the column first: L2/7947/3601
    // is column 3601, row 7947. Swapping them would still fetch a tile but decode to another code.
    const Case cases[] = {
        {"/tiles/map/L2/7947/3601.png", "image/png", TileKind::Map, 2, 3601, 7947, 128, 128},
        {"/tiles/aerial/L2/7/0.jpg", "image/jpeg", TileKind::Aerial, 2, 0, 7, 128, 128},
        {"/tiles/hybrid/L4/100/-5.jpg", "image/jpeg", TileKind::Hybrid, 4, -5, 100, 128, 128},
        {"/tiles/traffic/map/mapdata/mobile/L3/4/3.png", "image/png", TileKind::Traffic, 3, 3, 4, 128, 128},
        {"/tiles/coverage/L7/576/-59.png", "image/png", TileKind::Coverage, 7, -59, 576, 128, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const HttpReply r = standin().get(c.target);
        ASSERT_EQ(r.status, 200);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.header("Content-Type"), c.type);
        const Image image = decode(r);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        const std::uint8_t* mid = image.at(c.width / 2, c.height / 2);
        // The pixel is decoded back to its tile code and not compared as a colour, because JPEG
        // may shift the channels by a few steps.
        EXPECT_EQ(decodeTileColor(mid[0], mid[1], mid[2]), tileCode(c.kind, c.level, c.column, c.row));
        if (image.channels == 4) {
            EXPECT_EQ(mid[3], 255);
            // An overlay is opaque in the middle but transparent in its corner, while the other
            // kinds are opaque in both places. Images without an alpha channel skip this check.
            EXPECT_EQ(image.at(0, 0)[3], isOverlay(c.kind) ? 0 : 255);
        }
    }
    // These cover a file type that does not belong to the kind, levels outside the range, a
    // traffic path without its middle part, a panorama tile number past the 32 cells (8 by 4), a
    // column or row that is not a number, and an unknown path.
    for (const char* wrong : {"/tiles/map/L2/1/2.jpg", "/tiles/aerial/L2/1/2.png", "/tiles/map/L1/1/2.png",
                              "/tiles/map/L14/1/2.png", "/tiles/traffic/L3/4/3.png", "/pano0/a/P/P_33.jpg",
                              "/tiles/map/L2/x/2.png", "/nowhere"}) {
        EXPECT_EQ(standin().get(wrong).status, 404) << wrong;
    }
}

// The panorama hosts draw one scene per photograph: the thumbnail is the whole of it (sky above, ground
// below), tile n its cell (n mod 8, n div 8) at four times the resolution, with a border and its number.
TEST_F(Standin, PanoramaImagesShowOneSceneCutIntoTiles) {
    const HttpReply thumbReply = standin().get("/pano/p/0905/PN0003.jpg");
    ASSERT_EQ(thumbReply.status, 200);
    EXPECT_EQ(thumbReply.header("Content-Type"), "image/jpeg");
    const Image thumb = decode(thumbReply);
    ASSERT_EQ(thumb.width, 512);
    ASSERT_EQ(thumb.height, 256);
    EXPECT_GT(thumb.at(10, 2)[2], 180);                         // blue overhead
    EXPECT_LT(thumb.at(10, 250)[2], thumb.at(10, 250)[0] + 40); // no sky underfoot
    // The number in the file name counts from one, so 06 is tile n = 5, which lies in cell (5 mod
    // 8, 5 div 8) = (5, 0).
    const HttpReply tileReply = standin().get("/pano1/p/0905/PN0003/PN0003_06.jpg");
    ASSERT_EQ(tileReply.status, 200);
    const Image tile = decode(tileReply);
    ASSERT_EQ(tile.width, 256);
    ASSERT_EQ(tile.height, 256);
    // Its border is yellow; away from border and number it matches the thumbnail's cell (5, 0).
    EXPECT_GT(tile.at(0, 100)[0], 200);
    EXPECT_LT(tile.at(0, 100)[2], 80);
    for (int c = 0; c < 3; ++c) {
        // A tile of 256 pixels covers 64 thumbnail pixels, so its pixel (20, 20) falls on (5 * 64
        // + 20 / 4, 20 / 4) = (325, 5). The tolerance of 24 leaves room for the change of scale
        // and for JPEG loss.
        EXPECT_NEAR(tile.at(20, 20)[c], thumb.at(5 * 64 + 5, 5)[c], 24) << c;
    }
    // Another photograph is another scene; the same one is the same bytes.
    EXPECT_EQ(standin().get("/pano/p/0905/PN0003.jpg").body, thumbReply.body);
    EXPECT_NE(standin().get("/pano/p/0905/PN0004.jpg").body, thumbReply.body);
    // Faults for the viewer: a wrong size, and a file past its 512 KiB buffer.
    const Image wrong = decode(standin().get("/pano2/p/0905/PN0003/PN0003_07.jpg?fault=oversized:300"));
    EXPECT_EQ(wrong.width, 300);
    // 512 KiB are 524288 bytes, so a body of at least 600000 is certain to pass the limit.
    EXPECT_GE(standin().get("/pano/p/0905/PN0003.jpg?fault=pad:600000").body.size(), 600000u);
}

TEST_F(Standin, FaultSwitchesByQuery) {
    const std::string tile = "/tiles/map/L2/7947/3601.png";
    // The size of the tile without a fault is the measure for the truncated and the corrupted
    // answer. This works because the same tile is drawn with the same size each time.
    const std::size_t tileSize = standin().get(tile).body.size();
    struct Case {
        const char* fault;
        std::function<void(const HttpReply&)> check;
    };
    const Case cases[] = {
        {"status-empty:404",
         [](const HttpReply& r) {
             EXPECT_EQ(r.status, 404);
             EXPECT_EQ(r.contentLength, 0);
             EXPECT_TRUE(r.body.empty());
         }},
        {"status:404",
         [](const HttpReply& r) {
             EXPECT_EQ(r.status, 404);
             EXPECT_FALSE(r.body.empty());
             EXPECT_TRUE(r.complete);
         }},
        {"status:500", [](const HttpReply& r) { EXPECT_EQ(r.status, 500); }},
        {"truncate",
         [&](const HttpReply& r) {
             EXPECT_EQ(r.status, 200);
             // The header still promises the whole tile while half of it arrives. The reply is
             // therefore incomplete, and as it has not timed out, the server must have closed the
             // connection.
             EXPECT_EQ(r.contentLength, static_cast<long long>(tileSize));
             EXPECT_EQ(r.body.size(), tileSize / 2);
             EXPECT_FALSE(r.complete);
             EXPECT_FALSE(r.timedOut);
         }},
        {"no-content-type",
         [](const HttpReply& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_FALSE(r.hasHeader("Content-Type"));
             EXPECT_TRUE(r.complete);
             EXPECT_EQ(decodePng(r.body).width, 128);
         }},
        {"short:5",
         [](const HttpReply& r) {
             EXPECT_EQ(r.status, 200);
             // The length is given explicitly, so the comparison covers exactly the first five
             // bytes of the PNG signature.
             EXPECT_EQ(r.body, std::string("\x89PNG\r", 5));
         }},
        {"empty",
         [](const HttpReply& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.header("Content-Type"), "image/png");
             EXPECT_EQ(r.contentLength, 0);
         }},
        {"html", [](const HttpReply& r) { EXPECT_EQ(r.header("Content-Type"), "text/html"); }},
        {"huge-length",
         [](const HttpReply& r) {
             // 3000000000 is above 2147483647, the largest 32-bit signed value, so a client that
             // keeps the length in an int cannot hold it.
             EXPECT_EQ(r.contentLength, 3000000000LL);
             EXPECT_FALSE(r.complete);
             EXPECT_FALSE(r.timedOut);
         }},
        {"corrupt",
         [&](const HttpReply& r) {
             EXPECT_EQ(r.status, 200);
             EXPECT_EQ(r.body.size(), tileSize);
             EXPECT_TRUE(r.body.starts_with("\x89PNG"));
             // The signature and the size are intact, so the damage shows only on decoding, where
             // a width of 0 means failure.
             EXPECT_EQ(decodePng(r.body).width, 0);
         }},
        {"oversized", [](const HttpReply& r) { EXPECT_EQ(decodePng(r.body).width, 2048); }},
        {"close",
         [](const HttpReply& r) {
             EXPECT_TRUE(r.connected);
             // Status 0 with a connection made means that no status line came back before the
             // close.
             EXPECT_EQ(r.status, 0);
             EXPECT_FALSE(r.timedOut);
         }},
        {"nonsense", [](const HttpReply& r) { EXPECT_EQ(r.status, 400); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        c.check(standin().get(tile + "?fault=" + c.fault));
    }
    // A corrupt JPEG fails to decode as well.
    EXPECT_EQ(decodeJpeg(standin().get("/tiles/aerial/L2/7/0.jpg?fault=corrupt").body).width, 0);
}

TEST_F(Standin, DelaysAndHangsAreBounded) {
    auto start = Clock::now();
    HttpReply r = standin().get("/tiles/map/L2/1/1.png?fault=latency:300");
    EXPECT_GE(msSince(start), 300);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.complete);

    // A hang answers nothing and cuts the connection once its bound has passed.
    start = Clock::now();
    r = standin().get("/tiles/map/L2/1/1.png?fault=hang:300");
    EXPECT_GE(msSince(start), 300);
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.timedOut);

    // A client that gives up ends the hang long before its bound.
    r = standin().get("/tiles/map/L2/1/1.png?fault=hang:60000", {}, 200);
    EXPECT_TRUE(r.timedOut);
    // Starting from 1 makes the loop ask at least once. It gives up after 10 seconds, well before
    // the hang's 60, so reaching zero shows that the server noticed the client leave and did not
    // just wait out the bound.
    int inFlight = 1;
    for (start = Clock::now(); inFlight != 0 && msSince(start) < 10000;) {
        inFlight = standin().log().inFlight;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(inFlight, 0);
}

TEST_F(Standin, ControlRuleFaultsTheNextRequests) {
    // The rule faults the next two requests whose path matches. The refused rule after it must
    // leave this one in place, as the 500 that follows shows, and the aerial request must not use
    // up one of the two.
    ASSERT_TRUE(standin().setFault("/tiles/map/*", "status:500", 2));
    EXPECT_FALSE(standin().setFault("/tiles/map/*", "nonsense"));
    EXPECT_EQ(standin().get("/tiles/map/L2/1/1.png").status, 500);
    EXPECT_EQ(standin().get("/tiles/aerial/L2/1/1.jpg").status, 200); // another path
    EXPECT_EQ(standin().get("/tiles/map/L3/1/1.png").status, 500);
    EXPECT_EQ(standin().get("/tiles/map/L2/1/1.png").status, 200); // used up

    // A count of 0 means no limit: the rule holds for all three requests below and ends when the
    // faults are cleared.
    ASSERT_TRUE(standin().setFault("/tiles/*", "status-empty:404", 0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(standin().get("/tiles/hybrid/L2/1/1.jpg").status, 404);
    }
    ASSERT_TRUE(standin().clearFaults());
    EXPECT_EQ(standin().get("/tiles/hybrid/L2/1/1.jpg").status, 200);

    const auto log = standin().log();
    // Four requests under the first rule, three under the second and one after clearing make 8.
    // Setting and clearing rules adds nothing to the log.
    ASSERT_EQ(log.requests.size(), 8u);
    EXPECT_EQ(log.requests[0].fault, "status:500");
    EXPECT_EQ(log.requests[1].fault, "");
}

TEST_F(Standin, LogKeepsOrderHeadersAndDuplicates) {
    const std::string a = "/tiles/map/L2/7947/3601.png", b = "/tiles/traffic/map/mapdata/mobile/L3/4/3.png";
    standin().get(a, {{"Cookie", "session=abc; lang=ko"}});
    standin().get(b);
    standin().get(a);
    const auto log = standin().log();
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(log.targets(), (std::vector<std::string>{a, b, a})); // control requests are not logged
    EXPECT_EQ(log.requests[0].header("Cookie"), "session=abc; lang=ko");
    EXPECT_FALSE(log.requests[1].hasHeader("Cookie"));
    // The HTTP library may put REMOTE_ADDR among a request's headers itself. The client never sent
    // it, so the log must not show it.
    EXPECT_FALSE(log.requests[0].hasHeader("REMOTE_ADDR"));
    EXPECT_EQ(log.requests[0].header("Host"), standin().host());
    ASSERT_EQ(log.duplicates.size(), 1u);
    EXPECT_EQ(log.duplicates[0], std::make_pair(2, "GET " + a));
    EXPECT_EQ(log.peak, 1);
}

TEST_F(Standin, LogCountsPeakConcurrency) {
    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i) {
        // The delay of 800 ms keeps the three requests open long enough to overlap. i is captured
        // by value because the loop changes it while the threads run.
        clients.emplace_back(
            [i] { standin().get("/tiles/map/L2/1/" + std::to_string(i) + ".png?fault=latency:800"); });
    }
    for (auto& t : clients) {
        t.join();
    }
    // This request starts after the three have been joined, so it adds to the log but must leave
    // the peak at 3 and not raise it to 4.
    standin().get("/tiles/map/L2/1/9.png");
    const auto log = standin().log();
    EXPECT_EQ(log.peak, 3);
    EXPECT_EQ(log.inFlight, 0);
    EXPECT_EQ(log.requests.size(), 4u);
}

TEST_F(Standin, EchoesCookiesAndSetsThem) {
    HttpReply r = standin().get("/http/echo", {{"Cookie", "a=1; b=2"}});
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("header Cookie: a=1; b=2\n"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find("cookie a=1\ncookie b=2\n"), std::string::npos) << r.body;
    EXPECT_EQ(r.body.find("REMOTE_"), std::string::npos) << r.body;

    r = standin().get("/http/set-cookie?a=1&b=2");
    ASSERT_EQ(r.status, 200);
    std::vector<std::string> cookies;
    // Two headers share the name Set-Cookie, so the test walks the whole list; a lookup by name
    // that gives one value would miss the other.
    for (const auto& [name, value] : r.headers) {
        if (name == "Set-Cookie") {
            cookies.push_back(value);
        }
    }
    EXPECT_EQ(cookies, (std::vector<std::string>{"a=1; Path=/", "b=2; Path=/"}));
    // A value that would smuggle attributes or header lines is refused.
    EXPECT_EQ(standin().get("/http/set-cookie?a=1%3B%20Domain%3Devil").status, 400);
    EXPECT_EQ(standin().get("/http/set-cookie?a=1%0D%0AX-Evil:%201").status, 400);
}

TEST(StandinShutdown, QuitEndpointAndSignalStopCleanly) {
    StandinProcess quitting;
    ASSERT_TRUE(quitting.start());
    EXPECT_EQ(quitting.get("/control/quit").status, 200);
    EXPECT_EQ(quitting.wait(), 0);

    // A stop while a request hangs still ends cleanly, long before the hang's bound.
    StandinProcess signalled;
    ASSERT_TRUE(signalled.start());
    HttpReply hung;
    std::thread client([&] { hung = signalled.get("/tiles/map/L2/1/1.png?fault=hang:60000", {}, 30000); });
    // The stop must come while the request hangs, so the test waits until the log shows it in
    // flight. Stopping earlier could end the process before the client had connected.
    for (auto start = Clock::now(); signalled.log().inFlight == 0 && msSince(start) < 5000;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(signalled.stop(), 0);
    // The client thread writes hung, so it has to be joined before the reply is read.
    client.join();
    EXPECT_EQ(hung.status, 0);
    // The client allowed 30 seconds; no time-out and status 0 mean that the stopping server cut
    // the connection.
    EXPECT_FALSE(hung.timedOut);
}

// A test program that dies without its destructors (killed by its time-out, a crash) takes its stand-in
// along: a stand-in left running would hold the test runner's output open.
TEST(StandinShutdown, TheStandinEndsWithTheProgramThatStartedIt) {
    int ports[2];
    ASSERT_EQ(::pipe(ports), 0);
    const pid_t helper = ::fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
        ::close(ports[0]);
        StandinProcess standin;
        const int port = standin.start() ? standin.port() : -1;
        // The port goes through the pipe as the raw bytes of an int, which works because both ends
        // are the same program. A failed start is sent as -1, so the reader need not wait for its
        // time-out.
        if (::write(ports[1], &port, sizeof port) != sizeof port) {
            ::_exit(1);
        }
        // The helper must not return from here, or it would carry on with the remaining tests as a
        // second test runner.
        for (;;) {
            ::pause(); // until killed
        }
    }
    ::close(ports[1]);
    int port = -1;
    pollfd p{ports[0], POLLIN, 0};
    // poll limits the wait to 20 seconds. On a time-out port keeps its -1, and a short read sets
    // it back to -1.
    if (::poll(&p, 1, 20000) == 1 && ::read(ports[0], &port, sizeof port) != sizeof port) {
        port = -1;
    }
    ::close(ports[0]);
    ::kill(helper, SIGKILL);
    ::waitpid(helper, nullptr, 0);
    // The check waits until the helper has been killed and reaped, so a failure here leaves no
    // helper behind. SIGKILL cannot be caught, which means that none of the helper's destructors
    // run.
    ASSERT_GT(port, 0);

    // A successful connect shows that something still listens on the port. A fresh socket is used
    // for each attempt and closed again at once.
    auto listening = [port] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return connected;
    };
    for (auto start = Clock::now(); listening() && msSince(start) < 20000;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(listening()) << "the stand-in outlived the program that started it";
}

} // namespace
