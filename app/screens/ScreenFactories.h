// The screens the map program pushes for the current map mode and search: the list of results, the
// detail of the selected result, the recent-routes editor and the web-page screen; and the application's
// filling of the toolkit's hooks (flags, the host's default page, the route search window, the makers of
// the screens' own caption rows).
#pragma once

#include "platform/win.h"

class Page;

// Each returns the page it pushed, or null when its condition does not hold (nothing is pushed).
// kind 0: the result list of the current search when it has results; kind 1: the recent routes.
Page* showListScreenByKind(int kind);
Page* showResultListScreen(HWND parent);
Page* showResultDetailScreen(HWND parent);

// The main frame's window, the parent of the screens opened from the map and its pages.
HWND mainFrameWindow();

// Installs the toolkit's application flags, the screen host's hooks and the caption row makers (at
// start-up).
void installScreenHooks();
// The makers of the detail and subway screens' caption rows (part of installScreenHooks).
void installCaptionRowMakers();
