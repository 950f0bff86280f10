// The ten recommended keyword categories of the search screens and their codes for the map service.
#pragma once

#include <cstdint>

class BasicString;

constexpr int32_t kKeywordRestaurant = 1;
constexpr int32_t kKeywordSubway = 2;
constexpr int32_t kKeywordBus = 3;
constexpr int32_t kKeywordBank = 4;
constexpr int32_t kKeywordPharmacy = 5;
constexpr int32_t kKeywordMovieExhibition = 6;
constexpr int32_t kKeywordAccommodation = 7;
constexpr int32_t kKeywordCafe = 8;
constexpr int32_t kKeywordGasStation = 9;
constexpr int32_t kKeywordParkingLot = 10;

// The localized text of a category; null for any other id.
BasicString* recommendedKeywordText(int32_t id);
// The keyword equals the text of one of the ten categories (false for null).
bool isRecommendedKeyword(BasicString* keyword);
// Whether the keyword equals the text of that one category.
bool isKeywordOf(BasicString* keyword, int32_t id);
// A new autoreleased string: the service's code of the matching category, or empty.
BasicString* recommendedKeywordCode(BasicString* keyword);
// The localized "current location" keyword, looked up once.
BasicString* currentLocationKeyword();
