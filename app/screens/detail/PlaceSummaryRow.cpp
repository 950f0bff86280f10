/*
 * Downloads a place's photo, decodes it and paints it in a caption beside the category and name.
 * The first activation starts the download; a receiver passes the incoming bytes to the row, which
 * gathers them and builds the image when the transfer completes. Painting may happen at any stage,
 * as the photo area draws whatever is known by then. Row and receiver point at each other, so the
 * receiver is detached when the download ends or the row is destroyed.
 */
#include "screens/detail/PlaceSummaryRow.h"

#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstraction.h"
#include "foundation/net/NetConnection.h"
#include "map/tile/BaseNetReceiver.h"
#include "screens/common/PageHelpers.h"
#include "services/model/SearchModels.h"
#include "toolkit/AppFlags.h"
#include "toolkit/GdiKit.h"
#include "toolkit/tableview/ImageUtil.h"

namespace {

constexpr COLORREF kCategoryColour = 0xDEA7A6;
constexpr int kPhotoBufferCapacity = 67600;
constexpr UINT kNoImageBitmap = 525;

// Also reads the first character, so an empty string counts as absent and the pointer can be used
// afterwards.
bool present(const BasicString* text) {
    return text && text->c_str() && *text->c_str();
}

} // namespace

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
    // Private, so the object can neither live on the stack nor be deleted from outside; release()
    // is the way to give it up.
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
        // Another holder may keep the receiver alive after release(), so its pointer to this row
        // is cleared first.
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
    return dynamic_cast<PlaceSearchItem*>(selectedEntryObject());
}

void PlaceSummaryRow::onActivate(HWND, WPARAM wParam, LPARAM) {
    const WORD state = LOWORD(wParam);
    if ((state == WA_ACTIVE || state == WA_CLICKACTIVE) && !m_downloadStarted) {
        // Set before the attempt, so a place without a link or a failed request is not tried again
        // on later activations.
        m_downloadStarted = 1;
        startDownload();
    }
}

void PlaceSummaryRow::startDownload() {
    PlaceSearchItem* item = place();
    if (!item || !present(item->imageLink())) {
        return;
    }
    // Stays set even if no connection can be made; drawPhotoArea() then shows the empty frame
    // instead of the no-image bitmap.
    m_hasImageLink = 1;
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    m_connection = core ? core->createNetConnection() : nullptr;
    if (!m_connection) {
        return; // the framed area stays empty
    }
    m_receiver = new PlacePhotoReceiver(this);
    m_connection->setListener(m_receiver);
    // Raised before the request, so that an end reported during request() is not overwritten by a
    // late 1.
    setAnimatingFlag(1);
    if (!m_connection->request(item->imageLink()->c_str())) {
        endDownload();
    }
}

// Can run inside a receiver's own callback. That is why it only detaches: the receiver must
// outlive the call and is released in the destructor.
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
        // A starting size, not a limit: the vector grows when a photo needs more.
        m_buffer->reserve(kPhotoBufferCapacity);
    }
    m_buffer->insert(m_buffer->end(), bytes, bytes + length);
}

void PlaceSummaryRow::onPhotoError() {
    endDownload();
}

void PlaceSummaryRow::onPhotoComplete() {
    // Comes first so that each early return below leaves the animating flag lowered.
    endDownload();
    // An existing image is kept, because overwriting the pointer would lose its reference.
    if (!m_buffer || m_buffer->empty() || m_image) {
        return;
    }
    IImage* image = nullptr;
    if (ImageUtil::createImageFromBuffer(m_buffer->data(), (int)m_buffer->size(), &image) != S_OK || !image) {
        return; // not an image: the area stays empty
    }
    m_image = image;
    // Draws the photo area at once, without waiting for a paint. If the window is gone, the image
    // is simply kept.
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
    // A square of 126 by 126 pixels (152 - 26 and 145 - 19). The frame lies one pixel outside it,
    // from 25, 18 to 153, 146, so the photo does not cover it.
    RECT photo{26, 19, 152, 145};
    if (m_image) {
        m_image->Draw(dc, &photo, nullptr);
    }
    const RECT frame{photo.left - 1, photo.top - 1, photo.right + 1, photo.bottom + 1};
    drawFrame3D(dc, frame, 0, 0);
}

void PlaceSummaryRow::paint(HWND window, HDC dc) {
    paintCaptionBuffered(window, dc, height(), [&](HDC buffer, int width) {
        const RECT area{0, 0, width, 158};
        drawThreePartImage(buffer, area, area, nullptr, 0, 406, 405, 407);
        // Drawn before the place is checked, so this part of the caption does not depend on there
        // being one.
        drawPhotoArea(buffer);
        PlaceSearchItem* item = place();
        if (!item) {
            return; // no place at all: an empty caption
        }
        std::wstring category = present(item->categoryName2()) ? item->categoryName2()->c_str() : L"";
        // The third level is appended to the second: "A" and "B" give "A > B", and without a third
        // level "A" stands alone.
        if (present(item->categoryName3())) {
            category += L" > ";
            category += item->categoryName3()->c_str();
        }
        FontSelector font(buffer);
        font.select(19, 700);
        SetTextColor(buffer, kCategoryColour);
        // The text begins 26 pixels right of the photo and ends 5 before the window's edge, so a
        // width of 480 gives 178 to 475.
        drawCaptionText(buffer, category.c_str(), RECT{178, 48, width - 5, 70}, kCaptionLeft);
        font.select(26, 700);
        SetTextColor(buffer, 0xFFFFFF);
        drawCaptionText(buffer, present(item->name()) ? item->name()->c_str() : L"",
                        RECT{178, 78, width - 5, 104}, kCaptionLeft);
    });
}
