#include "map/traffic/TrafficLegend.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/LocalizedTextTable.h"
#include "map/box/ImageBox.h"
#include "map/box/TextBox.h"
#include "map/box/UiStyle.h"
#include "map/camera/ViewConfiguration.h"
#include "map/graphics/Graphics2D.h"

TrafficLegend* TrafficLegend::create(ImageBox* image) {
    TrafficLegend* legend = new TrafficLegend(image);
    autorelease(legend);
    return legend;
}

TrafficLegend::TrafficLegend(ImageBox* image) {
    setRetained(_image, image);
    setRetained(_fast, TextBox::create());
    setRetained(_slow, TextBox::create());
    _fast->setAlignment(kTextAlignCenter);
    _slow->setAlignment(kTextAlignCenter);
}

TrafficLegend::~TrafficLegend() {
    releaseAndClear(_image);
    releaseAndClear(_fast);
    releaseAndClear(_slow);
}

int32_t TrafficLegend::layout(InfoPanel* panel) {
    FloatPair size = panel ? panel->getMargin() : FloatPair(kUndefinedCoordValue, infoPanelHeight());
    if (size.first == kUndefinedCoordValue) {
        size.first = ViewConfiguration::instance()->width();
    }
    const wchar_t* keys[2] = {L"traffic.text.trafficScaleFast", L"traffic.text.trafficScaleSlow"};
    TextBox* labels[2] = {_fast, _slow};
    for (int i = 0; i < 2; ++i) {
        TextBox* label = labels[i];
        // Laid out every frame: only a new font or text renders again.
        if (label->fontName() != defaultFontName()) {
            label->setFontName(defaultFontName());
        }
        label->setFontSize(labelFontSize());
        label->setSize(size);
        BasicString* text = LocalizedTextTable::instance()->get(keys[i]);
        if (label->text() != text) {
            label->setText(text);
        }
        label->setColor(accentTextColor());
        label->setKeepResources(true);
    }
    return 1;
}

int32_t TrafficLegend::draw(InfoPanel* panel, Graphics2D* graphics) {
    if (!panel || !graphics) {
        return 1;
    }
    _fast->update();
    _slow->update();
    float a = static_cast<float>(panel->alpha());
    Coordinate p = panel->getScreenPosition();
    FloatPair s = panel->getSize();
    FloatPair is = _image ? _image->size() : FloatPair(0, 0);
    graphics->setAlpha(a);
    FloatPair imageAt(s.first / 2 - is.first / 2, (s.second - is.second) / 2 + p.y);
    if (_image) {
        _image->draw(graphics, imageAt);
    }
    graphics->setFillColor(makeColor(1, 1, 1, a));
    // Both offsets use the fast label's width, so the slow label sits a little off when the texts differ.
    // A label box is as wide as the panel with its text centred: it is placed so that its text centres on
    // the image's middle moved by the offset.
    float d = (_fast->measuredSize().first + 2) + is.first / 2;
    float middle = imageAt.first + is.first / 2;
    float labelY = p.y + (s.second - _fast->size().second) / 2;
    _fast->setAlpha(a);
    _fast->draw(graphics, FloatPair(middle - d - _fast->size().first / 2, labelY));
    _slow->setAlpha(a);
    _slow->draw(graphics, FloatPair(middle + d - _slow->size().first / 2, labelY));
    graphics->setAlpha(1.0f);
    return 1;
}

int32_t TrafficLegend::releaseTextures() {
    _fast->invalidate();
    _slow->invalidate();
    return 1;
}
