#include "map/image/TextCanvas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fontengine/FontEngine.h"

namespace {

class FontEngineCanvas : public TextCanvas {
public:
    bool create(int width, int height, const wchar_t* faceName, int fontHeight, int weight,
                int quality) override {
        if (width <= 0 || height <= 0) {
            return false;
        }
        platform::fontengine::FontDescription description;
        description.height = fontHeight;
        description.weight = weight;
        description.quality = quality;
        description.faceName = faceName ? faceName : L"";
        _font = platform::fontengine::createFont(description);
        if (!_font) {
            return false;
        }
        _width = width;
        _height = height;
        _coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        return true;
    }

    void clear() override { std::fill(_coverage.begin(), _coverage.end(), 0); }

    SIZE measure(const wchar_t* text, size_t length, int maxExtent) const override {
        if (!_font) {
            return SIZE{0, 0};
        }
        int fit = 0;
        return _font->measure(text, length, maxExtent, &fit);
    }

    int lineHeight() const override { return _font ? _font->metrics().height : 0; }

    void drawLine(const wchar_t* text, size_t length, int x, int y) override {
        if (_font && !_coverage.empty()) {
            _font->renderCoverage(text, length, x, y, _coverage.data(), _width, _height, _width);
        }
    }

    int width() const override { return _width; }
    int height() const override { return _height; }
    const uint8_t* coverage() const override { return _coverage.data(); }

private:
    std::shared_ptr<const platform::fontengine::Font> _font;
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _coverage;
};

} // namespace

std::unique_ptr<TextCanvas> createTextCanvas() {
    return std::make_unique<FontEngineCanvas>();
}
