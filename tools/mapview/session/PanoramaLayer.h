// The panorama layer as the map program's layer menu switches it on: the coverage lines, the camera icons
// when zoomed out, the walker standing on the photograph nearest the centre when zoomed in, and the hint of
// the zoom band. The map service is the stand-in's.
#pragma once

namespace mapview {

// After startEngine: the layer on.
void showPanoramaLayer();

} // namespace mapview
