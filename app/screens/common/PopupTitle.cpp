/*
 * Clears the whole client area to white, then draws the frame and the centred title over it; the
 * fill must come first or it would cover both.
 */
#include "screens/common/PopupTitle.h"

#include "toolkit/GdiKit.h"
#include "toolkit/ListControl.h"

void paintPopupTitle(HDC dc, const RECT& client, const wchar_t* title) {
    fillRect(dc, client, 0xFFFFFF);
    paintPopupFrame(dc, client);
    FontSelector font(dc);
    font.select(26, 700);
    const COLORREF old = ::SetTextColor(dc, 0xFFFFFF);
    RECT band{0, 0, client.right, 47};
    ::DrawTextW(dc, title, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, old);
}
