/*
 * Runs the place search screen from its controls to the search manager and back. Field notices,
 * buttons and posted messages arrive in onCommand() and onUser(); the typed keyword, a category
 * and a suggestion all end in startSearch(), which blocks the controls until onSearchDone() frees
 * them. The category tiles and the suggestion list take turns on the screen, switched by
 * showSuggestions(). The hint is ordinary text in the field, so code that reads the field has to
 * tell it from a keyword, and the screen's own writes are flagged so that they do not count as
 * typing.
 */
#include "screens/search/PlaceSearchInput.h"

#include "core/App.h"
#include "core/MainFrame.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/Favorites.h"
#include "platform/controls.h"
#include "platform/shell.h"
#include "screens/common/EditField.h"
#include "screens/common/PageHelpers.h"
#include "screens/common/ScreenBox.h"
#include "screens/favorite/FavoriteListWindow.h"
#include "services/request/RecommendedKeywords.h"
#include "toolkit/GdiKit.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr UINT kHintText = 107;
constexpr UINT kEmptyKeywordText = 11;
constexpr UINT kMessageTitle = 1;
constexpr UINT kSearchFailedText = 99; // "장소검색을 실패 하였습니다."
constexpr UINT kTitleText = 37;
constexpr UINT kNoSuggestionText = 76;
constexpr int kListTop = 115;
constexpr int kCategoryBandHeight = 22;

// The command is the control id of the tile, so it is also the id WM_COMMAND reports; onCommand()
// uses it to find the code, and the code leads to the keyword.
struct CategoryEntry {
    UINT command;
    int code;
    int x, y;
    UINT normal, pressed;
};

// In the order of the screen's fields: restaurant, bank, pharmacy, subway, bus, movie and exhibition,
// lodging, cafe, gas station, parking.
constexpr CategoryEntry kCategoryEntries[PlaceSearchInput::kCategoryCount] = {
    {32852, kKeywordRestaurant, 11, 114, 379, 510},     {32903, kKeywordBank, 105, 114, 512, 513},
    {32854, kKeywordPharmacy, 199, 114, 374, 516},      {32856, kKeywordSubway, 294, 114, 382, 511},
    {32857, kKeywordBus, 388, 114, 372, 514},           {32858, kKeywordMovieExhibition, 11, 214, 376, 517},
    {32859, kKeywordAccommodation, 105, 214, 381, 520}, {32860, kKeywordCafe, 199, 214, 373, 515},
    {32861, kKeywordGasStation, 294, 214, 377, 518},    {32862, kKeywordParkingLot, 388, 214, 378, 519},
};

// Handed to the base class by the PlaceSearchInput constructor alone, which is why current() can
// cast it down without a check.
SearchInputScreen* gOpen = nullptr;

} // namespace

void CategoryButton::drawCaption(HDC dc, bool plain) {
    RECT band = m_rect;
    // The band hangs from the bottom edge: with a bottom of 100 it runs from 74 to 96, 22 pixels
    // high with 4 left free below.
    band.top = band.bottom - kCategoryBandHeight - 4;
    band.bottom -= 4;
    if (!plain) {
        // The state that is not plain moves the name one pixel right and down and draws it white
        // instead of dark grey.
        OffsetRect(&band, 1, 1);
    }
    FontSelector font(dc);
    font.select(16, FW_BOLD);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF colour = SetTextColor(dc, plain ? 0x404040 : 0xFFFFFF);
    wchar_t text[64] = {};
    ::GetWindowTextW(m_hWnd, text, 64);
    // DT_NOPREFIX draws an ampersand in a name as it is, not as an underline mark.
    DrawTextW(dc, text, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Colour and background mode go back to what they were, as the device context belongs to the
    // caller.
    SetTextColor(dc, colour);
    SetBkMode(dc, mode);
}

PlaceSearchInput::PlaceSearchInput() : SearchInputScreen(kTemplateId, gOpen, kListTop) {}

PlaceSearchInput* PlaceSearchInput::current() {
    return static_cast<PlaceSearchInput*>(gOpen);
}

PlaceSearchInput* PlaceSearchInput::open(HWND parent) {
    return static_cast<PlaceSearchInput*>(openOne(new PlaceSearchInput(), parent, false));
}

HWND PlaceSearchInput::keywordWindow() const {
    return m_field ? m_field->window() : nullptr;
}

void PlaceSearchInput::onKeyword(BasicString* keyword) {
    // Written without the programmaticChange mark, so a change notice from it is handled like
    // typing and can refresh the suggestions.
    if (HWND field = keywordWindow()) {
        ::SetWindowTextW(field, keyword ? keyword->c_str() : nullptr);
    }
}

bool PlaceSearchInput::suggestionsVisible() const {
    return m_list && m_list->m_hWnd && ::IsWindowVisible(m_list->m_hWnd);
}

void PlaceSearchInput::releaseOwnControls() {
    EditField::tearDown(m_field);
    // The window is destroyed before its object is freed. Empty pointers are skipped, so this also
    // works when the buttons were never created. The generic parameter serves both button types.
    auto destroyButton = [](auto& button) {
        if (button) {
            button->destroy();
            button.reset();
        }
    };
    destroyButton(m_searchButton);
    destroyButton(m_favouritesButton);
    for (auto& category : m_categories) {
        destroyButton(category);
    }
}

// The manager receives plain pointers to this screen, so detach() has to take them back before the
// screen is deleted.
void PlaceSearchInput::attach() {
    SearchManager* manager = SearchManager::instance();
    manager->setKeywordListener(this);
    manager->setListener(this);
}

void PlaceSearchInput::detach() {
    SearchManager* manager = SearchManager::instance();
    manager->setKeywordListener(nullptr);
    manager->setListener(nullptr);
}

void PlaceSearchInput::createControls() {
    RECT client;
    GetClientRect(&client);
    const int w = client.right - client.left;
    m_field = new EditField();
    m_field->create(m_hWnd, 16, 62, w - 126, 32, kKeywordFieldId);

    auto makeButton = [this](auto& button, int x, int y, UINT id, UINT normal, UINT pressed,
                             const wchar_t* caption) {
        // The rectangle sets just the position; its size is a single pixel.
        RECT r{x, y, x + 1, y + 1};
        button->create(m_hWnd, r, caption, id);
        button->setBitmaps(normal, pressed);
    };
    m_searchButton = std::make_unique<CImgBtn>();
    makeButton(m_searchButton, w - 73, 52, kSearchButtonId, 380, 521, L"");
    m_favouritesButton = std::make_unique<CImgBtn>();
    makeButton(m_favouritesButton, w - 121, 62, kFavouritesButtonId, 392, 392, L"");
    // A tile is created even when its keyword is missing, then with an empty caption, because
    // showSuggestions() uses the whole array without checking for null.
    for (int i = 0; i < kCategoryCount; ++i) {
        const CategoryEntry& entry = kCategoryEntries[i];
        BasicString* keyword = recommendedKeywordText(entry.code);
        m_categories[i] = std::make_unique<CategoryButton>();
        makeButton(m_categories[i], entry.x, entry.y, entry.command, entry.normal, entry.pressed,
                   keyword ? keyword->c_str() : L"");
    }
    createSuggestionList();
}

void PlaceSearchInput::prefill() {
    SearchState* state = activeSearchState();
    // An earlier keyword comes back focused and fully selected, so the first character typed
    // replaces it.
    if (state && state->hasKeyword()) {
        setFieldText(state->keyword()->c_str());
        ::SetFocus(keywordWindow());
        ::SendMessageW(keywordWindow(), EM_SETSEL, 0, -1);
    } else {
        setFieldText(loadString(kHintText));
        ::SetFocus(m_hWnd); // the field stays unfocused, so its hint stays
        ::ShowWindow(m_list->m_hWnd, SW_HIDE);
    }
}

std::wstring PlaceSearchInput::fieldText() const {
    // Holds 259 characters and the terminator; a longer text is cut. Without a field the result is
    // empty.
    wchar_t text[kMaxKeyword + 1] = {};
    if (keywordWindow()) {
        ::GetWindowTextW(keywordWindow(), text, kMaxKeyword + 1);
    }
    return text;
}

void PlaceSearchInput::setFieldText(const std::wstring& text) {
    if (!m_field) {
        return;
    }
    // The edit control sends its change notice inside SetWindowTextW, so the mark needs to stand
    // for that one call. It makes onFieldChanged() ignore the screen's own writes.
    m_field->programmaticChange = 1;
    ::SetWindowTextW(keywordWindow(), text.c_str());
    m_field->programmaticChange = 0;
}

bool PlaceSearchInput::showsHint() const {
    // The hint is known by its text alone, so a user who types exactly the same words is treated
    // as having typed nothing.
    return fieldText() == loadString(kHintText);
}

LRESULT PlaceSearchInput::onCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkMode(dc, TRANSPARENT);
    // Decided anew at each request for colours, so the text turns from light grey to black once
    // the hint is replaced.
    SetTextColor(dc, showsHint() ? 0xBFBFBF : 0x000000);
    // The field's own background, white as the frame's inside: without a brush a shorter text would
    // leave the old glyphs standing (the field does not erase on its own).
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

void PlaceSearchInput::onTypedToScreen(UINT message, WPARAM wParam, LPARAM lParam) {
    // What is typed while the screen has the focus goes to the field only into the hint: the first
    // character moves the focus there (which takes the hint away). Characters queued behind it reach the
    // screen with the field already focused and go on to it, so none of a quickly typed word is lost.
    HWND field = keywordWindow();
    if (!field) {
        return;
    }
    // Read before SetFocus() below, which would make it true for the first character as well.
    const bool queuedBehind = ::GetFocus() == field;
    // The field holds a real keyword and has no focus: the character is dropped, so the keyword
    // does not change unnoticed.
    if (!queuedBehind && !showsHint()) {
        return;
    }
    if (!queuedBehind) {
        ::SetFocus(field);
    }
    ::SendMessageW(field, message, wParam, lParam);
}

void PlaceSearchInput::showSuggestions(bool show) {
    if (!m_list) {
        return;
    }
    // While not armed, a request to show falls through to the part below, which keeps the tiles
    // and arms the next one. So the focus that prefill() sets on an earlier keyword does not cover
    // the tiles at once; the next change or focus with text in the field does.
    if (show && m_suggestionsArmed) {
        if (::IsWindowVisible(m_list->m_hWnd)) {
            return;
        }
        for (auto& category : m_categories) {
            category->ShowWindow(SW_HIDE);
        }
        ::ShowWindow(m_list->m_hWnd, SW_SHOW);
        return;
    }
    // The tiles are shown and hidden together, so the first one stands for the whole set.
    if (!::IsWindowVisible(m_categories[0]->m_hWnd)) {
        ::ShowWindow(m_list->m_hWnd, SW_HIDE);
        for (auto& category : m_categories) {
            category->ShowWindow(SW_SHOW);
        }
    }
    m_suggestionsArmed = 1;
}

void PlaceSearchInput::fillSuggestions(const std::wstring& text) {
    // Uses m_list unchecked; both callers return early when there is no list.
    KeywordSuggester::instance()->fillKeywordSuggestions(text, m_list->currentPage(), false, true);
    ::InvalidateRect(m_list->m_hWnd, nullptr, TRUE);
}

void PlaceSearchInput::onFieldFocused() {
    // The field is created before the list, so notices that arrive in between are ignored here.
    if (!m_list || m_field->programmaticChange) {
        return;
    }
    if (showsHint()) {
        // Removes the hint as a programmatic change. The text read next is then empty, which leads
        // to the tiles and not to suggestions.
        setFieldText(L"");
    }
    const std::wstring text = fieldText();
    if (!text.empty()) {
        showSuggestions(true);
        fillSuggestions(text);
    } else {
        showSuggestions(false);
    }
}

void PlaceSearchInput::onFieldChanged() {
    if (!m_list || m_field->programmaticChange) {
        return;
    }
    // A change in the middle of a syllable's composition does not refresh the list.
    if (m_field->composing && !(m_field->lastCompositionFlags & CS_INSERTCHAR)) {
        // Clearing the flag limits the skip to this change: the next one refreshes the list unless
        // the field has set it again.
        m_field->composing = 0;
        return;
    }
    const std::wstring text = fieldText();
    if (!text.empty()) {
        showSuggestions(true);
        m_field->composing = 0;
        fillSuggestions(text);
    } else {
        showSuggestions(false);
    }
}

void PlaceSearchInput::startSearch(const std::wstring& keyword, bool category) {
    // The block and the animation start before the manager is called, and onSearchDone() undoes
    // both. An answer given within the call would thus still find them to undo.
    enableControls(false);
    if (App* app = App::instance()) {
        app->setAnimating(1);
    }
    BasicString* text = BasicString::createFromStdString(keyword);
    // Category names go through search(), typed keywords and suggestions through
    // searchWithKeyword().
    if (category) {
        SearchManager::instance()->search(text);
    } else {
        SearchManager::instance()->searchWithKeyword(text);
    }
}

void PlaceSearchInput::searchTypedKeyword() {
    const std::wstring text = fieldText();
    if (text == L"-version") {
        showMessageBox(L"1.0.5 rev.10053", L"Version", 1, nullptr);
        return;
    }
    // The hint is no keyword. Focusing the field lets onFieldFocused() clear it, so the user can
    // type straight away and gets no message.
    if (text == loadString(kHintText)) {
        ::SetFocus(keywordWindow());
        return;
    }
    if (text.empty()) {
        showMessageBox(loadString(kEmptyKeywordText), loadString(kMessageTitle), 1, nullptr);
        return;
    }
    startSearch(text, false);
}

// The category's name is put in the field first, so the user sees what is searched. A code without
// a keyword does nothing.
void PlaceSearchInput::searchCategory(int code) {
    BasicString* keyword = recommendedKeywordText(code);
    if (!keyword) {
        return;
    }
    setFieldText(keyword->c_str());
    startSearch(keyword->c_str(), true);
}

void PlaceSearchInput::searchSuggestion(int row) {
    const wchar_t* cell = m_list->currentPage()->getItemCellText(row);
    // Rows without text and the row that says there are no suggestions cannot be searched.
    if (!cell || !*cell || std::wstring(cell) == loadString(kNoSuggestionText)) {
        return;
    }
    // Copied so that the keyword no longer depends on the text held by the list.
    const std::wstring keyword = cell;
    setFieldText(keyword);
    startSearch(keyword, false);
}

LRESULT PlaceSearchInput::onCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const UINT id = LOWORD(wParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case kCancelKey:
        ::DestroyWindow(m_hWnd); // the screen deletes itself: nothing of it is touched after
        return 0;
    case kSearchKey:
    case kSearchButtonId:
        searchTypedKeyword();
        return 0;
    case kFavouritesButtonId:
        showFavoriteList(m_hWnd);
        return 0;
    case kKeywordFieldId:
        // For a control's notice the high word of wParam carries the notice code; other notices of
        // the field are taken and dropped.
        if (HIWORD(wParam) == EN_SETFOCUS) {
            onFieldFocused();
        } else if (HIWORD(wParam) == EN_CHANGE) {
            onFieldChanged();
        }
        return 0;
    default:
        break;
    }
    // The tiles' ids are looked up in the table, so a changed id there needs no new case here.
    for (const CategoryEntry& entry : kCategoryEntries) {
        if (entry.command == id) {
            searchCategory(entry.code);
            return 0;
        }
    }
    // Lets the message map go on to the base class, which would not see the command otherwise.
    handled = FALSE;
    return 0;
}

LRESULT PlaceSearchInput::onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // One message number serves several reports: wParam says which, and lParam carries a row, a
    // failure flag or a pointer.
    switch (wParam) {
    case kListRowTapped:
        searchSuggestion(static_cast<int>(lParam));
        break;
    // Once the box is closed, the field gets the focus with its text selected, so a new keyword
    // overwrites the one that found nothing.
    case kNoResultReport:
        // A search that failed (no answer, or one that could not be read) is not a search without results.
        if (lParam) {
            screenMessageBox(loadString(kSearchFailedText), nullptr, 1);
        } else {
            reportNoSearchResult();
        }
        ::SetFocus(keywordWindow());
        ::SendMessageW(keywordWindow(), EM_SETSEL, 0, -1);
        break;
    case kFavouriteChosen:
        // The chosen favourite comes with one reference, released once it is shown.
        if (auto* favorite = reinterpret_cast<FavoriteItem*>(lParam)) {
            showFavoriteAsSearchResult(favorite);
            favorite->release();
        }
        break;
    default:
        break;
    }
    return 0;
}

// Undoes the block set by startSearch(), then decides by the request and not by the flag passed
// in. Results close the screen; a request that did not succeed posts 1; a successful one without
// results, or a sender of another type, posts 0.
void PlaceSearchInput::onSearchDone(BaseObject* sender, bool) {
    if (App* app = App::instance()) {
        app->setAnimating(0);
    }
    enableControls(true);
    auto* request = dynamic_cast<SearchRequest*>(sender);
    if (request && request->hasResults()) {
        ::DestroyWindow(m_hWnd); // the screen deletes itself: nothing of it is touched after
        return;
    }
    // After the manager's call has returned: the report runs a message box.
    ::PostMessageW(m_hWnd, WM_USER, kNoResultReport, request && !request->succeeded() ? 1 : 0);
}

void PlaceSearchInput::paintTitle(HDC dc, int width) const {
    // The second rectangle ends at y 52, where the field frame of fieldFrames() begins.
    drawThreePartImage(dc, RECT{0, 0, width, 313}, RECT{0, 0, width, 52}, loadString(kTitleText),
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE, 524, 523, 522);
}

std::vector<RECT> PlaceSearchInput::fieldFrames(int width) const {
    // Follows the width like the search button: at 480 pixels the frame runs from x 11 to 401 and
    // the button starts at 407.
    return {RECT{11, 52, width - 79, 104}};
}
