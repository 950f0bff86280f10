/*
 * Gives windows EGL surfaces on a surfaceless Mesa display: each one is a pbuffer of the window's
 * client size, and a swap reads its pixels back and copies them into the window through its device
 * context. A map under one mutex ties these surfaces to their windows, so creating, swapping and
 * destroying them have to go through the functions here. The display is opened once and its
 * initialisations are counted, so that one user's terminate doesn't end it for the others. Errors
 * found here are kept per thread, and eglWindowError hands them out ahead of EGL's own.
 */
#include "platform/egl.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "../win/dc.h"
#include "platform/gdi.h"
#include "platform/win.h"

namespace platform {

namespace {

// The size is the client area at creation; the pbuffer keeps it when the window is resized later.
struct WindowSurface {
    HWND window = nullptr;
    EGLint width = 0;
    EGLint height = 0;
};

struct EglState {
    std::mutex mu;
    EGLDisplay display = EGL_NO_DISPLAY;
    bool opened = false;
    std::map<EGLSurface, WindowSurface> surfaces;
    // How many of the coming surface creations are to fail on purpose.
    int failSurfaces = 0;
    int displayUsers = 0; // successful eglInitializeDisplay calls not yet terminated
};

EglState& state() {
    // Never deleted, so the state stays usable for code that runs during exit.
    static EglState* s = new EglState();
    return *s;
}

// Per thread, as EGL's own error is, so one thread's failure doesn't show up in another.
thread_local EGLint tError = EGL_SUCCESS;

void setError(EGLint code) {
    tError = code;
}

EGLDisplay openDisplay() {
    // An extension function has to be looked up at run time; a null pointer means there is no such
    // entry point, and the display counts as missing.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        return EGL_NO_DISPLAY;
    }
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

bool clientSize(HWND window, EGLint& width, EGLint& height) {
    RECT r{0, 0, 0, 0};
    if (!window || !IsWindow(window) || !GetClientRect(window, &r)) {
        return false;
    }
    // An empty client area still gets one pixel each way, so the pbuffer never has a zero size.
    width = std::max<EGLint>(1, r.right - r.left);
    height = std::max<EGLint>(1, r.bottom - r.top);
    return true;
}

EGLint configAttrib(EGLDisplay display, EGLConfig config, EGLint attribute) {
    // Stays 0 if the query fails, so such a config simply doesn't count as an 8-bit one.
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

} // namespace

EGLDisplay eglDisplayForDC(HDC dc) {
    if (!dc) {
        setError(EGL_BAD_PARAMETER);
        return EGL_NO_DISPLAY;
    }
    EglState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // One attempt for the whole process: opened is set even on failure, and later calls then
    // report EGL_BAD_DISPLAY without trying again.
    if (!s.opened) {
        s.display = openDisplay();
        s.opened = true;
    }
    if (s.display == EGL_NO_DISPLAY) {
        setError(EGL_BAD_DISPLAY);
    }
    return s.display;
}

EGLBoolean eglInitializeDisplay(EGLDisplay display, EGLint* major, EGLint* minor) {
    EglState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!eglInitialize(display, major, minor)) {
        return EGL_FALSE;
    }
    // EGL itself doesn't count repeated initialisations, so it's done here, for the shared display
    // and for successful calls.
    if (display == s.display) {
        ++s.displayUsers;
    }
    return EGL_TRUE;
}

EGLBoolean eglTerminateDisplay(EGLDisplay display) {
    EglState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // With two users, the first terminate takes the count from 2 to 1 and leaves EGL alone; the
    // second sets it to 0 and really terminates.
    if (display == s.display && s.displayUsers > 1) {
        --s.displayUsers;
        return EGL_TRUE;
    }
    if (display == s.display) {
        s.displayUsers = 0;
    }
    return eglTerminate(display);
}

EGLBoolean eglChooseWindowConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs,
                                 EGLint size, EGLint* count) {
    std::vector<EGLint> asked;
    bool renderable = false;
    // Name and value pairs up to EGL_NONE; a null list counts as empty.
    for (const EGLint* a = attributes; a && a[0] != EGL_NONE; a += 2) {
        EGLint name = a[0];
        EGLint value = a[1];
        // Window configs are asked for as pbuffer configs, as that is what the surfaces really
        // are. EGL_DONT_CARE is -1 with all bits set, so it must be ruled out before the bit test.
        if (name == EGL_SURFACE_TYPE && value != EGL_DONT_CARE && (value & EGL_WINDOW_BIT)) {
            value = (value & ~EGL_WINDOW_BIT) | EGL_PBUFFER_BIT;
        }
        if (name == EGL_RENDERABLE_TYPE) {
            renderable = true;
            value = (value == EGL_DONT_CARE ? 0 : value) | EGL_OPENGL_ES2_BIT;
        }
        asked.push_back(name);
        asked.push_back(value);
    }
    // Left out, the attribute would default to OpenGL ES 1.
    if (!renderable) {
        asked.push_back(EGL_RENDERABLE_TYPE);
        asked.push_back(EGL_OPENGL_ES2_BIT);
    }
    asked.push_back(EGL_NONE);

    // All matches are fetched, whatever room the caller has, because the best one may stand late
    // in EGL's order and would be cut off before the sorting below.
    EGLint total = 0;
    if (!eglChooseConfig(display, asked.data(), nullptr, 0, &total)) {
        return EGL_FALSE;
    }
    std::vector<EGLConfig> all(static_cast<size_t>(std::max<EGLint>(total, 0)));
    if (total > 0 && !eglChooseConfig(display, asked.data(), all.data(), total, &total)) {
        return EGL_FALSE;
    }
    all.resize(static_cast<size_t>(std::max<EGLint>(total, 0)));
    // 8 bits a channel first, and among those an alpha channel first: the frame is read back as blue,
    // green, red, alpha, which a surface with alpha gives by a plain copy (one without fills alpha pixel
    // by pixel).
    std::stable_partition(all.begin(), all.end(), [display](EGLConfig c) {
        return configAttrib(display, c, EGL_ALPHA_SIZE) == 8;
    });
    // This partition is stable, so each of its two groups keeps alpha configs in front. The result
    // is 8-bit colour with alpha, 8-bit colour without, then the others in the same way.
    std::stable_partition(all.begin(), all.end(), [display](EGLConfig c) {
        return configAttrib(display, c, EGL_RED_SIZE) == 8 && configAttrib(display, c, EGL_GREEN_SIZE) == 8 &&
               configAttrib(display, c, EGL_BLUE_SIZE) == 8;
    });
    EGLint n = static_cast<EGLint>(all.size());
    // Without an array the caller learns the full number; with one, the number copied. Five
    // matches and a size of 1 give a count of 1.
    if (configs) {
        n = std::min(n, std::max<EGLint>(size, 0));
        std::copy(all.begin(), all.begin() + n, configs);
    }
    if (count) {
        *count = n;
    }
    return EGL_TRUE;
}

EGLSurface eglCreateWindowSurfaceFor(EGLDisplay display, EGLConfig config, HWND window,
                                     const EGLint* attributes) {
    EglState& s = state();
    {
        // The lock is held for the counter alone and given back before the window and EGL calls.
        std::lock_guard<std::mutex> lock(s.mu);
        if (s.failSurfaces > 0) {
            --s.failSurfaces;
            setError(EGL_BAD_NATIVE_WINDOW);
            return EGL_NO_SURFACE;
        }
    }
    EGLint width = 0;
    EGLint height = 0;
    if (!clientSize(window, width, height)) {
        setError(EGL_BAD_NATIVE_WINDOW);
        return EGL_NO_SURFACE;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) {
        return EGL_NO_SURFACE;
    }
    std::lock_guard<std::mutex> lock(s.mu);
    s.surfaces[surface] = WindowSurface{window, width, height};
    return surface;
}

EGLBoolean eglDestroyWindowSurface(EGLDisplay display, EGLSurface surface) {
    EglState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mu);
        // The entry goes before the surface does: once destroyed, its handle could be given to a
        // new surface, whose entry would then be erased instead.
        s.surfaces.erase(surface);
    }
    return eglDestroySurface(display, surface);
}

HWND eglSurfaceWindow(EGLSurface surface) {
    EglState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.surfaces.find(surface);
    return it == s.surfaces.end() ? nullptr : it->second.window;
}

namespace {
// Screen words from blue, green, red, alpha pixels: the alpha byte cleared, four pixels at a time.
void copyWithoutAlpha(uint32_t* dst, const uint32_t* src, size_t count) {
    // Both loops share i: for 10 pixels the wide loop handles 0 to 7 and the plain one 8 and 9.
    // Without SSE2 the plain loop does them all.
    size_t i = 0;
#ifdef __SSE2__
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= count; i += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(pixels, mask));
    }
#endif
    for (; i < count; ++i) {
        dst[i] = src[i] & 0x00FFFFFFu;
    }
}
} // namespace

EGLBoolean eglSwapWindowBuffers(EGLDisplay display, EGLSurface surface) {
    WindowSurface target;
    {
        EglState& s = state();
        std::lock_guard<std::mutex> lock(s.mu);
        auto it = s.surfaces.find(surface);
        if (it == s.surfaces.end()) {
            return eglSwapBuffers(display, surface);
        }
        // Copied out, so that reading back and drawing run without the lock.
        target = it->second;
    }
    // glReadPixels reads through the current context, so a surface that isn't current would yield
    // another one's pixels.
    if (eglGetCurrentSurface(EGL_DRAW) != surface) {
        setError(EGL_BAD_SURFACE);
        return EGL_FALSE;
    }
    if (!IsWindow(target.window)) {
        setError(EGL_BAD_NATIVE_WINDOW);
        return EGL_FALSE;
    }
    // The frame is read in the renderer's own byte order when it offers it (blue, green, red, alpha: the
    // screen's 0x00RRGGBB word once alpha is masked), which spares a conversion in the renderer and here;
    // else as RGBA, swapped pixel by pixel. The buffer is kept from frame to frame.
    static thread_local std::vector<uint32_t> frame;
    frame.resize(static_cast<size_t>(target.width) * static_cast<size_t>(target.height));
    // At 4 the rows of four-byte pixels follow each other without gaps, as the indexing below
    // expects. At 8, a row of 3 pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Older errors are cleared first; otherwise one of them would be taken for a refusal of the
    // BGRA read.
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(0, 0, target.width, target.height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, frame.data());
    const bool bgra = glGetError() == GL_NO_ERROR;
    if (!bgra) {
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    }

    HDC dc = GetDC(target.window);
    if (!dc) {
        setError(EGL_BAD_NATIVE_WINDOW);
        return EGL_FALSE;
    }
    {
        win::DrawScope scope(dc);
        win::DrawTarget& t = scope.target();
        if (scope.ok() && t.dc) {
            // Client pixel (x, y) is GL pixel (x, height - 1 - y).
            for (const RECT& clip : t.clip) {
                // The copied area is where the clip rectangle and the surface overlap; without
                // overlap, the loops have nothing to do.
                LONG x0 = std::max<LONG>(clip.left, t.sx(0));
                LONG x1 = std::min<LONG>(clip.right, t.sx(target.width));
                LONG y0 = std::max<LONG>(clip.top, t.sy(0));
                LONG y1 = std::min<LONG>(clip.bottom, t.sy(target.height));
                for (LONG sy = y0; sy < y1; ++sy) {
                    // GL counts rows from the bottom: in a surface 320 high, client row 0 comes
                    // from GL row 319.
                    LONG clientY = sy - t.sy(0);
                    const uint32_t* src =
                        frame.data() +
                        static_cast<size_t>(target.height - 1 - clientY) * static_cast<size_t>(target.width) +
                        static_cast<size_t>(x0 - t.sx(0));
                    uint32_t* dst = t.row(sy) + x0;
                    if (bgra) {
                        // An empty span has to become 0 here, since a negative difference would
                        // turn into a huge size_t.
                        copyWithoutAlpha(dst, src, x1 > x0 ? static_cast<size_t>(x1 - x0) : 0);
                    } else {
                        for (LONG sx = x0; sx < x1; ++sx, ++src) {
                            const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
                            *dst++ = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
                        }
                    }
                }
            }
        }
    }
    ReleaseDC(target.window, dc);
    // EGL defines a swap as having no effect on a pbuffer, so the picture is already delivered;
    // the call supplies the result.
    return eglSwapBuffers(display, surface);
}

EGLint eglWindowError() {
    // Reading clears the error, as eglGetError does. If EGL holds one as well, it stays there for
    // the next call.
    EGLint code = tError;
    if (code != EGL_SUCCESS) {
        tError = EGL_SUCCESS;
        return code;
    }
    return eglGetError();
}

void eglFailWindowSurfaces(int count) {
    EglState& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Replaces what was left of an earlier count rather than adding to it; 0 ends the failures.
    s.failSurfaces = count;
}

} // namespace platform
