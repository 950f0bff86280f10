// The popup menus of the map screen, built from fixed tables: the main menu of the menu button, the menu
// of map kinds and overlay layers, and the menu that opens where the map was long-pressed. Each returns
// the popup's window (null when nothing was shown); the chosen row's command goes to the owner, the main
// frame, as WM_COMMAND. The builder keeps nothing: the menu lives until its window is destroyed.
#pragma once

#include "platform/win.h"
#include "toolkit/menu/MenuModel.h"

class Settings;

// Commands of the menus' rows.
enum MenuCommand : UINT {
    kMenuCurrentPosition = 32782,
    kMenuPlaceSearch = 32783,
    kMenuCarRoute = 32784,
    kMenuTransitRoute = 32785,
    kMenuSaveMapImage = 32787,
    kMenuMapNormal = 32802,
    kMenuMapAerial = 32803,
    kMenuMapHybrid = 32804,
    kMenuLayerNone = 32805,
    kMenuLayerTraffic = 32806,
    kMenuLayerPanorama = 32807,
    kMenuSettings = 32815,
    kMenuMapTypeWindow = 32816,
    kMenuNearbySearch = 32822,
    kMenuRouteStart = 32823,
    kMenuRouteEnd = 32824,
    kMenuPanorama = 32826,
    kMenuFavourite = 32827,
    kMenuCctv = 32866,
    kMenuSendByEmail = 32913,
};

// The menus' rows (a new root each; the caller owns it until a popup takes it).
MenuModel* makeMainMenuModel();
// The radio rows are checked from the settings as they are now.
MenuModel* makeMapTypeMenuModel(const Settings& settings);
MenuModel* makeMapContextMenuModel();

// The main menu hangs from the right screen edge just above the anchor (the toolbar's menu panel, in
// screen coordinates); a tap on the anchor leaves it open.
HWND buildMainMenu(HWND owner, const RECT& anchor);
// The map-type menu, placed and anchored the same way by the toolbar's map-type button.
HWND buildMapTypeMenu(HWND owner, const RECT& anchor);
// The long-press menu, with its top-left corner at the last touch point of the map view window; every
// tap outside it closes it.
HWND buildMapContextMenu(HWND owner, HWND mapView);
