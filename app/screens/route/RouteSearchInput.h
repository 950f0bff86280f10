// The route search input: the start and the end of a car or transit route, each typed (and searched as a
// keyword around the map), picked from the suggestions, the favourites or the recent routes, or taken
// from the current GPS position ("현재 위치"). The points live in the route manager's model; the manager
// writes their names into the two fields. When both are set the route search starts and the screen
// closes once the route is done; cancelling restores the points the screen opened with, keeping a point
// the user changed (and dropping the old route then). Modeless; it deletes itself after its window. Its
// sources: the screen's opening, closing and messages in RouteSearchInput.cpp, its two fields in
// RouteSearchFields.cpp, finding the points and starting the route in RoutePointSearch.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/geo/CoordPoint.h"
#include "screens/common/SearchInputScreen.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"
#include "toolkit/ImageButton.h"

class EditField;

// A screen's edit field as the route manager writes it.
class RouteFieldAdapter : public RouteEditField {
public:
    explicit RouteFieldAdapter(EditField*& field) : m_field(field) {}
    std::wstring fieldText() override;
    void setFieldText(const wchar_t* text) override;
    void setProgrammaticChange(bool flag) override;
    HWND fieldWindow() override;

private:
    EditField*& m_field;
};

// Where a "현재 위치" point gets its WGS84 fix, and how the favourites list opens for the screen: the
// current-position flow and the favourites window plug in here, filled at start (core/ProgramLinks.h),
// which checks that neither is left empty. Without a position source there is no position.
struct RouteInputLinks {
    // True with a fix.
    std::function<bool(HWND window, double* latitude, double* longitude)> positionSource;
    // Opens the favourites list for the screen (a chosen favourite comes back as kFavouriteChosen).
    std::function<void(HWND screen)> favouriteListOpener;
};
RouteInputLinks& routeInputLinks();

class RouteSearchInput : public SearchInputScreen {
public:
    static constexpr WORD kTemplateId = 135;
    static constexpr UINT kStartSearchButtonId = 1001;
    static constexpr UINT kStartFieldId = 1002;
    static constexpr UINT kEndFieldId = 1003;
    static constexpr UINT kEndSearchButtonId = 1004;
    static constexpr UINT kSwapButtonId = 1005;
    static constexpr UINT kStartFavouritesId = 32874;
    static constexpr UINT kEndFavouritesId = 32875;
    static constexpr WPARAM kNoResult = 2047;
    static constexpr WPARAM kResultsForPoint = 2048;
    static constexpr WPARAM kGpsFix = 3024;
    static constexpr WPARAM kGpsTimeout = 3025;
    static constexpr WPARAM kStartIfReady = 3432;
    static constexpr WPARAM kFavouriteChosen = 3433;
    static constexpr UINT_PTR kStartTimer = 1024;
    static constexpr int kMaxText = 259;
    static constexpr int kListTop = 176;

    RouteSearchInput();
    ~RouteSearchInput() override = default;

    // Creates, shows and keeps the screen over parent for the map mode's route kind.
    static RouteSearchInput* open(HWND parent);
    // The screen now open, or null.
    static RouteSearchInput* current();

    BEGIN_MSG_MAP(RouteSearchInput)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, onCtlColorEdit)
    MESSAGE_HANDLER(WM_KEYDOWN, onKeyDown)
    MESSAGE_HANDLER(WM_IME_KEYDOWN, onKeyDown)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(WM_TIMER, onTimer)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    CHAIN_MSG_MAP(SearchInputScreen)
    END_MSG_MAP()

    void onActivate(WPARAM wParam, LPARAM lParam) override;

    HWND startWindow() const;
    HWND endWindow() const;

private:
    // The part the route manager calls when the route is done.
    struct RouteListener : SearchListener {
        RouteSearchInput* screen = nullptr;
        void onSearchDone(BaseObject* sender, bool ok) override;
    };
    // The part the search manager calls when a point's keyword search is done.
    struct PointSearchListener : SearchListener {
        RouteSearchInput* screen = nullptr;
        void onSearchDone(BaseObject* sender, bool ok) override;
    };

    // Messages (RouteSearchInput.cpp).
    LRESULT onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onTimer(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL&);

    // Opening and closing (RouteSearchInput.cpp).
    void paintTitle(HDC dc, int width) const override;
    std::vector<RECT> fieldFrames(int width) const override;
    void createControls() override;
    void prefill() override;
    void attach() override;
    void detach() override;
    void afterClosing() override;
    void releaseOwnControls() override;
    void prefillPoint(int32_t kind);
    void takeSnapshot();
    void restoreOnCancel();

    // The two fields (RouteSearchFields.cpp).
    LRESULT onCtlColorEdit(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&);
    void onTypedToScreen(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onFieldCommand(int32_t kind, WORD notification);
    EditField* fieldFor(int32_t kind) const;
    int32_t kindOf(HWND field) const;
    std::wstring textOf(HWND field) const;
    void setText(int32_t kind, const std::wstring& text);
    const std::wstring& placeholder(int32_t kind) const;
    bool showsPlaceholder(int32_t kind) const;
    void swap();

    // Finding the points and starting the route (RoutePointSearch.cpp).
    void showRecentRoutesRowOnly();
    void onSuggestions(bool focus, int32_t kind);
    void onRowPicked(int row);
    void onSearchKey();
    void searchPoint(int32_t kind);
    void onPointResults();
    void onNoResult();
    bool startIfReady();
    bool resolveCurrentPosition(int32_t kind);
    void onFavourite(LPARAM item);

    RouteListener m_routeListener;
    PointSearchListener m_searchListener;
    std::unique_ptr<CImgBtn> m_swapButton;
    std::unique_ptr<CImgBtn> m_startSearchButton;
    std::unique_ptr<CImgBtn> m_endSearchButton;
    std::unique_ptr<CImgBtn> m_startFavourites;
    std::unique_ptr<CImgBtn> m_endFavourites;
    EditField* m_start = nullptr; // torn down on WM_DESTROY
    EditField* m_end = nullptr;
    RouteFieldAdapter m_startAdapter{m_start};
    RouteFieldAdapter m_endAdapter{m_end};
    uint8_t m_searchPointIsStart = 1;
    HWND m_lastFocused = nullptr;
    int32_t m_favouriteTarget = kPointKindStart;
    SearchListener* m_previousRouteOwner = nullptr;
    // The placeholders of the two fields (strings 105 and 106), read once.
    std::wstring m_placeholders[2];

    struct Snapshot {
        std::wstring name;
        CoordPoint point{0, 0, kCoordSystemWcong};
        uint8_t set = 0;
    };
    Snapshot m_saved[2];
};
