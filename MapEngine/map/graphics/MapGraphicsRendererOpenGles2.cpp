#include "map/graphics/MapGraphicsRendererOpenGles2.h"

#include <GLES2/gl2.h>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "map/gl/Gles2Program.h"
#include "map/graphics/Graphics2D.h"

MapGraphicsRendererOpenGles2* MapGraphicsRendererOpenGles2::create() {
    MapGraphicsRendererOpenGles2* renderer = new MapGraphicsRendererOpenGles2();
    autorelease(renderer);
    return renderer;
}

void MapGraphicsRendererOpenGles2::initGlState() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    Gles2Program::createDefault();
}

void MapGraphicsRendererOpenGles2::terminate() {
    Gles2Program::pop();
}

void MapGraphicsRendererOpenGles2::clear(Graphics2D* graphics) {
    glClearColor(kClearGrey, kClearGrey, kClearGrey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void MapGraphicsRendererOpenGles2::onViewSizeChanged(const FloatPair& size) {
    Gles2Program* program = Gles2Program::current();
    if (!program) {
        logWarn(L"gles2Program is NULL : MapGraphicsRendererOpenGles2::onViewSizeChanged");
        return;
    }
    glViewport(0, 0, static_cast<GLsizei>(size.first), static_cast<GLsizei>(size.second));
    program->use();
    program->matrix().loadIdentity();
    program->matrix().ortho(0, size.first, 0, size.second, 0, 10);
    program->applyMvp();
}

void MapGraphicsRendererOpenGles2::beginFrame(Graphics2D* graphics) {
    if (graphics) {
        graphics->save();
    }
}

void MapGraphicsRendererOpenGles2::endFrame(Graphics2D* graphics) {
    if (graphics) {
        graphics->restore();
    }
    if (Gles2Program* program = Gles2Program::current()) {
        program->restoreBlending(); // between frames blending is on, as the frame state has it
    }
    glFlush();
}
