// The page of a screen that shows one web page of the map service in an HTML view (a bus line, a subway
// station's timetable, exits and transfers): "이전" goes back one screen, "지도" back to the map.
#pragma once

#include <string>

#include "toolkit/Page.h"

class ListPage;

class MenuEntryPage : public Page {
public:
    MenuEntryPage(const std::wstring& url, const std::wstring& title, HWND owner);
    ~MenuEntryPage() override;

    const std::wstring& url() const { return m_url; }
    const std::wstring& title() const { return m_title; }

    Caption* createCaption() override;
    int tabCount() override { return 0; }
    int currentTab() override { return 0; }
    std::wstring tabTitle(int) override { return std::wstring(); }
    void onLeftCommand(WORD, WORD) override;
    void onRightCommand(WORD, WORD) override;
    std::wstring leftButtonText() override;
    std::wstring rightButtonText() override;
    void onListNotify(LPARAM, LPARAM, LPARAM) override {}

private:
    void closeView();

    HWND m_owner;
    std::wstring m_url;
    std::wstring m_title;
    ListPage* m_caption = nullptr; // owned by the host once returned
};
