// Nine-slice image boxes: the corners keep their pixel size, the edges stretch along one axis and the centre
// along both. The bubble variant adds a tail strip below the body (the info window's background).
#pragma once

#include "map/box/ImageBox.h"

class StretchImageBox : public ImageBox {
public:
    static StretchImageBox* create(); // autoreleased

    // W = max(explicit width, L + R + minimum centre width); H likewise with T + B (unset counts as -1e8).
    FloatPair boxSize() const;
    // Centred horizontally on the position, the lower edge on its y.
    void draw(Graphics2D* graphics, const FloatPair& position) override;
    Rect computeBoundsOnMap(const FloatPair& position) override;
    HitScore hitScore(const FloatPair& position, const FloatPair& point, float extra) override;

    // All four insets (image pixels) to one value.
    void setInsets(float value) { _left = _bottom = _right = _top = value; }
    void setInsets(float left, float bottom, float right, float top);
    void setMinimumCenterSize(const FloatPair& size) { _minimumCenter = size; }
    float insetLeft() const { return _left; }
    float insetBottom() const { return _bottom; }
    float insetRight() const { return _right; }
    float insetTop() const { return _top; }

protected:
    StretchImageBox() = default;
    ~StretchImageBox() override = default;

    // The nine cells of the image's top contentHeight rows into the box (W x H) at the origin.
    void drawCells(Graphics2D* graphics, const FloatPair& box, float contentHeight);

    FloatPair _minimumCenter{16, 16};
    float _left = 0;
    float _bottom = 0;
    float _right = 0;
    float _top = 0;
};

class BubbleImageBox : public StretchImageBox {
public:
    static BubbleImageBox* create(); // autoreleased

    void draw(Graphics2D* graphics, const FloatPair& position) override;
    // The body's bounds with the tail height added.
    Rect computeBoundsOnMap(const FloatPair& position) override;
    HitScore hitScore(const FloatPair& position, const FloatPair& point, float extra) override;

    void setTailHeight(int32_t height) { _tailHeight = height; }
    void setTailImageHeight(int32_t height) { _tailImageHeight = height; }
    int32_t tailHeight() const { return _tailHeight; }
    int32_t tailImageHeight() const { return _tailImageHeight; }

protected:
    BubbleImageBox() = default;
    ~BubbleImageBox() override = default;

private:
    int32_t _tailHeight = 0;
    int32_t _tailImageHeight = 0;
};
