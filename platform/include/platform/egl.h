// EGL on the layer's windows. Everything else of EGL and OpenGL ES 2 is Mesa's own (EGL/egl.h,
// GLES2/gl2.h); this header gives only what needs the window system: the display of a device context,
// the configurations for window surfaces, and window surfaces with their buffer swap.
//
// Behind a window surface is a pbuffer of the window's client size on Mesa's surfaceless platform, so
// rendering needs no display and no GPU. A swap reads the frame back, turns it upright and copies it into
// the window's visible region of the screen (what overlapping windows cover stays theirs).
//
// Failures of these calls are reported by eglWindowError (which falls back to Mesa's eglGetError).
#pragma once

#include <EGL/egl.h>

#include "platform/types.h"

namespace platform {

// The process's one EGL display, whatever the DC (EGL_NO_DISPLAY for a null DC or when EGL cannot open
// it). Initialise and terminate it with eglInitializeDisplay and eglTerminateDisplay.
EGLDisplay eglDisplayForDC(HDC dc);

// eglInitialize and eglTerminate, counted: every window's context shares the one display, so it is
// terminated only when the last context that initialised it lets go (the map view and the panorama host
// each own one).
EGLBoolean eglInitializeDisplay(EGLDisplay display, EGLint* major, EGLint* minor);
EGLBoolean eglTerminateDisplay(EGLDisplay display);

// eglChooseConfig for window surfaces: EGL_WINDOW_BIT in EGL_SURFACE_TYPE is asked of the driver as
// EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE gains EGL_OPENGL_ES2_BIT (contexts are ES 2), and configurations
// with 8 bits per colour (the screen's depth) come first, otherwise in the driver's order.
EGLBoolean eglChooseWindowConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs,
                                 EGLint size, EGLint* count);

// A window surface of the window's client size (at least 1 x 1). EGL_NO_SURFACE for a dead window.
EGLSurface eglCreateWindowSurfaceFor(EGLDisplay display, EGLConfig config, HWND window,
                                     const EGLint* attributes);
EGLBoolean eglDestroyWindowSurface(EGLDisplay display, EGLSurface surface);
// The window a surface was made for (null for other surfaces).
HWND eglSurfaceWindow(EGLSurface surface);

// Swaps a window surface (which must be the calling thread's current draw surface): the frame goes to the
// window's visible region. Other surfaces are handed to eglSwapBuffers.
EGLBoolean eglSwapWindowBuffers(EGLDisplay display, EGLSurface surface);

// The error of the last failed call of this header, cleared by reading; otherwise eglGetError().
EGLint eglWindowError();

// Tests: the next count window surfaces fail with EGL_BAD_NATIVE_WINDOW.
void eglFailWindowSurfaces(int count);

} // namespace platform
