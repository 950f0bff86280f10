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

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
    void onPaint(HDC dc) override { paint(dc); }

    ListControl* list() const { return m_listControl.get(); }

private:
    void build();

    std::unique_ptr<ListControl> m_listControl;
    HWND m_menuBar = nullptr;
};
