// The SDL2 presenter: the screen in a window, the mouse as the stylus, keys as keys, F1/F2 as the soft
// keys, SDL's text editing and input as the input method.
#include <SDL.h>

#include "internal.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/text.h"
#include "platform/win.h"

namespace platform::display {

namespace {

// The window pointer also serves as the "is open" flag, read by sdlOpen and sdlActive, while
// initialised alone decides whether SDL_Quit is due. A width and height of 0 make the first
// present() create the texture.
struct Presenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // The screen serial last put in the window; present() draws when screenSerial() differs from
    // it, and resetting it to 0 asks for a redraw.
    uint64_t shownSerial = 0;
    bool wait = false;
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* busy = nullptr;
    bool initialised = false;
};
Presenter g;

// Keys that give no SDL text event keep their character through TranslateMessage.
bool virtualKey(SDL_Keycode key, UINT& vk, bool& withChar) {
    withChar = true;
    switch (key) {
    case SDLK_F1:
        vk = VK_F1;
        return true;
    case SDLK_F2:
        vk = VK_F2;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        vk = VK_RETURN;
        return true;
    case SDLK_ESCAPE:
        vk = VK_ESCAPE;
        return true;
    case SDLK_BACKSPACE:
        vk = VK_BACK;
        return true;
    case SDLK_DELETE:
        vk = VK_DELETE;
        return true;
    case SDLK_TAB:
        vk = VK_TAB;
        return true;
    case SDLK_LEFT:
        vk = VK_LEFT;
        return true;
    case SDLK_RIGHT:
        vk = VK_RIGHT;
        return true;
    case SDLK_UP:
        vk = VK_UP;
        return true;
    case SDLK_DOWN:
        vk = VK_DOWN;
        return true;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        vk = VK_SHIFT;
        return true;
    }
    withChar = false; // SDL_TEXTINPUT brings the character
    // SDL's letter keycodes are the lower-case characters, virtual keys the upper-case ones:
    // SDLK_c is 'a' + 2 and becomes 'A' + 2, which is 'C'.
    if (key >= SDLK_a && key <= SDLK_z) {
        vk = (UINT)('A' + (key - SDLK_a));
        return true;
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        vk = (UINT)key;
        return true;
    }
    if (key == SDLK_SPACE) {
        vk = VK_SPACE;
        return true;
    }
    // vk is left unset here, so the caller must test the result before using it.
    return false;
}

void handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        PostQuitMessage(0);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
            injectPointer(Pointer::Down, e.button.x, e.button.y);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
            injectPointer(Pointer::Up, e.button.x, e.button.y);
        }
        break;
    case SDL_MOUSEMOTION:
        // A stylus moves only while it touches the screen.
        if (e.motion.state & SDL_BUTTON_LMASK) {
            injectPointer(Pointer::Move, e.motion.x, e.motion.y);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        UINT vk;
        bool withChar;
        if (virtualKey(e.key.keysym.sym, vk, withChar)) {
            injectKey(vk, e.type == SDL_KEYDOWN, withChar);
        }
        break;
    }
    case SDL_TEXTEDITING:
        // The unfinished text of an input method, sent again with each change; SDL_TEXTINPUT later
        // brings the final text.
        injectComposition(fromUtf8(e.edit.text));
        break;
    case SDL_TEXTINPUT:
        injectCommit(fromUtf8(e.text.text));
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            // The window's contents may be lost though the screen itself hasn't changed.
            // Forgetting the serial makes the present() at the end of sdlPump draw again.
            g.shownSerial = 0;
        }
        break;
    }
}

void present() {
    if (g.width != screenWidth() || g.height != screenHeight()) {
        if (g.texture) {
            SDL_DestroyTexture(g.texture);
        }
        g.width = screenWidth();
        g.height = screenHeight();
        // SDL's RGB888 is a 32-bit word with an unused top byte, the layout of the screen's
        // 0x00RRGGBB words, so the pixels need no conversion.
        g.texture = SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      g.width, g.height);
        SDL_SetWindowSize(g.window, g.width, g.height);
        SDL_RenderSetLogicalSize(g.renderer, g.width, g.height);
        // The new texture holds no picture yet, so the next draw mustn't be skipped because the
        // serial is unchanged.
        g.shownSerial = 0;
    }
    // Handled ahead of the serial test, since the cursor can change while the picture stays the
    // same.
    bool wait = cursorIsWait();
    if (wait != g.wait) {
        g.wait = wait;
        SDL_SetCursor(wait ? g.busy : g.arrow);
    }
    uint64_t serial = screenSerial();
    if (serial == g.shownSerial || !g.texture) {
        return;
    }
    // The serial was read before the capture: a change in between makes the next call draw once
    // more. Read afterwards, it could mark a change as shown that the picture lacks.
    g.shownSerial = serial;
    ScreenImage img = captureScreen();
    SDL_UpdateTexture(g.texture, nullptr, img.pixels.data(), img.width * 4);
    SDL_RenderClear(g.renderer);
    SDL_RenderCopy(g.renderer, g.texture, nullptr, nullptr);
    SDL_RenderPresent(g.renderer);
}

} // namespace

bool sdlOpen(int width, int height) {
    if (g.window) {
        return true;
    }
    // No GL in the presenter, not even behind the window surface: SDL's GL context would be made current on the
    // UI thread, which is the thread of the engine's EGL context, and the engine's GL calls would land in it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        consoleWrite(std::string("WARN  display: ") + SDL_GetError() + "\n");
        return false;
    }
    // Set before the window is made, so that sdlClose() also shuts SDL down when the window or
    // renderer fails.
    g.initialised = true;
    g.window = SDL_CreateWindow("Kivo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (g.window) {
        g.renderer = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!g.window || !g.renderer) {
        // The message is fetched before sdlClose(), whose SDL calls may replace or clear it.
        consoleWrite(std::string("WARN  display: ") + SDL_GetError() + "\n");
        sdlClose();
        return false;
    }
    g.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    g.busy = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    // Letters and digits reach the program as text events, which SDL sends while text input is on.
    SDL_StartTextInput();
    present();
    return true;
}

// Each part is tested, so a half-finished sdlOpen can be undone too. The texture goes before its
// renderer and the renderer before its window, because each belongs to the next.
void sdlClose() {
    if (g.texture) {
        SDL_DestroyTexture(g.texture);
    }
    if (g.renderer) {
        SDL_DestroyRenderer(g.renderer);
    }
    if (g.window) {
        SDL_DestroyWindow(g.window);
    }
    if (g.arrow) {
        SDL_FreeCursor(g.arrow);
    }
    if (g.busy) {
        SDL_FreeCursor(g.busy);
    }
    if (g.initialised) {
        SDL_Quit();
    }
    // Clearing the pointers makes a second close harmless and lets sdlOpen start afresh.
    g = Presenter{};
}

bool sdlActive() {
    return g.window != nullptr;
}

// Waits at most waitMs for a first event, then drains the queue and presents once for the whole
// batch. With 0 it doesn't wait; UINT32_MAX turns into -1 in the cast, which SDL takes as no time
// limit.
void sdlPump(uint32_t waitMs) {
    SDL_Event e;
    if (waitMs > 0 && SDL_WaitEventTimeout(&e, (int)waitMs)) {
        handle(e);
    }
    while (SDL_PollEvent(&e)) {
        handle(e);
    }
    present();
}

} // namespace platform::display
