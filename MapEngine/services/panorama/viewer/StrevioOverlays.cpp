/*
 * Makes the pictures and the texts the panorama viewer lays over the photograph, and decides which
 * touches count as button clicks. The paint methods share one path: renderText or renderPng fills
 * an RGBA buffer in memory, dropTexture gives up the old texture, and makeTexture uploads the
 * buffer through PanoramaDrawer. A texture id of 0 means that there is nothing to delete. Labels,
 * icons and the caption delete their texture when they are destroyed, while buttons and rectangles
 * have no destructor and leave that to their owner.
 */
#include "services/panorama/viewer/StrevioOverlays.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "foundation/engine/EngineGlobals.h"
#include "map/image/GdiTextRasterizer.h"
#include "platform/gdi.h"
#include "platform/imaging.h"
#include "platform/resources.h"
#include "services/panorama/viewer/PanoramaRenderer.h"

namespace {

constexpr int32_t kLabelWidth = 64, kLabelHeight = 16, kLabelFont = 13;
constexpr int32_t kCaptionFont = 30;
constexpr int32_t kIconSize = 32;

// Forgets the id even when no drawer exists, so a second call does nothing and an overlay can be
// destroyed after the drawer.
void dropTexture(uint32_t& texture) {
    if (texture != 0) {
        if (Graphics3D* drawer = PanoramaDrawer::existing()) {
            drawer->deleteTexture(&texture);
        }
        texture = 0;
    }
}

// An empty buffer, which is how the renderers report failure, becomes id 0. Otherwise pixels must
// hold w * h * 4 bytes.
uint32_t makeTexture(int32_t w, int32_t h, const std::vector<uint8_t>& pixels) {
    if (pixels.empty()) {
        return 0;
    }
    return PanoramaDrawer::instance()->createRgbaTexture(w, h, pixels.data());
}

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000;
}

// The decimal of the text's integer value ("08" gives "8"); false for a text that is not a number.
bool decimalOf(const std::wstring& text, std::wstring& out) {
    // Nine digits at most keep the value within a 32-bit long. Signs and blanks are refused as
    // well.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        return false;
    }
    out = std::to_wstring(std::wcstol(text.c_str(), nullptr, 10));
    return true;
}

} // namespace

// For a text of blanks alone, begin reaches end, the second loop does not run and the result is
// empty.
std::wstring trimBlanks(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

StrevioWidgetText::StrevioWidgetText() = default;

StrevioWidgetText::~StrevioWidgetText() {
    dropTexture(texture);
}

// "2010-05-07" has its dashes at 4 and 7 and gives year "2010", month "5" and day "7". Only the
// digits are checked, not the calendar range, and the year may be any non-empty text.
bool StrevioWidgetText::setDate(const std::wstring& date) {
    const size_t i1 = date.find(L'-');
    const size_t i2 = i1 == std::wstring::npos ? std::wstring::npos : date.find(L'-', i1 + 1);
    std::wstring m, d;
    // The missing second dash is tested first, because the substr calls after it need both
    // positions. A further dash lands in the day part and makes decimalOf refuse it.
    if (i2 == std::wstring::npos || i1 == 0 || !decimalOf(date.substr(i1 + 1, i2 - i1 - 1), m) ||
        !decimalOf(date.substr(i2 + 1), d)) {
        year = date;
        month.clear();
        day.clear();
        return false;
    }
    // The fields change only after both numbers have parsed, so a bad day cannot leave a new month
    // beside an old year.
    year = date.substr(0, i1);
    month = m;
    day = d;
    return true;
}

// A non-empty month is the sign that setDate understood the date; the day is never shown.
std::wstring StrevioWidgetText::captionText() const {
    if (!month.empty()) {
        // A hex escape takes in every hex digit that follows it, so the character after each one
        // here must not be 0-9 or a-f.
        return address + L" (" + year + L"\xB144 " + month + L"\xC6D4 \xCD2C\xC601)";
    }
    return year.empty() ? address : address + L" (" + year + L")";
}

StrevioTextLabel::~StrevioTextLabel() {
    dropTexture(texture);
}

StrevioTextLabel::StrevioTextLabel(StrevioTextLabel&& other) noexcept
    : text(std::move(other.text)), visible(other.visible), texture(other.texture) {
    // The source gives up its id; otherwise both destructors would delete the same texture.
    other.texture = 0;
}

StrevioTextLabel& StrevioTextLabel::operator=(StrevioTextLabel&& other) noexcept {
    // Without this test, assigning a label to itself would delete the texture it is about to keep.
    if (this != &other) {
        dropTexture(texture);
        text = std::move(other.text);
        visible = other.visible;
        texture = other.texture;
        other.texture = 0;
    }
    return *this;
}

StrevioTexture::~StrevioTexture() {
    dropTexture(texture);
}

StrevioTexture::StrevioTexture(StrevioTexture&& other) noexcept
    : sector(other.sector), texture(other.texture) {
    // The pixels lie inside the object, so a move copies all 4096 bytes; only the texture id is
    // handed over.
    std::memcpy(pixels, other.pixels, sizeof pixels);
    other.texture = 0;
}

StrevioTexture& StrevioTexture::operator=(StrevioTexture&& other) noexcept {
    if (this != &other) {
        dropTexture(texture);
        sector = other.sector;
        std::memcpy(pixels, other.pixels, sizeof pixels);
        texture = other.texture;
        other.texture = 0;
    }
    return *this;
}

void StrevioRect::init(int32_t x0, int32_t y0, int32_t w, int32_t h) {
    x = x0;
    y = y0;
    width = w;
    height = h;
}

// The texture ids are left alone, so a button given a new size needs paintButton again.
void StrevioButton::init(int32_t buttonId, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    id = buttonId;
    x = x0;
    y = y0;
    width = w;
    height = h;
    visible = true;
    pressed = false;
}

// The touch area is 22 larger on each side, borders included. A 64 x 64 button at (721, 76) takes
// x from 699 to 807 and y from 54 to 162.
bool StrevioButton::hits(int32_t px, int32_t py) const {
    constexpr int32_t kMargin = 22;
    return px >= x - kMargin && px <= x + width + kMargin && py >= y - kMargin && py <= y + height + kMargin;
}

int32_t StrevioButton::handleTouch(const StrevioTouchEvent& event) {
    if (event.type == kStrevioTouchDown) {
        if (visible && hits(event.x, event.y)) {
            pressed = true;
        }
        return 0;
    }
    if (event.type == kStrevioTouchUp) {
        // Worked out before pressed is cleared. Any release ends the press, so a finger that slid
        // off the button gives no click and leaves nothing armed for the next release.
        const bool click = visible && pressed && hits(event.x, event.y);
        pressed = false;
        return click ? kStrevioButtonClicked : 0;
    }
    return 0;
}

StrevioOverlayPainter::~StrevioOverlayPainter() {
    releaseGdi();
}

// The context goes first, since GDI does not delete a bitmap or font that is still selected into
// one. Each handle is cleared, so the method can be called again at any time.
void StrevioOverlayPainter::releaseGdi() {
    if (_memoryContext) {
        DeleteDC(static_cast<HDC>(_memoryContext));
        _memoryContext = nullptr;
    }
    if (_section) {
        DeleteObject(static_cast<HBITMAP>(_section));
        _section = nullptr;
    }
    if (_font) {
        DeleteObject(static_cast<HFONT>(_font));
        _font = nullptr;
    }
    _fontHeight = 0;
}

std::vector<uint8_t> StrevioOverlayPainter::renderPng(uint32_t resourceId, int32_t w, int32_t h) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(resourceId), L"PNG");
    HGLOBAL data = resource ? LoadResource(nullptr, resource) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    platform::Image image;
    // A null bytes stops the test before SizeofResource is reached with a missing resource.
    if (!bytes || w <= 0 || h <= 0 ||
        !platform::decodeImage(bytes, SizeofResource(nullptr, resource), 0, 0, image)) {
        return {};
    }
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t r = kKeyGrey, g = kKeyGrey, b = kKeyGrey;
            // The image is not scaled: a larger one is cut at the right and bottom, a smaller one
            // leaves the rest transparent.
            if (x < image.width && y < image.height) {
                const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
                const int32_t a = p[3];
                // Blends the pixel over the key grey, rounding to nearest; the decoded order is
                // blue, green, red, alpha. With alpha 0 the result is exactly 123, and a value of
                // 255 at alpha 128 gives 189.
                b = (p[0] * a + b * (255 - a) + 127) / 255;
                g = (p[1] * a + g * (255 - a) + 127) / 255;
                r = (p[2] * a + r * (255 - a) + 127) / 255;
            }
            uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * 4];
            // The buffer started as zeros, so skipping leaves (0, 0, 0, 0). An opaque pixel of
            // exactly this grey disappears too.
            if (r == kKeyGrey && g == kKeyGrey && b == kKeyGrey) {
                continue; // transparent
            }
            o[0] = static_cast<uint8_t>(r);
            o[1] = static_cast<uint8_t>(g);
            o[2] = static_cast<uint8_t>(b);
            o[3] = kImageAlpha;
        }
    }
    return out;
}

std::vector<uint8_t> StrevioOverlayPainter::renderText(const std::wstring& text, int32_t w, int32_t h,
                                                       int32_t fontHeight, int32_t left, int32_t top,
                                                       int32_t right, int32_t bottom, uint32_t format) {
    // The handles are kept in members, so the early return and the destructor can free them
    // through the same method.
    releaseGdi();
    HDC memory = CreateCompatibleDC(mapViewWindowDC());
    _memoryContext = memory;
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    _section = section;
    if (!section || !bits) {
        releaseGdi();
        return {};
    }
    _font = createTextFont(faceName.c_str(), fontHeight);
    _fontHeight = fontHeight;
    HGDIOBJ previousBitmap = SelectObject(memory, section);
    HGDIOBJ previousFont = _font ? SelectObject(memory, static_cast<HFONT>(_font)) : nullptr;
    // Text drawn in white on black makes each channel value the glyph's coverage. Rows of 32-bit
    // pixels need no padding, so w * h * 4 is the whole bitmap.
    std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(255, 255, 255));
    RECT area{left, top, right, bottom};
    DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &area, format | DT_NOPREFIX);
    // GDI may batch its drawing; the bits must not be read directly before it is flushed.
    GdiFlush();
    // The glyph coverage in every channel, over half-transparent black; premultiplied, as the viewer
    // blends.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    const uint8_t* in = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < out.size(); i += 4) {
        // Subpixel smoothing can give the three channels different values; the largest is used for
        // all, so the text stays colourless.
        const uint8_t coverage = std::max({in[i], in[i + 1], in[i + 2]});
        out[i] = out[i + 1] = out[i + 2] = coverage;
        // Alpha runs from 128 with no glyph to 255 under a full one; coverage 100 gives 128 + 49 =
        // 177. It never falls below the coverage, as premultiplied colour requires.
        out[i + 3] = static_cast<uint8_t>(128 + coverage * 127 / 255);
    }
    // The bitmap and the font must be out of the context before they are deleted.
    if (previousFont) {
        SelectObject(memory, previousFont);
    }
    SelectObject(memory, previousBitmap);
    releaseGdi();
    return out;
}

void StrevioOverlayPainter::paintIcon(StrevioTexture& icon) {
    // A sector outside 0 to 7 takes the first icon, which keeps the table index in range.
    const int32_t sector = icon.sector >= 0 && icon.sector < 8 ? icon.sector : 0;
    std::vector<uint8_t> pixels = renderPng(kCompassIconIds[sector], kIconSize, kIconSize);
    // A missing resource leaves the icon's earlier pixels and texture in place.
    if (pixels.empty()) {
        return;
    }
    std::memcpy(icon.pixels, pixels.data(), sizeof icon.pixels);
    dropTexture(icon.texture);
    icon.texture = makeTexture(kIconSize, kIconSize, pixels);
}

// The trimmed text is written back to the label. A blank label returns before any painting, with
// its texture unchanged.
void StrevioOverlayPainter::paintLabel(StrevioTextLabel& label) {
    label.text = trimBlanks(label.text);
    if (label.text.empty()) {
        return;
    }
    std::vector<uint8_t> pixels = renderText(label.text, kLabelWidth, kLabelHeight, kLabelFont, 0, 0,
                                             kLabelWidth, kLabelHeight, DT_CENTER);
    dropTexture(label.texture);
    label.texture = makeTexture(kLabelWidth, kLabelHeight, pixels);
}

// Only the texture changes. The address and date stay in the caption, so a later paintCaption
// brings them back after a message. The text starts at column 190, in rows 13 to 64.
void StrevioOverlayPainter::paintMessage(StrevioWidgetText& caption, const std::wstring& text) {
    std::vector<uint8_t> pixels =
        renderText(text, caption.width, caption.height, kCaptionFont, 190, 13, caption.width, 64, DT_LEFT);
    dropTexture(caption.texture);
    caption.texture = makeTexture(caption.width, caption.height, pixels);
}

void StrevioOverlayPainter::paintCaption(StrevioWidgetText& caption) {
    paintMessage(caption, caption.captionText());
}

void StrevioOverlayPainter::paintButton(StrevioButton& button) {
    uint32_t normal = 0, pressed = 0;
    switch (button.id) {
    case 0:
        normal = kCloseButtonImage;
        pressed = kCloseButtonPressedImage;
        break;
    case 1:
        // One image serves both states but is uploaded twice, so each id can be deleted on its
        // own.
        normal = pressed = kZoomInButtonImage;
        break;
    case 2:
        normal = pressed = kZoomOutButtonImage;
        break;
    default:
        return;
    }
    dropTexture(button.normalTexture);
    dropTexture(button.pressedTexture);
    button.normalTexture =
        makeTexture(button.width, button.height, renderPng(normal, button.width, button.height));
    button.pressedTexture =
        makeTexture(button.width, button.height, renderPng(pressed, button.width, button.height));
}

void StrevioOverlayPainter::paintLogo(StrevioRect& rect) {
    // The old texture goes first; if the resource cannot be read, the logo ends with id 0.
    dropTexture(rect.texture);
    rect.texture = makeTexture(rect.width, rect.height, renderPng(kLogoImage, rect.width, rect.height));
}
