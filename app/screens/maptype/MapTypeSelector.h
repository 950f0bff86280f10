// The map-type window "지도 선택": the map kind (map, aerial, both) and one overlay (none, panorama
// coverage, traffic), marked on the rows and applied to the settings and the engine's layers only on
// "완료". showMapTypeSelector runs it modally.
#pragma once

#include <string>
#include <vector>

#include "screens/common/PopupListWindow.h"
#include "screens/common/RowFlags.h"

constexpr WORD kMapTypeTemplate = 180;

// A row that can be marked.
constexpr uint32_t kRowOption = kRowCheckBox;

// The window's own commands: the map kinds and the overlays.
constexpr UINT kMapTypeNormal = 32802;
constexpr UINT kMapTypeAerial = 32803;
constexpr UINT kMapTypeHybrid = 32804;
constexpr UINT kOverlayNone = 32805;
constexpr UINT kOverlayPanorama = 32806;
constexpr UINT kOverlayTraffic = 32807;

struct MapTypeRow {
    uint32_t flags;
    RECT row;
    RECT text;
    COLORREF color;
    UINT bitmaps[3];
    std::wstring label;
    UINT format;
    UINT command;
};

// Its list is its own rows, painted whole each time (a tap redraws the marks at once), title included.
class MapTypeSelector : public PopupListWindow {
public:
    MapTypeSelector();
    ~MapTypeSelector() override = default;

    BEGIN_MSG_MAP(MapTypeSelector)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onCtlColorStatic)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onLButtonDown)
    CHAIN_MSG_MAP(PopupListWindow)
    END_MSG_MAP()

    void onPaint(HDC dc) override;

    const std::vector<MapTypeRow>& rows() const { return m_rows; }
    // Whether the option row of the command is marked.
    bool isChecked(UINT command) const;
    void tap(int x, int y);
    void apply();

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT onCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&);
    void buildRows(int width);
    void drawMark(HDC dc, const MapTypeRow& row) const;
    void close();

    std::vector<MapTypeRow> m_rows;
};

void showMapTypeSelector(HWND parent);
