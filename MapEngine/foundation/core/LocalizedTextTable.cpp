#include "foundation/core/LocalizedTextTable.h"

#include <new>

#include "foundation/core/BasicString.h"

namespace {

const LocalizedTextBundle::Entry kBundle[] = {
    {L"common.message.notConnectedToInternet", L"인터넷에 연결되어 있지 않습니다."},
    {L"address.errorAlert.cannotResolveAddress", L"현재 위치에 대한 주소를 찾을 수 없습니다."},
    {L"location.errorAlert.cannotUseLocationService", L"위치 서비스를 사용 할 수 없습니다."},
    {L"location.errorAlert.cannotFindCurrentLocation", L"현재 위치를 찾을 수 없습니다."},
    {L"common.errorAlert.requestFailed", L"해당 요청을 완료 할 수 없습니다."},
    {L"search.keyword.currentLocation", L"현재 위치"},
    {L"search.recommendedSearchKeyword.restaurant", L"맛집"},
    {L"search.recommendedSearchKeyword.subway", L"지하철역"},
    {L"search.recommendedSearchKeyword.bus", L"버스역"},
    {L"search.recommendedSearchKeyword.bank", L"은행"},
    {L"search.recommendedSearchKeyword.pharmacy", L"약국"},
    {L"search.recommendedSearchKeyword.movieExhibition", L"영화 전시"},
    {L"search.recommendedSearchKeyword.accommodation", L"숙박 펜션"},
    {L"search.recommendedSearchKeyword.cafe", L"카페"},
    {L"search.recommendedSearchKeyword.gasStation", L"주유소"},
    {L"search.recommendedSearchKeyword.parkingLot", L"주차장"},
    {L"search.infoPanel.searchResultForKeyword", L"'%s' 검색 결과입니다."},
    {L"search.infoAlert.noResultForKeyword", L"'%s'에 대한 검색 결과가 없습니다."},
    {L"search.infoPanel.noResultAroundForKeyword", L"현지도 주변 '%s' 검색결과가 없습니다."},
    {L"search.infoPanel.specificBusRoutesAreCurrentlyAvailableOnly",
     L"현재 특정지역 버스노선만을 제공하고 있습니다."},
    {L"route.infoAlert.cannotFindCurrentLocationPleaseSetStartAndEndPoint",
     L"현재 위치를 찾을 수 없습니다. 출발지와 도착지를 직접 설정하세요."},
    {L"route.infoAlert.cannotFindCurrentLocationPleaseSetStartPoint",
     L"현재 위치를 찾을 수 없습니다. 출발지를 직접 설정하세요."},
    {L"route.infoAlert.cannotFindCurrentLocationPleaseSetEndPoint",
     L"현재 위치를 찾을 수 없습니다. 도착지를 직접 설정하세요."},
    {L"route.infoPanel.routeOverview", L"%s → %s"},
    {L"route.infoPanel.pleaseSelectOnMapWithLongPress", L"원하시는 위치에서 손가락을 길게 누르세요."},
    {L"route.infoPanel.noCarRouteResult", L"길찾기 경로 검색 결과가 없습니다."},
    {L"route.infoPanel.noTransitRouteResult", L"대중교통 경로 검색 결과가 없습니다."},
    {L"route.infoPanel.youCanSelectWithLongPress", L"출발/도착 아이콘을 길게 누르면 이동 가능합니다."},
    {L"route.infoPanel.pleaseSetStartPoint", L"출발지를 설정하여 주세요."},
    {L"route.infoPanel.pleaseSetEndPoint", L"도착지를 설정하여 주세요."},
    {L"strevio.text.viewStrevio", L"스트레비오 보기"},
    {L"strevio.infoAlert.notInStrevioArea", L"스트레비오 지역이 아닙니다."},
    {L"strevio.errorAlert.cannotTurnOnStrevioBecauseNotConnectedToInternet",
     L"인터넷 연결이 없어 스트레비오를 실행 할 수 없습니다."},
    {L"strevio.infoPanel.pleaseSelectCameraIcon", L"카메라 아이콘을 선택해 주세요."},
    {L"strevio.infoPanel.iconWillMoveIfYouPressLongTimeOnBlueLine",
     L"파란선을 길게 누르면 아이콘이 이동합니다."},
    {L"traffic.errorAlert.cannotTurnOnTrafficBecauseNotConnectedToInternet",
     L"인터넷 연결이 없어 실시간 교통량을 실행 할 수 없습니다."},
    {L"traffic.text.trafficScaleFast", L"원활"},
    {L"traffic.text.trafficScaleSlow", L"정체"},
};

} // namespace

LocalizedTextTable* LocalizedTextTable::instance() {
    // Made with new and kept for the life of the process.
    static LocalizedTextTable* const table = new LocalizedTextTable();
    return table;
}

LocalizedTextTable::~LocalizedTextTable() {
    // Service's destructor only reaches its own onTerminate, so the table empties itself here.
    terminate();
    clear();
}

BasicString* LocalizedTextTable::get(const wchar_t* key) {
    if (!key) {
        return nullptr;
    }
    auto found = _texts.find(key);
    return found != _texts.end() ? found->second : nullptr;
}

void LocalizedTextTable::put(const wchar_t* key, BasicString* text) {
    if (!key) {
        return;
    }
    auto found = _texts.find(key);
    if (found == _texts.end()) {
        if (text) {
            text->retain();
        }
        _texts.emplace(key, text);
        return;
    }
    setRetained(found->second, text);
}

void LocalizedTextTable::clear() {
    std::map<std::wstring, BasicString*> texts;
    texts.swap(_texts);
    for (auto& entry : texts) {
        if (entry.second) {
            entry.second->release();
        }
    }
}

bool LocalizedTextTable::onInitialize() {
    LocalizedTextBundle* bundle = LocalizedTextBundle::create();
    if (bundle) {
        bundle->fill(textMap());
        bundle->release();
    }
    return true;
}

void LocalizedTextTable::onTerminate() {
    clear();
}

LocalizedTextBundle* LocalizedTextBundle::create() {
    return new (std::nothrow) LocalizedTextBundle();
}

void LocalizedTextBundle::fill(LocalizedTextMap* map) {
    if (!map) {
        return;
    }
    for (const Entry& entry : kBundle) {
        map->put(entry.key, BasicString::create(entry.text));
    }
}

const LocalizedTextBundle::Entry* LocalizedTextBundle::entries(int* count) {
    if (count) {
        *count = static_cast<int>(sizeof(kBundle) / sizeof(kBundle[0]));
    }
    return kBundle;
}
