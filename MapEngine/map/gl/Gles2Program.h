// The one shader program of the engine, its attribute and uniform locations, and the global program stack
// whose top is the current program.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "map/gl/Matrix.h"

class Gles2Program : public BaseObject {
    KIVO_RUNTIME_INFO(Gles2Program)

public:
    // Compiles and links the program, looks up its locations and pushes it onto the stack; false (logged)
    // when it cannot be built. Needs a current GL context.
    static bool createDefault();
    // The top of the stack, or null.
    static Gles2Program* current();
    // Removes the top and deletes its GL programs in the current context (the one they were made in);
    // nothing when the stack is empty.
    static void pop();
    static int stackSize();

    // Makes this program current in GL with every uniform set so far uploaded. The setters below only
    // record their values: each draw binds the program it runs on (one of the twins below) only when GL
    // has another current, and uploads to it only what changed since that program's last draw, so a run
    // of draws switches no programs.
    void use();
    void applyMvp();
    void setTextureEnabled(bool enabled);
    void setColorArrayEnabled(bool enabled);
    // A constant colour for every vertex.
    void setColor(float r, float g, float b, float a);
    // 3 floats per vertex.
    void setVertexArray(const float* vertices);
    // 2 floats per vertex.
    void setTexCoordArray(const float* coordinates);
    void setSampler(int32_t unit);
    // glDrawArrays from vertex 0 over the arrays set, on one of the program's two twins (same vertex stage,
    // attribute locations, uploaded matrix and sampler unit): the colour-only one for an untextured draw,
    // the texture-only one for a textured draw, so that no fragment pays for the other half of the full
    // stage and its branch. The twin stays current afterwards. An opaque draw (every fragment at
    // full alpha) runs with blending off, which would only copy it; blending comes on again with the
    // next draw that is not opaque, or restoreBlending.
    void drawArrays(uint32_t mode, int32_t count, bool opaque = false);
    // glDrawElements over the arrays set, on the same terms.
    void drawElements(uint32_t mode, int32_t count, uint32_t type, const void* indices);
    void restoreBlending();
    // Units 0 to 9; any other unit is refused with an error and leaves the active unit and the sampler
    // alone (a sampler naming an unsupported unit would sample nothing).
    void selectTextureUnit(int32_t unit);

    Matrix& matrix() { return _matrix; }
    uint32_t programName() const { return _program; }
    int32_t positionLocation() const { return _aPosition; }
    int32_t texCoordLocation() const { return _aTexCoord; }
    int32_t colorLocation() const { return _aColor; }
    int32_t mvpLocation() const { return _uMvpMatrix; }
    int32_t enableTexLocation() const { return _uEnableTex; }
    int32_t samplerLocation() const { return _sTexture; }

    // The GLSL the program is compiled from.
    static const char* vertexShaderSource();
    static const char* fragmentShaderSource();

protected:
    explicit Gles2Program(uint32_t program);
    ~Gles2Program() override;

private:
    void bindLocations();
    bool validate();
    // A GL program and the uniform values it holds. The twins have the same vertex stage as the program
    // and the given fragment stage, the attributes at the program's locations.
    struct Stage {
        uint32_t program = 0; // 0 when a twin could not be built: its draws then run on the program itself
        int32_t mvpMatrix = -1;
        int32_t sampler = -1;
        int32_t enableTex = -1; // the program's own only
        uint32_t mvpUpload = 0; // the upload of u_mvpMatrix it holds
        int32_t samplerUnit = 0;
        bool textureEnabled = false;
    };
    void buildTwin(const char* fragmentSource, Stage& twin);
    // Binds the stage when GL has another program current, and uploads what it lacks.
    void bring(Stage& stage);
    // The stage a draw runs on, brought up to date; blending set for an opaque or a translucent draw.
    void prepareDraw(bool opaque);

    uint32_t _program;
    int32_t _aPosition = -1;
    int32_t _aTexCoord = -1;
    int32_t _aColor = -1;
    int32_t _uMvpMatrix = -1;
    Matrix _matrix;
    int32_t _uEnableTex = -1;
    int32_t _sTexture = -1;

    // What u_enableTex was last set to (GL's initial value is 0).
    bool _textureEnabled = false;
    // The matrix u_mvpMatrix is to hold, numbered by applyMvp, and the unit s_texture is to name.
    float _uploadedMvp[16] = {};
    uint32_t _mvpUploads = 0;
    int32_t _samplerUnit = 0;
    Stage _own;
    Stage _colourTwin;
    Stage _textureTwin;
    // Blending was switched off for opaque draws.
    bool _blendingOff = false;
};
