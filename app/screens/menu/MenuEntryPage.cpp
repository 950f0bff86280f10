#include "screens/menu/MenuEntryPage.h"

#include "toolkit/CaptionRows.h"

MenuEntryPage::MenuEntryPage(const std::wstring& url, const std::wstring& title, HWND owner)
    : m_owner(owner), m_url(url), m_title(title) {}

MenuEntryPage::~MenuEntryPage() {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

Caption* MenuEntryPage::createCaption() {
    auto* row = static_cast<RowHtmlView*>(createRow(kRowHtmlView));
    if (!row) {
        return nullptr;
    }
    row->setUrl(m_url);
    row->setTitle(m_title);
    row->setOwner(m_owner);
    return makeCaption(row);
}

void MenuEntryPage::closeView() {
    if (m_caption) {
        if (auto* row = static_cast<RowHtmlView*>(m_caption->row())) {
            row->destroy();
        }
    }
}

void MenuEntryPage::onLeftCommand(WORD, WORD) {
    closeView();
    ScreenManager::instance().pop();
}

void MenuEntryPage::onRightCommand(WORD, WORD) {
    closeView();
    // Popping deletes this page with its screen: nothing of it is touched after the first pop.
    ScreenManager& screens = ScreenManager::instance();
    for (int n = screens.count(); n > 0 && screens.count() > 0; --n) {
        screens.pop();
    }
}

Page* showTextScreen(const std::wstring& url, const std::wstring& title, HWND owner) {
    // Like every screen, it goes over the window in front; the owner only gives the page its height.
    auto* page = new MenuEntryPage(url, title, owner);
    pushScreen(::GetForegroundWindow(), page);
    return page;
}
