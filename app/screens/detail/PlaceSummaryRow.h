// The place detail page's caption row (createRow kind 2): the place's photo, its category line and its
// name, 158 pixels high. The photo is fetched once, on the row's first activation, when the place has an
// image link; a row without a place of its own shows the result selected on the map.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imagingfactory.h"
#include "toolkit/CaptionRows.h"

class NetConnection;
class PlaceSearchItem;
class PlacePhotoReceiver;

class PlaceSummaryRow : public RowBase {
public:
    PlaceSummaryRow() = default;
    ~PlaceSummaryRow() override;
    PlaceSummaryRow(const PlaceSummaryRow&) = delete;
    PlaceSummaryRow& operator=(const PlaceSummaryRow&) = delete;

    void setItem(PlaceSearchItem* item) { m_item = item; } // not owned
    PlaceSearchItem* item() const { return m_item; }
    bool hasImageLink() const { return m_hasImageLink != 0; }
    bool downloadStarted() const { return m_downloadStarted != 0; }
    bool hasImage() const { return m_image != nullptr; }

    int height() override { return 158; }
    void onCreate(HWND window, WPARAM, LPARAM) override { m_window = window; }
    void onActivate(HWND window, WPARAM wParam, LPARAM lParam) override;
    void paint(HWND window, HDC dc) override;

    // The receiver's reports.
    void onPhotoData(const uint8_t* bytes, int32_t length);
    void onPhotoError();
    void onPhotoComplete();

private:
    PlaceSearchItem* place() const;
    void startDownload();
    void drawPhotoArea(HDC dc);
    void endDownload();

    PlaceSearchItem* m_item = nullptr;
    IImage* m_image = nullptr;
    std::unique_ptr<std::vector<uint8_t>> m_buffer;
    PlacePhotoReceiver* m_receiver = nullptr;
    NetConnection* m_connection = nullptr;
    HWND m_window = nullptr;
    uint8_t m_hasImageLink = 0;
    uint8_t m_downloadStarted = 0;
};
