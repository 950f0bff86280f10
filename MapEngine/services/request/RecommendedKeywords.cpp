/*
 * Matches a keyword against the localized texts of a fixed category table and turns it into a
 * service code. The texts are looked up again for each comparison, so a match depends on what the
 * text table holds at that moment. isRecommendedKeyword and recommendedKeywordCode both go through
 * isKeywordOf and stop at the first match. The current-location keyword stands apart: it is looked
 * up once and kept.
 */
#include "services/request/RecommendedKeywords.h"

#include "foundation/core/BasicString.h"
#include "foundation/core/LocalizedTextTable.h"

namespace {

// The key finds the localized text and the code goes to the service; they can differ in case, as
// gasStation and gasstation do.
struct Category {
    int32_t id;
    const wchar_t* key;
    const wchar_t* code;
};

// In the order in which the codes are tested.
const Category kCategories[] = {
    {kKeywordRestaurant, L"search.recommendedSearchKeyword.restaurant", L"restaurant"},
    {kKeywordBank, L"search.recommendedSearchKeyword.bank", L"bank"},
    {kKeywordPharmacy, L"search.recommendedSearchKeyword.pharmacy", L"pharmacy"},
    {kKeywordSubway, L"search.recommendedSearchKeyword.subway", L"subway"},
    {kKeywordBus, L"search.recommendedSearchKeyword.bus", L"bus"},
    {kKeywordMovieExhibition, L"search.recommendedSearchKeyword.movieExhibition", L"movieExhibition"},
    {kKeywordAccommodation, L"search.recommendedSearchKeyword.accommodation", L"accommodation"},
    {kKeywordCafe, L"search.recommendedSearchKeyword.cafe", L"cafe"},
    {kKeywordGasStation, L"search.recommendedSearchKeyword.gasStation", L"gasstation"},
    {kKeywordParkingLot, L"search.recommendedSearchKeyword.parkingLot", L"parkinglot"},
};

BasicString* localized(const wchar_t* key) {
    LocalizedTextTable* table = LocalizedTextTable::instance();
    table->initialize();
    return table->get(key);
}

} // namespace

BasicString* recommendedKeywordText(int32_t id) {
    for (const Category& c : kCategories) {
        if (c.id == id) {
            return localized(c.key);
        }
    }
    return nullptr;
}

bool isKeywordOf(BasicString* keyword, int32_t id) {
    // A null keyword or a category without text gives false, so equals is not reached with a null
    // on either side.
    BasicString* text = keyword ? recommendedKeywordText(id) : nullptr;
    return text && keyword->equals(text);
}

bool isRecommendedKeyword(BasicString* keyword) {
    for (const Category& c : kCategories) {
        if (isKeywordOf(keyword, c.id)) {
            return true;
        }
    }
    return false;
}

BasicString* recommendedKeywordCode(BasicString* keyword) {
    for (const Category& c : kCategories) {
        if (isKeywordOf(keyword, c.id)) {
            return BasicString::create(c.code);
        }
    }
    return BasicString::create(L"");
}

BasicString* currentLocationKeyword() {
    // The static is initialised by the first call; later calls return that same pointer, even if
    // it was null.
    static BasicString* keyword = [] {
        BasicString* text = localized(L"search.keyword.currentLocation");
        if (text) {
            text->retain(); // kept for the life of the program
        }
        return text;
    }();
    return keyword;
}
