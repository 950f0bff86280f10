#include "map/gl/Gles2Program.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"

namespace {

const char kVertexShader[] = "#ifdef GL_ES\n"
                             "precision highp float;\n"
                             "#endif\n"
                             "uniform mat4 u_mvpMatrix;\n"
                             "attribute vec4 a_position;\n"
                             "attribute vec2 a_texCoord;\n"
                             "attribute vec4 a_color;\n"
                             "varying vec4 v_color;\n"
                             "varying vec2 v_texCoord;\n"
                             "void main() {\n"
                             "    gl_Position = u_mvpMatrix * a_position;\n"
                             "    v_color = a_color;\n"
                             "    v_texCoord = a_texCoord;\n"
                             "}\n";

const char kFragmentShader[] = "#ifdef GL_ES\n"
                               "precision highp float;\n"
                               "#endif\n"
                               "uniform bool u_enableTex;\n"
                               "uniform sampler2D s_texture;\n"
                               "varying vec4 v_color;\n"
                               "varying vec2 v_texCoord;\n"
                               "void main() {\n"
                               "    if (u_enableTex) {\n"
                               "        gl_FragColor = texture2D(s_texture, v_texCoord);\n"
                               "    } else {\n"
                               "        gl_FragColor = v_color;\n"
                               "    }\n"
                               "}\n";

// The textured half of the fragment stage above, for the texture-only twin.
const char kTextureFragmentShader[] = "#ifdef GL_ES\n"
                                      "precision highp float;\n"
                                      "#endif\n"
                                      "uniform sampler2D s_texture;\n"
                                      "varying vec2 v_texCoord;\n"
                                      "void main() {\n"
                                      "    gl_FragColor = texture2D(s_texture, v_texCoord);\n"
                                      "}\n";

// The untextured half of the fragment stage above, for the colour-only twin.
const char kColourFragmentShader[] = "#ifdef GL_ES\n"
                                     "precision highp float;\n"
                                     "#endif\n"
                                     "varying vec4 v_color;\n"
                                     "void main() {\n"
                                     "    gl_FragColor = v_color;\n"
                                     "}\n";

constexpr int32_t kTextureUnits = 10;

// The process-wide stack; one reference per element. Left to the process end (GL names die with the
// context anyway).
std::vector<Gles2Program*>& programStack() {
    static std::vector<Gles2Program*>* stack = new std::vector<Gles2Program*>();
    return *stack;
}

void printInfoLog(const char* what, const std::string& log) {
    if (log.size() > 1) {
        std::printf("gles2 error:%s:\n%s\n", what, log.c_str());
        std::fflush(stdout);
    }
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) {
        return std::string();
    }
    std::string log(static_cast<size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, &log[0]);
    log.resize(log.size() - 1);
    return log;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) {
        return std::string();
    }
    std::string log(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, &log[0]);
    log.resize(log.size() - 1);
    return log;
}

// The handset loads vendor binaries here; our drivers take the GLSL source. A shader that does not
// compile stays attached and shows up as the link failure.
GLuint makeShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        printInfoLog("compiling shader", shaderLog(shader));
    }
    return shader;
}

} // namespace

const char* Gles2Program::vertexShaderSource() {
    return kVertexShader;
}

const char* Gles2Program::fragmentShaderSource() {
    return kFragmentShader;
}

Gles2Program::Gles2Program(uint32_t program) : _program(program) {}

Gles2Program::~Gles2Program() {
    if (_program != 0) {
        glDeleteProgram(_program);
    }
    for (const Stage* twin : {&_colourTwin, &_textureTwin}) {
        if (twin->program != 0) {
            glDeleteProgram(twin->program);
        }
    }
}

bool Gles2Program::createDefault() {
    GLuint vertexShader = makeShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragmentShader = makeShader(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint program = glCreateProgram();
    if (program == 0) {
        logError(L"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
        logError(L"CANNOT create program");
        if (vertexShader) {
            glDeleteShader(vertexShader);
        }
        if (fragmentShader) {
            glDeleteShader(fragmentShader);
        }
        return false;
    }
    if (vertexShader) {
        glAttachShader(program, vertexShader);
    }
    if (fragmentShader) {
        glAttachShader(program, fragmentShader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (vertexShader) {
        glDeleteShader(vertexShader);
    }
    if (fragmentShader) {
        glDeleteShader(fragmentShader);
    }
    if (!linked) {
        printInfoLog("linking program", programLog(program));
        glDeleteProgram(program);
        return false;
    }
    Gles2Program* created = new Gles2Program(program);
    created->bindLocations();
    created->validate();
    created->buildTwin(kColourFragmentShader, created->_colourTwin);
    created->buildTwin(kTextureFragmentShader, created->_textureTwin);
    programStack().push_back(created);
    return true;
}

Gles2Program* Gles2Program::current() {
    std::vector<Gles2Program*>& stack = programStack();
    return stack.empty() ? nullptr : stack.back();
}

void Gles2Program::pop() {
    std::vector<Gles2Program*>& stack = programStack();
    if (stack.empty()) {
        return;
    }
    Gles2Program* top = stack.back();
    stack.pop_back();
    // Released now, while the context it was made in is current: program names are per context, and a
    // release deferred to the pool's drain would delete the same-named program of whichever context is
    // current then (the map's, after the panorama viewer's context has gone).
    top->release();
}

int Gles2Program::stackSize() {
    return static_cast<int>(programStack().size());
}

void Gles2Program::bindLocations() {
    _uMvpMatrix = glGetUniformLocation(_program, "u_mvpMatrix");
    _uEnableTex = glGetUniformLocation(_program, "u_enableTex");
    _aPosition = glGetAttribLocation(_program, "a_position");
    _aColor = glGetAttribLocation(_program, "a_color");
    _aTexCoord = glGetAttribLocation(_program, "a_texCoord");
    _sTexture = glGetUniformLocation(_program, "s_texture");
    _own.program = _program;
    _own.mvpMatrix = _uMvpMatrix;
    _own.sampler = _sTexture;
    _own.enableTex = _uEnableTex;
    // GL's initial values: the matrix is uploaded on the first draw or use, sampler and flag when they
    // are not 0.
    _own.mvpUpload = _mvpUploads - 1;
}

void Gles2Program::buildTwin(const char* fragmentSource, Stage& built) {
    GLuint vertexShader = makeShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragmentShader = makeShader(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint twin = (vertexShader && fragmentShader) ? glCreateProgram() : 0;
    if (twin != 0) {
        glAttachShader(twin, vertexShader);
        glAttachShader(twin, fragmentShader);
        // The vertex arrays and the constant colour are set once for all the programs.
        const std::pair<int32_t, const char*> attributes[] = {
            {_aPosition, "a_position"}, {_aTexCoord, "a_texCoord"}, {_aColor, "a_color"}};
        for (const auto& [location, name] : attributes) {
            if (location >= 0) {
                glBindAttribLocation(twin, static_cast<GLuint>(location), name);
            }
        }
        glLinkProgram(twin);
    }
    if (vertexShader) {
        glDeleteShader(vertexShader);
    }
    if (fragmentShader) {
        glDeleteShader(fragmentShader);
    }
    GLint linked = 0;
    if (twin != 0) {
        glGetProgramiv(twin, GL_LINK_STATUS, &linked);
    }
    GLint mvp = linked ? glGetUniformLocation(twin, "u_mvpMatrix") : -1;
    // An attribute the twin does not use has no location (-1); one it uses must be where it is here.
    const GLint colour = linked ? glGetAttribLocation(twin, "a_color") : -1;
    bool sameAttributes = linked && glGetAttribLocation(twin, "a_position") == _aPosition &&
                          (colour < 0 || colour == _aColor);
    if (mvp < 0 || !sameAttributes) {
        if (twin != 0) {
            glDeleteProgram(twin);
        }
        return;
    }
    built.program = twin;
    built.mvpMatrix = mvp;
    built.sampler = glGetUniformLocation(twin, "s_texture");
    // The matrix is uploaded on the twin's first draw, the sampler unit when it is not GL's initial 0.
    built.mvpUpload = _mvpUploads - 1;
    built.samplerUnit = 0;
}

bool Gles2Program::validate() {
    bool valid = _uMvpMatrix >= 0 && _uEnableTex >= 0 && _aPosition >= 0 && _aColor >= 0 && _aTexCoord >= 0 &&
                 _sTexture >= 0;
    if (!valid) {
        logError(L"Invalid Gles2Program");
    }
    std::string log = programLog(_program);
    if (log.size() > 1) {
        std::printf("gles2 error:%s\n", log.c_str());
        std::fflush(stdout);
    }
    return valid;
}

void Gles2Program::use() {
    bring(_own);
}

void Gles2Program::applyMvp() {
    std::memcpy(_uploadedMvp, _matrix.data(), sizeof(_uploadedMvp));
    ++_mvpUploads;
}

void Gles2Program::setTextureEnabled(bool enabled) {
    _textureEnabled = enabled;
}

void Gles2Program::bring(Stage& stage) {
    // Asked of GL rather than remembered: another program (the panorama viewer's, a benchmark's) may
    // have been made current in this context meanwhile.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) != stage.program) {
        glUseProgram(stage.program);
    }
    if (stage.mvpUpload != _mvpUploads) {
        glUniformMatrix4fv(stage.mvpMatrix, 1, GL_FALSE, _uploadedMvp);
        stage.mvpUpload = _mvpUploads;
    }
    if (stage.sampler >= 0 && stage.samplerUnit != _samplerUnit) {
        glUniform1i(stage.sampler, _samplerUnit);
        stage.samplerUnit = _samplerUnit;
    }
    if (stage.enableTex >= 0 && stage.textureEnabled != _textureEnabled) {
        glUniform1i(stage.enableTex, _textureEnabled ? 1 : 0);
        stage.textureEnabled = _textureEnabled;
    }
}

void Gles2Program::prepareDraw(bool opaque) {
    // A run of opaque draws (the base tiles) switches blending off once, the next other draw on again.
    if (opaque && !_blendingOff && glIsEnabled(GL_BLEND)) {
        glDisable(GL_BLEND);
        _blendingOff = true;
    } else if (!opaque) {
        restoreBlending();
    }
    Stage& twin = _textureEnabled ? _textureTwin : _colourTwin;
    bring(twin.program != 0 ? twin : _own);
}

void Gles2Program::drawArrays(uint32_t mode, int32_t count, bool opaque) {
    prepareDraw(opaque);
    glDrawArrays(mode, 0, count);
}

void Gles2Program::drawElements(uint32_t mode, int32_t count, uint32_t type, const void* indices) {
    prepareDraw(false);
    glDrawElements(mode, count, type, indices);
}

void Gles2Program::restoreBlending() {
    if (_blendingOff) {
        glEnable(GL_BLEND);
        _blendingOff = false;
    }
}

void Gles2Program::setColorArrayEnabled(bool enabled) {
    if (_aColor < 0) {
        return;
    }
    if (enabled) {
        glEnableVertexAttribArray(static_cast<GLuint>(_aColor));
    } else {
        glDisableVertexAttribArray(static_cast<GLuint>(_aColor));
    }
}

void Gles2Program::setColor(float r, float g, float b, float a) {
    if (_aColor < 0) {
        return;
    }
    const GLfloat colour[4] = {r, g, b, a};
    glVertexAttrib4fv(static_cast<GLuint>(_aColor), colour);
}

void Gles2Program::setVertexArray(const float* vertices) {
    if (_aPosition < 0) {
        return;
    }
    glVertexAttribPointer(static_cast<GLuint>(_aPosition), 3, GL_FLOAT, GL_FALSE, 0, vertices);
    glEnableVertexAttribArray(static_cast<GLuint>(_aPosition));
}

void Gles2Program::setTexCoordArray(const float* coordinates) {
    if (_aTexCoord < 0) {
        return;
    }
    glVertexAttribPointer(static_cast<GLuint>(_aTexCoord), 2, GL_FLOAT, GL_FALSE, 8, coordinates);
    glEnableVertexAttribArray(static_cast<GLuint>(_aTexCoord));
}

void Gles2Program::setSampler(int32_t unit) {
    _samplerUnit = unit;
}

void Gles2Program::selectTextureUnit(int32_t unit) {
    if (unit < 0 || unit >= kTextureUnits) {
        logError(L"Not Supported Texture Unit : %d", unit);
        return;
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    setSampler(unit);
}
