// What the view factories and the command facade need of an info window, and what the panorama window
// needs of the panorama layer. The info window implements the first two; the panorama service fills the
// viewer launcher's slot.
#pragma once

#include "foundation/core/SeamSlot.h"
#include "foundation/geo/CoordPoint.h"

class BaseObject;
class ImageBox;
struct TextLabelStyle;

// An info window that shows what a source describes.
class InfoWindowSourceTarget {
public:
    virtual void setSource(BaseObject* source) = 0;

protected:
    ~InfoWindowSourceTarget() = default;
};

// What dressing needs of an info window besides the entry itself.
class InfoWindowDressing {
public:
    virtual TextLabelStyle& labelStyle() = 0;
    // Retains the badge.
    virtual void setBadge(ImageBox* badge) = 0;

protected:
    ~InfoWindowDressing() = default;
};

// Opens the street-level viewer for a panorama photograph point.
class PanoramaViewerLauncher {
public:
    // False when the launch was refused (no launcher, or a viewer already opening); the caller then owns
    // the busy indicator it showed.
    virtual bool launchViewer(BaseObject* strevioInfo, const CoordPoint& at, bool fromWalker) = 0;

protected:
    ~PanoramaViewerLauncher() = default;
};

struct InfoWindowServices {
    SeamSlot<PanoramaViewerLauncher*> viewerLauncher;

    void clear() { viewerLauncher.clear(); }
};

inline InfoWindowServices infoWindowServices;
