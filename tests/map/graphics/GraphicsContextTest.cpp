// Graphics contexts on a GL surface: the save stack against the uploaded matrix, the global alpha,
// rectangles, buffers, the 3D helpers, and the background grid's lines and pixels.
#include <GLES2/gl2.h>

#include <vector>

#include "GlTestSupport.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/gl/GlUtils.h"
#include "map/graphics/BackgroundGrid.h"
#include "map/graphics/Graphics3D.h"
#include "map/graphics/GraphicsBuffer3D.h"

using gltest::captureConsole;
using gltest::rgbNear;

namespace {

class GraphicsTest : public gltest::GlTest {
protected:
    std::vector<float> uploadedMvp() {
        Gles2Program* program = Gles2Program::current();
        std::vector<float> m(16, 0);
        program->use(); // uploads what was set
        glGetUniformfv(program->programName(), program->mvpLocation(), m.data());
        return m;
    }
    Color colour(float r, float g, float b, float a) {
        Color c;
        c.set(r, g, b, a);
        return c;
    }
};

TEST_F(GraphicsTest, SaveTranslateRestoreLeavesTheMatrixAsItWas) {
    Gles2Program* program = Gles2Program::current();
    Matrix before = program->matrix();
    std::vector<float> uploaded = uploadedMvp();
    int depth = GraphicsContextOpenGles2::savedDepth();
    _graphics->save();
    _graphics->translate(FloatPair(10, 0));
    EXPECT_NE(uploadedMvp(), uploaded);
    _graphics->scale(2, 2);
    _graphics->rotate(30);
    _graphics->restore();
    EXPECT_EQ(GraphicsContextOpenGles2::savedDepth(), depth);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(program->matrix().data()[i], before.data()[i]);
    }
    EXPECT_EQ(uploadedMvp(), uploaded);
    // A restore without a save does nothing.
    _graphics->restore();
    EXPECT_EQ(uploadedMvp(), uploaded);
}

TEST_F(GraphicsTest, TranslateAndScaleMoveWhatIsDrawn) {
    clearTo(0, 0, 0);
    _graphics->save();
    _graphics->translate(FloatPair(100, 50));
    _graphics->scale(2, 3);
    _graphics->setColor(colour(1, 1, 0, 1));
    _graphics->fillRect(Rect(0, 0, 10, 10)); // lands on (100, 50)-(120, 80)
    _graphics->restore();
    EXPECT_TRUE(rgbNear(pixel(101, 51), 255, 255, 0));
    EXPECT_TRUE(rgbNear(pixel(118, 78), 255, 255, 0));
    EXPECT_TRUE(rgbNear(pixel(121, 60), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixel(110, 81), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixel(99, 60), 0, 0, 0));
}

TEST_F(GraphicsTest, GlobalAlphaScalesTheColour) {
    Gles2Program* program = Gles2Program::current();
    _graphics->setAlpha(0.5f);
    _graphics->setColor(colour(1, 0, 0, 0.8f));
    GLfloat current[4] = {0, 0, 0, 0};
    glGetVertexAttribfv(static_cast<GLuint>(program->colorLocation()), GL_CURRENT_VERTEX_ATTRIB, current);
    EXPECT_FLOAT_EQ(current[0], 1.0f);
    EXPECT_FLOAT_EQ(current[3], 0.4f);
    // Over white, red at 40 % gives (255, 153, 153).
    clearTo(255, 255, 255);
    _graphics->fillRect(Rect(0, 0, 20, 20));
    EXPECT_TRUE(rgbNear(pixel(10, 10), 255, 153, 153, 2));
    _graphics->setAlpha(1.0f);
}

TEST_F(GraphicsTest, StrokeRectDrawsTheBottomAndTopEdgesOnly) {
    clearTo(0, 0, 0);
    _graphics->setColor(colour(1, 1, 1, 1));
    _graphics->setLineWidth(1.0f);
    _graphics->strokeRect(Rect(10.5f, 20.5f, 40, 10));
    int bottom = 0, top = 0, side = 0;
    for (int x = 0; x < 64; ++x) {
        bottom += pixel(x, 20).r > 128;
        top += pixel(x, 30).r > 128;
    }
    for (int y = 22; y < 29; ++y) {
        side += pixel(10, y).r > 128 || pixel(50, y).r > 128;
    }
    EXPECT_GE(bottom, 38);
    EXPECT_GE(top, 38);
    EXPECT_EQ(side, 0);
}

TEST_F(GraphicsTest, DrawBufferDrawsTheAddedVertices) {
    GraphicsBuffer3D* buffer = GraphicsBuffer3D::create(8);
    ASSERT_TRUE(buffer->addVertex(0, 0, 0));
    ASSERT_TRUE(buffer->addVertex(30, 0, 0));
    ASSERT_TRUE(buffer->addVertex(0, 30, 0));
    ASSERT_TRUE(buffer->addVertex(30, 30, 0));
    EXPECT_EQ(buffer->count(), 4);
    clearTo(0, 0, 0);
    _graphics->setColor(colour(0, 1, 0, 1));
    GlUtils::enableTexture2D(false);
    _graphics->drawBuffer(buffer);
    EXPECT_TRUE(rgbNear(pixel(15, 15), 0, 255, 0));
    EXPECT_TRUE(rgbNear(pixel(35, 15), 0, 0, 0));
    // Past the capacity nothing is written.
    GraphicsBuffer3D* small = GraphicsBuffer3D::create(1);
    EXPECT_TRUE(small->addVertex(1, 2, 3));
    EXPECT_FALSE(small->addVertex(4, 5, 6));
    EXPECT_EQ(small->count(), 1);
}

TEST_F(GraphicsTest, WithoutAContextTheFacadeDrawsNothing) {
    setCurrentGraphicsContext(nullptr);
    Graphics2D* orphan = Graphics2D::create();
    EXPECT_EQ(orphan->target(), nullptr);
    clearTo(0, 0, 0);
    orphan->setColor(colour(1, 1, 1, 1));
    orphan->fillRect(Rect(0, 0, 50, 50));
    orphan->save();
    orphan->restore();
    EXPECT_TRUE(rgbNear(pixel(10, 10), 0, 0, 0));
}

TEST_F(GraphicsTest, Graphics3DTexturesAndProjections) {
    Graphics3DOpenGles2* g3 = Graphics3DOpenGles2::create();
    EXPECT_EQ(g3->target(), currentGraphicsContext());
    const uint8_t rgba[4] = {10, 20, 30, 255};
    uint32_t name = g3->createRgbaTexture(1, 1, rgba);
    EXPECT_NE(name, 0u);
    g3->clampTextureEdges();
    GLint wrap = 0, filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(filter, GL_LINEAR);
    const uint16_t rgb565 = 0xF800;
    uint32_t other = g3->createRgb565Texture(1, 1, &rgb565);
    EXPECT_NE(other, 0u);
    g3->deleteTexture(&name);
    EXPECT_EQ(name, 0u);
    g3->deleteTexture(&name); // a zero name is left alone

    // A textured quad at (20, 20) of extent 30 x 10 in the ortho projection.
    clearTo(0, 0, 0);
    g3->setOrtho(0, kWidth, 0, kHeight, -1, 1);
    const float coordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    g3->save();
    g3->drawTexturedQuad(20, 20, 10, 30, other, coordinates);
    g3->restore();
    EXPECT_TRUE(rgbNear(pixel(35, 25), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixel(35, 32), 0, 0, 0));
    EXPECT_TRUE(rgbNear(pixel(52, 25), 0, 0, 0));

    int32_t viewport[4];
    float modelView[16], projection[16];
    g3->getPickingMatrices(viewport, modelView, projection);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(modelView[0], 1.0f);
    EXPECT_EQ(modelView[12], 0.0f);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / kWidth);
    g3->deleteTexture(&other);
}

// Pixels come tightly packed: a 565 row of an odd width is not padded to 4 bytes.
TEST_F(GraphicsTest, Graphics3DTexturesReadTightRows) {
    Graphics3DOpenGles2* g3 = Graphics3DOpenGles2::create();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows of 3: red, green, blue; then white, black, yellow. Two more texels behind, so that a padded read
    // stays inside the array.
    const uint16_t pixels[8] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xFFE0, 0x001F, 0x001F};
    uint32_t name = g3->createRgb565Texture(3, 2, pixels);
    g3->setOrtho(0, kWidth, 0, kHeight, -1, 1);
    const float coordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    clearTo(0, 0, 0);
    g3->save();
    g3->drawTexturedQuad(0, 0, 160, 240, name, coordinates); // 80 x 80 pixels a texel
    g3->restore();
    EXPECT_TRUE(rgbNear(pixel(40, 40), 255, 0, 0, 6));
    EXPECT_TRUE(rgbNear(pixel(40, 120), 255, 255, 255, 6)) << "the second row starts at the fourth texel";
    EXPECT_TRUE(rgbNear(pixel(200, 120), 255, 255, 0, 6));
    g3->deleteTexture(&name);
}

TEST(BackgroundGridTest, LinesForTheDefaultView) {
    std::vector<float> buffer(kBackgroundGridBufferFloats);
    // 480 x 800 at spacing 16: 51 horizontal and 31 vertical lines.
    int32_t count = backgroundGridLines(16, 1.0f, 0, 0, 480, 800, buffer.data());
    EXPECT_EQ(count, (51 + 31) * 2);
    // Centre (0, 0): offsets round(fmod(0, 16) - 8) = -8, so the first lines sit at 8.
    EXPECT_FLOAT_EQ(buffer[1], 8);
    EXPECT_FLOAT_EQ(buffer[4], 8);
    EXPECT_FLOAT_EQ(buffer[3], 480);
    EXPECT_FLOAT_EQ(buffer[51 * 6], 8);
    EXPECT_FLOAT_EQ(buffer[51 * 6 + 4], 800);
    // The grid follows the map: a centre 20 units east (16 px at scale 1) shifts it by 16 px, i.e. not at
    // all.
    count = backgroundGridLines(16, 1.0f, 20, 0, 480, 800, buffer.data());
    EXPECT_FLOAT_EQ(buffer[51 * 6], 8);
    count = backgroundGridLines(16, 1.0f, 5, 0, 480, 800, buffer.data()); // 4 px: offset round(4 - 8) = -4
    EXPECT_FLOAT_EQ(buffer[51 * 6], 4);
    // A view that needs more than 2048 floats is refused.
    EXPECT_EQ(backgroundGridLines(16, 1.0f, 0, 0, 4000, 4000, buffer.data()), -1);
}

TEST_F(GraphicsTest, GridPixels) {
    ViewConfiguration::instance()->setSize(kWidth, kHeight);
    MapCamera::instance()->resetToDefaults();
    MapViewpoint* viewpoint = MapCamera::instance()->displayed();
    std::vector<float> expected(kBackgroundGridBufferFloats);
    int32_t count = backgroundGridLines(16, viewpoint->getScale(), viewpoint->getCenter().x,
                                        viewpoint->getCenter().y, kWidth, kHeight, expected.data());
    ASSERT_GT(count, 0);
    clearTo(179, 179, 179);
    BackgroundGrid grid;
    grid.draw(_graphics);
    // A horizontal line at y0 and a vertical one at x0, read where no other line crosses.
    float y0 = expected[6 * 3 + 1];
    float x0 = expected[6 * (kHeight / 16 + 1) + 6 * 2];
    int row = static_cast<int>(y0);
    int column = static_cast<int>(x0);
    bool onRow = gltest::near(pixel(column + 5, row), 153, 153, 153, 2) ||
                 gltest::near(pixel(column + 5, row - 1), 153, 153, 153, 2);
    bool onColumn = gltest::near(pixel(column, row + 5), 153, 153, 153, 2) ||
                    gltest::near(pixel(column - 1, row + 5), 153, 153, 153, 2);
    EXPECT_TRUE(onRow) << "no grey at row " << y0;
    EXPECT_TRUE(onColumn) << "no grey at column " << x0;
    EXPECT_TRUE(rgbNear(pixel(column + 8, row + 8), 179, 179, 179)) << "between the lines";
    EXPECT_EQ(GraphicsContextOpenGles2::savedDepth(), 0);
    // An oversized view logs and draws nothing.
    ViewConfiguration::instance()->setSize(5000, 5000);
    clearTo(0, 0, 0);
    std::string out = captureConsole([&] { grid.draw(_graphics); });
    EXPECT_NE(out.find("buffer overflow"), std::string::npos) << out;
    EXPECT_TRUE(rgbNear(pixel(column, row + 5), 0, 0, 0));
    ViewConfiguration::instance()->setSize(480, 800);
}

} // namespace
