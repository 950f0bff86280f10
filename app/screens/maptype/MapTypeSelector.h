// The map-type window "지도 선택": the map kind (map, aerial, both) and one overlay (none, panorama
// coverage, traffic), marked on the rows and applied to the settings and the engine's layers only on
// "완료". showMapTypeSelector runs it modally.
#pragma once

#include <string>
#include <vector>

#include "screens/common/RowFlags.h"
#include "toolkit/BaseWindow.h"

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

class MapTypeSelector : public BaseWindow {
public:
    MapTypeSelector();
    ~MapTypeSelector() override = default;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
    void onPaint(HDC dc) override;

    const std::vector<MapTypeRow>& rows() const { return m_rows; }
    // Whether the option row of the command is marked.
    bool isChecked(UINT command) const;
    void tap(int x, int y);
    void apply();

private:
    void onInitDialog();
    void buildRows(int width);
    void drawMark(HDC dc, const MapTypeRow& row) const;
    void close();

    HWND m_menuBar = nullptr;
    std::vector<MapTypeRow> m_rows;
};

void showMapTypeSelector(HWND parent);
