// The plain host, used until the application installs itself (tools and tests of single windows).
#include "toolkit/ToolkitHost.h"

namespace {

class PlainHost : public ToolkitHost {
public:
    bool pumpMessage() override {
        if (GetMessageW(&_msg, nullptr, 0, 0) <= 0) {
            return false;
        }
        TranslateMessage(&_msg);
        DispatchMessageW(&_msg);
        return true;
    }
    const MSG& messageRecord() const override { return _msg; }
    void tick() override {}
    HWND mainFrameWindow() const override { return FindWindowW(L"KIVO_MAP_MAIN", nullptr); }

private:
    MSG _msg{};
};

PlainHost gPlainHost;
ToolkitHost* gHost = nullptr;

} // namespace

ToolkitHost* toolkitHost() {
    return gHost ? gHost : &gPlainHost;
}

void setToolkitHost(ToolkitHost* host) {
    gHost = host;
}
