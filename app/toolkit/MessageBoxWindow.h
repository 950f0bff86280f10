// The map program's own modal message box: a 404 x 400 popup drawn from PNG resources (title band, up to
// five lines of text, an optional check box and wait animation, none, one or two image buttons) over a
// dimming layer that darkens the whole screen. showMessageBox runs it with a message loop of its own and
// answers which command ended it.
//
// Boxes may open inside the loop of another box (an engine alert during a wait): the open boxes form a
// stack, and closeMessageBox / postMessageBoxCommand reach the innermost one. The owner (the foreground
// window when the box opens) is disabled while its box is open. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/BaseWindow.h"
#include "toolkit/DimmingWindow.h"

class CImgBtn;
class CImgCheckBtn;
class ItemImageBMP;

// The caller's optional record. Texts left empty keep the style's defaults; checked is written by
// showMessageBox after the box has closed.
struct MessageBoxOptions {
    std::wstring firstButtonText;
    std::wstring middleButtonText; // kept for a three-button layout; no style shows it
    std::wstring lastButtonText;   // the second button of style 2
    uint8_t showCheckBox = 0;
    uint8_t showAnimation = 0; // 1 = on
    std::wstring checkBoxText;
    uint8_t checked = 0; // out: 1 when the check box was ticked
};

// Button styles.
constexpr int kMessageBoxNoButton = 0;
constexpr int kMessageBoxOneButton = 1;
constexpr int kMessageBoxTwoButtons = 2;

// The commands that end a box, and the check box's control id.
constexpr int kMessageBoxFirstCommand = 4369;
constexpr int kMessageBoxMiddleCommand = 4370;
constexpr int kMessageBoxLastCommand = 4371;
constexpr int kMessageBoxCheckBoxId = 4372;

constexpr UINT_PTR kMessageBoxAnimationTimer = 4352;
constexpr UINT_PTR kMessageBoxRestoreTimer = 4608;

// Resources.
constexpr WORD kMessageBoxTemplate = 365;
constexpr UINT kMessageBoxTopPng = 622;
constexpr UINT kMessageBoxSeparatorPng = 623;
constexpr UINT kMessageBoxBodyPng = 624;
constexpr UINT kMessageBoxBottomPng = 625;
constexpr UINT kMessageBoxFirstFramePng = 678; // 678 to 681
constexpr UINT kMessageBoxButtonBitmap = 371;
constexpr UINT kMessageBoxButtonPressedBitmap = 367;
constexpr UINT kMessageBoxUncheckedBitmap = 673;
constexpr UINT kMessageBoxCheckedBitmap = 672;

// Where the box stands on the screen.
constexpr int kMessageBoxX = 36;
constexpr int kMessageBoxY = 154;
constexpr int kMessageBoxWidth = 404;
constexpr int kMessageBoxHeight = 400;

// The content height H for a line count (1 to 5), with the animation and the check box.
int messageBoxContentHeight(int lineCount, bool animation, bool checkBox);

class MessageBoxWindow : public BaseWindow {
public:
    MessageBoxWindow();
    ~MessageBoxWindow() override;
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    BEGIN_MSG_MAP(MessageBoxWindow)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_COMMAND, onCommandMessage)
    MESSAGE_HANDLER(WM_TIMER, onTimerMessage)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    // Loads the images, measures the text on the owner's DC and fills in the button texts of the style.
    void init(HWND owner);
    void createButtons();
    // Until a command ends the box, its window is destroyed or the program quits (WM_QUIT posted again).
    void runLoop();
    void onCommand(WPARAM wParam);
    void onPaint(HDC dc) override;
    void onActivate(WPARAM wParam, LPARAM lParam) override;
    void onTimer(UINT_PTR id);
    // Shows the box at its place above the dimming (first showing and coming back after being hidden).
    void showOver(HWND owner);
    void hideBox();
    int contentHeight() const;
    void releaseImages();

    CImgBtn* m_firstButton = nullptr;
    CImgBtn* m_secondButton = nullptr;
    CImgCheckBtn* m_checkBox = nullptr;
    std::wstring m_text;
    std::wstring m_title;
    std::wstring m_firstButtonText;
    std::wstring m_middleButtonText;
    std::wstring m_lastButtonText;
    std::wstring m_checkBoxText;
    int32_t m_result = -1;
    bool m_hasTitle = false;
    int m_style = 0;
    uint8_t m_showCheckBox = 0;
    uint8_t m_showAnimation = 0;
    int m_lineCount = 1;
    ItemImageBMP* m_images[8] = {}; // top, separator, body, bottom, four animation frames
    int m_frame = 0;
    DimmingWindow* m_dimming = nullptr;
    bool m_done = false;
    bool m_hidden = false;
    HWND m_owner = nullptr;
    // The boxes open when this one opened: it comes back from hiding only while it is the innermost.
    size_t m_depth = 0;

private:
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onCommandMessage(UINT, WPARAM wParam, LPARAM, BOOL&) {
        onCommand(wParam);
        return 0;
    }
    LRESULT onTimerMessage(UINT, WPARAM wParam, LPARAM, BOOL&) {
        onTimer(wParam);
        return 0;
    }
    // Destroyed from outside (its owner went): the loop must not wait for a command any more. The base
    // has the message too.
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
        m_done = true;
        handled = FALSE;
        return 0;
    }
    void drawText(HDC dc, int height);
};

// Runs a box (text and title may be null; a null title is the product's display name, string 1): 0 for
// command 4369, 1 for 4370, 2 for 4371, -1 when it ended otherwise.
int showMessageBox(const wchar_t* text, const wchar_t* title, int style, MessageBoxOptions* options);
// The engine's alert hook: showMessageBox with options given as an untyped record.
int showMessageBoxHook(const wchar_t* text, const wchar_t* title, int style, void* options);
// Post WM_COMMAND 4369 (or the given command) to the innermost open box: 1 when one is open, else 0.
int closeMessageBox();
int postMessageBoxCommand(int commandId);
bool isMessageBoxOpen();
// The innermost open box, or null.
MessageBoxWindow* openMessageBox();
