/*
 * Builds a pop-up box sized to its message, paints it and sends one answer to the parent window.
 * show allocates the box and creates its window; onInitDialog measures the texts before it places
 * the buttons, and onPaint later draws with the heights stored there. A press, or a scripted
 * answer posted by show, arrives in onCommand, which posts the id to the parent, hides the window
 * and posts kDestroyBox to it. The end of the window deletes the object, so no caller frees it.
 */
#include "updater/app/UpdaterMessageBox.h"

#include "platform/shell.h"
#include "toolkit/GdiKit.h"
#include "updater/app/BoxScript.h"
#include "updater/app/UpdaterDrawing.h"
#include "updater/system/Trace.h"

namespace {

// The two-button layout in onInitDialog writes this width out as 173 - 5 = 168, so a change here
// must be made there too.
constexpr int kButtonWidth = 168;
constexpr int kButtonHeight = 52;

} // namespace

UpdaterMessageBox::UpdaterMessageBox(const std::wstring& message, const std::wstring& title, int style,
                                     const MessageBoxTexts* options)
    : m_style(style), m_message(message), m_title(title) {
    // Texts 103 and 9 stay as captions unless options brings non-empty ones. The ids are copied
    // unconditionally, so options left at its defaults still answers 1 and 2.
    m_texts.firstCaption = updater::loadText(103);
    m_texts.secondCaption = updater::loadText(9);
    if (options) {
        m_texts.firstId = options->firstId;
        m_texts.secondId = options->secondId;
        if (!options->firstCaption.empty()) {
            m_texts.firstCaption = options->firstCaption;
        }
        if (!options->secondCaption.empty()) {
            m_texts.secondCaption = options->secondCaption;
        }
        // A check box caption given without showCheckBox is dropped.
        if (options->showCheckBox) {
            m_texts.showCheckBox = options->showCheckBox;
            if (!options->checkBoxCaption.empty()) {
                m_texts.checkBoxCaption = options->checkBoxCaption;
            }
        }
    }
}

UpdaterMessageBox::~UpdaterMessageBox() {
    // An entry is null when the box did not ask for that button or its creation failed. destroy
    // runs here, before the unique_ptr members free the button objects.
    for (CImgBtn* button : {m_first.get(), m_second.get(), static_cast<CImgBtn*>(m_checkBox.get())}) {
        if (button) {
            button->destroy();
        }
    }
}

HWND UpdaterMessageBox::show(HWND parent, const std::wstring& message, const std::wstring& title, int style,
                             const MessageBoxTexts* options) {
    // Must come from plain new: OnFinalMessage ends the box with delete this, so a second owner
    // would free it twice.
    auto* box = new UpdaterMessageBox(message, title, style, options);
    box->m_parent = parent;
    // Create runs onInitDialog before it returns, so the buttons and the check box already exist
    // for the lines below.
    HWND hwnd = box->Create(parent);
    if (!hwnd) {
        delete box;
        return nullptr;
    }
    ::ShowWindow(hwnd, SW_SHOW);
    ::UpdateWindow(hwnd);
    // The journal gets the captions as one string: "Yes" and "No" with a check box "Later" become
    // "Yes|No", a tab, then "Later".
    std::wstring captions = box->m_texts.firstCaption;
    if (style == kStyleYesNo) {
        captions += L"|" + box->m_texts.secondCaption;
    }
    if (box->m_texts.showCheckBox) {
        captions += L"\t" + box->m_texts.checkBoxCaption;
    }
    updater::journalBox(title, message, captions);
    const updater::ScriptedAnswer answer = updater::takeScriptedAnswer();
    // Button 0 means no scripted answer; 1 picks the first id, another value the second. The tick
    // is set first because onCommand reads it when the message arrives, and posting lets show
    // return the handle before the parent hears the answer.
    if (answer.button) {
        if (answer.checked && box->m_checkBox) {
            box->m_checkBox->setChecked(1);
        }
        const UINT id = answer.button == 1 ? box->m_texts.firstId : box->m_texts.secondId;
        ::PostMessageW(hwnd, WM_COMMAND, id, 0);
    }
    return hwnd;
}

int UpdaterMessageBox::measure(const std::wstring& text, int width) {
    HDC dc = ::GetDC(m_hWnd);
    FontSelector font(dc);
    font.select(20, FW_NORMAL, updater::kFace);
    RECT rect{0, 0, width, 0};
    // DT_CALCRECT draws nothing and only moves rect.bottom to the wrapped height. Font, word break
    // and DT_NOPREFIX must match those in onPaint, or the box would be sized for other text than
    // it shows.
    DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The font is let go while the DC is still held, as the selector works on that DC.
    font.release();
    ::ReleaseDC(m_hWnd, dc);
    return rect.bottom - rect.top;
}

std::unique_ptr<CImgBtn> UpdaterMessageBox::makeButton(const RECT& rect, const std::wstring& caption,
                                                       UINT id) {
    auto button = std::make_unique<CImgBtn>();
    // A null result leaves the member empty, which the destructor checks for.
    if (!button->create(m_hWnd, rect, caption.c_str(), id)) {
        return nullptr;
    }
    button->setBitmaps(143, 142);
    button->setTextColors(updater::kCaptionColour, updater::kPressedCaptionColour);
    button->ShowWindow(SW_SHOW);
    return button;
}

LRESULT UpdaterMessageBox::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    // Puts away the shell's done button, the input panel's button and the panel itself before the
    // box is laid out.
    SHDoneButton(m_hWnd, SHDB_HIDE);
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    SHSipPreference(m_hWnd, SIP_DOWN);

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int width = screenWidth - 20;
    // The fixed 188 is the 93 pixels above the message and the 95 below it in onPaint. On a screen
    // 480 wide the box is 460 wide and the text wraps at 402; a 24-pixel message makes it 212
    // high.
    int height = 188;
    m_messageHeight = measure(m_message, width - 58);
    height += m_messageHeight;
    // One line of the face is taller than 20 pixels here: a message no taller than one line is centred.
    m_singleLine = m_messageHeight < 21 || m_messageHeight <= measure(L"가", width - 58);
    if (m_texts.showCheckBox) {
        m_captionHeight = measure(m_texts.checkBoxCaption, width - 58 - 30);
        height += m_captionHeight + 58;
    }
    const int x = (screenWidth - width) / 2;
    const int y = (screenHeight - height) / 2;

    // A button 52 high placed 66 above the lower edge leaves 14 pixels under it.
    const int top = height - 66;
    if (m_style == kStyleOk) {
        updater::trace(L"createButton MB_OK\n");
        const int left = (width - kButtonWidth) / 2;
        m_first = makeButton(RECT{left, top, left + kButtonWidth, top + kButtonHeight}, m_texts.firstCaption,
                             m_texts.firstId);
    } else if (m_style == kStyleYesNo) {
        updater::trace(L"createButton MB_YESNO\n");
        const int half = width / 2;
        // Two buttons stand 10 pixels apart around the middle: in a box 460 wide they span 57 to
        // 225 and 235 to 403.
        m_first = makeButton(RECT{half - 173, top, half - 5, top + kButtonHeight}, m_texts.firstCaption,
                             m_texts.firstId);
        if (!m_first) {
            updater::trace(L"Failed to Create Button _btnOk\n");
        }
        m_second = makeButton(RECT{half + 5, top, half + 173, top + kButtonHeight}, m_texts.secondCaption,
                              m_texts.secondId);
        if (!m_second) {
            updater::trace(L"Failed to Create Button _btnCancel\n");
        }
    }
    if (m_texts.showCheckBox) {
        auto check = std::make_unique<CImgCheckBtn>();
        // checkTop needs both measured heights, so this comes after measuring. With message and
        // caption each 24 high it gives 36, and the check box spans 153 to 185, below the
        // message's end at 117.
        const RECT rect{80, checkTop() + 117, 110, checkTop() + 149};
        if (check->create(m_hWnd, rect, L"", kCheckBoxId)) {
            check->setBitmaps(146, 147);
            check->ShowWindow(SW_SHOW);
            m_checkBox = std::move(check);
        } else {
            updater::trace(L"Failed to Create Button _btnCheckBox\n");
        }
    }

    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW);
    ::SetForegroundWindow(m_hWnd);
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    return TRUE;
}

LRESULT UpdaterMessageBox::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right;
    const int height = client.bottom;
    // Everything is drawn off screen and copied in one BitBlt, so no half-painted box shows.
    OffscreenBuffer buffer;
    buffer.create(m_hWnd, width, height);
    HDC memory = buffer.dc();
    fillRect(memory, client, updater::kBackgroundColour);
    updater::drawTitleBand(memory, width, m_title.c_str());
    {
        FontSelector font(memory);
        font.select(20, FW_NORMAL, updater::kFace);
        SetTextColor(memory, updater::kMessageColour);
        // The 29-pixel margins leave width - 58, the width the message was measured at.
        RECT text{29, 93, width - 29, height - 95};
        DrawTextW(memory, m_message.c_str(), -1, &text,
                  DT_WORDBREAK | DT_NOPREFIX | (m_singleLine ? DT_CENTER : 0));
        if (m_texts.showCheckBox) {
            RECT caption{120, checkTop() + 122, width - 29, height - 95};
            DrawTextW(memory, m_texts.checkBoxCaption.c_str(), -1, &caption, DT_WORDBREAK | DT_NOPREFIX);
        }
    }
    updater::drawFrames(memory, client);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT UpdaterMessageBox::onCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const UINT id = LOWORD(wParam);
    // m_closing lets only the first answer through; a second press queued before the window goes
    // is ignored.
    if (id == kCheckBoxId || m_closing) {
        return 0; // the check button toggles itself
    }
    m_closing = true;
    // A box without a check box reports 0, the same as an unticked one.
    const LPARAM checked = m_checkBox && m_checkBox->isChecked() ? 1 : 0;
    ::PostMessageW(m_parent, WM_COMMAND, id, checked);
    // The pressed button is still inside its own message: the box and its buttons go once it has returned.
    ::ShowWindow(m_hWnd, SW_HIDE);
    ::PostMessageW(m_hWnd, kDestroyBox, 0, 0);
    return 0;
}
