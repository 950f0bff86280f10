// The expressway regions of the CCTV viewer, a fixed table, and the pop-up list in which the user picks
// one: the choice goes to the list's parent (the viewer) as WM_USER (0, region index).
#pragma once

#include <memory>

#include "toolkit/ListControl.h"

struct CctvRegion {
    const wchar_t* area;    // shown in the list
    const wchar_t* key;     // the region's stream on the CCTV stream host
    const wchar_t* roads;   // under the video and in the list
    const wchar_t* caption; // under the roads and as the list's second line
};

constexpr int kCctvRegionCount = 13;
constexpr WORD kCctvRegionTemplate = 133;
constexpr UINT kCctvRegionMenuBar = 474;
constexpr int kCctvRegionListStyle = 16;

// The row at index 0..12; null for any other index.
const CctvRegion* CctvRegionTable(int index);

// The pop-up list of the regions: the toolkit's CCTV pop-up (its frame and title) with the list of the
// table's rows. Modeless: created with autoDelete 0, then set to 1; it destroys itself once a row is
// chosen or it is cancelled.
class CctvRegionSelector : public CctvRegionWindow {
public:
    CctvRegionSelector() : CctvRegionWindow(kCctvRegionTemplate) {}
    ~CctvRegionSelector() override;

    // Its list is a list control of its own, not the list dialog's: the stylus goes to that control, and
    // what the map leaves goes straight to the own window base.
    BEGIN_MSG_MAP(CctvRegionSelector)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_COMMAND, onCommandMessage)
    MESSAGE_HANDLER(WM_SIZE, onSize)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(WM_USER + 100, onSipHide)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onIgnored)
    MESSAGE_HANDLER(WM_ACTIVATE, onIgnored)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, onIgnored)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    void onPaint(HDC dc) override { paint(dc); }

    ListControl* list() const { return m_listControl.get(); }

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onCommandMessage(UINT, WPARAM wParam, LPARAM, BOOL&) { return onCommand(wParam); }
    LRESULT onSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onSipHide(UINT, WPARAM, LPARAM, BOOL&) { return hideSipButtons(); }
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);

    std::unique_ptr<ListControl> m_listControl;
    HWND m_menuBar = nullptr;
};
