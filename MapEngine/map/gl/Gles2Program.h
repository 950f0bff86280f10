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
    // glDrawArrays from vertex 0 over the arrays set. An untextured draw runs on the program's colour-only
    // twin (same vertex stage, attribute locations and uploaded matrix): the full fragment stage would pay
    // for a texture lookup whose result it throws away. The program is current again afterwards.
    void drawArrays(uint32_t mode, int32_t count);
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
    void buildColourTwin();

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
    // The matrix u_mvpMatrix holds, numbered by upload, and the upload the twin holds.
    float _uploadedMvp[16] = {};
    uint32_t _mvpUploads = 0;
    uint32_t _twinMvpUpload = 0;
    // The colour-only twin; 0 when it could not be built (every draw then runs on the program itself).
    uint32_t _colourTwin = 0;
    int32_t _twinMvpMatrix = -1;
};
