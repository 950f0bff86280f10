// The map picture by e-mail.
#include "screens/share/MapShare.h"

#include "core/MapViewWindow.h"
#include "core/Settings.h"
#include "foundation/core/BasicString.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "platform/text.h"
#include "screens/capture/MapCapture.h"
#include "screens/capture/PictureNames.h"
#include "screens/detail/PlaceDetailPage.h"
#include "services/executor/AddressLookup.h"
#include "toolkit/ShellFunctions.h"

namespace {
constexpr UINT kMapLinkTemplate = 123; // the map portal's address of a position: host, latitude, longitude
} // namespace

bool sendMapPictureByEmail(ShareRequest& request, const std::wstring& pictureName, MapViewWindow* mapView) {
    std::wstring folder = Settings::instance()->imageSavePath();
    if (folder.empty()) {
        folder = L"\\My Documents\\My Pictures\\";
    }
    if (folder.back() != L'\\') {
        folder += L'\\';
    }
    std::wstring stem;
    if (!pictureStem(proposedPictureName(pictureName), stem)) {
        stem = L"nonamed";
    }
    const std::wstring path = uniquePicturePath(folder, stem);
    if (mapView) {
        mapView->drawForReading(); // the last frame shown left out what other windows covered
    }
    if (path.empty() || !captureMapJpeg(path.c_str())) {
        return false;
    }
    request.attach = path;
    sendEmail(request);
    return true;
}

void sendMapCentreByEmail(MapViewWindow* mapView) {
    ShareRequest request;
    if (!chooseEmailAccount(request.service)) {
        return;
    }
    // Where the map is going, not where an animation has got to.
    const CoordPoint centre = MapCamera::instance()->target()->getCenter();
    BasicString* address = lookupAddressAtPoint(centre.toCong());
    if (!address || address->isEmpty()) {
        return;
    }
    const CoordPoint wgs = centre.toWgs84(); // latitude first
    wchar_t link[512] = L"";
    _snwprintf(link, 511, loadString(kMapLinkTemplate), placePageHost().c_str(), wgs.x, wgs.y);
    request.subject = address->c_str();
    request.body = std::wstring(L"주소 : ") + address->c_str() + L" ( " + link + L" )";
    sendMapPictureByEmail(request, address->c_str(), mapView);
}
