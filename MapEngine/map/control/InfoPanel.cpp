#include "map/control/InfoPanel.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "map/box/TextBox.h"
#include "map/box/UiStyle.h"
#include "map/camera/ViewConfiguration.h"
#include "map/graphics/Graphics2D.h"

InfoPanel* InfoPanel::create() {
    InfoPanel* panel = new InfoPanel();
    autorelease(panel);
    return panel;
}

InfoPanel::InfoPanel() {
    setMargin(FloatPair(kUndefinedCoordValue, infoPanelHeight()));
    ColorBox* background = ColorBox::create();
    background->setColor(infoPanelBackground());
    setBackground(background);
}

InfoPanel::~InfoPanel() {
    releaseAndClear(_content);
    releaseAndClear(_textBox);
    releaseAndClear(_text);
}

void InfoPanel::setText(BasicString* text) {
    setRetained(_text, text);
}

void InfoPanel::setContent(InfoPanelContent* content) {
    setRetained(_content, content);
}

bool InfoPanel::contentDrawsItself() const {
    return _content && _content->contentKind() == kInfoPanelContentKindSelfDrawn;
}

void InfoPanel::setNeedsLayout() {
    MapControl::setNeedsLayout();
    if (_content) {
        _content->layout(this);
    }
    if (contentDrawsItself()) {
        return;
    }
    if (!_textBox) {
        _textBox = TextBox::create();
        _textBox->retain();
        _textBox->setAlignment(kTextAlignCenter);
        _textBox->setFontName(defaultFontName());
        _textBox->setFontSize(labelFontSize());
        _textBox->setColor(accentTextColor());
        _textBox->setKeepResources(true);
    }
    FloatPair margin = getMargin();
    float width =
        margin.first == kUndefinedCoordValue ? ViewConfiguration::instance()->width() : margin.first;
    _textBox->setSize(FloatPair(width, margin.second));
    // Laid out every frame: only a new text renders again.
    if (_textBox->text() != _text) {
        _textBox->setText(_text);
    }
}

void InfoPanel::draw(Graphics2D* graphics) {
    if (!graphics || !isDisplayed()) {
        return;
    }
    float a = static_cast<float>(alpha());
    Coordinate p = getScreenPosition();
    FloatPair at(p.x, p.y);
    graphics->save();
    if (MapViewItem* background = dynamic_cast<MapViewItem*>(getBackground())) {
        background->setAlpha(a);
        background->setSize(getSize());
        background->draw(graphics, at);
    }
    if (!_content) {
        if (_textBox) {
            graphics->setFillColor(makeColor(1, 1, 1, a));
            _textBox->setAlpha(a);
            _textBox->draw(graphics, at);
        }
    } else {
        _content->draw(this, graphics);
    }
    graphics->restore();
}

void InfoPanel::hide() {
    if (_content) {
        _content->releaseTextures();
    } else if (_textBox) {
        _textBox->invalidate();
    }
    MapControl::hide();
}
