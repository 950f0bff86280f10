// Resources for the toolkit's tests: dialog template 180 (visible) and 181 (hidden), menu bar 475 and the
// strings of the soft keys, in the program's own module; and a host that counts the frame ticks.
#pragma once

#include <vector>

#include "platform/dialog.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "toolkit/ToolkitHost.h"

// Constructing a ToolkitResources builds the resource bytes and registers a table that points into
// the object's own members; destroying it takes the table out again. It must therefore outlive
// every use of those resources and must not be copied, since a copy's items would still point into
// the first object. CountingHost is independent of it and handles one message per pumpMessage
// call, keeping a record of what passed through.
struct ToolkitResources {
    ToolkitResources() {
        platform::DialogTemplate visible(WS_POPUP | WS_VISIBLE | DS_SETFONT | WS_CAPTION, 0, 0, 0, 150, 173);
        visible.font(8, L"MS Shell Dlg");
        platform::DialogTemplate hidden(WS_POPUP | DS_SETFONT, 0, 0, 0, 150, 173);
        hidden.font(8, L"MS Shell Dlg");
        // The items below hold bare pointers, so the bytes are kept in members that outlive the
        // constructor's local templates.
        dialogs[0] = visible.bytes();
        dialogs[1] = hidden.bytes();
        // The 3 and 4 before each NOMENU are the ids of the button labels in strings.
        const WORD words[] = {102, 2, I_IMAGENONE, 40003, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, 3, NOMENU,
                              I_IMAGENONE, 40004, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, 4, NOMENU};
        menuBar.assign(reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + sizeof words);
        items[0] = platform::ResourceItem{nullptr, 5, nullptr, 180, dialogs[0].data(), dialogs[0].size()};
        items[1] = platform::ResourceItem{nullptr, 5, nullptr, 181, dialogs[1].data(), dialogs[1].size()};
        items[2] = platform::ResourceItem{nullptr, 10, nullptr, 475, menuBar.data(), menuBar.size()};
        // Both counts must be changed together with the sizes of items and strings.
        table = platform::ResourceTable{nullptr, items, 3, strings, 3};
        platform::registerResourceTable(&table);
    }
    // The destructor's body runs before the members are destroyed, so the table is unregistered
    // while its pointers are still valid.
    ~ToolkitResources() { platform::unregisterResourceTable(&table); }
    std::vector<uint8_t> dialogs[2];
    std::vector<uint8_t> menuBar;
    platform::ResourceItem items[3]{};
    // The last number is the text's length in characters without the terminator: 7 for the first,
    // counting its space.
    platform::ResourceString strings[3] = {{1, L"Kivo 지도", 7}, {3, L"취소", 2}, {4, L"검색", 2}};
    platform::ResourceTable table{};
};

class CountingHost : public ToolkitHost {
public:
    bool pumpMessage() override {
        // Waits for a message. WM_QUIT gives 0 and an error -1; both end the loop and neither is
        // recorded.
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            return false;
        }
        // Recorded before dispatch, because a handler that pumps again overwrites msg.
        pumped.push_back(msg.message);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        return true;
    }
    const MSG& messageRecord() const override { return msg; }
    void tick() override { ++ticks; }
    HWND mainFrameWindow() const override { return mainFrame; }

    MSG msg{};
    std::vector<UINT> pumped;
    int ticks = 0;
    HWND mainFrame = nullptr;
};
