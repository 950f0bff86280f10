// The EGL display, configuration, window surface and context of a window.
#pragma once

#include <EGL/egl.h>

#include <cstdint>

#include "foundation/engine/EngineSeams.h"

// The configuration in use: its handle, then 13 attributes in this order.
struct EglConfigInfo {
    EGLConfig config;
    EGLint redSize;
    EGLint greenSize;
    EGLint blueSize;
    EGLint alphaSize;
    EGLint bufferSize;
    EGLint depthSize;
    EGLint stencilSize;
    EGLint configCaveat;
    EGLint nativeRenderable;
    EGLint level;
    EGLint surfaceType;
    EGLint nativeVisualType;
    EGLint nativeVisualId;
};

class EglContext : public seam::ViewRenderContext {
    KIVO_RUNTIME_INFO(EglContext)

public:
    static constexpr int32_t kMaxConfigs = 10;

    static EglContext* create(); // autoreleased
    // The factory the map view host uses (a new context with one reference).
    static seam::ViewRenderContext* createForHost();
    // Installs createForHost as the engine's EGL context factory.
    static void registerFactory();

    bool init(HWND window, HDC deviceContext) override;
    virtual bool createSurface();
    void makeCurrent(bool bind) override;
    bool swapBuffers() override;
    void destroyContext() override;
    virtual void destroySurface();
    void terminate() override;
    bool recreateSurface() override;
    virtual int32_t colorBits() const;

    bool isInitialized() const { return _window != nullptr; }
    int32_t configIndex() const { return _configIndex; }
    int32_t configCount() const { return _configCount; }
    int32_t majorVersion() const { return _major; }
    int32_t minorVersion() const { return _minor; }
    const EglConfigInfo* configInfo() const { return _configInfo; }
    EGLDisplay display() const { return _display; }
    EGLSurface surface() const { return _surface; }
    EGLContext context() const { return _context; }

    static const wchar_t* eglErrorText(EGLint code);

protected:
    EglContext();
    ~EglContext() override;

private:
    void readConfigInfo();

    HWND _window = nullptr;
    EGLint _major = 0;
    EGLint _minor = 0;
    EGLConfig _configs[kMaxConfigs] = {};
    EGLint _configCount = 0;
    int32_t _configIndex = -1;
    EglConfigInfo* _configInfo;
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLSurface _surface = EGL_NO_SURFACE;
    EGLContext _context = EGL_NO_CONTEXT;
};

// The context made current last (not retained); cleared when a context releases itself.
EglContext* currentEglContext();
