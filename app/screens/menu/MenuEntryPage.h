// The page that shows one web page of the map service in an HTML view filling its screen: "이전" goes back
// one screen, "지도" back to the map.
#pragma once

#include <string>

#include "screens/common/PageBase.h"

class MenuEntryPage : public PageBase {
public:
    MenuEntryPage(const std::wstring& url, const std::wstring& title, HWND owner);
    ~MenuEntryPage() override;

    Caption* createCaption() override;
    int tabCount() override { return 0; }
    int currentTab() override { return 0; }
    std::wstring tabTitle(int) override { return emptyText(); }
    void onLeftCommand(WORD, WORD) override;
    void onRightCommand(WORD, WORD) override;
    std::wstring leftButtonText() override { return backText(); }
    std::wstring rightButtonText() override { return mapText(); }
    void onListNotify(LPARAM, LPARAM, LPARAM) override {}
    void attachHost(ScreenHost*) override {}

    const std::wstring& url() const { return m_url; }

private:
    void closeView();

    HWND m_owner;
    std::wstring m_url;
    std::wstring m_title;
};

// Shows the web page at url in a new screen over the foreground window and answers its page; owner is
// the window whose client height the page fills.
Page* showTextScreen(const std::wstring& url, const std::wstring& title, HWND owner);
