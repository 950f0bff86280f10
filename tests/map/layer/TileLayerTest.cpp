// The tile layer's merge rules and texture budget, the layer registry, and the animation renderer.
#include <cstdio>

#include "TileTestSupport.h"
#include "map/anim/Animation.h"
#include "map/graphics/GraphicsContext.h"
#include "map/layer/LayerRegistry.h"
#include "map/layer/MapAnimationRenderer.h"
#include "map/layer/TileLayer.h"
#include "platform/console.h"

using namespace tiletest;

namespace {

// Checks how the tile layer merges incoming tile sets into its ordered list, how it spends its
// texture budget and what it draws for a tile without a usable image. entry() and dataOf() build
// the input, setTileData() takes it in, onBeforeDraw() generates textures and drops entries, and
// order() turns the list into text for comparison. The fixture also resets the shared layer
// registry, whose base sub type decides which base tiles an increment may add. Last, a recording
// graphics context turns the animation renderer's transform calls into a string.
TileEntry* entry(int column, int row, int level, int type = kMapTypeBase, int sub = kSubTypeMap,
                 int32_t loadStatus = kTileLoaded) {
    TileEntry* e = TileEntry::create();
    e->setInfo(TileInfo::create({column, row, level}, type, sub));
    // A loaded tile carries 16 zero bytes as its data; with another status the image holds just
    // that status.
    if (loadStatus == kTileLoaded) {
        e->setImage(TileImage::create(BasicData::create(new uint8_t[16](), 16)));
    } else {
        e->setImage(TileImage::createWithStatus(loadStatus));
    }
    return e;
}

// The defaults describe an increment. With complete set, type 0 stands for a set of all types,
// while 200 limits the replacement to traffic entries.
TileData* dataOf(std::initializer_list<TileEntry*> entries, bool complete = false, int32_t type = 0) {
    TileData* d = TileData::create();
    for (TileEntry* e : entries) {
        d->add(e);
    }
    d->setComplete(complete);
    d->setMapType(type);
    return d;
}

// "column/type" of every entry in drawing order.
std::string order(const TileLayer& layer) {
    std::string s;
    for (int i = 0; i < layer.count(); ++i) {
        TileInfo* info = layer.entryAt(i)->info();
        s += (s.empty() ? "" : " ") + std::to_string(info->column()) + "/" + std::to_string(info->mapType());
    }
    return s;
}

} // namespace

class TileLayerTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        // The registry is shared between tests, so leftovers go first; the default is then the
        // plain map as base and no overlay.
        LayerRegistry::instance()->resetForTest();
        LayerRegistry::instance()->setDefault();
    }
    void TearDown() override {
        // The entries are dropped while the base fixture's surroundings still exist, since the
        // member itself is destroyed only after TearDown.
        _layer.clear();
        LayerRegistry::instance()->resetForTest();
        TileTest::TearDown();
    }
    TileLayer _layer;
};

TEST_F(TileLayerTest, MergeRules) {
    // A complete set of every type replaces the list, fallback tiles of other levels included.
    _layer.setTileData(dataOf({entry(1, 0, 0), entry(1, 0, 1), entry(2, 0, 0, kMapTypeTraffic)}, true, 0),
                       kSubTypeMap);
    EXPECT_EQ(order(_layer), "1/100 1/100 2/200");
    // A complete set of traffic replaces the traffic entries only, at the displayed level.
    _layer.setTileData(dataOf({entry(3, 0, 0, kMapTypeTraffic), entry(4, 0, 1, kMapTypeTraffic)}, true, 200),
                       kSubTypeMap);
    EXPECT_EQ(order(_layer), "1/100 1/100 3/200");
    // An increment of another level changes nothing.
    _layer.setTileData(dataOf({entry(7, 0, 2)}), kSubTypeMap);
    EXPECT_EQ(order(_layer), "1/100 1/100 3/200");
    // A tile that comes again replaces its predecessor; without a same-position group it goes last.
    _layer.setTileData(dataOf({entry(1, 0, 0, kMapTypeBase, kSubTypeMap)}), kSubTypeMap);
    // The leading 1/100 is the tile of level 1. The one of level 0 was removed and its successor
    // appended behind the traffic tile.
    EXPECT_EQ(order(_layer), "1/100 3/200 1/100");
    // A base tile of another kind than the registry's removes its equal predecessor but is not shown.
    _layer.setTileData(dataOf({entry(5, 0, 0, kMapTypeBase, kSubTypeAerial), entry(6, 0, 0)}, true, 0),
                       kSubTypeMap);
    // A complete set is taken over without the sub type check, so the aerial tile 5 is listed
    // although the registry's base is the plain map.
    EXPECT_EQ(order(_layer), "5/100 6/100");
    _layer.setTileData(dataOf({entry(5, 0, 0, kMapTypeBase, kSubTypeAerial)}), kSubTypeMap);
    EXPECT_EQ(order(_layer), "6/100");
}

TEST_F(TileLayerTest, EntriesOfOnePositionStayTogether) {
    _layer.setTileData(dataOf({entry(1, 0, 0), entry(2, 0, 0)}), kSubTypeMap);
    // Starting from 1/100 2/100, the panorama tile lands behind 1/100, then the traffic tile goes
    // between the two by its lower type. Column 3 has no group yet and goes to the end.
    _layer.insertSorted(entry(1, 0, 0, kMapTypePanorama));
    _layer.insertSorted(entry(1, 0, 0, kMapTypeTraffic));
    _layer.insertSorted(entry(3, 0, 0, kMapTypeTraffic));
    EXPECT_EQ(order(_layer), "1/100 1/200 1/300 2/100 3/200");
}

// The replacement gets its texture inside setTileData(), with no onBeforeDraw() call, so the
// position does not go blank for a frame.
TEST_F(TileLayerTest, AReplacedTileIsGeneratedAtOnce) {
    _layer.setTileData(dataOf({entry(1, 0, 0)}), kSubTypeMap);
    TileEntry* replacement = entry(1, 0, 0);
    _layer.setTileData(dataOf({replacement}), kSubTypeMap);
    EXPECT_TRUE(replacement->image()->isGenerated());
    EXPECT_EQ(_layer.count(), 1);
}

TEST_F(TileLayerTest, OneTextureAFrameOutsideTheBudget) {
    _layer.setTileData(dataOf({entry(1, 0, 0), entry(2, 0, 0), entry(3, 0, 0)}, true), kSubTypeMap);
    // Outside a draw-loop tick the budget allows the first unit only.
    _layer.onBeforeDraw();
    EXPECT_EQ(FakeBuilder::builds(), 1);
    _layer.onBeforeDraw();
    EXPECT_EQ(FakeBuilder::builds(), 2);
    // Textures are built in list order: two frames served the first two tiles, and the third still
    // waits.
    EXPECT_TRUE(_layer.entryAt(0)->image()->isGenerated());
    EXPECT_TRUE(_layer.entryAt(1)->image()->isGenerated());
    EXPECT_FALSE(_layer.entryAt(2)->image()->isGenerated());
}

TEST_F(TileLayerTest, BeforeDrawDropsOverlaysOfOtherLevels) {
    _layer.setTileData(dataOf({entry(1, 0, 0), entry(2, 0, 1), entry(3, 0, 1, kMapTypeTraffic)}, true),
                       kSubTypeMap);
    // With one texture built per frame, three frames leave room for all three entries.
    for (int frame = 0; frame < 3; ++frame) {
        _layer.onBeforeDraw();
    }
    // The fallback base tile of level 1 stays; the traffic tile of level 1 goes.
    EXPECT_EQ(order(_layer), "1/100 2/100");
}

// A base tile that was not found and one that failed share the same placeholder drawable; a
// missing traffic tile gets none, so the base below stays visible.
TEST_F(TileLayerTest, PlaceholderForBaseTilesThatCouldNotLoad) {
    TileEntry* missingBase = entry(1, 0, 0, kMapTypeBase, kSubTypeMap, kTileNotFound);
    TileEntry* brokenBase = entry(2, 0, 0, kMapTypeBase, kSubTypeMap, kTileFailed);
    TileEntry* missingTraffic = entry(1, 0, 0, kMapTypeTraffic, 1, kTileNotFound);
    EXPECT_NE(TileLayer::tileDrawable(missingBase), nullptr);
    EXPECT_EQ(TileLayer::tileDrawable(missingBase), TileLayer::tileDrawable(brokenBase));
    EXPECT_EQ(TileLayer::tileDrawable(missingTraffic), nullptr);
    TileEntry* loaded = entry(3, 0, 0);
    EXPECT_EQ(TileLayer::tileDrawable(loaded), nullptr); // not generated yet: nothing
    loaded->image()->generateNow();
    EXPECT_EQ(TileLayer::tileDrawable(loaded), loaded->image()->drawable());
}

TEST_F(TileLayerTest, LayerRegistryLists) {
    LayerRegistry* r = LayerRegistry::instance();
    EXPECT_EQ(r->baseSubType(), kSubTypeMap);
    EXPECT_FALSE(r->hasOverlay());
    // Enabled as 300 then 200, yet the list comes back in ascending order.
    r->setLayerEnabled(300, true);
    r->setLayerEnabled(200, true);
    EXPECT_EQ(r->activeLayerIds(), (std::vector<int32_t>{100, 200, 300}));
    EXPECT_TRUE(r->hasOverlay());
    r->setLayerEnabled(200, false);
    r->setLayerEnabled(300, false);
    EXPECT_FALSE(r->hasOverlay());
    // The base layer remains when both overlays are off.
    EXPECT_EQ(r->layerCount(), 1);
    // An unknown sub type is ignored and the previous one kept.
    r->setBaseSubType(5);
    EXPECT_EQ(r->baseSubType(), kSubTypeMap);
    r->setBaseSubType(kSubTypeHybrid);
    EXPECT_EQ(r->baseSubType(), kSubTypeHybrid);
    EXPECT_EQ(LayerRegistry::layerTypeIndex(100), 0);
    EXPECT_EQ(LayerRegistry::layerTypeIndex(300), 2);
    // An id that is no layer type gives -1 rather than the index of a neighbour.
    EXPECT_EQ(LayerRegistry::layerTypeIndex(150), -1);
}

namespace {

// Records the transform calls an animation renderer makes.
class RecordingContext : public GraphicsContext {
public:
    std::string calls;
    void save() override {}
    void restore() override {}
    void scale(float x, float y, float z) override { add("scale", x, y, z); }
    void rotate(float d, float x, float y, float z) override { add("rotate" + num(d), x, y, z); }
    void translate(float x, float y, float z) override { add("translate", x, y, z); }
    void setAlpha(float) override {}
    void setColor(const Color&) override {}
    void setFillColor(const Color&) override {}
    void setLineWidth(float) override {}
    void fillRect(const Rect&) override {}
    void strokeRect(const Rect&) override {}

private:
    // The cast cuts off fractions, so the tests use whole numbers to keep the recorded text exact.
    static std::string num(float v) { return std::to_string(static_cast<int>(v)); }
    void add(const std::string& what, float x, float y, float z) {
        calls += (calls.empty() ? "" : " ") + what + "(" + num(x) + "," + num(y) + "," + num(z) + ")";
    }
};

// Built as a scale but reporting type 2, which the renderer does not know, so it must be skipped.
class OtherItem : public AnimationTransform {
public:
    OtherItem() : AnimationTransform(kTransformScale) {}
    int32_t type() const override { return 2; }
};

// Gives the value to the listed components only: a scale of 2 on {0, 1} is later recorded as
// scale(2,2,0).
AnimationTransform* transform(int32_t kind, double value, std::initializer_list<int> components) {
    AnimationTransform* t = new AnimationTransform(kind);
    for (int c : components) {
        t->setComponent(c, true);
    }
    t->setValue(value);
    autorelease(t);
    return t;
}

} // namespace

TEST_F(TileLayerTest, AnimationRendererAppliesTheFirstTransformOnly) {
    RecordingContext* context = new RecordingContext();
    setCurrentGraphicsContext(context);
    MapAnimationRenderer* renderer = new MapAnimationRenderer();
    AnimationTransformList* list = new AnimationTransformList();
    OtherItem* other = new OtherItem();
    list->add(other);
    // The list keeps its own reference, so the item stays alive for apply().
    other->release();
    list->add(transform(kTransformScale, 2, {0, 1}));
    list->add(transform(kTransformTranslate, 5, {0}));
    testing::internal::CaptureStderr();
    renderer->apply(list);
    std::string console = testing::internal::GetCapturedStderr();
    // The unknown item is passed over with a message, the scale is applied, and the translate
    // behind it is never reached.
    EXPECT_EQ(context->calls, "scale(2,2,0)");
    EXPECT_EQ(console.find("Unknown type : 2") != std::string::npos, true) << console;
    // The tilted form takes the first translate; a lift goes along the diagonal.
    context->calls.clear();
    AnimationTransformList* lifted = new AnimationTransformList();
    lifted->add(transform(kTransformScale, 3, {0}));
    lifted->add(transform(kTransformTranslate, 4, {0, 2}));
    renderer->applyTilted(lifted);
    // The scale is left out. Component 2 becomes the lift of 4 between the rotations, which are
    // then undone in reverse order so that only the shift remains; component 0 follows as a plain
    // translate.
    EXPECT_EQ(context->calls,
              "rotate-90(1,0,0) rotate45(0,1,0) translate(0,0,4) rotate-45(0,1,0) rotate90(1,0,0) "
              "translate(4,0,0)");
    // Without a current context apply() has nothing to draw on and must report that instead of
    // using the old one.
    setCurrentGraphicsContext(nullptr);
    platform::beginConsoleCapture();
    renderer->apply(lifted);
    EXPECT_NE(platform::endConsoleCapture().find("NO graphicsContext"), std::string::npos);
    lifted->release();
    list->release();
    renderer->release();
    context->release();
}
