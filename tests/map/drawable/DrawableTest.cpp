// Drawables and the drawable builder: texture sizes, building once, text placement, and synchronous and
// background builds through a scripted decoder.
#include <GLES2/gl2.h>

#include <cstring>
#include <new>

#include "GlTestSupport.h"
#include "foundation/core/BasicData.h"
#include "map/drawable/BaseDrawableBuilder.h"
#include "map/drawable/DrawableSource.h"
#include "map/drawable/Drawables.h"
#include "map/drawable/TextureSizeInfo.h"

using gltest::captureConsole;
using gltest::rgbNear;

namespace {

TEST(TextureSizeInfoTest, PowersOfTwoUpToTheLimit) {
    struct Case {
        float w, h, tw, th, scale, iw, ih;
    };
    const Case cases[] = {
        {300, 200, 512, 256, 1, 300, 200},    {2000, 100, 1024, 64, 0.5f, 1000, 50},
        {256, 256, 256, 256, 1, 256, 256},    {1, 0, 1, 0, 1, 1, 0},
        {1024, 3, 1024, 4, 1, 1024, 3},       {4100, 4100, 1024, 1024, 0.125f, 512.5f, 512.5f},
        {128.7f, 64, 128, 64, 1, 128.7f, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        TextureSizeInfo info(c.w, c.h);
        info.computeTextureSize();
        EXPECT_EQ(info.textureSize().first, c.tw);
        EXPECT_EQ(info.textureSize().second, c.th);
        EXPECT_EQ(info.scale(), c.scale);
        EXPECT_EQ(info.imageSize().first, c.iw);
        EXPECT_EQ(info.imageSize().second, c.ih);
    }
}

// A decoder that fills a 2 x 2 red RGB source, or fails, as told.
class ScriptedBuilder : public BaseDrawableBuilder {
public:
    bool succeed = true;
    int calls = 0;

    bool decode(DrawableSource* source) override {
        ++calls;
        if (!succeed) {
            return false;
        }
        uint8_t* bytes = new uint8_t[12];
        for (int i = 0; i < 4; ++i) {
            bytes[i * 3] = 255;
            bytes[i * 3 + 1] = 0;
            bytes[i * 3 + 2] = 0;
        }
        source->setPixels(BasicData::create(bytes, 12));
        source->setPixelFormat(RGB888);
        source->setTextureSize(FloatPair(2, 2));
        source->setContentSize(FloatPair(2, 2));
        return true;
    }
};

class Listener : public DrawableBuilderListener {
public:
    int calls = 0;
    bool built = false;
    void onDrawableBuilt(BaseDrawableBuilder* builder) override {
        ++calls;
        built = builder->isBuilt();
    }
};

class DrawableTest : public gltest::GlTest {};

TEST_F(DrawableTest, BuildsOnceAndDraws) {
    TextureImageDrawable* drawable = TextureImageDrawable::create();
    EXPECT_EQ(drawable->textureId(), 0u);
    EXPECT_EQ(drawable->contentSize().first, -1e8f);
    const uint8_t green[3] = {0, 255, 0};
    ASSERT_TRUE(drawable->build(green, RGB888, FloatPair(1, 1), FloatPair(1, 1), LINEAR));
    uint32_t first = drawable->textureId();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(drawable->pixelFormat(), RGB888);
    const uint8_t red[3] = {255, 0, 0};
    std::string out = captureConsole(
        [&] { EXPECT_FALSE(drawable->build(red, RGB888, FloatPair(1, 1), FloatPair(1, 1), LINEAR)); });
    EXPECT_NE(out.find("ERROR:already built"), std::string::npos) << out;
    EXPECT_EQ(drawable->textureId(), first);
    clearTo(0, 0, 0);
    drawable->drawWhole(_graphics, Rect(0, 0, 10, 10));
    EXPECT_TRUE(rgbNear(pixel(5, 5), 0, 255, 0));
    // A failed upload records nothing.
    TextureImageDrawable* broken = TextureImageDrawable::create();
    captureConsole([&] { EXPECT_FALSE(broken->build(red, 77, FloatPair(1, 1), FloatPair(1, 1), LINEAR)); });
    EXPECT_EQ(broken->textureId(), 0u);
    EXPECT_EQ(broken->pixelFormat(), 0);
}

TEST_F(DrawableTest, TextPlacementFollowsTheAlignment) {
    TextureTextDrawable* text = TextureTextDrawable::create();
    // Content 128 x 32 with a 20-pixel text line.
    std::vector<uint8_t> white(128 * 32 * 4, 255);
    ASSERT_TRUE(text->build(white.data(), RGBA8888, FloatPair(128, 32), FloatPair(128, 32), LINEAR));
    text->setTextExtent(FloatPair(60, 20));
    Rect rect(40, 50, 100, 30);
    float left = 0, bottom = 0;

    TextAlignment a = 10;
    text->setAlignment(&a);
    ASSERT_TRUE(text->textOrigin(rect, left, bottom));
    EXPECT_FLOAT_EQ(left, 40);
    EXPECT_FLOAT_EQ(bottom, 50 - 16 + 10);

    a = 21;
    text->setAlignment(&a);
    ASSERT_TRUE(text->textOrigin(rect, left, bottom));
    EXPECT_FLOAT_EQ(left, 40 - (128 - 100) * 0.5f);
    EXPECT_FLOAT_EQ(bottom, (30 + 20) * 0.5f + (50 - 32));

    // Drawn: the texture's lower-left corner at the rounded origin.
    clearTo(0, 0, 0);
    text->drawText(_graphics, rect);
    EXPECT_TRUE(rgbNear(pixel(26, 43), 255, 255, 255));
    EXPECT_TRUE(rgbNear(pixel(25, 43), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixel(26, 42), 0, 0, 0));

    a = 30;
    text->setAlignment(&a);
    clearTo(0, 0, 0);
    std::string out = captureConsole([&] { text->drawText(_graphics, rect); });
    EXPECT_NE(out.find("NOT IMPLEMENTED : drawText"), std::string::npos) << out;
    EXPECT_TRUE(rgbNear(pixel(0, 0), 255, 255, 255));
    EXPECT_TRUE(rgbNear(pixel(128, 10), 0, 0, 0));
}

TEST_F(DrawableTest, SynchronousBuild) {
    ScriptedBuilder* builder = new ScriptedBuilder();
    TextureImageDrawable* drawable = TextureImageDrawable::create();
    ASSERT_TRUE(builder->build(drawable));
    EXPECT_NE(drawable->textureId(), 0u);
    EXPECT_EQ(drawable->contentSize().first, 2);
    clearTo(0, 0, 0);
    drawable->drawWhole(_graphics, Rect(0, 0, 8, 8));
    EXPECT_TRUE(rgbNear(pixel(4, 4), 255, 0, 0));

    builder->succeed = false;
    TextureImageDrawable* other = TextureImageDrawable::create();
    std::string out = captureConsole([&] { EXPECT_FALSE(builder->build(other)); });
    EXPECT_NE(out.find("WARN :BaseDrawableBuilder::build failed"), std::string::npos) << out;
    EXPECT_EQ(other->textureId(), 0u);
    builder->release();
}

TEST_F(DrawableTest, BackgroundBuildReportsAndDropsItsLinks) {
    ScriptedBuilder* builder = new ScriptedBuilder();
    builder->setMipmap(true);
    Listener listener;
    builder->setListener(&listener);
    TextureImageDrawable* drawable = TextureImageDrawable::create();
    int32_t drawableCount = drawable->retainCount();
    int32_t builderCount = builder->retainCount();
    EXPECT_TRUE(builder->buildAsync(drawable));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(listener.built);
    EXPECT_TRUE(builder->isBuilt());
    EXPECT_NE(drawable->textureId(), 0u);
    EXPECT_EQ(builder->task(), nullptr);
    EXPECT_EQ(builder->drawable(), nullptr);
    EXPECT_EQ(drawable->retainCount(), drawableCount);
    EXPECT_EQ(builder->retainCount(), builderCount);

    // A failed decode clears the built flag; the listener is called once more only when set again.
    builder->succeed = false;
    TextureImageDrawable* other = TextureImageDrawable::create();
    captureConsole([&] { EXPECT_TRUE(builder->buildAsync(other)); });
    EXPECT_FALSE(builder->isBuilt());
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(other->textureId(), 0u);
    EXPECT_EQ(builder->retainCount(), builderCount);
    builder->release();
}

TEST_F(DrawableTest, TaskStepsWithoutParentOrAfterDecoding) {
    DrawableSourceTask* task = DrawableSourceTask::create();
    EXPECT_EQ(task->start(), kTaskStatusNextOnWorker);
    EXPECT_EQ(task->step(), kTaskStatusFailedDone); // no parent
    std::string out = captureConsole([&] { EXPECT_EQ(task->finish(), kTaskStatusKeep); });
    EXPECT_NE(out.find("WARN :parent is null"), std::string::npos) << out;
    EXPECT_EQ(task->cancel(), kTaskStatusFailedDone);

    ScriptedBuilder* builder = new ScriptedBuilder();
    DrawableSourceTask* second = DrawableSourceTask::create();
    second->setParent(builder);
    EXPECT_EQ(second->step(), kTaskStatusNextOnWorker); // not on the worker side yet
    second->setSchedulingState(kTaskStateWorker);
    EXPECT_EQ(second->step(), kTaskStatusDone);
    EXPECT_EQ(second->progress(), DrawableSourceTask::kDecodedProgress);
    EXPECT_NE(second->source(), nullptr);
    EXPECT_EQ(second->step(), kTaskStatusFailed); // already decoded
    EXPECT_EQ(builder->calls, 1);
    second->setParent(nullptr);
    builder->release();
}

} // namespace
