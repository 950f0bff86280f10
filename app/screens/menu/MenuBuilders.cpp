/*
 * Builds the map screen's popup menus as row models and opens each in a new popup window. The main
 * and long-press menus are copied from constant tables through one shared routine, while the
 * map-type menu is filled row by row, because its checks come from the settings. The first and the
 * last of these steps are separate: a model can be made without showing anything, and the show
 * functions wrap it in a popup and place it. The main and map-type popups are placed by an anchor
 * rectangle, the long-press popup by the last touch.
 */
#include "screens/menu/MenuBuilders.h"

#include "core/Settings.h"
#include "map/camera/MapViewUiModel.h"
#include "toolkit/menu/PopupMenu.h"

namespace {

constexpr const wchar_t* kRootName = L"메인";

enum class Row { Spacer, Header, Item, Radio };

struct RowLayout {
    Row kind;
    const wchar_t* text;
    uint32_t commandId;
    int32_t height;
    uint32_t normalBitmap;
    uint32_t pressedBitmap;
    uint32_t icon;
};

// The rows of the main and long-press menus; one record is reused, as every field of a row is given.
void appendRows(MenuModel* menu, const RowLayout* rows, size_t count, MenuItemRecord& record) {
    // Copies only these six fields. The flags, mark images and radio range keep whatever the
    // passed record holds, so a record used before for radio rows would carry them into these
    // rows. A null text becomes an empty string.
    for (size_t i = 0; i < count; ++i) {
        const RowLayout& row = rows[i];
        record.text = row.text ? row.text : L"";
        record.commandId = row.commandId;
        record.height = row.height;
        record.normalBitmap = row.normalBitmap;
        record.pressedBitmap = row.pressedBitmap;
        record.icon = row.icon;
        switch (row.kind) {
        // Both kinds are added as header records, which keeps the spacers apart from the command
        // rows.
        case Row::Spacer:
        case Row::Header:
            menu->appendHeaderRecord(&record);
            break;
        case Row::Item:
            menu->appendRecord(&record);
            break;
        case Row::Radio:
            menu->appendRadioRecord(&record);
            break;
        }
    }
}

// The values follow the field order of RowLayout. The heights add up to 11 + 8 * 70 + 11 = 582
// pixels, which matters when a row is added, as the menu has to fit on the screen.
constexpr RowLayout kMainRows[] = {
    {Row::Spacer, nullptr, 0, 11, 328, 328, 0},
    {Row::Item, L"현위치", kMenuCurrentPosition, 70, 326, 327, 557},
    {Row::Item, L"장소검색", kMenuPlaceSearch, 70, 326, 327, 559},
    {Row::Item, L"길찾기", kMenuCarRoute, 70, 326, 327, 558},
    {Row::Item, L"대중교통", kMenuTransitRoute, 70, 326, 327, 554},
    {Row::Item, L"지도선택", kMenuMapTypeWindow, 70, 326, 327, 556},
    {Row::Item, L"지도이미지 저장", kMenuSaveMapImage, 70, 326, 327, 555},
    {Row::Item, L"환경설정", kMenuSettings, 70, 326, 327, 560},
    {Row::Item, L"CCTV 보기", kMenuCctv, 70, 326, 327, 0},
    {Row::Spacer, nullptr, 0, 11, 325, 325, 0},
};

constexpr RowLayout kContextRows[] = {
    {Row::Spacer, nullptr, 0, 11, 328, 328, 0},
    {Row::Item, L"주변검색", kMenuNearbySearch, 70, 326, 327, 566},
    {Row::Item, L"출발지로 설정", kMenuRouteStart, 70, 326, 327, 565},
    {Row::Item, L"도착지로 설정", kMenuRouteEnd, 70, 326, 327, 564},
    {Row::Item, L"즐겨찾기 등록", kMenuFavourite, 70, 326, 327, 563},
    {Row::Item, L"스트레비오 보기", kMenuPanorama, 70, 326, 327, 562},
    {Row::Item, L"지도 이미지 저장", kMenuSaveMapImage, 70, 326, 327, 561},
    {Row::Item, L"위치 이메일로 저장", kMenuSendByEmail, 70, 326, 327, 644},
    {Row::Spacer, nullptr, 0, 11, 325, 325, 0},
};

constexpr uint32_t kCheckedMark = 657;
constexpr uint32_t kUncheckedMark = 656;

// The position passed on is the right screen edge and the anchor's top: on a screen 480 wide with
// the anchor at y 700, show gets 480 and 700. The anchor is set before show, so the popup has it
// from the start.
HWND showAnchored(MenuModel* menu, HWND owner, const RECT& anchor) {
    auto* popup = new PopupMenu(menu);
    popup->setAnchorRect(anchor);
    return popup->show(owner, GetSystemMetrics(SM_CXSCREEN), anchor.top);
}

} // namespace

MenuModel* makeMainMenuModel() {
    MenuModel* menu = MenuModel::create(kRootName);
    MenuItemRecord record;
    appendRows(menu, kMainRows, std::size(kMainRows), record);
    return menu;
}

MenuModel* makeMapContextMenuModel() {
    MenuModel* menu = MenuModel::create(kRootName);
    MenuItemRecord record;
    appendRows(menu, kContextRows, std::size(kContextRows), record);
    return menu;
}

// One record serves every row, so both helpers write the flags, the mark images and the radio
// range each time. Otherwise the second header, which follows three radio rows, would inherit
// their marks and perhaps a check.
MenuModel* makeMapTypeMenuModel(const Settings& settings) {
    MenuModel* menu = MenuModel::create(kRootName);
    MenuItemRecord record;
    auto header = [&](const wchar_t* text, int32_t height, uint32_t bitmap) {
        record.flags = 0;
        record.text = text;
        record.commandId = 0;
        record.height = height;
        record.normalBitmap = record.pressedBitmap = bitmap;
        record.checkedMarkImage = record.uncheckedMarkImage = 0;
        record.radioFirstId = record.radioLastId = 0;
        menu->appendHeaderRecord(&record);
    };
    auto radio = [&](const wchar_t* text, uint32_t id, int32_t height, uint32_t bitmap, uint32_t first,
                     uint32_t last, bool checked) {
        record.flags = checked ? static_cast<uint32_t>(kMenuChecked) : 0u;
        record.text = text;
        record.commandId = id;
        record.height = height;
        record.normalBitmap = record.pressedBitmap = bitmap;
        record.checkedMarkImage = kCheckedMark;
        record.uncheckedMarkImage = kUncheckedMark;
        // First and last id of the group the row belongs to; every row of a group has to be given
        // the same pair.
        record.radioFirstId = first;
        record.radioLastId = last;
        menu->appendRadioRecord(&record);
    };
    header(L"지도선택", 36, 653);
    // The map kinds form one radio group, 32802 to 32804.
    radio(L"지도", kMenuMapNormal, 49, 649, kMenuMapNormal, kMenuMapHybrid, settings.isNormalMap());
    radio(L"셀레스토", kMenuMapAerial, 50, 650, kMenuMapNormal, kMenuMapHybrid, settings.isAerialMap());
    radio(L"지도 + 셀레스토", kMenuMapHybrid, 50, 648, kMenuMapNormal, kMenuMapHybrid,
          settings.isHybridMap());
    header(L"스트레비오, 실시간 교통선택", 36, 654);
    // The overlays form the second group, 32805 to 32807. Its last id is the panorama's although
    // traffic is the bottom row, so the range goes by number, not by position. MapTypeSelector
    // numbers panorama and traffic the other way round; the two sets of ids can't be exchanged.
    radio(L"선택하지 않음", kMenuLayerNone, 49, 649, kMenuLayerNone, kMenuLayerPanorama,
          settings.isLayerNone());
    radio(L"스트레비오", kMenuLayerPanorama, 50, 650, kMenuLayerNone, kMenuLayerPanorama,
          settings.isPanoramaLayer());
    radio(L"실시간교통", kMenuLayerTraffic, 50, 648, kMenuLayerNone, kMenuLayerPanorama,
          settings.isTrafficLayer());
    header(L"", 3, 652);
    return menu;
}

HWND buildMainMenu(HWND owner, const RECT& anchor) {
    return showAnchored(makeMainMenuModel(), owner, anchor);
}

HWND buildMapTypeMenu(HWND owner, const RECT& anchor) {
    // The settings are read at each opening, so the checks are current even if another window
    // changed them.
    return showAnchored(makeMapTypeMenuModel(*Settings::instance()), owner, anchor);
}

HWND buildMapContextMenu(HWND owner, HWND mapView) {
    const Coordinate touch = MapViewUiModel::instance()->getTouchPosition();
    // The casts cut off the fraction, and the point is then moved from the map view's client area
    // to the screen. With the view's origin at 0, 52, a touch at 100.7, 200.2 opens the menu at
    // 100, 252.
    POINT at{static_cast<LONG>(touch.x), static_cast<LONG>(touch.y)};
    ::ClientToScreen(mapView, &at);
    return (new PopupMenu(makeMapContextMenuModel()))->show(owner, at.x, at.y);
}
