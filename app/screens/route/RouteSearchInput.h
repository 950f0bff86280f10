// The route search input: the start and the end of a car or transit route, each typed (and searched as a
// keyword around the map), picked from the suggestions, the favourites or the recent routes, or taken
// from the current GPS position ("현재 위치"). The points live in the route manager's model; the manager
// writes their names into the two fields. When both are set the route search starts and the screen
// closes once the route is done; cancelling restores the points the screen opened with, keeping a point
// the user changed (and dropping the old route then). Modeless; it deletes itself after its window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/geo/CoordPoint.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"
#include "toolkit/BaseWindow.h"
#include "toolkit/ImageButton.h"
#include "toolkit/ListControl.h"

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

class RouteSearchInput : public BaseWindow {
public:
    static constexpr WORD kTemplateId = 135;
    static constexpr UINT kStartSearchButtonId = 1001;
    static constexpr UINT kStartFieldId = 1002;
    static constexpr UINT kEndFieldId = 1003;
    static constexpr UINT kEndSearchButtonId = 1004;
    static constexpr UINT kSwapButtonId = 1005;
    static constexpr UINT kStartFavouritesId = 32874;
    static constexpr UINT kEndFavouritesId = 32875;
    static constexpr UINT kCancelKey = 40000;
    static constexpr UINT kSearchKey = 40001;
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
    ~RouteSearchInput() override;

    // Creates, shows and keeps the screen over parent for the map mode's route kind.
    static RouteSearchInput* open(HWND parent);
    // The screen now open, or null.
    static RouteSearchInput* current();

    // Where a "현재 위치" point gets its WGS84 fix (true with one); the current-position flow plugs in
    // here. Without one there is no position.
    using PositionSource = std::function<bool(HWND window, double* latitude, double* longitude)>;
    static void setPositionSource(PositionSource source);
    static const PositionSource& positionSource();
    // Opens the favourites list for the screen (a chosen favourite comes back as kFavouriteChosen).
    using FavouriteListOpener = std::function<void(HWND screen)>;
    static void setFavouriteListOpener(FavouriteListOpener opener);
    static const FavouriteListOpener& favouriteListOpener();

    BEGIN_MSG_MAP(RouteSearchInput)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_SIZE, onSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onCtlColorStatic)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, onCtlColorEdit)
    MESSAGE_HANDLER(WM_KEYDOWN, onKeyDown)
    MESSAGE_HANDLER(WM_IME_KEYDOWN, onKeyDown)
    MESSAGE_HANDLER(WM_CHAR, onTypedToScreen)
    MESSAGE_HANDLER(WM_IME_CHAR, onTypedToScreen)
    MESSAGE_HANDLER(WM_IME_STARTCOMPOSITION, onTypedToScreen)
    MESSAGE_HANDLER(WM_IME_COMPOSITION, onTypedToScreen)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(WM_TIMER, onTimer)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    void onPaint(HDC dc) override;
    void onActivate(WPARAM wParam, LPARAM lParam) override;
    void onSettingChange(WPARAM wParam, LPARAM lParam) override;
    void onFinalMessage(HWND window) override;

    HWND startWindow() const;
    HWND endWindow() const;
    ListControl* suggestionList() const { return m_list.get(); }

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

    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSize(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onCtlColorEdit(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onTypedToScreen(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onTimer(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL&);

    void releaseControls();
    void createControls();
    void prefill();
    void prefillPoint(int32_t kind);
    void takeSnapshot();
    void restoreOnCancel();

    EditField* fieldFor(int32_t kind) const;
    int32_t kindOf(HWND field) const;
    std::wstring textOf(HWND field) const;
    void setText(int32_t kind, const std::wstring& text);
    const std::wstring& placeholder(int32_t kind) const;
    bool showsPlaceholder(int32_t kind) const;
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
    void swap();
    void enableControls(bool enable);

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
    std::unique_ptr<ListControl> m_list;
    uint8_t m_searchPointIsStart = 1;
    HWND m_lastFocused = nullptr;
    HWND m_menuBar = nullptr;
    int32_t m_favouriteTarget = kPointKindStart;
    SearchListener* m_previousRouteOwner = nullptr;

    struct Snapshot {
        std::wstring name;
        CoordPoint point{0, 0, kCoordSystemWcong};
        uint8_t set = 0;
    };
    Snapshot m_saved[2];
};
