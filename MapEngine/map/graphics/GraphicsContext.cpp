#include "map/graphics/GraphicsContext.h"

#include <GLES2/gl2.h>

#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "map/gl/GlUtils.h"
#include "map/gl/Gles2Program.h"
#include "map/gl/Matrix.h"

namespace {

GraphicsContext* gCurrentContext = nullptr;

std::vector<Matrix>& matrixStack() {
    static std::vector<Matrix>* stack = new std::vector<Matrix>();
    return *stack;
}

Gles2Program* programOrWarn(const wchar_t* message) {
    Gles2Program* program = Gles2Program::current();
    if (!program) {
        logWarn(L"%s", message);
    }
    return program;
}

void rectVertices(const Rect& rect, float* v) {
    float x = rect.x();
    float y = rect.y();
    float w = rect.width();
    float h = rect.height();
    const float values[12] = {x, y, 0, x + w, y, 0, x, y + h, 0, x + w, y + h, 0};
    for (int i = 0; i < 12; ++i) {
        v[i] = values[i];
    }
}

} // namespace

void setCurrentGraphicsContext(GraphicsContext* context) {
    setRetained(gCurrentContext, context);
}

GraphicsContext* currentGraphicsContext() {
    return gCurrentContext;
}

GraphicsContextOpenGles2* GraphicsContextOpenGles2::create() {
    GraphicsContextOpenGles2* context = new GraphicsContextOpenGles2();
    autorelease(context);
    return context;
}

int GraphicsContextOpenGles2::savedDepth() {
    return static_cast<int>(matrixStack().size());
}

void GraphicsContextOpenGles2::save() {
    Gles2Program* program = programOrWarn(L"gles2Program is NULL : GraphicsContextOpenGles2::save");
    if (!program) {
        return;
    }
    matrixStack().push_back(program->matrix());
}

void GraphicsContextOpenGles2::restore() {
    Gles2Program* program = programOrWarn(L"gles2Program is NULL : GraphicsContextOpenGles2::restore");
    if (!program) {
        return;
    }
    std::vector<Matrix>& stack = matrixStack();
    if (stack.empty()) {
        return;
    }
    program->matrix().setAll(stack.back().data());
    stack.pop_back();
    program->applyMvp();
}

void GraphicsContextOpenGles2::scale(float x, float y, float z) {
    Gles2Program* program = programOrWarn(L"gles2Program is NULL");
    if (!program) {
        return;
    }
    program->matrix().scale(x, y, z);
    program->applyMvp();
}

void GraphicsContextOpenGles2::rotate(float degrees, float x, float y, float z) {
    Gles2Program* program = programOrWarn(L"gles2Program is NULL : GraphicsContextOpenGles2::rotate");
    if (!program) {
        return;
    }
    program->matrix().rotate(degrees, x, y, z);
    program->applyMvp();
}

void GraphicsContextOpenGles2::translate(float x, float y, float z) {
    Gles2Program* program = programOrWarn(L"gles2Program is NULL");
    if (!program) {
        return;
    }
    program->matrix().translate(x, y, z);
    program->applyMvp();
}

void GraphicsContextOpenGles2::setColor(const Color& color) {
    Gles2Program* program = programOrWarn(L"gles2Program is NULL");
    if (!program) {
        return;
    }
    program->setColor(color.red, color.green, color.blue, color.alpha * _alpha);
}

void GraphicsContextOpenGles2::setLineWidth(float width) {
    glLineWidth(width);
}

void GraphicsContextOpenGles2::fillRect(const Rect& rect) {
    if (!programOrWarn(L"gles2Program is NULL")) {
        return;
    }
    float v[12];
    rectVertices(rect, v);
    GlUtils::enableTexture2D(false);
    GlUtils::drawVertexArray(GL_TRIANGLE_STRIP, v, 4);
}

void GraphicsContextOpenGles2::strokeRect(const Rect& rect) {
    if (!programOrWarn(L"gles2Program is NULL")) {
        return;
    }
    float v[12];
    rectVertices(rect, v);
    GlUtils::enableTexture2D(false);
    GlUtils::drawVertexArray(GL_LINES, v, 4);
}
