#include "toolkit/CaptionRows.h"

#include <functional>

#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstraction.h"
#include "foundation/net/NetConnection.h"
#include "map/tile/BaseNetReceiver.h"
#include "services/model/SearchModels.h"
#include "toolkit/AppFlags.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/tableview/ImageUtil.h"

namespace {

constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr UINT kLeft = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kCategoryColour = 0xDEA7A6;
constexpr int kPhotoBufferCapacity = 67600;
constexpr UINT kNoImageBitmap = 525;
constexpr UINT kTransferMark = 567;
constexpr UINT kTransferText = 95;

int clientWidth(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return client.right;
}

// Draws a row of the given height into a buffer of the window's width and copies it to dc at (0, 0).
void paintBuffered(HWND window, HDC dc, int height, const std::function<void(HDC, int)>& draw) {
    const int width = clientWidth(window);
    OffscreenBuffer buffer;
    buffer.create(window, width, height);
    draw(buffer.dc(), width);
    BitBlt(dc, 0, 0, width, height, buffer.dc(), 0, 0, SRCCOPY);
}

void drawText(HDC dc, const wchar_t* text, RECT rect, UINT format) {
    DrawTextW(dc, text, -1, &rect, format);
}

bool present(const BasicString* text) {
    return text && text->c_str() && *text->c_str();
}

// A PNG of the row in a rectangle; a row without images (id 0) draws nothing.
void drawPng(HDC dc, RECT rect, UINT id) {
    if (id) {
        drawPngInRect(dc, rect, id);
    }
}

} // namespace

CaptionRowHooks& captionRowHooks() {
    static CaptionRowHooks hooks;
    return hooks;
}

// ---- Row ----------------------------------------------------------------------------------------------
void Row::paint(HWND window, HDC dc) {
    const int h = height();
    paintBuffered(window, dc, h, [&](HDC buffer, int width) {
        FontSelector font(buffer);
        font.select(26, 700);
        SetTextColor(buffer, kWhite);
        const RECT area{0, 0, width, h};
        if (m_singleLine) {
            drawThreePartImage(buffer, area, area, m_text.c_str(), kCentred, 403, 401, 404);
        } else {
            drawThreePartImage(buffer, area, area, m_text.c_str(), kCentred, 398, 397, 399);
        }
    });
}

// ---- PlaceSummaryRow ----------------------------------------------------------------------------------
// Reports the photo's download to its row; the row cuts the link before it goes.
class PlacePhotoReceiver : public BaseNetReceiver {
public:
    explicit PlacePhotoReceiver(PlaceSummaryRow* row) : m_row(row) {}
    void detach() { m_row = nullptr; }

    void onResponse(NetResponse*, int32_t) override {}
    void onData(const uint8_t* bytes, int32_t length) override {
        if (m_row) {
            m_row->onPhotoData(bytes, length);
        }
    }
    void onError(NetError*, int32_t) override {
        if (m_row) {
            m_row->onPhotoError();
        }
    }
    void onComplete() override {
        if (m_row) {
            m_row->onPhotoComplete();
        }
    }

private:
    ~PlacePhotoReceiver() override = default;
    PlaceSummaryRow* m_row;
};

PlaceSummaryRow::~PlaceSummaryRow() {
    if (m_connection) {
        m_connection->cancel();
        m_connection->setListener(nullptr);
        // A download cut short by the page going must not leave the main loop polling for good.
        endDownload();
    }
    if (m_receiver) {
        m_receiver->detach();
        m_receiver->release();
    }
    if (m_connection) {
        m_connection->release();
    }
    if (m_image) {
        m_image->Release();
    }
}

PlaceSearchItem* PlaceSummaryRow::place() const {
    if (m_item) {
        return m_item;
    }
    BaseObject* selected = captionRowHooks().selectedPlace ? captionRowHooks().selectedPlace() : nullptr;
    return dynamic_cast<PlaceSearchItem*>(selected);
}

void PlaceSummaryRow::onActivate(HWND, WPARAM wParam, LPARAM) {
    const WORD state = LOWORD(wParam);
    if ((state == WA_ACTIVE || state == WA_CLICKACTIVE) && !m_downloadStarted) {
        m_downloadStarted = 1;
        startDownload();
    }
}

void PlaceSummaryRow::startDownload() {
    PlaceSearchItem* item = place();
    if (!item || !present(item->imageLink())) {
        return;
    }
    m_hasImageLink = 1;
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    m_connection = core ? core->createNetConnection() : nullptr;
    if (!m_connection) {
        return; // the framed area stays empty
    }
    m_receiver = new PlacePhotoReceiver(this);
    m_connection->setListener(m_receiver);
    setAnimatingFlag(1);
    if (!m_connection->request(item->imageLink()->c_str())) {
        endDownload();
    }
}

void PlaceSummaryRow::endDownload() {
    if (m_receiver) {
        m_receiver->detach();
    }
    setAnimatingFlag(0);
}

void PlaceSummaryRow::onPhotoData(const uint8_t* bytes, int32_t length) {
    if (!bytes || length <= 0) {
        return;
    }
    if (!m_buffer) {
        m_buffer = std::make_unique<std::vector<uint8_t>>();
        m_buffer->reserve(kPhotoBufferCapacity);
    }
    m_buffer->insert(m_buffer->end(), bytes, bytes + length);
}

void PlaceSummaryRow::onPhotoError() {
    endDownload();
}

void PlaceSummaryRow::onPhotoComplete() {
    endDownload();
    if (!m_buffer || m_buffer->empty() || m_image) {
        return;
    }
    IImage* image = nullptr;
    if (ImageUtil::createImageFromBuffer(m_buffer->data(), (int)m_buffer->size(), &image) != S_OK || !image) {
        return; // not an image: the area stays empty
    }
    m_image = image;
    if (m_window && ::IsWindow(m_window)) {
        HDC dc = ::GetDC(m_window);
        drawPhotoArea(dc);
        ::ReleaseDC(m_window, dc);
    }
}

void PlaceSummaryRow::drawPhotoArea(HDC dc) {
    PlaceSearchItem* item = place();
    // Known from the item before the download starts, so that the first paint already shows the frame.
    const bool link = m_hasImageLink || (item && present(item->imageLink()));
    if (!link) {
        BitmapDC noImage;
        noImage.load(dc, kNoImageBitmap);
        noImage.draw(26, 19);
        return;
    }
    RECT photo{26, 19, 152, 145};
    if (m_image) {
        m_image->Draw(dc, &photo, nullptr);
    }
    const RECT frame{photo.left - 1, photo.top - 1, photo.right + 1, photo.bottom + 1};
    drawFrame3D(dc, frame, 0, 0);
}

void PlaceSummaryRow::paint(HWND window, HDC dc) {
    paintBuffered(window, dc, height(), [&](HDC buffer, int width) {
        const RECT area{0, 0, width, 158};
        drawThreePartImage(buffer, area, area, nullptr, 0, 406, 405, 407);
        drawPhotoArea(buffer);
        PlaceSearchItem* item = place();
        if (!item) {
            return; // no place at all: an empty caption
        }
        std::wstring category = present(item->categoryName2()) ? item->categoryName2()->c_str() : L"";
        if (present(item->categoryName3())) {
            category += L" > ";
            category += item->categoryName3()->c_str();
        }
        FontSelector font(buffer);
        font.select(19, 700);
        SetTextColor(buffer, kCategoryColour);
        drawText(buffer, category.c_str(), RECT{178, 48, width - 5, 70}, kLeft);
        font.select(26, 700);
        SetTextColor(buffer, kWhite);
        drawText(buffer, present(item->name()) ? item->name()->c_str() : L"", RECT{178, 78, width - 5, 104},
                 kLeft);
    });
}

// ---- RowAdapter ---------------------------------------------------------------------------------------
namespace {

constexpr UINT kLineImages[21][6] = {
    {412, 424, 591, 425, 590, 451}, {413, 426, 569, 449, 570, 452}, {414, 428, 571, 429, 572, 453},
    {415, 430, 573, 431, 574, 454}, {416, 432, 575, 433, 576, 455}, {417, 434, 577, 435, 578, 456},
    {418, 436, 579, 437, 580, 457}, {419, 438, 581, 439, 582, 458}, {658, 663, 662, 661, 667, 660},
    {411, 448, 589, 423, 568, 450}, {421, 444, 585, 445, 586, 460}, {420, 442, 583, 443, 584, 459},
    {422, 446, 587, 447, 588, 461}, {411, 448, 589, 423, 568, 668}, {414, 428, 571, 429, 572, 639},
    {413, 426, 569, 449, 570, 452}, {413, 426, 569, 449, 570, 640}, {414, 428, 571, 429, 572, 639},
    {413, 426, 569, 449, 570, 452}, {632, 633, 634, 635, 631, 638}, {413, 426, 569, 449, 570, 640},
};
constexpr int32_t kLineWithoutImages = 21;

RECT previousButton() {
    return RECT{11, 46, 134, 82};
}
RECT nextButton(int width) {
    return RECT{width - 134, 46, width - 11, 82};
}
POINT pointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

bool subwayLineImages(int32_t lineIndex, UINT ids[6]) {
    if (lineIndex == kLineWithoutImages) {
        return false;
    }
    const UINT* row = kLineImages[lineIndex >= 0 && lineIndex < kLineWithoutImages ? lineIndex : 0];
    for (int i = 0; i < 6; ++i) {
        ids[i] = row[i];
    }
    return true;
}

void RowAdapter::setModel(SubwayStationItem* item) {
    if (item != m_item) {
        m_item = item;
    }
    if (m_item) {
        subwayLineImages(m_item->lineIndex(), m_imageIds);
    }
}

bool RowAdapter::hasPrevious() const {
    return m_item && present(m_item->previousStationName());
}

bool RowAdapter::hasNext() const {
    return m_item && present(m_item->nextStationName());
}

void RowAdapter::drawPrevious(HDC dc, int, bool pressed) {
    if (!hasPrevious()) {
        return;
    }
    drawPng(dc, previousButton(), m_imageIds[pressed ? kPreviousPressed : kPreviousNormal]);
    drawText(dc, m_item->previousStationName()->c_str(), RECT{30, 46, 126, 82}, kCentred);
}

void RowAdapter::drawNext(HDC dc, int width, bool pressed) {
    if (!hasNext()) {
        return;
    }
    drawPng(dc, nextButton(width), m_imageIds[pressed ? kNextPressed : kNextNormal]);
    drawText(dc, m_item->nextStationName()->c_str(), RECT{width - 126, 46, width - 30, 82}, kCentred);
}

void RowAdapter::paint(HWND window, HDC dc) {
    if (!m_item) {
        return;
    }
    paintBuffered(window, dc, height(), [&](HDC buffer, int width) {
        const RECT area{0, 0, width, 115};
        drawThreePartImage(buffer, area, area, nullptr, 0, 409, 408, 410);
        FontSelector font(buffer);
        font.select(20, 700);
        SetTextColor(buffer, kWhite);
        drawPng(buffer, RECT{0, 18, 480, 117}, m_imageIds[kLineBackground]);
        drawPrevious(buffer, width, false);
        drawNext(buffer, width, false);
        if (m_item->isTransfer()) {
            drawPng(buffer, RECT{width - 68, 7, width - 43, 32}, kTransferMark);
            drawText(buffer, loadString(kTransferText), RECT{width - 39, 7, width, 32},
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        drawPng(buffer, RECT{170, 52, 193, 75}, m_imageIds[kLineBadge]);
        font.select(27, 700);
        SetTextColor(buffer, 0x000000);
        drawText(buffer, present(m_item->name()) ? m_item->name()->c_str() : L"",
                 RECT{198, 46, width - 178, 82}, kCentred);
    });
}

void RowAdapter::drawButtonOnWindow(HWND window, bool previous, bool pressed) {
    HDC dc = ::GetDC(window);
    {
        FontSelector font(dc);
        font.select(20, 700);
        SetTextColor(dc, kWhite);
        if (previous) {
            drawPrevious(dc, clientWidth(window), pressed);
        } else {
            drawNext(dc, clientWidth(window), pressed);
        }
    }
    ::ReleaseDC(window, dc);
}

void RowAdapter::onLButtonDown(HWND window, WPARAM, LPARAM lParam) {
    if (!m_item) {
        return;
    }
    ::SetCapture(window);
    const POINT p = pointOf(lParam);
    const RECT previous = previousButton();
    const RECT next = nextButton(clientWidth(window));
    if (hasPrevious() && PtInRect(&previous, p)) {
        m_previousPressed = 1;
        drawButtonOnWindow(window, true, true);
    } else if (hasNext() && PtInRect(&next, p)) {
        m_nextPressed = 1;
        drawButtonOnWindow(window, false, true);
    }
}

void RowAdapter::onLButtonUp(HWND window, WPARAM, LPARAM lParam) {
    if (!m_item) {
        return;
    }
    ::ReleaseCapture();
    const POINT p = pointOf(lParam);
    const RECT previous = previousButton();
    const RECT next = nextButton(clientWidth(window));
    if (hasPrevious() && PtInRect(&previous, p) && m_previousPressed) {
        ::PostMessageW(::GetParent(window), WM_USER, kCaptionButtonNotify, 0);
    } else if (hasNext() && PtInRect(&next, p) && m_nextPressed) {
        ::PostMessageW(::GetParent(window), WM_USER, kCaptionButtonNotify, 1);
    } else {
        if (m_previousPressed) {
            drawButtonOnWindow(window, true, false);
        }
        if (m_nextPressed) {
            drawButtonOnWindow(window, false, false);
        }
    }
    m_previousPressed = 0;
    m_nextPressed = 0;
}

// ---- RowHtmlView --------------------------------------------------------------------------------------
RowHtmlView::~RowHtmlView() {
    m_view.reset(); // its window goes with the caption window
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void RowHtmlView::destroy() {
    if (m_view && m_view->handle()) {
        m_view->stop();
        ::DestroyWindow(m_view->handle());
    }
}

int RowHtmlView::height() {
    RECT client{};
    if (m_owner) {
        ::GetClientRect(m_owner, &client);
    }
    return client.bottom;
}

void RowHtmlView::onCreate(HWND window, WPARAM, LPARAM) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    m_view = std::make_unique<HtmlViewChild>();
    m_view->create(window, 0, 0, 0, 0, WS_CHILD | WS_VISIBLE | 0x200);
    m_view->navigate(m_url.c_str());
}

void RowHtmlView::onSize(HWND window, WPARAM, LPARAM) {
    RECT client{};
    ::GetClientRect(window, &client);
    if (!m_view || !m_view->handle() || IsRectEmpty(&client)) {
        return;
    }
    ::SetWindowPos(m_view->handle(), nullptr, 0, 0, client.right, height(), SWP_NOMOVE | SWP_NOZORDER);
}

void RowHtmlView::onNotify(HWND, int, NMHDR* header) {
    if (header && header->code == NM_DOCUMENTCOMPLETE) {
        m_loaded = 1;
        ::SetCursor(nullptr);
    }
}
