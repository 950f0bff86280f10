#include "map/gl/TextureOpenGles2.h"

#include <GLES2/gl2.h>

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
    _textureId = name;
    _uMax = contentSize.first / static_cast<float>(width);
    _vMax = contentSize.second / static_cast<float>(height);
    return true;
}

void TextureOpenGles2::draw(Graphics2D* graphics, const FloatPair& contentSize, const Rect& destination,
                            const Rect& source) {
    // Nothing was uploaded (a failed or refused build): texture 0 would sample opaque black.
    if (_textureId == 0) {
        return;
    }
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
    const float vertices[12] = {x, y, 0, x + w, y, 0, x, y + h, 0, x + w, y + h, 0};
    const float coordinates[8] = {left, bottom, right, bottom, left, top, right, top};

    GlUtils::enableTexture2D(true);
    Gles2Program* program = Gles2Program::current();
    if (!program) {
        return;
    }
    program->use();
    program->setVertexArray(vertices);
    program->setTexCoordArray(coordinates);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _textureId);
    program->setSampler(0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The coordinates live on this stack frame: no later draw may read them.
    if (program->texCoordLocation() >= 0) {
        glDisableVertexAttribArray(static_cast<GLuint>(program->texCoordLocation()));
    }
}
