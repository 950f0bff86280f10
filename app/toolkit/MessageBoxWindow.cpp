/*
 * Runs a modal message box whose object lives on the caller's stack: showMessageBox measures the
 * text, creates the window, disables the owner and pumps messages until a command sets m_done,
 * then returns the stored result. Open boxes are stacked in gOpenBoxes, which tells a box whether
 * another lies over it and lets other code answer the innermost one. A box that loses activation
 * hides itself with its dimming window, and a timer later brings both back. Texts, style and
 * options must be set before init, whose line count and captions the buttons and the painting
 * depend on.
 */
#include "toolkit/MessageBoxWindow.h"

#include <algorithm>
#include <vector>

#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ImageButton.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/ToolkitHost.h"
#include "toolkit/tableview/ImageUtil.h"

namespace {

constexpr int kMessageBoxTemplateStatic = 1000;

// The open boxes, outermost first.
std::vector<MessageBoxWindow*> gOpenBoxes;

constexpr int kTextWidth = 340;
constexpr int kLineGap = 16;
// Characters of one chunk of a piece too wide for a line (the chunk buffer holds 64 with its end).
constexpr int kMaxChunk = 63;

// Called at the end of showMessageBox and again by the destructor; a box already taken out is
// simply not found.
void removeOpenBox(MessageBoxWindow* box) {
    gOpenBoxes.erase(std::remove(gOpenBoxes.begin(), gOpenBoxes.end(), box), gOpenBoxes.end());
}

// Whether a window of this program is in front (the shell's foreground is not another program).
bool ownWindowInFront() {
    HWND front = GetForegroundWindow();
    return front && GetWindowThreadProcessId(front, nullptr) != 0;
}

void drawImage(HDC dc, ItemImageBMP* image, int x, int y, int height) {
    if (!image || !image->image) {
        // An image that is missing leaves a gap and the rest of the box is still drawn.
        return;
    }
    // A height of 0 means the image's own height; only the body passes a real one and is
    // stretched.
    RECT r{x, y, x + image->width, y + (height > 0 ? height : image->height)};
    ImageUtil::DrawPNG(dc, image, r);
}

} // namespace

// One and two lines share the base height of 180. Four lines with a check box give 250 + 60 = 310.
int messageBoxContentHeight(int lineCount, bool animation, bool checkBox) {
    int h = 180;
    if (lineCount == 3) {
        h = 218;
    } else if (lineCount == 4) {
        h = 250;
    } else if (lineCount >= 5) {
        h = 280;
    }
    return h + (animation ? 30 : 0) + (checkBox ? 60 : 0);
}

MessageBoxWindow::MessageBoxWindow() : BaseWindow(kMessageBoxTemplate) {}

MessageBoxWindow::~MessageBoxWindow() {
    removeOpenBox(this);
    delete m_firstButton;
    delete m_secondButton;
    delete m_checkBox;
    deleteDimming(m_dimming);
    releaseImages();
}

void MessageBoxWindow::releaseImages() {
    for (auto*& image : m_images) {
        delete image;
        image = nullptr;
    }
}

int MessageBoxWindow::contentHeight() const {
    return messageBoxContentHeight(m_lineCount, m_showAnimation, m_showCheckBox);
}

void MessageBoxWindow::init(HWND owner) {
    const UINT ids[8] = {kMessageBoxTopPng,
                         kMessageBoxSeparatorPng,
                         kMessageBoxBodyPng,
                         kMessageBoxBottomPng,
                         kMessageBoxFirstFramePng,
                         kMessageBoxFirstFramePng + 1,
                         kMessageBoxFirstFramePng + 2,
                         kMessageBoxFirstFramePng + 3};
    // Indices 0 to 3 are the frame parts from top to bottom, 4 to 7 the animation frames; onPaint
    // and onTimer rely on this order.
    for (int i = 0; i < 8; ++i) {
        m_images[i] = ImageUtil::loadImageResource(classlibResourceInstance(), ids[i], ImageUtil::kPng);
    }

    // The box has no window yet, so the text is measured on the owner's device context.
    HDC dc = ::GetDC(owner);
    {
        FontSelector font(dc);
        font.select(20, FW_NORMAL);
        RECT r{0, 0, kTextWidth, 50};
        DrawTextW(dc, m_text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
        // DT_CALCRECT has set the bottom to the wrapped height: 63 pixels give 63 / 20 = 3 lines
        // and so a content height of 218. Empty text still counts as one line, and longer text
        // than five lines as five.
        m_lineCount = std::clamp((int)(r.bottom - r.top) / 20, 1, 5);
    }
    ::ReleaseDC(owner, dc);

    // Defaults fill only empty captions, so those copied from the options before init win.
    if (m_style == kMessageBoxOneButton) {
        m_firstButtonText = m_firstButtonText.empty() ? L"확인" : m_firstButtonText;
    } else if (m_style == kMessageBoxTwoButtons) {
        m_firstButtonText = m_firstButtonText.empty() ? L"예" : m_firstButtonText;
        m_lastButtonText = m_lastButtonText.empty() ? L"아니요" : m_lastButtonText;
    }
}

void MessageBoxWindow::createButtons() {
    const int h = contentHeight();
    if (m_showAnimation) {
        ::SetTimer(m_hWnd, kMessageBoxAnimationTimer, 200, nullptr);
    }
    auto button = [this](const RECT& r, const std::wstring& text, UINT id) {
        auto* b = new CImgBtn();
        b->create(m_hWnd, r, text.c_str(), id);
        b->setBitmaps(kMessageBoxButtonBitmap, kMessageBoxButtonPressedBitmap);
        b->setTextColors(0x693230, 0xFFFFFF);
        return b;
    };
    // The buttons hang from the content height: with one line (180) they span y = 197 to 249,
    // inside the body image, which ends at 79 + 180 = 259. A style with neither bit gets no button
    // and waits for a posted command.
    if (m_style & 1) {
        m_firstButton = button(RECT{118, h + 17, 286, h + 69}, m_firstButtonText, kMessageBoxFirstCommand);
    } else if (m_style & 2) {
        m_firstButton = button(RECT{31, h + 17, 199, h + 69}, m_firstButtonText, kMessageBoxFirstCommand);
        // The second button sends the last command, so the two buttons answer 0 and 2; 1 comes
        // only from a middle command posted to the box.
        m_secondButton = button(RECT{206, h + 17, 374, h + 69}, m_lastButtonText, kMessageBoxLastCommand);
    }
    if (m_showCheckBox) {
        m_checkBox = new CImgCheckBtn();
        // It sits in the 60 pixels that contentHeight adds for it, above the buttons: at h = 240
        // it spans y = 207 to 237 and the buttons start at 257.
        m_checkBox->create(m_hWnd, RECT{70, h - 33, 100, h - 3}, L"", kMessageBoxCheckBoxId);
        m_checkBox->setBitmaps(kMessageBoxUncheckedBitmap, kMessageBoxCheckedBitmap);
    }
}

void MessageBoxWindow::runLoop() {
    MSG msg;
    // The window is tested too, so the loop also ends when something else destroys the box.
    // GetMessageW takes the messages of all windows of the thread, which therefore keep painting.
    while (!m_done && ::IsWindow(m_hWnd)) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage((int)msg.wParam); // the program's own loop ends on it too
            break;
        }
        if (got < 0) {
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    ::KillTimer(m_hWnd, kMessageBoxRestoreTimer);
}

void MessageBoxWindow::onCommand(WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case kMessageBoxFirstCommand:
        m_result = 0;
        break;
    case kMessageBoxMiddleCommand:
        m_result = 1;
        break;
    case kMessageBoxLastCommand:
        m_result = 2;
        break;
    default:
        return; // the check box only changes its own look
    }
    // Ends runLoop after this dispatch but leaves the window alive, so that showMessageBox can
    // still read the check box.
    m_done = true;
}

void MessageBoxWindow::onTimer(UINT_PTR id) {
    if (id == kMessageBoxAnimationTimer) {
        // Frames go 0, 1, 2, 3 and back to 0; each is drawn straight over the last one, without a
        // repaint of the box.
        m_frame = (m_frame + 1) % 4;
        HDC dc = ::GetDC(m_hWnd);
        drawImage(dc, m_images[4 + m_frame], 175, 110, 0);
        ::ReleaseDC(m_hWnd, dc);
        return;
    }
    // Back once a window of the program is in front again, and no box opened over this one is still open.
    if (id != kMessageBoxRestoreTimer || !m_hidden || !ownWindowInFront() ||
        gOpenBoxes.size() > m_depth + 1) {
        // m_depth is the number of boxes opened earlier. With two open, the outer one (depth 0)
        // sees 2 > 1 and stays hidden; its timer keeps running and asks again every second.
        return;
    }
    ::KillTimer(m_hWnd, kMessageBoxRestoreTimer);
    // The old dimming is removed and the map rendered before a new one is made; the box is placed
    // last to lie above it. Going topmost and then back raises the box without pinning it over
    // other programs.
    deleteDimming(m_dimming);
    m_dimming = nullptr;
    toolkitHost()->renderMapFrameNow();
    m_dimming = showDimming();
    m_hidden = false;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, kMessageBoxX, kMessageBoxY, kMessageBoxWidth, kMessageBoxHeight, 0);
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::UpdateWindow(m_hWnd);
}

// SWP_NOACTIVATE keeps the hiding from disturbing whichever window has just become active. The
// dimming may be null when it could not be created.
void MessageBoxWindow::hideBox() {
    if (m_dimming && ::IsWindow(m_dimming->m_hWnd)) {
        ::SetWindowPos(m_dimming->m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

void MessageBoxWindow::onActivate(WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) != WA_INACTIVE || m_done || m_hidden) {
        return;
    }
    // Set before hiding, since hiding can bring another WM_ACTIVATE, which must not hide again or
    // restart the timer.
    m_hidden = true;
    hideBox();
    ::SetTimer(m_hWnd, kMessageBoxRestoreTimer, 1000, nullptr);
}

void MessageBoxWindow::showOver(HWND) {
    ::SetWindowPos(m_hWnd, nullptr, kMessageBoxX, kMessageBoxY, kMessageBoxWidth, kMessageBoxHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // The dimming is shown first and without activation, then the box, which so ends up in front
    // and active.
    if (m_dimming) {
        ::ShowWindow(m_dimming->m_hWnd, SW_SHOWNA);
        ::UpdateWindow(m_dimming->m_hWnd);
    }
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::UpdateWindow(m_hWnd);
}

void MessageBoxWindow::onPaint(HDC dc) {
    const int h = contentHeight();
    drawImage(dc, m_images[0], 0, 0, 0);
    // The parts stack downwards: separator at 74, body from 79 over h pixels, bottom right after
    // it, at 259 when h is 180.
    drawImage(dc, m_images[1], 0, 74, 0);
    drawImage(dc, m_images[2], 0, 79, h);
    drawImage(dc, m_images[3], 0, 79 + h, 0);
    if (m_showAnimation) {
        drawImage(dc, m_images[4 + m_frame], 175, 110, 0);
    }
    FontSelector font(dc);
    if (m_hasTitle) {
        font.select(22, FW_BOLD);
        SetTextColor(dc, 0xFFFFFF);
        RECT r{18, 18, 386, 74};
        DrawTextW(dc, m_title.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    font.select(20, FW_NORMAL);
    SetTextColor(dc, 0x000000);
    drawText(dc, h);
    if (m_showCheckBox) {
        RECT r{110, h - 33, 373, h + 17};
        DrawTextW(dc, m_checkBoxText.c_str(), -1, &r, 0);
    }
}

void MessageBoxWindow::drawText(HDC dc, int height) {
    // The text area runs from y = 107 to height + 55: for a height of 180 that is 128 pixels,
    // ending at 235.
    const int areaHeight = height + 55 - 107;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int step = metrics.tmHeight + kLineGap;
    // With the animation the text starts in the band under the frames.
    int top = m_showAnimation ? 172 : 107;
    auto line = [&](const wchar_t* text, int count) {
        // The rectangle is 340 wide, the same as kTextWidth, so a piece that passed the width test
        // fits on one line.
        RECT r{33, top, 373, top + (m_showAnimation ? 40 : areaHeight)};
        DrawTextW(dc, text, count, &r, DT_CENTER | DT_WORDBREAK);
        top += step;
    };
    bool drewPiece = false;
    size_t start = 0;
    // Splits at line feeds. Empty pieces draw nothing and do not move top, so "A\n\nB" gives two
    // adjacent lines. The <= lets start equal the size, for empty text or a final line feed, and
    // start = end + 1 then ends the loop.
    while (start <= m_text.size()) {
        size_t end = m_text.find(L'\n', start);
        if (end == std::wstring::npos) {
            end = m_text.size();
        }
        const int length = (int)(end - start);
        if (length > 0) {
            drewPiece = true;
            const wchar_t* piece = m_text.c_str() + start;
            SIZE size{};
            GetTextExtentExPointW(dc, piece, length, 0, nullptr, nullptr, &size);
            if (size.cx <= kTextWidth) {
                line(piece, length);
            } else {
                // Cut into chunks of about a line's worth of characters of the piece's average width.
                const int average = size.cx / length;
                // A piece of 40 characters and 600 pixels averages 15, so n = 320 / 15 = 21 and
                // the chunks are 21 and 19 long. The 20 pixels held back leave room for chunks
                // wider than average; the lower clamp of 1 keeps the loop advancing.
                int n = average > 0 ? (kTextWidth - 20) / average : kMaxChunk;
                n = std::clamp(n, 1, kMaxChunk);
                for (int at = 0; at < length; at += n) {
                    line(piece + at, std::min(n, length - at));
                }
            }
        }
        start = end + 1;
    }
    // Reached when the text is empty or holds nothing but line feeds.
    if (!drewPiece) {
        line(m_text.c_str(), -1);
    }
}

int showMessageBox(const wchar_t* text, const wchar_t* title, int style, MessageBoxOptions* options) {
    HWND owner = GetForegroundWindow();
    MessageBoxWindow box;
    SIPINFO sip{};
    sip.cbSize = sizeof sip;
    // Remembered before the panel is forced down, so that it is raised again at the end only if it
    // was up.
    const bool sipWasUp = SipGetInfo(&sip) && (sip.fdwFlags & SIPF_ON);
    if (sipWasUp) {
        SHSipPreference(owner, SIP_FORCEDOWN);
    }
    box.m_dimming = new DimmingWindow();
    if (!box.m_dimming->create()) {
        deleteDimming(box.m_dimming);
        box.m_dimming = nullptr;
    }

    box.m_text = text ? text : L"";
    // A null title takes string 1, whereas an empty one gives a box without a title.
    box.m_title = title ? title : loadString(1);
    box.m_hasTitle = !box.m_title.empty();
    box.m_style = style;
    if (options) {
        box.m_firstButtonText = options->firstButtonText;
        box.m_middleButtonText = options->middleButtonText;
        box.m_lastButtonText = options->lastButtonText;
        box.m_showCheckBox = options->showCheckBox;
        box.m_checkBoxText = options->checkBoxText;
        box.m_showAnimation = options->showAnimation;
    }
    box.init(owner);

    box.m_autoDelete = 0;
    // Stays -1 when the window cannot be created, which tells that case from the answers 0 to 2.
    int result = -1;
    bool boxInFront = false;
    if (box.create(owner, 0)) {
        // Taken before the push, so it equals the box's own index in the list.
        box.m_depth = gOpenBoxes.size();
        gOpenBoxes.push_back(&box);
        // The owner takes no input meanwhile (its soft keys could destroy it under the running box).
        const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
        if (ownerWasEnabled) {
            ::EnableWindow(owner, FALSE);
        }
        // The template's one static control is not drawn on: shown, it would cover the box and take the
        // taps meant for its buttons.
        if (HWND placeholder = ::GetDlgItem(box.m_hWnd, kMessageBoxTemplateStatic)) {
            ::ShowWindow(placeholder, SW_HIDE);
        }
        box.createButtons();
        box.showOver(owner);
        box.runLoop();
        // Read before the owner is enabled and the box hidden, because both steps can change the
        // foreground window.
        boxInFront = ::IsWindow(box.m_hWnd) && GetForegroundWindow() == box.m_hWnd;
        result = box.m_result;
        if (options) {
            options->checked = box.m_checkBox && box.m_checkBox->isChecked() ? 1 : 0;
        }
        // Enabled before the box is hidden, as a disabled window could not receive the activation.
        // An owner that was already disabled stays so.
        if (ownerWasEnabled) {
            ::EnableWindow(owner, TRUE);
        }
        if (::IsWindow(box.m_hWnd)) {
            box.hideBox();
        }
    }
    deleteDimming(box.m_dimming);
    box.m_dimming = nullptr;
    if (::IsWindow(box.m_hWnd)) {
        ::DestroyWindow(box.m_hWnd);
    }
    if (boxInFront && ::IsWindow(owner)) {
        SetForegroundWindow(owner); // back where the user was (an outer box comes back from there)
    }
    // Until here an outer box still counts this one as open and does not restore itself.
    removeOpenBox(&box);
    if (sipWasUp) {
        SHSipPreference(owner, SIP_UP);
    }
    return result;
}

// The untyped options must be null or point to a MessageBoxOptions.
int showMessageBoxHook(const wchar_t* text, const wchar_t* title, int style, void* options) {
    return showMessageBox(text, title, style, static_cast<MessageBoxOptions*>(options));
}

MessageBoxWindow* openMessageBox() {
    return gOpenBoxes.empty() ? nullptr : gOpenBoxes.back();
}

bool isMessageBoxOpen() {
    return !gOpenBoxes.empty();
}

// Addresses the innermost box. The command is only queued: 1 means that a box was open, not that
// it has closed.
int postMessageBoxCommand(int commandId) {
    MessageBoxWindow* box = openMessageBox();
    if (!box) {
        return 0;
    }
    ::PostMessageW(box->m_hWnd, WM_COMMAND, (WPARAM)commandId, 0);
    return 1;
}

// Answers like a tap on the first button, so the waiting showMessageBox returns 0.
int closeMessageBox() {
    return postMessageBoxCommand(kMessageBoxFirstCommand);
}
