/*
 * Frees the search answers, builds place items and place answers from values given by the program,
 * and turns text codes into integers for readers. A place answer holds references to its items;
 * its address and place lists are picked from them on request through each item's kind and hold no
 * references of their own. Place kinds and bus type indexes are kept once recognised, while a
 * subway line index is looked up afresh.
 */
#include "services/model/SearchModels.h"

#include "foundation/core/BasicString.h"

AddressResult::~AddressResult() {
    releaseAndClear(_address);
}

// Runs after the destructor of the derived item, which therefore releases only the fields it adds
// itself.
SearchResultItem::~SearchResultItem() {
    releaseAndClear(_type);
    releaseAndClear(_id);
    releaseAndClear(_name);
}

int32_t PlaceSearchItem::kind() {
    if (_kind == -1 && _type) {
        if (_type->equalsChars(L"address")) {
            _kind = kPlaceKindAddress;
        } else if (_type->equalsChars(L"place")) {
            _kind = kPlaceKindPlace;
        }
    }
    return _kind;
}

PlaceSearchItem::~PlaceSearchItem() {
    BasicString** texts[] = {&_localName1,    &_localName2,    &_localName3, &_address,
                             &_primaryPhone,  &_phone,         &_webLink,    &_categoryName1,
                             &_categoryName2, &_categoryName3, &_imageLink,  &_tag};
    for (BasicString** text : texts) {
        releaseAndClear(*text);
    }
}

// Texts are shared with the caller through setRetained, not copied. The id, phones and other
// fields not passed in stay null, and the kind stays -1 until kind() reads the type, so the type
// must be "address" or "place" for the item to appear in a filtered list.
PlaceSearchItem* PlaceSearchItem::createLocal(BasicString* name, float x, float y, BasicString* address,
                                              BasicString* type, BasicString* category2,
                                              BasicString* category3) {
    PlaceSearchItem* item = new PlaceSearchItem();
    setRetained(item->_name, name);
    setRetained(item->_address, address);
    setRetained(item->_type, type);
    setRetained(item->_categoryName2, category2);
    setRetained(item->_categoryName3, category3);
    item->_x = x;
    item->_y = y;
    item->_inView = 0;
    return item;
}

// The items must not be null, as each is retained without a test. The total comes from the list,
// while the address and place counts are stored as given and not compared with it: three items
// with counts 1 and 2 give a total of 3.
PlaceSearchResult* PlaceSearchResult::createLocal(const std::vector<PlaceSearchItem*>& items,
                                                  int32_t addressCount, int32_t placeCount, int32_t pageNo) {
    PlaceSearchResult* answer = new PlaceSearchResult();
    for (PlaceSearchItem* item : items) {
        item->retain();
        answer->_items.push_back(item);
    }
    answer->_totalCount = static_cast<int32_t>(items.size());
    answer->_addressTotalCount = addressCount;
    answer->_placeTotalCount = placeCount;
    answer->_pageNo = pageNo;
    return answer;
}

PlaceSearchResult::~PlaceSearchResult() {
    releaseAndClear(_query);
    // Both lists point at objects held by _items, so they are emptied without a release, before
    // those objects are let go.
    _placeItems.clear();
    _addressItems.clear();
    releaseAll(_items);
}

// Keeps the order of _items. A list that already has entries is left as it is, which prevents
// duplicates on a second call but also means that items added later would not show up in it. An
// item of unknown kind goes into neither list.
void PlaceSearchResult::filter(std::vector<BaseObject*>& into, int32_t kind) {
    if (!into.empty()) {
        return;
    }
    for (BaseObject* object : _items) {
        auto* item = dynamic_cast<PlaceSearchItem*>(object);
        if (item && item->kind() == kind) {
            into.push_back(item);
        }
    }
}

ResultListView* PlaceSearchResult::addressItems() {
    filter(_addressItems, kPlaceKindAddress);
    return ResultListView::create(&_addressItems);
}

ResultListView* PlaceSearchResult::placeItems() {
    filter(_placeItems, kPlaceKindPlace);
    return ResultListView::create(&_placeItems);
}

int32_t BusStopItem::busTypeIndex() {
    static const wchar_t* const kCodes[] = {L"0101", L"0102", L"0103", L"0104", L"0105",
                                            L"0106", L"0107", L"0108", L"0109", L"0110"};
    if (_busTypeIndex == -1 && _busType) {
        // The bound must equal the number of codes in the table, whose order fixes the result:
        // "0103" is third and gives 2.
        for (int32_t i = 0; i < 10; ++i) {
            if (_busType->equalsChars(kCodes[i])) {
                _busTypeIndex = i;
                break;
            }
        }
    }
    return _busTypeIndex;
}

BusStopItem::~BusStopItem() {
    releaseAndClear(_address);
    releaseAndClear(_busType);
}

BusStopSearchResult::~BusStopSearchResult() {
    releaseAndClear(_busStopName);
    releaseAll(_items);
}

// The result is the position in the table, not the number in the code: "SES26" gives 9 and "DGS1"
// gives 14. Moving an entry changes the index of others. A missing or unknown code gives 0, the
// same as "SES1".
int32_t SubwayStationItem::lineIndex() const {
    static const wchar_t* const kCodes[] = {L"SES1",  L"SES2",  L"SES3", L"SES4",  L"SES5",  L"SES6",
                                            L"SES7",  L"SES8",  L"SES9", L"SES26", L"SES23", L"SES27",
                                            L"SES22", L"SES28", L"DGS1", L"DGS2",  L"DJS1",  L"PSS1",
                                            L"PSS2",  L"PSS3",  L"KJS1", L"KJS2"};
    if (!_typeCode) {
        return 0;
    }
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kCodes / sizeof kCodes[0]); ++i) {
        if (_typeCode->equalsChars(kCodes[i])) {
            return i;
        }
    }
    return 0;
}

SubwayStationItem::~SubwayStationItem() {
    BasicString** texts[] = {&_address,
                             &_typeName,
                             &_typeCode,
                             &_previousStationName,
                             &_nextStationName,
                             &_previousStationId,
                             &_nextStationId,
                             &_primaryPhone,
                             &_phone};
    for (BasicString** text : texts) {
        releaseAndClear(*text);
    }
}

SubwaySearchResult::~SubwaySearchResult() {
    releaseAll(_items);
}
