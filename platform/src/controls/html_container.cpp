/*
 * Carries out litehtml's layout and drawing requests with GDI. Layout measures text on a private
 * memory DC, and painting draws on the DC passed in with the same fonts, so widths agree. Images
 * arrive in two steps: load_image asks the owner through a hook, and addImage later stores the
 * pixels under the resolved address, where sizing and drawing find them. Those lookups and link
 * clicks resolve references against the current base address, so it has to be set before the
 * document is loaded.
 */
#include "html_container.h"

#include <litehtml/url.h>

#include <algorithm>
#include <cwchar>

#include "platform/text.h"

namespace platform::controls {

namespace {

// What a litehtml font handle points to. Ascent and height are kept from creation so that
// draw_text can place its lines without measuring again.
struct Font {
    HFONT handle = nullptr;
    unsigned decoration = 0;
    int ascent = 0;
    int height = 0;
};

// COLORREF has red in the lowest byte: red 255, green 128, blue 0 become 0x0080FF. Alpha is
// dropped here.
COLORREF colorOf(const litehtml::web_color& c) {
    return (COLORREF)c.red | ((COLORREF)c.green << 8) | ((COLORREF)c.blue << 16);
}

// Alpha only decides whether to paint: 0 draws nothing and other values give a solid fill. Empty
// or negative sizes are skipped, so callers need not check them.
void fill(HDC dc, int x, int y, int w, int h, const litehtml::web_color& color) {
    if (w <= 0 || h <= 0 || color.alpha == 0) {
        return;
    }
    HBRUSH brush = CreateSolidBrush(colorOf(color));
    RECT r{x, y, x + w, y + h};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

bool visible(const litehtml::border& b) {
    return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
}

} // namespace

// Owns its bitmap. One with no bitmap and size 0 x 0 records that the address was answered without
// a usable picture.
struct HtmlContainer::Image {
    int width = 0;
    int height = 0;
    HBITMAP bitmap = nullptr;
    ~Image() {
        if (bitmap) {
            DeleteObject(bitmap);
        }
    }
};

// The memory DC belongs to no window, so text can be measured outside painting.
HtmlContainer::HtmlContainer(Hooks hooks) : _hooks(std::move(hooks)), _measure(CreateCompatibleDC(nullptr)) {}

HtmlContainer::~HtmlContainer() {
    _images.clear();
    DeleteDC(_measure);
}

// The result is also the key in _images, so storing and looking up must use the same resolved
// form. Without a base the reference is returned unchanged.
std::string HtmlContainer::resolve(const std::string& reference) const {
    if (_base.empty()) {
        return reference;
    }
    return litehtml::resolve(litehtml::url(_base), litehtml::url(reference)).string();
}

void HtmlContainer::addImage(const std::string& url, int width, int height, std::vector<uint8_t> pixels) {
    auto image = std::make_unique<Image>();
    // The buffer must match the size exactly, as the copy below relies on it: 10 x 10 needs 400
    // bytes. The cast makes the product size_t from the first factor on.
    if (width > 0 && height > 0 && pixels.size() == (size_t)width * height * 4) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        // A negative height makes the rows run top-down, like the incoming pixels. Rows of 32-bit
        // pixels need no padding, so a single copy fills the bitmap.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        image->bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (image->bitmap && bits) {
            std::memcpy(bits, pixels.data(), pixels.size());
            image->width = width;
            image->height = height;
        }
    }
    // Stored even without a bitmap, so load_image doesn't request a failed address again. An
    // earlier image under the same address is replaced and its bitmap freed.
    _images[url] = std::move(image);
}

litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    // A negative height asks for the character height without internal leading, which is how CSS
    // counts a font size; a positive one would give smaller letters.
    lf.lfHeight = -size;
    lf.lfWeight = weight;
    lf.lfItalic = italic == litehtml::fontStyleItalic;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wstring face = fromUtf8(faceName ? faceName : "");
    // Copies at most 31 characters of the name and fills the rest up to there with zeros, which
    // clears what is left of the system font's name.
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    auto* font = new Font;
    font->handle = CreateFontIndirectW(&lf);
    font->decoration = decoration;
    HGDIOBJ old = SelectObject(_measure, font->handle);
    TEXTMETRICW tm{};
    GetTextMetricsW(_measure, &tm);
    SIZE x{};
    GetTextExtentPoint32W(_measure, L"x", 1, &x);
    // The new font must not stay selected in the shared DC, because GDI can't properly delete a
    // selected font.
    SelectObject(_measure, old);
    font->ascent = tm.tmAscent;
    font->height = tm.tmHeight;
    if (fm) {
        fm->ascent = tm.tmAscent;
        fm->descent = tm.tmDescent;
        fm->height = tm.tmHeight;
        // The x-height is estimated as half the ascent and is at least 1: ascent 19 gives 9.
        fm->x_height = std::max(1, (int)(tm.tmAscent / 2));
        // Decorated text needs its spaces drawn too, or the underline or strike line would break
        // between words.
        fm->draw_spaces = decoration != litehtml::font_decoration_none;
    }
    // The caller now owns the Font and gives it back through delete_font, so the container must
    // outlive the document that uses it.
    return (litehtml::uint_ptr)font;
}

void HtmlContainer::delete_font(litehtml::uint_ptr handle) {
    auto* font = (Font*)handle;
    if (font) {
        DeleteObject(font->handle);
        delete font;
    }
}

int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle) {
    auto* font = (Font*)handle;
    std::wstring wide = fromUtf8(text ? text : "");
    // The same conversion and fallback font as in draw_text; a difference would make words overlap
    // or leave gaps.
    HGDIOBJ old = SelectObject(_measure, font ? (HGDIOBJ)font->handle : GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32W(_measure, wide.c_str(), (int)wide.size(), &size);
    SelectObject(_measure, old);
    return size.cx;
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                              litehtml::uint_ptr handle, litehtml::web_color color,
                              const litehtml::position& pos) {
    HDC dc = (HDC)hdc;
    auto* font = (Font*)handle;
    std::wstring wide = fromUtf8(text ? text : "");
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font->handle : GetStockObject(SYSTEM_FONT));
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, colorOf(color));
    ExtTextOutW(dc, pos.x, pos.y, 0, nullptr, wide.c_str(), (UINT)wide.size(), nullptr);
    if (font && (font->decoration & litehtml::font_decoration_underline)) {
        // pos.y is the top of the text. At y 100 with ascent 16 the underline is row 117, one
        // below the baseline; a strike line with height 20 is row 110.
        fill(dc, pos.x, pos.y + font->ascent + 1, pos.width, 1, color);
    }
    if (font && (font->decoration & litehtml::font_decoration_linethrough)) {
        fill(dc, pos.x, pos.y + font->height / 2, pos.width, 1, color);
    }
    // The DC belongs to the caller, so colour, mode and font go back to what they were.
    SetTextColor(dc, oldColor);
    SetBkMode(dc, mode);
    SelectObject(dc, old);
}

int HtmlContainer::pt_to_px(int pt) const {
    // Multiplying first keeps the precision: 12 points give 16 pixels, and 10 give 13, rounded
    // down.
    return pt * 4 / 3; // the handset's 480-pixel screen reads like a 96-dpi page
}

int HtmlContainer::get_default_font_size() const {
    return 20;
}

const litehtml::tchar_t* HtmlContainer::get_default_font_name() const {
    return "sans-serif";
}

void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    // A centred square half as wide as the marker box, but at least 4 pixels: a box 14 wide gives
    // side 7 at offset 3.
    const int side = std::max(4, marker.pos.width / 2);
    fill((HDC)hdc, marker.pos.x + (marker.pos.width - side) / 2,
         marker.pos.y + (marker.pos.height - side) / 2, side, side, marker.color);
}

void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) {
    if (!src || !*src) {
        return;
    }
    const std::string url = resolve(src);
    // Asks only while nothing is stored. Until addImage is called, the same address can be
    // requested again, so the hook has to cope with duplicates.
    if (!_images.count(url) && _hooks.wantImage) {
        _hooks.wantImage(url);
    }
}

void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*,
                                   litehtml::size& sz) {
    // An image that hasn't arrived or has failed counts as 0 x 0. One that comes later takes up
    // its space only after a new layout.
    sz.width = sz.height = 0;
    if (!src) {
        return;
    }
    auto it = _images.find(resolve(src));
    if (it != _images.end()) {
        sz.width = it->second->width;
        sz.height = it->second->height;
    }
}

void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    HDC dc = (HDC)hdc;
    if (bg.image.empty()) {
        fill(dc, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height, bg.color);
        return;
    }
    auto it = _images.find(resolve(bg.image));
    if (it == _images.end() || !it->second->bitmap) {
        return;
    }
    const Image& image = *it->second;
    // A given background size wins over the image's own, and AlphaBlend then stretches the picture
    // to it.
    const int w = bg.image_size.width > 0 ? bg.image_size.width : image.width;
    const int h = bg.image_size.height > 0 ? bg.image_size.height : image.height;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, image.bitmap);
    // AC_SRC_ALPHA expects colours already multiplied by alpha, which is why addImage takes
    // premultiplied pixels.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const bool repeatX =
        bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY =
        bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    const litehtml::position& clip = bg.clip_box;
    int x0 = bg.position_x, y0 = bg.position_y;
    // Steps back by whole tiles until the first one starts at or before the clip's edge, which
    // keeps the pattern aligned to its position. Position 50, clip 10 and width 20 go 50, 30, 10.
    if (repeatX) {
        while (x0 > clip.x) {
            x0 -= w;
        }
    }
    if (repeatY) {
        while (y0 > clip.y) {
            y0 -= h;
        }
    }
    // An axis that doesn't repeat ends at its start plus 1, so its loop runs once whatever the
    // tile size.
    for (int y = y0; y < (repeatY ? clip.y + clip.height : y0 + 1); y += h) {
        for (int x = x0; x < (repeatX ? clip.x + clip.width : x0 + 1); x += w) {
            AlphaBlend(dc, x, y, w, h, src, 0, 0, image.width, image.height, blend);
        }
    }
    // The bitmap is taken out before the DC goes, since it belongs to the Image and will be
    // selected again at the next paint.
    SelectObject(src, old);
    DeleteDC(src);
}

void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b,
                                 const litehtml::position& p, bool) {
    HDC dc = (HDC)hdc;
    // Borders lie inside the box: y 10, height 50 and a bottom border of 2 fill rows 58 and 59.
    // Left and right come last and so cover the corners.
    if (visible(b.top)) {
        fill(dc, p.x, p.y, p.width, b.top.width, b.top.color);
    }
    if (visible(b.bottom)) {
        fill(dc, p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width, b.bottom.color);
    }
    if (visible(b.left)) {
        fill(dc, p.x, p.y, b.left.width, p.height, b.left.color);
    }
    if (visible(b.right)) {
        fill(dc, p.x + p.width - b.right.width, p.y, b.right.width, p.height, b.right.color);
    }
}

void HtmlContainer::set_base_url(const litehtml::tchar_t* base) {
    if (base && *base) {
        // Resolved against the base in force, so a relative base in the page builds on the address
        // given to setBaseUrl. An empty one leaves the base as it is.
        _base = resolve(base);
    }
}

void HtmlContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    if (url && *url && _hooks.followLink) {
        _hooks.followLink(resolve(url));
    }
}

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // Only ASCII letters change. The bytes of multi-byte UTF-8 characters lie outside these
    // ranges, so Korean text passes through intact. Other transforms leave the text alone.
    if (tt == litehtml::text_transform_uppercase) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; });
    } else if (tt == litehtml::text_transform_lowercase) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; });
    }
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
    // Only the size is used; the origin is 0, 0 wherever the view lies. Without a hook the page is
    // laid out for 480 x 800.
    RECT r = _hooks.clientRect ? _hooks.clientRect() : RECT{0, 0, 480, 800};
    client = litehtml::position(0, 0, r.right - r.left, r.bottom - r.top);
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
    RECT r = _hooks.clientRect ? _hooks.clientRect() : RECT{0, 0, 480, 800};
    media.type = litehtml::media_type_screen;
    // The same viewport as get_client_rect reports, so width conditions in media queries agree
    // with the layout. The device size stays fixed even when the view is smaller.
    media.width = r.right - r.left;
    media.height = r.bottom - r.top;
    media.device_width = 480;
    media.device_height = 800;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 192;
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "ko";
    culture = "KR";
}

// These rules give elements their basic display and spacing before the page's own styles. The
// display: none line keeps script and style contents from appearing as text. The result is a
// string literal, valid for the whole run and not to be freed.
const char* htmlMasterStyleSheet() {
    return R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, nav, section, article { display: block; }
head, script, style, title, meta, link { display: none; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
td, th { display: table-cell; padding: 1px; }
th { font-weight: bold; }
img { display: inline-block; }
br { display: block; }
body { margin: 8px; color: black; background-color: white; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
p, ul, ol, dl, blockquote { margin: 1em 0; }
ul, ol { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
b, strong { font-weight: bold; }
i, em { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a { color: #0000EE; text-decoration: underline; cursor: pointer; }
center { text-align: center; }
hr { border: 1px inset gray; margin: .5em 0; }
pre { white-space: pre; }
)";
}

} // namespace platform::controls
