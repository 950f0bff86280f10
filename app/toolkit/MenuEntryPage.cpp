/*
 * Shows a web page inside the caption of a screen, the HTML view being the caption's row itself.
 * Both commands destroy that view first and then pop one screen or all of them.
 */
#include "toolkit/MenuEntryPage.h"

#include "toolkit/CaptionRows.h"
#include "toolkit/ListPage.h"
#include "toolkit/ScreenStack.h"
#include "toolkit/ShellFunctions.h"

MenuEntryPage::MenuEntryPage(const std::wstring& url, const std::wstring& title, HWND owner)
    : m_owner(owner), m_url(url), m_title(title) {}

MenuEntryPage::~MenuEntryPage() {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

Caption* MenuEntryPage::createCaption() {
    auto* row = static_cast<RowHtmlView*>(createRow(kRowHtmlView));
    row->setUrl(m_url);
    row->setTitle(m_title);
    row->setOwner(m_owner);
    m_caption = new ListPage(row);
    return m_caption;
}

void MenuEntryPage::closeView() {
    if (auto* row = m_caption ? static_cast<RowHtmlView*>(m_caption->row()) : nullptr) {
        row->destroy();
    }
}

void MenuEntryPage::onLeftCommand(WORD, WORD) {
    closeView();
    ScreenManager::instance().pop();
}

void MenuEntryPage::onRightCommand(WORD, WORD) {
    closeView();
    ScreenManager& screens = ScreenManager::instance();
    // The count is read once, so exactly as many screens are popped as were there at the start,
    // and no member of this page is touched after the first pop.
    for (int n = screens.count(); n > 0; --n) {
        screens.pop();
    }
}

std::wstring MenuEntryPage::leftButtonText() {
    return loadString(34);
}

std::wstring MenuEntryPage::rightButtonText() {
    return loadString(35);
}
