// The tile client over scripted connections: the queue, its order and limits, the answers and their
// faults, the hand-over to the tile layer, and the fallback tiles of a neighbouring level.
#include "TileTestSupport.h"

using namespace tiletest;

NetResponse* tiletest::FakeConnection::makeResponse(int32_t status, const wchar_t* contentType) {
    NetResponse* r = new NetResponse();
    r->setStatusCode(status);
    r->setContentType(BasicString::create(contentType));
    return r;
}

namespace {

// The running requests' connections, in start order.
std::vector<FakeConnection*> running() {
    std::vector<FakeConnection*> out;
    for (FakeConnection* c : FakeConnection::all()) {
        if (c->target() && !c->cancelled()) {
            out.push_back(c);
        }
    }
    return out;
}

bool hasEntry(TileData* data, int column, int row, int level, int difference = 0) {
    for (int32_t i = 0; data && i < data->count(); ++i) {
        TileEntry* e = data->entryAt(i);
        if (e->info()->column() == column && e->info()->row() == row && e->info()->level() == level &&
            e->levelDifference() == difference) {
            return true;
        }
    }
    return false;
}

} // namespace

class TileClientTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        _client = new TileClient();
    }
    void TearDown() override {
        releaseAndClear(_client);
        TileTest::TearDown();
    }
    void update(MapViewpoint* v, MapViewpoint* reference = nullptr, bool keep = false) {
        pointCamera(v);
        TileCommand* command = TileCommand::create(v);
        command->setReferenceViewpoint(reference);
        command->setKeepRequests(keep);
        _client->update(command);
    }
    // Answers every running request with a tile until nothing is left.
    int drain() {
        int answered = 0;
        for (int guard = 0; guard < 100; ++guard) {
            _client->step();
            std::vector<FakeConnection*> r = running();
            if (r.empty()) {
                break;
            }
            for (FakeConnection* c : r) {
                c->answer(200, tileBody());
                ++answered;
            }
        }
        return answered;
    }
    TileClient* _client = nullptr;
};

TEST_F(TileClientTest, ColdStartAsksEachVisibleTileOnceCentreFirstFourAtATime) {
    update(MapCamera::instance()->displayed());
    ASSERT_EQ(_client->queuedCount(), 35);
    // The first delivery is the (empty) cached set, complete for every type.
    ASSERT_NE(host.last(), nullptr);
    EXPECT_TRUE(host.last()->replacesAll());
    EXPECT_EQ(host.last()->count(), 0);

    _client->step();
    ASSERT_EQ(running().size(), 4u);
    EXPECT_EQ(_client->runningCount(), 4);
    EXPECT_EQ(running()[0]->url(), L"http://127.0.0.1:9/tiles/map/L2/7947/3601.png");
    // Further steps start nothing while four run.
    _client->step();
    EXPECT_EQ(FakeConnection::all().size(), 4u);

    update(MapCamera::instance()->displayed()); // the same view again: no duplicates
    EXPECT_EQ(_client->requestCount(), 35);

    std::vector<std::wstring> urls;
    int answered = 0;
    for (int guard = 0; guard < 50 && answered < 35; ++guard) {
        _client->step();
        std::vector<FakeConnection*> r = running();
        EXPECT_LE(r.size(), 4u);
        for (FakeConnection* c : r) {
            urls.push_back(c->url());
            c->answer(200, tileBody());
            ++answered;
        }
    }
    EXPECT_EQ(answered, 35);
    std::sort(urls.begin(), urls.end());
    EXPECT_EQ(std::unique(urls.begin(), urls.end()), urls.end());
    EXPECT_EQ(MemoryCache::instance()->count(), 35);
    _client->step();
    EXPECT_FALSE(_client->isActive());
}

TEST_F(TileClientTest, HandOverAtTheSecondTileOrWhenIdle) {
    update(view(1.0f));
    _client->step();
    size_t before = host.deliveries.size();
    std::vector<FakeConnection*> r = running();
    r[0]->answer(200, tileBody());
    EXPECT_EQ(host.deliveries.size(), before);
    EXPECT_EQ(_client->received()->count(), 1);
    r[1]->answer(200, tileBody());
    ASSERT_EQ(host.deliveries.size(), before + 1);
    EXPECT_EQ(host.last()->count(), 2);
    EXPECT_FALSE(host.last()->isComplete());
    // The last tile of all goes at once.
    drain();
    EXPECT_EQ(_client->received()->count(), 0);
    EXPECT_EQ(_client->runningCount(), 0);
}

TEST_F(TileClientTest, LevelChangePrunesTheQueueUnlessKept) {
    update(view(1.0f));
    ASSERT_EQ(_client->requestCount(), 35);
    update(view(0.5f), nullptr, true);
    EXPECT_GT(_client->requestCount(), 35); // both levels queued
    update(view(0.5f));
    for (int i = 0; i < _client->requestCount(); ++i) {
        EXPECT_EQ(_client->requestAt(i)->tile()->level(), 1);
    }
}

TEST_F(TileClientTest, QueueCoversEveryTileOfALargeView) {
    // Just below fractional level 1.3 the level-1 tiles show 104 pixels wide: up to 6 x 9 of them.
    MapViewpoint* v = nullptr;
    int32_t visible = 0;
    for (float dx = 0; dx < 320 && visible <= 52; dx += 16) {
        for (float dy = 0; dy < 320 && visible <= 52; dy += 16) {
            v = view(0.409f, dx, dy);
            TileRange r = computeVisibleTileRange(v);
            visible = (r.endColumn - r.firstColumn) * (r.endRow - r.firstRow);
        }
    }
    ASSERT_EQ(v->getLevel(), 1);
    ASSERT_GT(visible, 52);
    update(v);
    EXPECT_EQ(_client->requestCount(), visible);
}

TEST_F(TileClientTest, QueueIsCappedAfterSorting) {
    // 70 requests of one level (two views kept in the queue); the plain update keeps the nearest 52.
    update(view(1.0f), nullptr, true);
    update(view(1.0f, 800, 0), nullptr, true);
    ASSERT_EQ(_client->requestCount(), 70);
    update(view(1.0f));
    ASSERT_EQ(_client->requestCount(), 52);
    EXPECT_EQ(_client->queuedCount(), 52);
    // The farthest went: the view's own tiles stay, the far column of the other view is gone.
    for (int i = 0; i < _client->requestCount(); ++i) {
        EXPECT_LT(_client->requestAt(i)->tile()->column(), 3608) << i;
    }
    EXPECT_EQ(_client->requestAt(0)->tile()->column(), 3601);
}

TEST_F(TileClientTest, EveryRunningRequestTimesOut) {
    update(view(1.0f));
    _client->step();
    std::vector<FakeConnection*> r = running();
    ASSERT_EQ(r.size(), 4u);
    // The centre tile answers; a request that is not first in the queue stalls with the others.
    r[0]->answer(200, tileBody());
    platform::advanceVirtualClock(5000);
    _client->step();
    ASSERT_EQ(running().size(), 4u);
    platform::advanceVirtualClock(5500);
    _client->step();
    for (FakeConnection* c : r) {
        if (c != r[0]) {
            EXPECT_TRUE(c->cancelled());
        }
    }
    // Their slots went to the next tiles at once.
    EXPECT_EQ(running().size(), 4u);
    EXPECT_EQ(_client->runningCount(), 4);
}

TEST_F(TileClientTest, TimeOutsAlsoWhenNothingWaits) {
    MapViewpoint* v = view(1.0f);
    update(v);
    drain();
    // One tile missing (evicted), asked again, and it hangs: nothing else waits.
    MemoryCache::instance()->setImage(key(3601, 7947, 0), nullptr, nullptr);
    update(v);
    _client->step();
    ASSERT_EQ(running().size(), 1u);
    platform::advanceVirtualClock(10001);
    _client->step();
    EXPECT_TRUE(FakeConnection::all().back()->cancelled());
    EXPECT_EQ(_client->requestCount(), 0);
    update(v); // asked again at the next update
    EXPECT_EQ(_client->requestCount(), 1);
}

TEST_F(TileClientTest, ARefusedStartKeepsItsSlotFree) {
    update(view(1.0f));
    FakeConnection::refuse() = true;
    _client->step();
    EXPECT_EQ(_client->runningCount(), 0);
    EXPECT_EQ(_client->queuedCount(), 35);
    // A refusing pool is asked once per step, not once per waiting tile.
    EXPECT_EQ(FakeConnection::all().size(), 1u);
    FakeConnection::refuse() = false;
    _client->step();
    EXPECT_EQ(_client->runningCount(), 4);
    EXPECT_EQ(_client->runningCount() + _client->queuedCount(), _client->requestCount());
}

TEST_F(TileClientTest, ATileWithoutUrlHoldsUpNoOther) {
    // An unknown base-map kind has no URL: its tiles never start, and the traffic tiles behind them do.
    host.subType = 7;
    host.layers = {kMapTypeBase, kMapTypeTraffic};
    update(view(1.0f));
    _client->step();
    ASSERT_EQ(running().size(), 4u);
    for (FakeConnection* c : running()) {
        EXPECT_NE(c->url().find(L"/tiles/traffic/"), std::wstring::npos);
    }
    EXPECT_EQ(_client->runningCount() + _client->queuedCount(), _client->requestCount());
}

namespace {

struct AnswerCase {
    const char* what;
    int32_t status;
    std::string body;
    const wchar_t* type;
    bool delivered;
    int32_t loadStatus; // of the delivered image
    bool cached;
};

} // namespace

TEST_F(TileClientTest, AnswersAndTheirFaults) {
    const AnswerCase cases[] = {
        {"tile", 200, tileBody(), L"image/png", true, kTileLoaded, true},
        {"not found", 404, "<html>no</html>", L"text/html", true, kTileNotFound, true},
        {"not found, empty body", 404, "", L"text/html", true, kTileNotFound, true},
        {"server error: asked again later", 500, "<html>oops</html>", L"text/html", true, kTileFailed, false},
        {"server error, empty body", 503, "", L"text/plain", true, kTileFailed, false},
        {"tiny body: asked again later", 200, "1234567", L"image/png", true, kTileFailed, false},
        {"empty 200", 200, "", L"image/png", true, kTileFailed, false},
        {"unexpected type: bytes used", 200, tileBody(), L"application/octet-stream", true, kTileLoaded,
         true},
        {"no Content-Type: bytes used", 0, tileBody(), nullptr, true, kTileLoaded, true},
        {"no Content-Type, tiny body", 0, "12", nullptr, true, kTileFailed, false},
        {"not modified", 304, "", L"image/png", false, 0, false},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryCache::instance()->clear();
        releaseAndClear(_client);
        _client = new TileClient();
        host.clear();
        FakeConnection::clearAll();
        update(view(1.0f));
        _client->step();
        std::vector<FakeConnection*> r = running();
        ASSERT_EQ(r.size(), 4u);
        size_t before = host.deliveries.size();
        r[0]->answer(c.status, c.body, c.type);
        r[1]->answer(200, tileBody()); // the hand-over comes with the second tile
        std::wstring first = key(3601, 7947, 0);
        bool delivered = false;
        for (size_t i = before; i < host.deliveries.size(); ++i) {
            TileData* d = host.deliveries[i];
            for (int32_t k = 0; k < d->count(); ++k) {
                if (d->entryAt(k)->info()->fileNameText() == first) {
                    delivered = true;
                    EXPECT_EQ(d->entryAt(k)->image()->loadStatus(), c.loadStatus);
                }
            }
        }
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(MemoryCache::instance()->contains(first), c.cached);
        // Whatever the answer, loading goes on.
        EXPECT_EQ(_client->runningCount(), 2);
        _client->step();
        EXPECT_EQ(_client->runningCount(), 4);
    }
}

TEST_F(TileClientTest, ANetworkErrorIsAskedAgainAtTheNextUpdate) {
    MapViewpoint* v = view(1.0f);
    update(v);
    _client->step();
    running()[0]->fail();
    EXPECT_EQ(_client->runningCount(), 3);
    EXPECT_EQ(_client->requestCount(), 34);
    update(v);
    EXPECT_EQ(_client->requestCount(), 35);
}

TEST_F(TileClientTest, OverlayLayersAndTheirFilters) {
    host.layers = {kMapTypeBase, kMapTypeTraffic};
    update(view(1.0f));
    EXPECT_EQ(_client->requestCount(), 70);
    // At equal distance the base map goes first.
    EXPECT_EQ(_client->requestAt(0)->tile()->mapType(), kMapTypeBase);
    EXPECT_EQ(_client->requestAt(1)->tile()->mapType(), kMapTypeBase);
    host.layers = {kMapTypeBase, kMapTypePanorama};
    update(view(1.0f / 64)); // level 6: no coverage tiles
    for (int i = 0; i < _client->requestCount(); ++i) {
        EXPECT_NE(_client->requestAt(i)->tile()->mapType(), kMapTypePanorama);
    }
}

TEST_F(TileClientTest, FallbackTilesOfTheNeighbouringLevels) {
    // Zoomed in by one level from level 1 (d = -1): each cached parent once, in front of the exact tiles.
    MapViewpoint* coarse = view(0.5f);
    MapViewpoint* fine = view(1.0f);
    TileRange cr = computeVisibleTileRange(coarse);
    for (int32_t row = cr.firstRow; row < cr.endRow; ++row) {
        for (int32_t column = cr.firstColumn; column < cr.endColumn; ++column) {
            cacheTile(column, row, 1);
        }
    }
    cacheTile(3601, 7947, 0);
    update(fine, coarse);
    TileData* d = host.last();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(hasEntry(d, 3601 >> 1, 7947 >> 1, 1, -1));
    EXPECT_EQ(d->entryAt(d->count() - 1)->levelDifference(), 0); // the exact tile comes last
    int parents = 0;
    for (int32_t i = 0; i < d->count(); ++i) {
        parents += d->entryAt(i)->levelDifference() == -1;
    }
    EXPECT_EQ(parents, 3 * 4); // 35 level-0 tiles lie under 3 x 4 parents
    // Zoomed out by two levels (d = 2): up to 16 cached children per missing tile, after the exact ones.
    MemoryCache::instance()->clear();
    TileRange fr = computeVisibleTileRange(fine);
    for (int32_t row = fr.firstRow; row < fr.endRow; ++row) {
        for (int32_t column = fr.firstColumn; column < fr.endColumn; ++column) {
            cacheTile(column, row, 0);
        }
    }
    update(view(0.25f), fine);
    int children = 0;
    for (int32_t i = 0; i < host.last()->count(); ++i) {
        children += host.last()->entryAt(i)->levelDifference() == 2;
    }
    EXPECT_EQ(children, 35);
    // Three levels apart: none.
    update(view(0.125f), fine);
    EXPECT_EQ(host.last()->count(), 0);
}

TEST_F(TileClientTest, FallbackParentsWestOfTheOrigin) {
    // The view centre 100 units west of the grid's origin: level-0 columns -3..1 under parents -2..0.
    float dx = -(kDefaultCenterX + 75000) - 100;
    MapViewpoint* coarse = view(0.5f, dx, 0);
    MapViewpoint* fine = view(1.0f, dx, 0);
    for (int32_t column : {-2, -1, 0}) {
        cacheTile(column, 7947 >> 1, 1);
    }
    update(fine, coarse);
    TileData* d = host.last();
    // Truncating -3 / 2 and -1 / 2 towards zero would never name parent -2.
    EXPECT_TRUE(hasEntry(d, -2, 7947 >> 1, 1, -1));
    EXPECT_TRUE(hasEntry(d, -1, 7947 >> 1, 1, -1));
    EXPECT_TRUE(hasEntry(d, 0, 7947 >> 1, 1, -1));
    EXPECT_EQ(d->count(), 3);
}

TEST_F(TileClientTest, RefreshWithCacheMakesNoRequests) {
    cacheTile(3601, 7947, 0);
    TileClient* temporary = new TileClient();
    TileCommand* command = TileCommand::create(view(1.0f));
    temporary->refreshWithCache(command);
    temporary->release();
    EXPECT_TRUE(FakeConnection::all().empty());
    ASSERT_NE(host.last(), nullptr);
    EXPECT_EQ(host.last()->count(), 1);
    EXPECT_EQ(host.last()->entryAt(0)->source(), kTileSourceMemory);
}
