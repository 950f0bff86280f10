// The place search screen: a keyword field with suggestions from the word history as the keyword is
// typed (initial consonants match too), ten recommended categories, and the favourites. It hands the
// keyword to the search manager, takes no input while the search runs, closes itself when the search
// found something (the results are then on the map and in the list pages) and reports "no result" itself
// otherwise. Modeless; it deletes itself after its window is gone.
#pragma once

#include <memory>
#include <string>

#include "screens/common/SearchInputScreen.h"
#include "services/search/SearchManager.h"
#include "toolkit/ImageButton.h"

class EditField;

// A category tile: its icon bitmap with the category's name written in the band below the icon.
class CategoryButton : public CImgBtn {
public:
    void drawCaption(HDC dc, bool plain) override;
};

class PlaceSearchInput : public SearchInputScreen, public SearchListener, public SearchKeywordListener {
public:
    static constexpr WORD kTemplateId = 133;
    static constexpr UINT kKeywordFieldId = 1000;
    static constexpr UINT kSearchButtonId = 32853;
    static constexpr UINT kFavouritesButtonId = 32865;
    static constexpr WPARAM kNoResultReport = 2047; // lParam 1: the search failed
    static constexpr WPARAM kFavouriteChosen = 3433;
    static constexpr int kCategoryCount = 10;
    // The longest keyword read from the field.
    static constexpr int kMaxKeyword = 259;

    PlaceSearchInput();
    ~PlaceSearchInput() override = default;

    // Creates, shows and keeps the screen over parent (the toolbar's or the main frame's window).
    static PlaceSearchInput* open(HWND parent);
    // The screen now open, or null.
    static PlaceSearchInput* current();

    BEGIN_MSG_MAP(PlaceSearchInput)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, onCtlColorEdit)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    CHAIN_MSG_MAP(SearchInputScreen)
    END_MSG_MAP()

    // SearchListener.
    void onSearchDone(BaseObject* sender, bool ok) override;
    // The manager's keyword, into the keyword field.
    void onKeyword(BasicString* keyword) override;

    HWND keywordWindow() const;
    bool suggestionsVisible() const;
    CImgBtn* categoryButton(int index) const { return m_categories[index].get(); }

private:
    LRESULT onCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL&);

    // SearchInputScreen.
    void paintTitle(HDC dc, int width) const override;
    std::vector<RECT> fieldFrames(int width) const override;
    void createControls() override;
    void prefill() override;
    void attach() override;
    void detach() override;
    void releaseOwnControls() override;
    void onTypedToScreen(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::wstring fieldText() const;
    void setFieldText(const std::wstring& text);
    bool showsHint() const;
    void showSuggestions(bool show);
    void fillSuggestions(const std::wstring& text);
    void onFieldFocused();
    void onFieldChanged();
    void searchTypedKeyword();
    void searchCategory(int code);
    void searchSuggestion(int row);
    void startSearch(const std::wstring& keyword, bool category);

    EditField* m_field = nullptr; // torn down on WM_DESTROY
    std::unique_ptr<CImgBtn> m_searchButton;
    std::unique_ptr<CImgBtn> m_favouritesButton;
    std::unique_ptr<CategoryButton> m_categories[kCategoryCount];
    uint8_t m_suggestionsArmed = 0;
};
