// The GL back end on a real window surface: program, textures of every pixel format, content extents,
// source rectangles, the texture-unit and format guards and the renderer's frame state.
#include <GLES2/gl2.h>

#include <cstring>

#include "GlTestSupport.h"
#include "map/drawable/Drawables.h"
#include "map/gl/GlUtils.h"
#include "map/gl/TextureOpenGles2.h"

using gltest::captureConsole;
using gltest::rgbNear;

namespace {

class GlBackendTest : public gltest::GlTest {
protected:
    // Draws the whole texture into (x, y, w, h) of the surface.
    void drawTexture(TextureOpenGles2* texture, const FloatPair& content, const Rect& destination,
                     const Rect& source = Rect::emptyRect()) {
        texture->draw(_graphics, content, destination, source);
    }
    // A 1 x 1 opaque red texture; null when the upload fails.
    TextureOpenGles2* redTexture() {
        const uint8_t red[3] = {255, 0, 0};
        TextureOpenGles2* texture = TextureOpenGles2::create();
        return texture->upload(red, RGB888, FloatPair(1, 1), FloatPair(1, 1), LINEAR) ? texture : nullptr;
    }
};

TEST_F(GlBackendTest, ProgramHasEveryLocation) {
    Gles2Program* program = Gles2Program::current();
    EXPECT_GE(program->positionLocation(), 0);
    EXPECT_GE(program->texCoordLocation(), 0);
    EXPECT_GE(program->colorLocation(), 0);
    EXPECT_GE(program->mvpLocation(), 0);
    EXPECT_GE(program->enableTexLocation(), 0);
    EXPECT_GE(program->samplerLocation(), 0);
    EXPECT_EQ(Gles2Program::stackSize(), 1);
}

TEST_F(GlBackendTest, RendererClearsGreyAndSetsTheOrthoProjection) {
    _renderer->clear(_graphics);
    EXPECT_TRUE(rgbNear(pixel(10, 10), 179, 179, 179));
    const float* m = Gles2Program::current()->matrix().data();
    EXPECT_FLOAT_EQ(m[0], 2.0f / kWidth);
    EXPECT_FLOAT_EQ(m[5], 2.0f / kHeight);
    EXPECT_FLOAT_EQ(m[10], -2.0f / 10.0f);
    EXPECT_FLOAT_EQ(m[12], -1.0f);
    EXPECT_FLOAT_EQ(m[13], -1.0f);
    EXPECT_FLOAT_EQ(m[14], -1.0f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
}

// A 2 x 2 image of four colours in every format, drawn 1:1 at 8x magnification: the first row lands on
// top, each quadrant shows its colour.
TEST_F(GlBackendTest, UploadsEveryPixelFormat) {
    // Colours (R, G, B, A): top-left red, top-right green, bottom-left blue, bottom-right white at 50 %.
    const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    const uint8_t rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const uint16_t rgb565[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const uint8_t a8[4] = {255, 128, 64, 0};
    struct Case {
        int32_t format;
        const void* pixels;
        int expected[4][3]; // top-left, top-right, bottom-left, bottom-right over a white background
    };
    const Case cases[] = {
        {RGBA8888, rgba, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}},
        {RGB888, rgb, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}},
        {RGB565, rgb565, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}},
        // Alpha textures sample black with the alpha: white shows through by 1 - a.
        {A8, a8, {{0, 0, 0}, {127, 127, 127}, {191, 191, 191}, {255, 255, 255}}},
    };
    glDisable(GL_BLEND);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        if (c.format == A8) {
            glEnable(GL_BLEND);
        }
        clearTo(255, 255, 255);
        TextureOpenGles2* texture = TextureOpenGles2::create();
        ASSERT_TRUE(texture->upload(c.pixels, c.format, FloatPair(2, 2), FloatPair(2, 2), LINEAR));
        EXPECT_NE(texture->textureId(), 0u);
        drawTexture(texture, FloatPair(2, 2), Rect(0, 0, 16, 16));
        // Sample the quadrant centres away from the linear filter's blend zone.
        EXPECT_TRUE(rgbNear(pixel(2, 13), c.expected[0][0], c.expected[0][1], c.expected[0][2], 2));
        EXPECT_TRUE(rgbNear(pixel(13, 13), c.expected[1][0], c.expected[1][1], c.expected[1][2], 2));
        EXPECT_TRUE(rgbNear(pixel(2, 2), c.expected[2][0], c.expected[2][1], c.expected[2][2], 2));
        EXPECT_TRUE(rgbNear(pixel(13, 2), c.expected[3][0], c.expected[3][1], c.expected[3][2], 2));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    glEnable(GL_BLEND);
}

// Content 200 x 100 inside a 256 x 256 texture: the extents and an empty source map exactly the content.
TEST_F(GlBackendTest, ContentExtentsMapTheContentOnly) {
    std::vector<uint8_t> pixels(256 * 256 * 4, 0);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &pixels[(y * 256 + x) * 4];
            bool content = x < 200 && y < 100;
            p[0] = content ? 255 : 0;
            p[2] = content ? 0 : 255;
            p[1] = (content && y == 0) ? 255 : 0; // the first row yellow
            p[3] = 255;
        }
    }
    TextureOpenGles2* texture = TextureOpenGles2::create();
    ASSERT_TRUE(texture->upload(pixels.data(), RGBA8888, FloatPair(256, 256), FloatPair(200, 100), LINEAR));
    EXPECT_FLOAT_EQ(texture->uMax(), 0.78125f);
    EXPECT_FLOAT_EQ(texture->vMax(), 0.390625f);
    clearTo(0, 0, 0);
    drawTexture(texture, FloatPair(200, 100), Rect(0, 0, 200, 100));
    std::vector<uint8_t> f = frame();
    int blue = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (f[(y * kWidth + x) * 4 + 2] > 0) {
                ++blue;
            }
        }
    }
    EXPECT_EQ(blue, 0) << "texels outside the content were drawn";
    EXPECT_TRUE(rgbNear(pixel(100, 99), 255, 255, 0, 2)) << "the first row belongs at the top";
    EXPECT_TRUE(rgbNear(pixel(100, 0), 255, 0, 0, 2));
}

// A source rectangle (image coordinates, y from the first row) draws only that part.
TEST_F(GlBackendTest, PartialSourceDrawsThatPart) {
    // 4 x 4 content, quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
    uint8_t pixels[4 * 4 * 3];
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &pixels[(y * 4 + x) * 3];
            int q = (y >= 2 ? 2 : 0) + (x >= 2 ? 1 : 0);
            const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            std::memcpy(p, colours[q], 3);
        }
    }
    TextureOpenGles2* texture = TextureOpenGles2::create();
    ASSERT_TRUE(texture->upload(pixels, RGB888, FloatPair(4, 4), FloatPair(4, 4), LINEAR));
    clearTo(0, 0, 0);
    drawTexture(texture, FloatPair(4, 4), Rect(10, 10, 40, 40), Rect(2, 0, 2, 2));
    EXPECT_TRUE(rgbNear(pixel(30, 30), 0, 255, 0, 2));
    EXPECT_TRUE(rgbNear(pixel(5, 5), 0, 0, 0));
    drawTexture(texture, FloatPair(4, 4), Rect(60, 10, 40, 40), Rect(0, 2, 2, 2));
    EXPECT_TRUE(rgbNear(pixel(80, 30), 0, 0, 255, 2));
}

// The shader ignores the colour while texturing: a half-transparent colour changes nothing.
TEST_F(GlBackendTest, TexturedDrawIgnoresTheColour) {
    TextureOpenGles2* texture = redTexture();
    ASSERT_TRUE(texture);
    clearTo(0, 0, 255);
    Color c;
    c.set(0, 1, 0, 0.5f);
    _graphics->setColor(c);
    drawTexture(texture, FloatPair(1, 1), Rect(0, 0, 20, 20));
    EXPECT_TRUE(rgbNear(pixel(10, 10), 255, 0, 0));
    // A 50 % texel blends over the background as its alpha says.
    const uint8_t halfWhite[4] = {255, 255, 255, 128};
    TextureOpenGles2* half = TextureOpenGles2::create();
    ASSERT_TRUE(half->upload(halfWhite, RGBA8888, FloatPair(1, 1), FloatPair(1, 1), LINEAR));
    drawTexture(half, FloatPair(1, 1), Rect(40, 0, 20, 20));
    EXPECT_TRUE(rgbNear(pixel(50, 10), 128, 128, 255, 2));
}

// What an upload tells a draw it may leave out: blending for a texture with no texel below full alpha,
// and the texels further than one from any non-zero texel.
TEST_F(GlBackendTest, UploadsKnowTheirOpacityAndInk) {
    auto rgba = [](int w, int h, int x0, int y0, int x1, int y1, uint8_t inside, uint8_t outside) {
        std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                p[(y * w + x) * 4 + 3] = in ? inside : outside;
            }
        }
        return p;
    };
    const uint8_t rgb[3 * 4] = {};
    struct Case {
        const char* name;
        std::vector<uint8_t> pixels;
        int32_t format;
        int side;
        bool opaque;
        TextureOpenGles2::InkRect ink;
    } cases[] = {
        {"rgb", std::vector<uint8_t>(rgb, rgb + 12), RGB888, 2, true, {0, 0, 2, 2}},
        {"rgba all at full alpha", rgba(8, 8, 0, 0, 8, 8, 255, 255), RGBA8888, 8, true, {0, 0, 8, 8}},
        {"ink in the middle", rgba(16, 16, 5, 6, 9, 8, 200, 0), RGBA8888, 16, false, {4, 5, 10, 9}},
        {"ink on the edges", rgba(8, 8, 0, 0, 8, 1, 200, 0), RGBA8888, 8, false, {0, 0, 8, 2}},
        {"nothing inked", rgba(8, 8, 0, 0, 0, 0, 0, 0), RGBA8888, 8, false, {0, 0, 0, 0}},
    };
    for (Case& c : cases) {
        TextureOpenGles2* texture = TextureOpenGles2::create();
        ASSERT_TRUE(texture->upload(c.pixels.data(), c.format, FloatPair(c.side, c.side),
                                    FloatPair(c.side, c.side), LINEAR))
            << c.name;
        const TextureOpenGles2::InkRect& ink = texture->inkRect();
        EXPECT_EQ(texture->isOpaque(), c.opaque) << c.name;
        EXPECT_EQ(ink.empty(), c.ink.empty()) << c.name;
        if (!c.ink.empty()) {
            EXPECT_EQ(ink.left, c.ink.left) << c.name;
            EXPECT_EQ(ink.top, c.ink.top) << c.name;
            EXPECT_EQ(ink.right, c.ink.right) << c.name;
            EXPECT_EQ(ink.bottom, c.ink.bottom) << c.name;
        }
    }
}

// A texture drawn cut down to its ink gives the whole draw's picture: magnified at a fractional offset
// the filter's fringe around the ink is still there, and what lies beyond it is untouched.
TEST_F(GlBackendTest, AnInkedPartDrawsTheWholePicture) {
    // 32 x 32, a white 4 x 4 square at (10, 12), the rest transparent.
    std::vector<uint8_t> pixels(32 * 32 * 4, 0);
    for (int y = 12; y < 16; ++y) {
        for (int x = 10; x < 14; ++x) {
            std::memset(&pixels[(y * 32 + x) * 4], 255, 4);
        }
    }
    TextureOpenGles2* texture = TextureOpenGles2::create();
    ASSERT_TRUE(texture->upload(pixels.data(), RGBA8888, FloatPair(32, 32), FloatPair(32, 32), LINEAR));
    clearTo(0, 0, 255);
    // 4 x magnified at (20.3, 10.6): texel x maps to 20.3 + 4x, the first row to the top (y 138.6).
    drawTexture(texture, FloatPair(32, 32), Rect(20.3f, 10.6f, 128, 128));
    const float inkLeft = 20.3f + 4 * 10, inkRight = 20.3f + 4 * 14;
    const float inkTop = 10.6f + 128 - 4 * 12, inkBottom = 10.6f + 128 - 4 * 16;
    std::vector<uint8_t> f = frame();
    int fringe = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &f[(y * kWidth + x) * 4];
            float cx = x + 0.5f, cy = y + 0.5f;
            bool inside = cx > inkLeft + 2 && cx < inkRight - 2 && cy < inkTop - 2 && cy > inkBottom + 2;
            bool far = cx < inkLeft - 4 || cx > inkRight + 4 || cy > inkTop + 4 || cy < inkBottom - 4;
            if (inside) {
                ASSERT_TRUE(p[0] > 250 && p[1] > 250 && p[2] > 250) << x << ", " << y;
            } else if (far) {
                ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 255) << "drawn beyond the fringe at " << x << ", "
                                                                    << y;
            } else if (p[0] > 0 && p[0] < 250 && (cx < inkLeft || cx > inkRight || cy > inkTop ||
                                                   cy < inkBottom)) {
                ++fringe;
            }
        }
    }
    EXPECT_GT(fringe, 16) << "the filtered edge outside the ink was cut off";
}

// Opaque draws run with blending off; the next translucent draw blends again, and between frames
// blending is on as the frame state has it.
TEST_F(GlBackendTest, OpaqueDrawsLeaveBlendingAsTheFrameHasIt) {
    const uint8_t halfWhite[4] = {255, 255, 255, 128};
    TextureOpenGles2* opaque = redTexture();
    TextureOpenGles2* half = TextureOpenGles2::create();
    ASSERT_TRUE(opaque);
    ASSERT_TRUE(half->upload(halfWhite, RGBA8888, FloatPair(1, 1), FloatPair(1, 1), LINEAR));
    clearTo(0, 0, 255);
    _renderer->beginFrame(_graphics);
    drawTexture(opaque, FloatPair(1, 1), Rect(0, 0, 20, 20));
    drawTexture(half, FloatPair(1, 1), Rect(40, 0, 20, 20));
    drawTexture(opaque, FloatPair(1, 1), Rect(80, 0, 20, 20));
    _renderer->endFrame(_graphics);
    EXPECT_TRUE(rgbNear(pixel(10, 10), 255, 0, 0));
    EXPECT_TRUE(rgbNear(pixel(50, 10), 128, 128, 255, 2)) << "the translucent draw did not blend";
    EXPECT_TRUE(rgbNear(pixel(90, 10), 255, 0, 0));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}


// Parts drawn in one go give the picture of the same parts drawn one by one: stretched, partly inked,
// and one of nothing but empty texels.
TEST_F(GlBackendTest, PartsInOneDrawPaintAsEachDrawnAlone) {
    // 4 x 4: a translucent left half, an opaque red right column, the rest empty.
    uint8_t pixels[64] = {};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = pixels + (y * 4 + x) * 4;
            if (x < 2) {
                p[0] = p[1] = p[2] = p[3] = 128;
            } else if (x == 3) {
                p[0] = p[3] = 255;
            }
        }
    }
    TextureImageDrawable* drawable = TextureImageDrawable::create();
    ASSERT_TRUE(drawable->build(pixels, RGBA8888, FloatPair(4, 4), FloatPair(4, 4), LINEAR));
    const Rect destinations[] = {Rect(0, 0, 30, 40), Rect(40, 5, 7, 60), Rect(60, 0, 50, 50), Rect(120, 10, 8, 8)};
    const Rect sources[] = {Rect(0, 0, 2, 4), Rect(1, 1, 3, 2), Rect(0, 0, 4, 4), Rect(2, 0, 1, 1)};
    std::vector<uint8_t> oneByOne[2];
    for (int way = 0; way < 2; ++way) {
        clearTo(0, 0, 255);
        if (way == 0) {
            for (int i = 0; i < 4; ++i) {
                drawable->draw(_graphics, destinations[i], sources[i]);
            }
        } else {
            drawable->drawParts(_graphics, destinations, sources, 4);
        }
        oneByOne[way] = frame();
    }
    EXPECT_TRUE(oneByOne[0] == oneByOne[1]);
    EXPECT_TRUE(rgbNear(pixel(15, 20), 64, 64, 191, 2)) << "the first part is missing";
}

// Draws bind and upload only what changed: a matrix moved between draws, a textured draw after an
// untextured one, and a program another part of the process made current in between all draw as asked.
TEST_F(GlBackendTest, DrawsFollowTheMatrixTheKindAndAForeignProgram) {
    TextureOpenGles2* texture = redTexture();
    ASSERT_TRUE(texture);
    clearTo(0, 0, 255);
    Color green;
    green.set(0, 1, 0, 1);
    _graphics->setFillColor(green);
    _graphics->fillRect(Rect(0, 0, 20, 20));
    drawTexture(texture, FloatPair(1, 1), Rect(40, 0, 20, 20));
    _graphics->save();
    _graphics->translate(FloatPair(80, 0));
    _graphics->fillRect(Rect(0, 0, 20, 20));
    _graphics->restore();
    drawTexture(texture, FloatPair(1, 1), Rect(120, 0, 20, 20));

    // A program of its own (a viewer's, a benchmark's) that paints white, left current.
    const char* vs = "attribute vec4 p; void main() { gl_Position = p; }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    glShaderSource(shaders[0], 1, &vs, nullptr);
    glShaderSource(shaders[1], 1, &fs, nullptr);
    GLuint foreign = glCreateProgram();
    for (GLuint s : shaders) {
        glCompileShader(s);
        glAttachShader(foreign, s);
    }
    glLinkProgram(foreign);
    glUseProgram(foreign);
    drawTexture(texture, FloatPair(1, 1), Rect(160, 0, 20, 20));
    _graphics->fillRect(Rect(200, 0, 20, 20));

    const int expected[][4] = {{10, 0, 255, 0},  {50, 255, 0, 0},  {90, 0, 255, 0}, {130, 255, 0, 0},
                               {170, 255, 0, 0}, {210, 0, 255, 0}, {30, 0, 0, 255}, {110, 0, 0, 255}};
    for (const auto& e : expected) {
        EXPECT_TRUE(rgbNear(pixel(e[0], 10), e[1], e[2], e[3])) << "at x " << e[0];
    }
    glDeleteProgram(foreign);
    for (GLuint s : shaders) {
        glDeleteShader(s);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
TEST_F(GlBackendTest, UnknownFormatAndEmptySizeAreRefusedWithoutLeaks) {
    TextureOpenGles2* texture = TextureOpenGles2::create();
    const uint8_t bytes[4] = {0, 0, 0, 0};
    std::string out = captureConsole(
        [&] { EXPECT_FALSE(texture->upload(bytes, 0, FloatPair(1, 1), FloatPair(1, 1), LINEAR)); });
    EXPECT_NE(out.find("UNKNOWN DrawablePixelFormat"), std::string::npos) << out;
    EXPECT_EQ(texture->textureId(), 0u);
    // The name generated for the failed upload was given back.
    GLuint probe = 0;
    glGenTextures(1, &probe);
    for (GLuint name = 1; name < probe; ++name) {
        EXPECT_FALSE(glIsTexture(name)) << "texture " << name << " left behind";
    }
    glDeleteTextures(1, &probe);
    // A zero texture size (an empty text box) is refused instead of dividing by zero.
    out = captureConsole(
        [&] { EXPECT_FALSE(texture->upload(bytes, RGBA8888, FloatPair(0, 0), FloatPair(0, 0), LINEAR)); });
    EXPECT_EQ(texture->textureId(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Texture 0 would sample opaque black: an empty texture draws nothing.
    clearTo(255, 255, 255);
    drawTexture(texture, FloatPair(1, 1), Rect(0, 0, 20, 20));
    EXPECT_TRUE(rgbNear(pixel(10, 10), 255, 255, 255));
}

TEST_F(GlBackendTest, TextureUnitBeyondTheSupportedOnesLeavesTheSamplerAlone) {
    Gles2Program* program = Gles2Program::current();
    program->selectTextureUnit(3);
    program->use(); // uploads what was set
    GLint sampler = -1;
    glGetUniformiv(program->programName(), program->samplerLocation(), &sampler);
    EXPECT_EQ(sampler, 3);
    std::string out = captureConsole([&] { program->selectTextureUnit(10); });
    EXPECT_NE(out.find("Not Supported Texture Unit : 10"), std::string::npos) << out;
    program->use();
    glGetUniformiv(program->programName(), program->samplerLocation(), &sampler);
    EXPECT_EQ(sampler, 3);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0 + 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    program->selectTextureUnit(0);
}

TEST_F(GlBackendTest, HelpersWithoutAProgramWarnAndDrawNothing) {
    ASSERT_GT(Gles2Program::stackSize(), 0);
    Gles2Program::pop();
    clearTo(0, 0, 0);
    const float v[12] = {0, 0, 0, 50, 0, 0, 0, 50, 0, 50, 50, 0};
    std::string out = captureConsole([&] {
        GlUtils::enableTexture2D(true);
        GlUtils::enableColorArray(false);
        GlUtils::drawVertexArray(GL_TRIANGLE_STRIP, v, 4);
        _renderer->onViewSizeChanged(FloatPair(10, 10));
    });
    EXPECT_NE(out.find("WARN :gles2Program is NULL : GlUtils::enableTexture2D"), std::string::npos) << out;
    EXPECT_NE(out.find("gles2Program is NULL : GlUtils::enableColorArray"), std::string::npos);
    EXPECT_NE(out.find("gles2Program is NULL : GlUtils::drawVertexArray"), std::string::npos);
    EXPECT_NE(out.find("gles2Program is NULL : MapGraphicsRendererOpenGles2::onViewSizeChanged"),
              std::string::npos);
    EXPECT_TRUE(rgbNear(pixel(20, 20), 0, 0, 0));
    // Back for the fixture's terminate.
    ASSERT_TRUE(Gles2Program::createDefault());
}

} // namespace
