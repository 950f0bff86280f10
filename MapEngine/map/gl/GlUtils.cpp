#include "map/gl/GlUtils.h"

#include <GLES2/gl2.h>

#include "foundation/core/Log.h"
#include "map/gl/Gles2Program.h"

void GlUtils::enableTexture2D(bool enabled) {
    Gles2Program* program = Gles2Program::current();
    if (!program) {
        logWarn(L"gles2Program is NULL : GlUtils::enableTexture2D");
        return;
    }
    program->setTextureEnabled(enabled);
}

void GlUtils::enableColorArray(bool enabled) {
    Gles2Program* program = Gles2Program::current();
    if (!program) {
        logWarn(L"gles2Program is NULL : GlUtils::enableColorArray");
        return;
    }
    program->setColorArrayEnabled(enabled);
}

void GlUtils::drawVertexArray(uint32_t mode, const float* vertices, int32_t count) {
    Gles2Program* program = Gles2Program::current();
    if (!program) {
        logWarn(L"gles2Program is NULL : GlUtils::drawVertexArray");
        return;
    }
    if (!vertices || count <= 0) {
        return;
    }
    program->setVertexArray(vertices);
    program->drawArrays(mode, count);
}
