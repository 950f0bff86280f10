#include "map/gl/TextureOpenGles2.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "map/gl/GlUtils.h"
#include "map/gl/Gles2Program.h"

int32_t bytesPerPixel(int32_t format) {
    switch (format) {
    case RGBA8888:
        return 4;
    case RGB888:
        return 3;
    case RGB565:
        return 2;
    case A8:
        return 1;
    default:
        return 0;
    }
}

namespace {

bool glFormatOf(int32_t format, GLenum& glFormat, GLenum& glType) {
    switch (format) {
    case RGBA8888:
        glFormat = GL_RGBA;
        glType = GL_UNSIGNED_BYTE;
        return true;
    case RGB888:
        glFormat = GL_RGB;
        glType = GL_UNSIGNED_BYTE;
        return true;
    case RGB565:
        glFormat = GL_RGB;
        glType = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case A8:
        glFormat = GL_ALPHA;
        glType = GL_UNSIGNED_BYTE;
        return true;
    default:
        return false;
    }
}

} // namespace

TextureOpenGles2* TextureOpenGles2::create() {
    TextureOpenGles2* texture = new TextureOpenGles2();
    autorelease(texture);
    return texture;
}

TextureOpenGles2::~TextureOpenGles2() {
    if (_textureId != 0) {
        GLuint name = _textureId;
        glDeleteTextures(1, &name);
    }
}

bool TextureOpenGles2::upload(const void* pixels, int32_t format, const FloatPair& textureSize,
                              const FloatPair& contentSize, int32_t params) {
    GLsizei width = static_cast<GLsizei>(textureSize.first);
    GLsizei height = static_cast<GLsizei>(textureSize.second);
    // A zero-sized texture would make the content extents a division by zero.
    if (width <= 0 || height <= 0) {
        logError(L"empty texture size : %d x %d", static_cast<int>(width), static_cast<int>(height));
        return false;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Every texture is sampled alike, whatever params asks for: no mipmaps are built.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLenum glFormat = 0;
    GLenum glType = 0;
    if (!glFormatOf(format, glFormat, glType)) {
        logError(L"UNKNOWN DrawablePixelFormat");
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &name);
        return false;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), width, height, 0, glFormat, glType, pixels);
    measureInk(pixels, format, width, height);
    _textureId = name;
    _uMax = contentSize.first / static_cast<float>(width);
    _vMax = contentSize.second / static_cast<float>(height);
    return true;
}

void TextureOpenGles2::measureInk(const void* pixels, int32_t format, int32_t width, int32_t height) {
    _width = width;
    _height = height;
    _opaque = format == RGB888 || format == RGB565;
    _ink = InkRect{0, 0, width, height};
    if (_opaque || !pixels || (format != RGBA8888 && format != A8)) {
        return;
    }
    // Any non-zero byte counts as ink: a blend of ONE over the destination adds a transparent texel's
    // colour too.
    const int32_t bytes = format == RGBA8888 ? 4 : 1;
    const uint8_t* p = static_cast<const uint8_t*>(pixels);
    bool opaque = format == RGBA8888;
    int32_t left = width, top = height, right = -1, bottom = -1;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = p + static_cast<size_t>(y) * static_cast<size_t>(width) * bytes;
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* texel = row + x * bytes;
            bool inked = bytes == 4 ? (texel[0] | texel[1] | texel[2] | texel[3]) != 0 : texel[0] != 0;
            if (bytes == 4 && texel[3] != 255) {
                opaque = false;
            }
            if (inked) {
                if (first < 0) {
                    first = x;
                }
                last = x;
            }
        }
        if (first >= 0) {
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
    }
    _opaque = opaque;
    if (right < 0) {
        _ink = InkRect{};
        return;
    }
    // One texel of fringe: a linear sample reaches one texel beyond the one it lies in.
    _ink = InkRect{std::max(0, left - 1), std::max(0, top - 1), std::min(width, right + 2),
                   std::min(height, bottom + 2)};
}

bool TextureOpenGles2::clipToInk(float& left, float& top, float& right, float& bottom, float& x, float& y,
                                 float& w, float& h) const {
    if (_ink.empty()) {
        return false;
    }
    if (right <= left || bottom <= top) {
        return true;
    }
    const float inkLeft = static_cast<float>(_ink.left) / static_cast<float>(_width);
    const float inkRight = static_cast<float>(_ink.right) / static_cast<float>(_width);
    const float inkTop = static_cast<float>(_ink.top) / static_cast<float>(_height);
    const float inkBottom = static_cast<float>(_ink.bottom) / static_cast<float>(_height);
    const float u0 = std::max(left, inkLeft), u1 = std::min(right, inkRight);
    const float v0 = std::max(top, inkTop), v1 = std::min(bottom, inkBottom);
    if (u0 >= u1 || v0 >= v1) {
        return false;
    }
    if (u0 == left && u1 == right && v0 == top && v1 == bottom) {
        return true;
    }
    // The first row lies at the destination's larger y.
    const float du = right - left, dv = bottom - top;
    const float nx = x + (u0 - left) / du * w, nw = (u1 - u0) / du * w;
    const float ny = y + h - (v1 - top) / dv * h, nh = (v1 - v0) / dv * h;
    x = nx;
    w = nw;
    y = ny;
    h = nh;
    left = u0;
    right = u1;
    top = v0;
    bottom = v1;
    return true;
}

bool TextureOpenGles2::quadFor(const FloatPair& contentSize, const Rect& destination, const Rect& source,
                               float vertices[12], float coordinates[8]) const {
    float left = 0;
    float top = 0;
    float right = _uMax;
    float bottom = _vMax;
    if (!source.isEmpty() && contentSize.first != 0 && contentSize.second != 0) {
        left = source.x() / contentSize.first * _uMax;
        top = source.y() / contentSize.second * _vMax;
        right = (source.x() + source.width()) / contentSize.first * _uMax;
        bottom = (source.y() + source.height()) / contentSize.second * _vMax;
    }
    float x = destination.x();
    float y = destination.y();
    float w = destination.width();
    float h = destination.height();
    // Only the inked part of the source is drawn, with the same texel-to-pixel mapping: most of a text
    // texture is empty, and a software renderer pays for every covered pixel.
    if (!clipToInk(left, top, right, bottom, x, y, w, h)) {
        return false;
    }
    const float v[12] = {x, y, 0, x + w, y, 0, x, y + h, 0, x + w, y + h, 0};
    const float c[8] = {left, bottom, right, bottom, left, top, right, top};
    std::copy(v, v + 12, vertices);
    std::copy(c, c + 8, coordinates);
    return true;
}

void TextureOpenGles2::drawArrays(const float* vertices, const float* coordinates, uint32_t mode,
                                  int32_t count) {
    GlUtils::enableTexture2D(true);
    Gles2Program* program = Gles2Program::current();
    if (!program) {
        return;
    }
    program->setVertexArray(vertices);
    program->setTexCoordArray(coordinates);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _textureId);
    program->setSampler(0);
    // An opaque texture's blend would only copy it: the renderer is spared reading the destination.
    program->drawArrays(mode, count, _opaque);
    // The coordinates live on the caller's stack frame: no later draw may read them.
    if (program->texCoordLocation() >= 0) {
        glDisableVertexAttribArray(static_cast<GLuint>(program->texCoordLocation()));
    }
}

void TextureOpenGles2::draw(Graphics2D* graphics, const FloatPair& contentSize, const Rect& destination,
                            const Rect& source) {
    // Nothing was uploaded (a failed or refused build): texture 0 would sample opaque black.
    if (_textureId == 0) {
        return;
    }
    float vertices[12];
    float coordinates[8];
    if (quadFor(contentSize, destination, source, vertices, coordinates)) {
        drawArrays(vertices, coordinates, GL_TRIANGLE_STRIP, 4);
    }
}

void TextureOpenGles2::drawParts(Graphics2D* graphics, const FloatPair& contentSize, const Rect* destinations,
                                 const Rect* sources, int32_t count) {
    if (_textureId == 0 || count <= 0) {
        return;
    }
    // Each quad as two triangles with the strip's corners and winding (0 1 2, 2 1 3).
    constexpr int kCorners[6] = {0, 1, 2, 2, 1, 3};
    std::vector<float> vertices;
    std::vector<float> coordinates;
    vertices.reserve(static_cast<size_t>(count) * 18);
    coordinates.reserve(static_cast<size_t>(count) * 12);
    for (int32_t i = 0; i < count; ++i) {
        float v[12];
        float c[8];
        if (!quadFor(contentSize, destinations[i], sources[i], v, c)) {
            continue;
        }
        for (int corner : kCorners) {
            vertices.insert(vertices.end(), v + corner * 3, v + corner * 3 + 3);
            coordinates.insert(coordinates.end(), c + corner * 2, c + corner * 2 + 2);
        }
    }
    if (!vertices.empty()) {
        drawArrays(vertices.data(), coordinates.data(), GL_TRIANGLES, static_cast<int32_t>(vertices.size() / 3));
    }
}
