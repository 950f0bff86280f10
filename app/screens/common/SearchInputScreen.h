// The base of the two input screens that search (the place search and the route search): a modeless
// full-screen window over the map, one of each kind at a time, deleting itself after its window. It owns
// what both set up and tear down alike: the soft keys "취소" and "검색" (menu bar 339), the suggestion
// list below the header, the input panel raised while the screen is open, typing that reaches the screen
// itself, and the header painted with its title band and the frames of its fields. A screen adds its
// fields and buttons, what it prefills, and how it attaches to the search and route managers.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/BaseWindow.h"
#include "toolkit/ListControl.h"

class SearchInputScreen : public BaseWindow {
public:
    static constexpr UINT kCancelKey = 40000;
    static constexpr UINT kSearchKey = 40001;

    ListControl* suggestionList() const { return m_list.get(); }

    BEGIN_MSG_MAP(SearchInputScreen)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onCtlColorStatic)
    MESSAGE_HANDLER(WM_SIZE, onSize)
    MESSAGE_HANDLER(WM_CHAR, onTyped)
    MESSAGE_HANDLER(WM_IME_CHAR, onTyped)
    MESSAGE_HANDLER(WM_IME_STARTCOMPOSITION, onTyped)
    MESSAGE_HANDLER(WM_IME_COMPOSITION, onTyped)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    void onPaint(HDC dc) override;
    // The shell's input-dialog handling, with the application's one shared activation record.
    void onActivate(WPARAM wParam, LPARAM lParam) override;
    void onSettingChange(WPARAM wParam, LPARAM lParam) override;
    void onFinalMessage(HWND window) override;

protected:
    // open: where the screen of this kind that is open is kept (null when none is); listTop: the top of
    // the suggestion list, which is also the bottom of the painted header.
    SearchInputScreen(WORD templateId, SearchInputScreen*& open, int listTop);
    ~SearchInputScreen() override;

    // Opens screen over parent, unless a screen of its kind is open: that one comes to the front instead
    // (repainted first when asked) and screen is deleted. The screen open afterwards, or null.
    static SearchInputScreen* openOne(SearchInputScreen* screen, HWND parent, bool repaintOpenOne);

    // What the screen paints at its top, on white: its header with the title (dc holds the title's bold
    // white font, drawn transparently), and the frames of its fields (drawn with the field-frame
    // bitmaps).
    virtual void paintTitle(HDC dc, int width) const = 0;
    virtual std::vector<RECT> fieldFrames(int width) const = 0;

    // The screen's own parts of opening, in this order after the soft keys: its fields and buttons
    // (ending with createSuggestionList), what they show at first, and its managers.
    virtual void createControls() = 0;
    virtual void prefill() = 0;
    virtual void attach() = 0;
    // Closing: detach from the managers before the controls go; afterClosing once they are gone.
    virtual void detach() = 0;
    virtual void afterClosing() {}
    // Destroys the screen's own fields and buttons (the list and the soft keys are the base's).
    virtual void releaseOwnControls() = 0;
    // A character or composition sent to the screen itself rather than to a field.
    virtual void onTypedToScreen(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // The suggestion list from the list top to the bottom, its one page in style 0 and its row taps sent
    // to the screen; the page, or null.
    TableViewWindow* createSuggestionList();
    // The whole screen and both soft keys on or off (off while a search runs).
    void enableControls(bool enable);

    std::unique_ptr<ListControl> m_list;
    HWND m_menuBar = nullptr;

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onSize(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT onTyped(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);

    void releaseControls();
    void forgetOpen();

    SearchInputScreen*& m_open;
    const int m_listTop;
};
