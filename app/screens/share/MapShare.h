// Sharing the map picture by e-mail: the picture is written into the image save folder under a name
// made safe for a file name and not yet taken, then sent as the request's attachment.
#pragma once

#include <string>

#include "screens/share/Sharing.h"

class MapViewWindow;

// False when the picture could not be written; nothing is sent then.
bool sendMapPictureByEmail(ShareRequest& request, const std::wstring& pictureName, MapViewWindow* mapView);
// The main frame's "위치를 이메일로 전송": the map centre's address, a link to the position, the picture.
void sendMapCentreByEmail(MapViewWindow* mapView);
