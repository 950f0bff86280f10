// The region table and its pop-up list.
#include "screens/cctv/CctvRegions.h"

#include <string>

#include "core/App.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/ShellFunctions.h"

namespace {

// Holds the fixed table of regions and shows it as a list to tap. onInitDialog walks the table
// through CctvRegionTable and adds one row per region, so a row's number is also its table index.
// A tap comes back to onUser, which posts a command to this window and the index to the parent.
constexpr int kListTop = 50;

// The order here is the index the viewer receives. When rows are removed kCctvRegionCount must go
// down too, or a zeroed entry with null texts is left at the end.
const CctvRegion kRegions[kCctvRegionCount] = {
    {L"강원", L"kangwon", L"영동고속도로", L"[강원권역]"},
    {L"강원", L"kangwon2", L"영동,중부내륙고속도로", L"[강원권역]"},
    {L"충청", L"chungchong", L"경부,서해,중부고속도로", L"[충청권역]"},
    {L"충청", L"chungchong2", L"천안논산고속도로", L"[충청권역]"},
    {L"호남", L"honam2", L"서해안고속도로", L"[호남권역]"},
    {L"호남", L"honam", L"호남고속도로", L"[호남권역]"},
    {L"호남", L"honam3", L"서해안선", L""},
    {L"호남", L"honam4", L"88선", L"익산-장수"},
    {L"경북", L"kyungbuk2", L"경부고속도로", L"[구미권역]"},
    {L"경북", L"kyungbuk", L"경부,익산포항고속도로", L"[대구권역]"},
    {L"경북", L"kyungbuk3", L"중앙,구마,88올림픽고속도로", L"[경북권역]"},
    {L"경남", L"kyungnam", L"남해고속도로", L"[경남권역]"},
    {L"경남", L"kyungnam2", L"중부,중부내륙,경부고속도로", L"[경남권역]"},
};

} // namespace

const CctvRegion* CctvRegionTable(int index) {
    return index >= 0 && index < kCctvRegionCount ? &kRegions[index] : nullptr;
}

CctvRegionSelector::~CctvRegionSelector() = default;

LRESULT CctvRegionSelector::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_menuBar = createMenuBar(m_hWnd, kCctvRegionMenuBar);
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLG);
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    rect.top = kListTop;
    m_listControl = std::make_unique<ListControl>();
    if (TableViewWindow* page = m_listControl->createWithOnePage(m_hWnd, rect, m_hWnd)) {
        page->setStyle(kCctvRegionListStyle);
        // No count is needed: CctvRegionTable gives null at 13, and that ends the loop.
        for (int i = 0; const CctvRegion* region = CctvRegionTable(i); ++i) {
            std::wstring title = std::wstring(region->area) + L" \u2192 " + region->roads;
            page->rows().addTwoLineItem(title.c_str(), region->caption);
        }
    }
    App::setSipButtonHidden(1);
    ::PostMessageW(m_hWnd, WM_USER + 100, 0, 0);
    return 0;
}

LRESULT CctvRegionSelector::onSize(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_listControl && m_listControl->m_hWnd && ::IsWindowVisible(m_listControl->m_hWnd)) {
        // Only the size changes: the list's top stays at 50, so its height is the client height
        // less 50.
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        ::SetWindowPos(m_listControl->m_hWnd, nullptr, 0, 0, client.right, client.bottom - kListTop,
                       SWP_NOMOVE | SWP_NOZORDER);
        m_listControl->Invalidate();
    }
    return 0;
}

LRESULT CctvRegionSelector::onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Both messages are posted, not sent, so this handler can return before they are acted on, and
    // the parent is looked up while this window still exists.
    if (wParam == kListRowTapped || wParam == kListRowButtonTapped) {
        ::PostMessageW(m_hWnd, WM_COMMAND, 40000, (LPARAM)m_hWnd);
        ::PostMessageW(::GetParent(m_hWnd), WM_USER, 0, lParam);
    }
    return 0;
}

LRESULT CctvRegionSelector::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_listControl && m_listControl->m_hWnd) {
        m_listControl->DestroyWindow();
    }
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        m_menuBar = nullptr;
    }
    return 0;
}
