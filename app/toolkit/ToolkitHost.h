// What the toolkit needs of the application that runs it: the message pump and the frame tick that
// modal loops drive, and the main frame that minimised windows ask to close the program. The application
// installs itself at start; without it, windows pump plainly, tick nothing and have no main frame.
#pragma once

#include "platform/win.h"

class ToolkitHost {
public:
    virtual ~ToolkitHost() = default;
    // GetMessage into the host's message record, then TranslateMessage and DispatchMessage; false on
    // WM_QUIT (nothing dispatched).
    virtual bool pumpMessage() = 0;
    // The record pumpMessage filled last.
    virtual const MSG& messageRecord() const = 0;
    // One step of the frame pacer (the map keeps drawing behind modal windows).
    virtual void tick() = 0;
    // The main frame's window, or null when there is none.
    virtual HWND mainFrameWindow() const = 0;
    // Draws one map frame at once (a message box coming back shows a fresh map under its dimming);
    // nothing without a map.
    virtual void renderMapFrameNow() {}
};

// The installed host, never null (the plain one when none is installed).
ToolkitHost* toolkitHost();
// Installs a host (null: the plain one again). The host must outlive its installation.
void setToolkitHost(ToolkitHost* host);
