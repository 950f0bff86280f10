// The info-panel content that explains the traffic colours: the colour scale image between a fast and a
// slow label.
#pragma once

#include "map/control/InfoPanel.h"

class ImageBox;
class TextBox;

class TrafficLegend : public InfoPanelContent {
    KIVO_RUNTIME_INFO(TrafficLegend)

public:
    // Retains the image; autoreleased.
    static TrafficLegend* create(ImageBox* image);

    int32_t draw(InfoPanel* panel, Graphics2D* graphics) override;
    int32_t releaseTextures() override;
    int32_t layout(InfoPanel* panel) override;

    ImageBox* image() const { return _image; }
    TextBox* fastLabel() const { return _fast; }
    TextBox* slowLabel() const { return _slow; }

protected:
    explicit TrafficLegend(ImageBox* image);
    ~TrafficLegend() override;

private:
    ImageBox* _image = nullptr;
    TextBox* _fast = nullptr;
    TextBox* _slow = nullptr;
};
