// What the panorama viewer shows in screen space: the caption (address and shooting month, or a message),
// a street-name label and a compass icon per link, the buttons and the logo. Each is a texture painted once
// by StrevioOverlayPainter and drawn as a quad every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Graphics3D;

// The caption.
struct StrevioWidgetText {
    StrevioWidgetText();
    ~StrevioWidgetText();
    StrevioWidgetText(const StrevioWidgetText&) = delete;
    StrevioWidgetText& operator=(const StrevioWidgetText&) = delete;

    // "year-month-day"; false (and the raw text kept as the year, month and day empty) for any other text.
    bool setDate(const std::wstring& date);
    // "address (YYYY년 M월 촬영)"; without a month the raw date in parentheses (or the address alone).
    std::wstring captionText() const;

    bool visible = true;
    int32_t width = 1024;
    int32_t height = 64;
    int32_t depth = 64;
    std::wstring address = L"Seoul, Korea";
    std::wstring year = L"2008";
    std::wstring month = L"8";
    std::wstring day;
    uint32_t texture = 0;
};

// One link's street name. Owns its texture.
struct StrevioTextLabel {
    explicit StrevioTextLabel(std::wstring t = std::wstring()) : text(std::move(t)) {}
    ~StrevioTextLabel();
    StrevioTextLabel(StrevioTextLabel&& other) noexcept;
    StrevioTextLabel& operator=(StrevioTextLabel&& other) noexcept;
    StrevioTextLabel(const StrevioTextLabel&) = delete;
    StrevioTextLabel& operator=(const StrevioTextLabel&) = delete;

    std::wstring text;
    bool visible = true;
    uint32_t texture = 0;
};

// One link's compass icon (32 x 32 RGBA). Owns its texture.
struct StrevioTexture {
    explicit StrevioTexture(int32_t s = 0) : sector(s) {}
    ~StrevioTexture();
    StrevioTexture(StrevioTexture&& other) noexcept;
    StrevioTexture& operator=(StrevioTexture&& other) noexcept;
    StrevioTexture(const StrevioTexture&) = delete;
    StrevioTexture& operator=(const StrevioTexture&) = delete;

    int32_t sector = 0;
    uint8_t pixels[32 * 32 * 4] = {};
    uint32_t texture = 0;
};

struct StrevioRect {
    void init(int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t texture = 0;
};

constexpr int32_t kStrevioTouchDown = 1;
constexpr int32_t kStrevioTouchUp = 2;
constexpr int32_t kStrevioButtonClicked = 5;

// A touch in the viewer's landscape space.
struct StrevioTouchEvent {
    int32_t type = 0;
    int32_t x = 0, y = 0;
};

struct StrevioButton {
    void init(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
    // Press: pressed when visible and hit; 0. Release: 5 when it was pressed and the point hits it.
    int32_t handleTouch(const StrevioTouchEvent& event);
    bool hits(int32_t px, int32_t py) const;

    bool visible = true;
    bool pressed = false;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t id = 0;
    uint32_t pressedTexture = 0;
    uint32_t normalTexture = 0;
};

// Image resources of the overlays.
constexpr uint32_t kCompassIconIds[8] = {609, 610, 607, 613, 612, 614, 608, 611};
constexpr uint32_t kCloseButtonImage = 594;
constexpr uint32_t kCloseButtonPressedImage = 595;
constexpr uint32_t kZoomInButtonImage = 22026;
constexpr uint32_t kZoomOutButtonImage = 22025;
constexpr uint32_t kLogoImage = 671;
// PNG pixels of this colour are transparent; every other pixel is drawn at half strength.
constexpr uint8_t kKeyGrey = 123;
constexpr uint8_t kImageAlpha = 127;

// Paints texts with the viewer's face and PNG resources into RGBA pixels, and makes them textures of the
// drawer. The memory context and the font live for one text painting.
class StrevioOverlayPainter {
public:
    StrevioOverlayPainter() = default;
    virtual ~StrevioOverlayPainter();
    StrevioOverlayPainter(const StrevioOverlayPainter&) = delete;
    StrevioOverlayPainter& operator=(const StrevioOverlayPainter&) = delete;

    virtual void paintIcon(StrevioTexture& icon);
    virtual void paintLabel(StrevioTextLabel& label);
    virtual void paintMessage(StrevioWidgetText& caption, const std::wstring& text);
    virtual void paintCaption(StrevioWidgetText& caption);
    virtual void paintButton(StrevioButton& button);
    virtual void paintLogo(StrevioRect& rect);
    virtual void releaseGdi();

    // A PNG resource drawn at (0, 0) of a w x h canvas of the key colour, as RGBA: key pixels (0, 0, 0, 0),
    // others (r, g, b, 127). Empty when the resource is missing.
    static std::vector<uint8_t> renderPng(uint32_t resourceId, int32_t w, int32_t h);
    // White text of font height f in rect of a w x h canvas, premultiplied over a half-transparent dark
    // background, rows bottom-up as the canvas holds them. format: DrawText's horizontal format.
    std::vector<uint8_t> renderText(const std::wstring& text, int32_t w, int32_t h, int32_t fontHeight,
                                    int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    uint32_t format);

    std::wstring faceName = L"Tahoma";

private:
    void* _section = nullptr; // HBITMAP
    void* _font = nullptr;    // HFONT
    void* _memoryContext = nullptr;
    int32_t _fontHeight = 0;
};

// The caption's painter carries its font.
using StrevioCaptionFont = StrevioOverlayPainter;

// The blanks at both ends of a text removed.
std::wstring trimBlanks(const std::wstring& text);
