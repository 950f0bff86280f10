// The map's info window made by the core factory and placed in the core view holder, with the command
// facade wired to it, a recording source and a recording busy indicator.
#pragma once

#include <vector>

#include "MapRenderTestSupport.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "map/box/ImageBox.h"
#include "map/factory/InfoWindowControl.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/infowindow/InfoWindow.h"
#include "map/infowindow/InfoWindowSource.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewParts.h"
#include "platform/kernel.h"

// Sets up a real info window in the shared view holder for each test and surrounds it with parts
// that count or store what they are asked. A test places a pin, wraps it in a source and hands
// that source to the command path; the source then tells how often it was attached and closed and
// which events reached it. settle() moves virtual time on and steps the entry manager so that
// started transitions can end. The shared objects outlive a test, so TearDown takes the delegate
// and the control out again.
class RecordingSource : public InfoWindowSource {
public:
    RecordingSource(MapOverlay* target, const wchar_t* text)
        : _target(target), _text(BasicString::create(text)) {
        // Keeps the text for the source's whole life; the release in the destructor pairs with it.
        _text->retain();
    }
    int32_t onClosed(InfoWindow*) override {
        ++closed;
        return kInfoWindowHandled;
    }
    int32_t attach(InfoWindow* window) override {
        ++attached;
        // With layOutItself set, the window is left untouched and only the result code claims that
        // it was laid out.
        return layOutItself ? kInfoWindowLaidOut : attachToTarget(this, window);
    }
    int32_t onEvent(InfoWindow*, int32_t event) override {
        events.push_back(event);
        return kInfoWindowHandled;
    }
    MapOverlay* target() override { return _target; }
    BasicString* content() override { return _text; }

    int closed = 0;
    int attached = 0;
    bool layOutItself = false;
    std::vector<int32_t> events;

protected:
    // Protected, so a test cannot delete a source or put one on the stack; it ends through its
    // reference count.
    ~RecordingSource() override { _text->release(); }

private:
    MapOverlay* _target;
    BasicString* _text;
};

class RecordingBusyIndicator : public BusyIndicatorDelegate {
public:
    void show(uintptr_t) override { ++shows; }
    void hide(uintptr_t) override { ++hides; }
    int shows = 0;
    int hides = 0;
};

class InfoWindowTest : public MapRenderTest {
protected:
    void SetUp() override {
        MapRenderTest::SetUp();
        mapViewParts.infoWindowControl.set(&_control);
        MapCoreViewFactoryWin* factory = MapCoreViewFactoryWin::create();
        _window = static_cast<InfoWindow*>(factory->createInfoWindow());
        factory->release();
        MapCoreViewHolder::instance()->setInfoWindow(_window);
        _window->release(); // the registration holds it
        _window->setBringIntoView(false);
        _busy = new RecordingBusyIndicator();
        BusyIndicatorHolder::instance()->setDelegate(_busy);
    }
    void TearDown() override {
        // The holder must let go of the indicator before the next line releases it, or it would
        // point at a dead object.
        BusyIndicatorHolder::instance()->setDelegate(nullptr);
        releaseAndClear(_busy);
        mapViewParts.infoWindowControl.set(nullptr);
        MapRenderTest::TearDown();
    }

    // A shown pin at dx, dy pixels from the view's centre.
    PinMarker* pinAt(double dx, double dy) {
        PinMarker* pin = PinMarker::create();
        pin->images().set(ImageBox::createForImageId(1200), kEntryImageNormal);
        pin->setCoordinate(nearCentre(dx, dy));
        pin->alignAnchor();
        pin->setVisible(true);
        MapViewEntryManager::instance()->registerEntry(pin);
        return pin;
    }
    RecordingSource* source(MapOverlay* target, const wchar_t* text) {
        RecordingSource* s = new RecordingSource(target, text);
        // The pool owns the source from here, so a caller that needs it beyond the pool must
        // retain it.
        autorelease(s);
        return s;
    }
    void settle() {
        // 40 steps of 50 ms make 2 s of virtual time, with the entries updated after each step.
        for (int i = 0; i < 40; ++i) {
            platform::advanceVirtualClock(50);
            MapViewEntryManager::instance()->step();
        }
    }

    CoreInfoWindowControl _control;
    InfoWindow* _window = nullptr;
    RecordingBusyIndicator* _busy = nullptr;
};
