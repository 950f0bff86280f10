// The handset's screen and how it is shown: one 32-bit framebuffer per process (480 x 800 by default),
// presented in an SDL2 window when there is a display, or kept in memory.
//
// A program's entry calls initDisplay first and then runs its own message loops (or runMessageLoop):
//
//     int main(int argc, char** argv) {
//         platform::initDisplay(argc, argv); // --headless, --script FILE, --size WxH
//         ... create windows ...
//         return platform::runMessageLoop();
//     }
//
// The presenter runs inside the message waits of the thread that called initDisplay (the UI thread):
// every loop style (blocking GetMessageW, polling PeekMessageW, nested modal loops) keeps the screen
// shown and the input flowing. A script (--script FILE) plays one command a line, through the real
// hit-testing, whenever the UI thread has nothing left to do:
//     tap X Y | drag X1 Y1 X2 Y2 MS | longpress X Y [MS] | press X Y | release X Y | type TEXT | key NAME |
//     command ID | wait MS | idle [MS] | still [MS] | shot NAME.png | quit
// (key names: the soft keys F1 F2, RETURN ESCAPE BACK DELETE TAB SPACE LEFT RIGHT UP DOWN, a letter or a
// digit; "longpress" holds the stylus still for MS, by default kScriptLongPressMs; "press" and "release"
// put the stylus down and lift it, with the steps between them played while it rests; "idle" waits until
// the program has settled: no outside work under way (beginOutsideWork), the busy probe quiet and the
// screen unchanged, for 1.2 seconds and ten looks in a row, at most MS (60 s by default; past it a
// warning is written and the script goes on); "still" waits the same way for the screen alone; "quit"
// posts WM_QUIT to the UI thread; a line starting with # is a comment.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// ---- the screen ---------------------------------------------------------------------------------------
// Pixels are 0x00RRGGBB (note: COLORREF is 0x00BBGGRR; screenPixel converts).
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // row after row, top row first
    uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
inline uint32_t screenPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void initScreen(int width, int height); // recreated black; windows keep their places
int screenWidth();
int screenHeight();
ScreenImage captureScreen();
ScreenImage captureWindow(HWND hwnd); // the screen under the window's rectangle (empty when dead)
uint64_t screenSerial();              // changes whenever pixels change
bool writePng(const ScreenImage& image, const std::string& nativePath);

// ---- input as the display delivers it (screen coordinates) --------------------------------------------
enum class Pointer { Down, Move, Up };
void injectPointer(Pointer action, int x, int y);
// A key press or release for the focus window. withChar: TranslateMessage makes WM_CHAR from it (a
// display that delivers text separately passes false).
void injectKey(UINT virtualKey, bool down, bool withChar = true);
void injectChar(wchar_t ch); // WM_CHAR to the focus window
// The input method: a composition in progress (empty ends it without a result) and committed text.
void injectComposition(const std::wstring& composing);
void injectCommit(const std::wstring& text); // WM_IME_CHAR per character when composing, else WM_CHAR
bool cursorIsWait();                         // the cursor set last is IDC_WAIT

// ---- the display --------------------------------------------------------------------------------------
// Reads and removes its own options from argv (argc is updated): --headless, --script FILE, --size WxH.
// Shows the screen in an SDL2 window when DISPLAY or WAYLAND_DISPLAY is set and --headless is not given;
// falls back to memory when the window cannot be opened. Returns false only on a bad option or an
// unreadable script.
bool initDisplay(int& argc, char** argv);
bool displayIsHeadless();
// A plain loop (GetMessage, TranslateMessage, DispatchMessage) that returns WM_QUIT's code.
int runMessageLoop();
void shutdownDisplay();

// How long a script's "longpress" holds by default: the map decides a long press in the frames that run
// while the stylus rests, once it has rested longer than 1.5 s; the margin leaves those frames time to run
// on a loaded machine.
constexpr int kScriptLongPressMs = 2500;

// Scripts (also used by the tests): the commands of a script text, played as above.
bool loadScript(const std::string& text, std::string* error = nullptr);
// The program's own part of "idle": answers true while it has work under way that neither the outside
// work count nor the screen shows yet (an answer queued for delivery, tiles still to be asked for). Called
// on the UI thread; none by default.
void setBusyProbe(bool (*probe)());
bool scriptFinished();

} // namespace platform
