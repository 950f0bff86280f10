// The map program's own controls over the map: the zoom buttons (one level in or out, on the left or the
// right edge) and the result navigation arrows (the previous or next search result, or in the route modes
// the route's start point, steps and end point in turn). The engine draws them and feeds them touches like
// its own controls; the map view window makes them through MapControlFactory.
#pragma once

#include <cstdint>

#include "map/control/ImageButton.h"

// Image ids ("res:%d") of the two buttons of each kind: normal, then highlighted.
constexpr int32_t kZoomInImage = 22026, kZoomInPressedImage = 22355;
constexpr int32_t kZoomOutImage = 22025, kZoomOutPressedImage = 22356;
constexpr int32_t kPreviousResultImage = 22353, kPreviousResultPressedImage = 22357;
constexpr int32_t kNextResultImage = 22354, kNextResultPressedImage = 22358;

// Sides of the zoom buttons.
constexpr int32_t kZoomSideLeft = 0;
constexpr int32_t kZoomSideRight = 1;

class SearchItemNavButton : public ImageButton {
public:
    static SearchItemNavButton* create(int32_t index); // autoreleased; 0 previous, 1 next

    int32_t onTap() override { return 1; } // the action ran on touch-down
    int32_t onTouchDown() override;
    Rect computeFrame() override;
    MapViewItem* currentImage() override { return ImageButton::currentImage(); }
    int32_t index() const { return _index; }

protected:
    explicit SearchItemNavButton(int32_t index) : _index(index) {}

private:
    int32_t _index;
};

class ZoomButton : public ImageButton {
public:
    static ZoomButton* create(int32_t index); // autoreleased; 0 in, 1 out, 2 the button without a place

    int32_t onTap() override { return 1; } // the action ran on touch-down
    int32_t onTouchDown() override;
    Rect computeFrame() override;
    MapViewItem* currentImage() override { return ImageButton::currentImage(); }
    int32_t index() const { return _index; }
    int32_t side() const { return _side; }
    void setSide(int32_t side) { _side = side; }

protected:
    explicit ZoomButton(int32_t index) : _index(index) {}

private:
    int32_t _index;
    int32_t _side = kZoomSideRight;
};

class SearchItemNavControl : public MapControl {
    KIVO_RUNTIME_INFO(SearchItemNavControl)

public:
    static SearchItemNavControl* create(); // autoreleased

    // Made, parented and registered on first use; the control keeps one reference.
    SearchItemNavButton* previousButton();
    SearchItemNavButton* nextButton();

protected:
    SearchItemNavControl() = default;
    ~SearchItemNavControl() override;

private:
    SearchItemNavButton* button(SearchItemNavButton*& slot, int32_t index);
    SearchItemNavButton* _previous = nullptr;
    SearchItemNavButton* _next = nullptr;
};

class ZoomControl : public MapControl {
    KIVO_RUNTIME_INFO(ZoomControl)

public:
    static ZoomControl* create(); // autoreleased

    void layout() override;
    void setVisibleAnimated(bool visible, bool animated, bool restart) override;
    ZoomButton* thirdButton();
    ZoomButton* zoomInButton(int32_t side);
    ZoomButton* zoomOutButton(int32_t side);
    // Moves the existing buttons to the other edge without making them anew.
    void setSide(int32_t side);

protected:
    ZoomControl() = default;
    ~ZoomControl() override;

private:
    ZoomButton* button(ZoomButton*& slot, int32_t index, int32_t side);
    ZoomButton* _third = nullptr;
    ZoomButton* _zoomIn = nullptr;
    ZoomButton* _zoomOut = nullptr;
};

class MapControlFactory {
public:
    // Each answers the new control with one reference for the caller.
    ZoomControl* createZoomControl(int32_t side);
    SearchItemNavControl* createSearchItemNavControl();
};

// The steps behind the navigation buttons, by map mode: the search results (100) or the route's points and
// steps (200, 201); nothing in any other mode.
void stepSearchResult(bool forward);
void stepRouteItem(bool forward);
