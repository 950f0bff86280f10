// The map picture by e-mail.
#include "screens/share/MapShare.h"

#include "core/MapViewWindow.h"
#include "core/Settings.h"
#include "foundation/core/BasicString.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/tile/TileInfo.h"
#include "screens/capture/MapCapture.h"
#include "screens/capture/PictureNames.h"
#include "services/executor/AddressLookup.h"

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
        mapView->makeGlCurrent(1);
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
    const CoordPoint centre = MapCamera::instance()->displayed()->getCenter();
    BasicString* address = lookupAddressAtPoint(centre.toCong());
    if (!address || address->isEmpty()) {
        return;
    }
    const CoordPoint wgs = centre.toWgs84();
    std::wstring host = TileHosts::host(kMapTypeBase, kSubTypeMap);
    host = host.substr(0, host.find(L'/'));
    BasicString* link =
        BasicString::format(L"http://%s/map/look?p=%f,%f", host.c_str(), wgs.x, wgs.y); // latitude first
    request.subject = address->c_str();
    request.body = std::wstring(L"주소 : ") + address->c_str() + L" ( " + link->c_str() + L" )";
    sendMapPictureByEmail(request, address->c_str(), mapView);
}
