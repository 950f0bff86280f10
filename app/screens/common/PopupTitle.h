// The pop-up frame with a bold white title in its 47-pixel band, as the list pop-ups draw it once into
// their kept buffer.
#pragma once

#include "platform/win.h"

void paintPopupTitle(HDC dc, const RECT& client, const wchar_t* title);
