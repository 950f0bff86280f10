/*
 * Chooses soft-key texts and actions by the depth of the screen stack, and leads a page from its
 * host through the tab bar and list control to its lists. Each link of that path may be missing,
 * which gives null or -1.
 */
#include "screens/common/PageBase.h"

#include "toolkit/ListControl.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/TabBar.h"

namespace {
constexpr UINT kBackString = 34;
constexpr UINT kMapString = 35;

// With one screen backOrMapText gives the map text and mapTextIfStacked an empty one; with two
// they give back and map.
bool stacked() {
    return ScreenManager::instance().count() > 1;
}
} // namespace

void goBack() {
    ScreenManager::instance().pop();
}

void goToMapIfStacked() {
    if (stacked()) {
        ScreenManager::instance().clear();
    }
}

std::wstring backOrMapText() {
    return stacked() ? backText() : mapText();
}

std::wstring mapTextIfStacked() {
    return stacked() ? mapText() : emptyText();
}

std::wstring mapText() {
    return loadString(kMapString);
}

std::wstring backText() {
    return loadString(kBackString);
}

std::wstring emptyText() {
    return std::wstring();
}

TableViewWindow* PageBase::tabList(int index) const {
    ImageTabBar* bar = m_host ? m_host->tabBar() : nullptr;
    ListControl* list = bar ? bar->list() : nullptr;
    if (!list || index < 0 || index >= list->pageCount()) {
        return nullptr;
    }
    return list->page(index);
}

int PageBase::currentTabIndex() const {
    ImageTabBar* bar = m_host ? m_host->tabBar() : nullptr;
    ListControl* list = bar ? bar->list() : nullptr;
    // Without a list the result is -1, which tabList rejects, so currentList needs no check of its
    // own.
    return list ? list->currentPageIndex() : -1;
}

TableViewWindow* PageBase::currentList() const {
    return tabList(currentTabIndex());
}

ListPage* PageBase::makeCaption(RowBase* row) {
    m_caption = new ListPage(row);
    return m_caption;
}

ListPage* PageBase::makeTitleCaption(const std::wstring& text, int lines) {
    auto* row = new Row();
    row->setSingleLine(lines);
    row->setText(text);
    return makeCaption(row);
}
