// The small window that asks for the name under which a place is kept as a favourite: one edit field,
// "취소" and "확인". askFavoriteName runs it modally; the caller stores the favourite.
#pragma once

#include <memory>

#include "toolkit/BaseWindow.h"
#include "toolkit/GdiKit.h"

constexpr WORD kFavoriteNameTemplate = 133;
constexpr int kFavoriteNameFieldId = 1000;
constexpr int kFavoriteNameConfirmed = 40000;
constexpr int kFavoriteNameCancelled = 2;
constexpr int kFavoriteNameLength = 512;

class FavoriteNameDialog : public BaseWindow {
public:
    FavoriteNameDialog();
    ~FavoriteNameDialog() override;

    BEGIN_MSG_MAP(FavoriteNameDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_ACTIVATE, onActivateMessage)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, onCtlColorEdit)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onIgnored)
    MESSAGE_HANDLER(WM_ERASEBKGND, onIgnored)
    MESSAGE_HANDLER(WM_SIZE, onIgnored)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    void onPaint(HDC dc) override;

    const wchar_t* name() const { return m_name; }
    int result() const { return m_result; }
    HWND editWindow() const { return m_edit; }

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onActivateMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void finish(int result);

    HWND m_menuBar = nullptr;
    HWND m_edit = nullptr;
    std::unique_ptr<OffscreenBuffer> m_buffer;
    wchar_t m_name[kFavoriteNameLength] = {};
    int m_result = kFavoriteNameCancelled;
};

// 40000 when the user confirmed (the name, at most length - 1 characters, is in the buffer), else 2
// (the buffer holds an empty name).
int askFavoriteName(HWND parent, wchar_t* name, int length);

// The main frame's "즐겨찾기 등록": after the user agreed, the map centre is stored under the name asked
// for (up to 259 characters); nothing is stored on "취소".
void addCentreToFavorites(HWND parent);
