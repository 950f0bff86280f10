#include "map/graphics/Graphics3D.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "map/gl/GlUtils.h"
#include "map/gl/Gles2Program.h"
#include "map/graphics/GraphicsContext.h"

Graphics3D::Graphics3D() {
    setRetained(_target, currentGraphicsContext());
}

Graphics3D::~Graphics3D() {
    releaseAndClear(_target);
}

#define KIVO_FORWARD(call)                                                                                   \
    if (_target) {                                                                                           \
        _target->call;                                                                                       \
    }

void Graphics3D::save() {
    KIVO_FORWARD(save());
}
void Graphics3D::restore() {
    KIVO_FORWARD(restore());
}
void Graphics3D::scale(float x, float y, float z) {
    KIVO_FORWARD(scale(x, y, z));
}
void Graphics3D::rotate(float degrees, float x, float y, float z) {
    KIVO_FORWARD(rotate(degrees, x, y, z));
}
void Graphics3D::translate(float x, float y, float z) {
    KIVO_FORWARD(translate(x, y, z));
}
void Graphics3D::setAlpha(float alpha) {
    KIVO_FORWARD(setAlpha(alpha));
}
void Graphics3D::setColor(const Color& color) {
    KIVO_FORWARD(setColor(color));
}
void Graphics3D::setFillColor(const Color& color) {
    KIVO_FORWARD(setFillColor(color));
}
void Graphics3D::setLineWidth(float width) {
    KIVO_FORWARD(setLineWidth(width));
}
void Graphics3D::fillRect(const Rect& rect) {
    KIVO_FORWARD(fillRect(rect));
}
void Graphics3D::strokeRect(const Rect& rect) {
    KIVO_FORWARD(strokeRect(rect));
}

#undef KIVO_FORWARD

namespace {

Gles2Program* program3D() {
    Gles2Program* program = Gles2Program::current();
    if (!program) {
        logWarn(L"gles2Program is NULL : Graphics3DOpenGles2");
    }
    return program;
}

// Client-side coordinate arrays belong to the caller's frame: none may stay enabled past its draw.
void disableTexCoords(Gles2Program* program) {
    if (program->texCoordLocation() >= 0) {
        glDisableVertexAttribArray(static_cast<GLuint>(program->texCoordLocation()));
    }
}

Color makeColor(float r, float g, float b, float a) {
    Color c;
    c.set(r, g, b, a);
    return c;
}

uint32_t createTexture(int32_t width, int32_t height, GLenum format, GLenum type, const void* pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The caller's rows are tightly packed; GL's default would pad 565 rows of an odd width to 4 bytes
    // and read past the pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, type, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

// The program's matrix := the identity, then the projection; uploaded.
void loadProjection(bool ortho, float l, float r, float b, float t, float n, float f) {
    Gles2Program* program = program3D();
    if (!program) {
        return;
    }
    program->use();
    program->matrix().loadIdentity();
    if (ortho) {
        program->matrix().ortho(l, r, b, t, n, f);
    } else {
        program->matrix().frustum(l, r, b, t, n, f);
    }
    program->applyMvp();
}

} // namespace

Graphics3DOpenGles2* Graphics3DOpenGles2::create() {
    Graphics3DOpenGles2* graphics = new Graphics3DOpenGles2();
    autorelease(graphics);
    return graphics;
}

void Graphics3DOpenGles2::initGlState() {
    Gles2Program::createDefault();
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

void Graphics3DOpenGles2::terminate() {
    Gles2Program::pop();
}

void Graphics3DOpenGles2::beginFrame() {
    Gles2Program* program = program3D();
    if (!program) {
        return;
    }
    program->use();
    glViewport(0, 0, kViewportWidth, kViewportHeight);
    program->setTextureEnabled(true);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
}

void Graphics3DOpenGles2::drawIndexedStrip(int32_t unused, const float* vertices, const Color& color,
                                           const uint8_t* indices) {
    Gles2Program* program = program3D();
    if (!program) {
        return;
    }
    program->setTextureEnabled(false);
    setColor(color);
    program->setVertexArray(vertices);
    program->drawElements(GL_TRIANGLE_STRIP, 8, GL_UNSIGNED_BYTE, indices);
}

void Graphics3DOpenGles2::drawTriangle(int32_t unused, const float* vertices, const Color& color) {
    Gles2Program* program = program3D();
    if (!program) {
        return;
    }
    program->setTextureEnabled(false);
    setColor(color);
    program->setVertexArray(vertices);
    program->drawArrays(GL_TRIANGLE_STRIP, 3);
}

void Graphics3DOpenGles2::drawTexturedStrip(uint32_t texture, const float* vertices, const float* coordinates,
                                            int32_t count) {
    Gles2Program* program = program3D();
    if (!program) {
        return;
    }
    program->setTextureEnabled(true);
    glBindTexture(GL_TEXTURE_2D, texture);
    program->setVertexArray(vertices);
    program->setTexCoordArray(coordinates);
    program->selectTextureUnit(0);
    program->drawArrays(GL_TRIANGLE_STRIP, count);
    disableTexCoords(program);
}

void Graphics3DOpenGles2::drawTexturedQuad(float x, float y, float extentY, float extentX, uint32_t texture,
                                           const float* coordinates) {
    Gles2Program* program = program3D();
    if (!program) {
        return;
    }
    const float vertices[12] = {0, 0, 0, extentX, 0, 0, 0, extentY, 0, extentX, extentY, 0};
    program->setTextureEnabled(true);
    glBindTexture(GL_TEXTURE_2D, texture);
    program->setVertexArray(vertices);
    program->setTexCoordArray(coordinates);
    program->selectTextureUnit(0);
    // Not undone here: callers bracket the quad with save and restore.
    translate(x, y, 0);
    program->drawArrays(GL_TRIANGLE_STRIP, 4);
    disableTexCoords(program);
}

void Graphics3DOpenGles2::drawShadedStrips(int32_t unused, const float* verticesA, int32_t countA,
                                           const float* verticesB, int32_t countB) {
    Gles2Program* program = program3D();
    if (!program) {
        return;
    }
    program->setTextureEnabled(false);
    setColor(makeColor(0.7f, 0.7f, 0.7f, 1.0f));
    GlUtils::drawVertexArray(GL_TRIANGLE_STRIP, verticesA, countA);
    setLineWidth(1.0f);
    setColor(makeColor(0.4f, 0.4f, 0.4f, 1.0f));
    GlUtils::drawVertexArray(GL_LINE_STRIP, verticesA, countA);
    setColor(makeColor(0.8f, 0.8f, 0.8f, 0.8f));
    GlUtils::drawVertexArray(GL_TRIANGLE_STRIP, verticesB, countB);
    setColor(makeColor(0.7f, 0.7f, 0.7f, 1.0f));
    GlUtils::drawVertexArray(GL_LINE_STRIP, verticesB, countB);
}

void Graphics3DOpenGles2::drawStripWithCurrentTexture(int32_t unused, const float* vertices,
                                                      const float* coordinates, int32_t count) {
    Gles2Program* program = program3D();
    if (!program) {
        return;
    }
    program->setVertexArray(vertices);
    program->setTexCoordArray(coordinates);
    program->selectTextureUnit(0);
    program->drawArrays(GL_TRIANGLE_STRIP, count);
    disableTexCoords(program);
}

void Graphics3DOpenGles2::drawBoundTexturedStrip(uint32_t texture, const float* vertices,
                                                 const float* coordinates, int32_t count) {
    drawTexturedStrip(texture, vertices, coordinates, count);
}

void Graphics3DOpenGles2::drawIndexedOutline(float lineWidth, const Color& color, const uint8_t* indices) {
    Gles2Program* program = program3D();
    if (!program) {
        return;
    }
    program->setTextureEnabled(false);
    setLineWidth(lineWidth);
    setColor(color);
    program->drawElements(GL_LINE_LOOP, 7, GL_UNSIGNED_BYTE, indices);
}

uint32_t Graphics3DOpenGles2::createRgbaTexture(int32_t width, int32_t height, const void* pixels) {
    return createTexture(width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

uint32_t Graphics3DOpenGles2::createRgb565Texture(int32_t width, int32_t height, const void* pixels) {
    return createTexture(width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
}

void Graphics3DOpenGles2::deleteTexture(uint32_t* texture) {
    if (texture && *texture != 0) {
        GLuint name = *texture;
        glDeleteTextures(1, &name);
        *texture = 0;
    }
}

void Graphics3DOpenGles2::clampTextureEdges() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Graphics3DOpenGles2::setFrustum(float l, float r, float b, float t, float n, float f) {
    loadProjection(false, l, r, b, t, n, f);
}

void Graphics3DOpenGles2::setOrtho(float l, float r, float b, float t, float n, float f) {
    loadProjection(true, l, r, b, t, n, f);
}

void Graphics3DOpenGles2::clear(uint32_t mask) {
    glClear(mask);
}

void Graphics3DOpenGles2::cullFace(uint32_t mode) {
    glCullFace(mode);
}

void Graphics3DOpenGles2::getPickingMatrices(int32_t* viewport, float* modelView, float* projection) {
    GLint values[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, values);
    for (int i = 0; i < 4; ++i) {
        viewport[i] = values[i];
    }
    Matrix identity;
    std::memcpy(modelView, identity.data(), sizeof(float) * 16);
    Gles2Program* program = Gles2Program::current();
    if (program) {
        std::memcpy(projection, program->matrix().data(), sizeof(float) * 16);
    } else {
        std::memcpy(projection, identity.data(), sizeof(float) * 16);
    }
}
