// A strip laid over the map along the top or the bottom edge: a translucent background and one centred text
// line, or a content object that draws itself (the traffic legend).
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "map/entry/MapControl.h"

class BasicString;
class ColorBox;
class InfoPanel;
class TextBox;

// What a content object answers to the kind query so that the panel leaves its text box alone.
constexpr int32_t kInfoPanelContentKindSelfDrawn = 10;

// An info panel's content that draws itself.
class InfoPanelContent : public BaseObject {
public:
    virtual int32_t contentKind() const { return kInfoPanelContentKindSelfDrawn; }
    virtual int32_t draw(InfoPanel* panel, Graphics2D* graphics) = 0;
    // The panel hides: rendered textures may go.
    virtual int32_t releaseTextures() = 0;
    virtual int32_t layout(InfoPanel* panel) = 0;

protected:
    ~InfoPanelContent() override = default;
};

class InfoPanel : public MapControl {
    KIVO_RUNTIME_INFO(InfoPanel)

public:
    static InfoPanel* create(); // autoreleased

    // Retaining setters.
    void setText(BasicString* text);
    void setContent(InfoPanelContent* content);
    BasicString* text() const { return _text; }
    InfoPanelContent* content() const { return _content; }
    TextBox* textBox() const { return _textBox; }

    // The control's layout, then the text box is prepared (unless the content draws itself).
    void setNeedsLayout() override;
    void draw(Graphics2D* graphics) override;
    // Its strip: the background, the text and the legend stay inside it.
    Rect drawnExtent() override { return Rect(getScreenPosition(), getSize()); }
    // Drops the rendered text (or tells the content), then hides.
    void hide() override;

protected:
    InfoPanel();
    ~InfoPanel() override;

private:
    bool contentDrawsItself() const;

    InfoPanelContent* _content = nullptr;
    TextBox* _textBox = nullptr;
    BasicString* _text = nullptr;
};
