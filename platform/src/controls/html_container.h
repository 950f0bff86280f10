// What litehtml needs of the screen, given by the layer's GDI: fonts of the one Korean face, text, fills,
// borders, list markers and images drawn on a DC. Images come from the view (fetched over the internet
// functions); taps on links go back to it.
#pragma once

#include <litehtml.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gdi.h"

namespace platform::controls {

class HtmlContainer : public litehtml::document_container {
public:
    struct Hooks {
        std::function<void(const std::string& url)> wantImage; // absolute address
        std::function<void(const std::string& url)> followLink;
        std::function<RECT()> clientRect;
    };
    explicit HtmlContainer(Hooks hooks);
    virtual ~HtmlContainer();

    void setBaseUrl(const std::string& url) { _base = url; }
    const std::string& baseUrl() const { return _base; }
    std::string resolve(const std::string& reference) const;
    // A decoded image for an address (premultiplied B G R A, top-down); an empty one marks a failure.
    void addImage(const std::string& url, int width, int height, std::vector<uint8_t> premultiplied);
    bool hasImage(const std::string& url) const { return _images.count(url) != 0; }

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t* base) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override;
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Image;
    HDC measureDC() const { return _measure; }

    Hooks _hooks;
    std::string _base;
    HDC _measure;
    std::map<std::string, std::unique_ptr<Image>> _images;
};

// The layer's own default style sheet of the HTML view.
const char* htmlMasterStyleSheet();

} // namespace platform::controls
