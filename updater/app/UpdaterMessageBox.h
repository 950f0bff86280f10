// The updater's own box for every question and notice: a modeless pop-up over the main window with a
// title band, the message, one or two image buttons and, when asked, a check box. It returns at once;
// the pressed button's id reaches the parent later as WM_COMMAND, with the check box's state (1 ticked)
// in lParam, and the box destroys itself.
#pragma once

#include <memory>
#include <string>

#include "platform/classlib.h"
#include "toolkit/ImageButton.h"

struct MessageBoxTexts {
    std::wstring firstCaption;
    UINT firstId = 1;
    std::wstring secondCaption;
    UINT secondId = 2;
    int32_t showCheckBox = 0;
    std::wstring checkBoxCaption;
};

class UpdaterMessageBox : public CDialogImpl<UpdaterMessageBox> {
public:
    enum { IDD = 365 };
    enum { kStyleOk = 0, kStyleYesNo = 4 };
    static constexpr UINT kCheckBoxId = 1011;
    static constexpr UINT kDestroyBox = WM_APP + 1;

    // Null when the box cannot be made.
    static HWND show(HWND parent, const std::wstring& message, const std::wstring& title, int style,
                     const MessageBoxTexts* options);

    BEGIN_MSG_MAP(UpdaterMessageBox)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    MESSAGE_HANDLER(kDestroyBox, onDestroyBox)
    END_MSG_MAP()

    void OnFinalMessage(HWND) override { delete this; }

    // The layout's measures, for whoever checks them.
    int messageHeight() const { return m_messageHeight; }
    bool singleLine() const { return m_singleLine; }

private:
    UpdaterMessageBox(const std::wstring& message, const std::wstring& title, int style,
                      const MessageBoxTexts* options);
    ~UpdaterMessageBox() override;

    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onDestroyBox(UINT, WPARAM, LPARAM, BOOL&) {
        ::DestroyWindow(m_hWnd);
        return 0;
    }
    // The text's height in the 20-pixel font when wrapped to width.
    int measure(const std::wstring& text, int width);
    std::unique_ptr<CImgBtn> makeButton(const RECT& rect, const std::wstring& caption, UINT id);
    int checkTop() const { return m_messageHeight + m_captionHeight / 2; }

    HWND m_parent = nullptr; // who gets the answer
    int m_style;
    std::wstring m_message;
    std::wstring m_title;
    std::unique_ptr<CImgBtn> m_first;
    std::unique_ptr<CImgBtn> m_second;
    std::unique_ptr<CImgCheckBtn> m_checkBox;
    MessageBoxTexts m_texts;
    int m_messageHeight = 0;
    int m_captionHeight = 0;
    bool m_singleLine = false;
    bool m_closing = false;
};
