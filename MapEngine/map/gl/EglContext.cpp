#include "map/gl/EglContext.h"

#include <cstring>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "platform/egl.h"

namespace {

EglContext* gCurrentEglContext = nullptr;

// Logs the pending EGL error, when there is one.
void logEglError() {
    EGLint code = platform::eglWindowError();
    if (code != EGL_SUCCESS) {
        logError(L"EGL Error : %s", EglContext::eglErrorText(code));
    }
}

} // namespace

EglContext* currentEglContext() {
    return gCurrentEglContext;
}

EglContext* EglContext::create() {
    EglContext* context = new EglContext();
    autorelease(context);
    return context;
}

seam::ViewRenderContext* EglContext::createForHost() {
    return new EglContext();
}

void EglContext::registerFactory() {
    seam::engineParts.renderContextFactory.set(&EglContext::createForHost);
}

EglContext::EglContext() : _configInfo(new EglConfigInfo()) {
    std::memset(_configInfo, 0, sizeof(EglConfigInfo));
}

EglContext::~EglContext() {
    delete _configInfo;
    _configInfo = nullptr;
    terminate();
    if (gCurrentEglContext == this) {
        gCurrentEglContext = nullptr;
    }
}

const wchar_t* EglContext::eglErrorText(EGLint code) {
    switch (code) {
    case EGL_NOT_INITIALIZED:
        return L"EGL is not initialized, or could not be initialized, for the specified EGL display "
               L"connection.";
    case EGL_BAD_ACCESS:
        return L"EGL cannot access a requested resource (for example a context is bound in another thread).";
    case EGL_BAD_ALLOC:
        return L"EGL failed to allocate resources for the requested operation.";
    case EGL_BAD_ATTRIBUTE:
        return L"An unrecognized attribute or attribute value was passed in the attribute list.";
    case EGL_BAD_CONFIG:
        return L"An EGLConfig argument does not name a valid EGL frame buffer configuration.";
    case EGL_BAD_CONTEXT:
        return L"An EGLContext argument does not name a valid EGL rendering context.";
    case EGL_BAD_CURRENT_SURFACE:
        return L"The current surface of the calling thread is a window, pixel buffer or pixmap that is no "
               L"longer valid.";
    case EGL_BAD_DISPLAY:
        return L"An EGLDisplay argument does not name a valid EGL display connection.";
    case EGL_BAD_MATCH:
        return L"Arguments are inconsistent (for example, a valid context requires buffers not supplied by a "
               L"valid surface).";
    case EGL_BAD_NATIVE_PIXMAP:
        return L"A NativePixmapType argument does not refer to a valid native pixmap.";
    case EGL_BAD_NATIVE_WINDOW:
        return L"A NativeWindowType argument does not refer to a valid native window.";
    case EGL_BAD_PARAMETER:
        return L"One or more argument values are invalid.";
    case EGL_BAD_SURFACE:
        return L"An EGLSurface argument does not name a valid surface (window, pixel buffer or pixmap) "
               L"configured for GL rendering.";
    default:
        return L"UNKNOWN errorCode";
    }
}

bool EglContext::init(HWND window, HDC deviceContext) {
    if (!window || !deviceContext) {
        logError(L"Invalid hWnd or hDC");
        return false;
    }
    if (_window) {
        logWarn(L"Already inited!!");
        return true;
    }
    // A display left from an attempt that failed before the window was stored (so without surface or
    // context): let it go before the new attempt counts it again.
    if (_display != EGL_NO_DISPLAY) {
        platform::eglTerminateDisplay(_display);
        _display = EGL_NO_DISPLAY;
    }
    _display = platform::eglDisplayForDC(deviceContext);
    if (!platform::eglInitializeDisplay(_display, &_major, &_minor)) {
        logEglError();
        logError(L"eglInitialize failed");
        // Not initialised, so not ours to terminate.
        _display = EGL_NO_DISPLAY;
        return false;
    }
    logInfo(L"egl version : %d.%d", _major, _minor);

    const EGLint attributes[] = {EGL_RED_SIZE,     5,
                                 EGL_GREEN_SIZE,   6,
                                 EGL_BLUE_SIZE,    5,
                                 EGL_ALPHA_SIZE,   EGL_DONT_CARE,
                                 EGL_DEPTH_SIZE,   24,
                                 EGL_STENCIL_SIZE, EGL_DONT_CARE,
                                 EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                                 EGL_NONE};
    if (!platform::eglChooseWindowConfig(_display, attributes, _configs, kMaxConfigs, &_configCount)) {
        logEglError();
        logError(L"eglChooseConfig failed");
        return false;
    }
    if (_configCount < 1) {
        logEglError();
        logError(L"no matching configs");
        return false;
    }
    logInfo(L"matching config count : %d", _configCount);
    _configIndex = -1;
    _window = window;

    if (!createSurface()) {
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    _context = eglCreateContext(_display, _configs[_configIndex], EGL_NO_CONTEXT, contextAttributes);
    if (_context == EGL_NO_CONTEXT) {
        logEglError();
        logError(L"eglCreateContext failed");
        return false;
    }
    readConfigInfo();
    return true;
}

void EglContext::readConfigInfo() {
    EGLConfig config = _configs[_configIndex];
    _configInfo->config = config;
    const EGLint names[13] = {EGL_RED_SIZE,          EGL_GREEN_SIZE, EGL_BLUE_SIZE,    EGL_ALPHA_SIZE,
                              EGL_BUFFER_SIZE,       EGL_DEPTH_SIZE, EGL_STENCIL_SIZE, EGL_CONFIG_CAVEAT,
                              EGL_NATIVE_RENDERABLE, EGL_LEVEL,      EGL_SURFACE_TYPE, EGL_NATIVE_VISUAL_TYPE,
                              EGL_NATIVE_VISUAL_ID};
    EGLint* values[13] = {
        &_configInfo->redSize,       &_configInfo->greenSize,    &_configInfo->blueSize,
        &_configInfo->alphaSize,     &_configInfo->bufferSize,   &_configInfo->depthSize,
        &_configInfo->stencilSize,   &_configInfo->configCaveat, &_configInfo->nativeRenderable,
        &_configInfo->level,         &_configInfo->surfaceType,  &_configInfo->nativeVisualType,
        &_configInfo->nativeVisualId};
    for (int i = 0; i < 13; ++i) {
        *values[i] = 0;
        eglGetConfigAttrib(_display, config, names[i], values[i]);
    }
}

bool EglContext::createSurface() {
    if (_surface != EGL_NO_SURFACE) {
        logWarn(L"already created _eglSurface");
        return true;
    }
    if (_configIndex < 0) {
        for (int32_t i = 0; i < _configCount; ++i) {
            _surface = platform::eglCreateWindowSurfaceFor(_display, _configs[i], _window, nullptr);
            if (_surface != EGL_NO_SURFACE) {
                _configIndex = i;
                break;
            }
            logEglError();
        }
    } else {
        _surface = platform::eglCreateWindowSurfaceFor(_display, _configs[_configIndex], _window, nullptr);
        if (_surface == EGL_NO_SURFACE) {
            logEglError();
        }
    }
    if (_surface == EGL_NO_SURFACE) {
        logError(L"no _eglSurface");
        return false;
    }
    return true;
}

void EglContext::makeCurrent(bool bind) {
    if (_display == EGL_NO_DISPLAY) {
        return;
    }
    if (bind) {
        if (_surface == EGL_NO_SURFACE || _context == EGL_NO_CONTEXT) {
            logWarn(L"_eglSurface | _eglContext NULL");
            return;
        }
        if (eglMakeCurrent(_display, _surface, _surface, _context)) {
            gCurrentEglContext = this;
            return;
        }
    } else if (eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)) {
        if (gCurrentEglContext == this) {
            gCurrentEglContext = nullptr;
        }
        return;
    }
    logEglError();
    logError(L"eglMakeCurrent failed");
}

bool EglContext::swapBuffers() {
    return platform::eglSwapWindowBuffers(_display, _surface) == EGL_TRUE;
}

void EglContext::destroyContext() {
    if (_display != EGL_NO_DISPLAY && _context != EGL_NO_CONTEXT) {
        eglDestroyContext(_display, _context);
        _context = EGL_NO_CONTEXT;
    }
}

void EglContext::destroySurface() {
    if (_display != EGL_NO_DISPLAY && _surface != EGL_NO_SURFACE) {
        platform::eglDestroyWindowSurface(_display, _surface);
        _surface = EGL_NO_SURFACE;
    }
}

void EglContext::terminate() {
    if (_display != EGL_NO_DISPLAY) {
        makeCurrent(false);
        destroyContext();
        destroySurface();
        platform::eglTerminateDisplay(_display);
        _display = EGL_NO_DISPLAY;
    }
    _window = nullptr;
}

bool EglContext::recreateSurface() {
    makeCurrent(false);
    if (_display != EGL_NO_DISPLAY && _window) {
        destroySurface();
        createSurface();
    }
    makeCurrent(true);
    return true;
}

int32_t EglContext::colorBits() const {
    return _configInfo ? _configInfo->redSize + _configInfo->greenSize + _configInfo->blueSize : 0;
}
