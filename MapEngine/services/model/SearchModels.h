// The answers of the place, bus-stop and subway-station searches and details, and of the address lookup.
// The binder builds them; readers use the getters, which return stored pointers without retaining them.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geo/CoordPoint.h"
#include "services/model/ResultList.h"

#include "foundation/core/BasicString.h"

// Place kinds of a place item.
constexpr int32_t kPlaceKindAddress = 0;
constexpr int32_t kPlaceKindPlace = 1;

class AddressResult : public ResultBase {
    KIVO_RUNTIME_INFO(AddressResult)
    friend struct AnswerSchemaAccess;

public:
    AddressResult() = default;
    ResultListView* list() override { return nullptr; }
    BasicString* address() const { return _address; }

protected:
    ~AddressResult() override;

private:
    BasicString* _address = nullptr;
};

// The operations every search item offers; the item classes all answer this runtime name.
class SearchResultItem : public BaseObject {
    KIVO_RUNTIME_INFO(SearchResultItem)
    friend struct AnswerSchemaAccess;

public:
    BasicString* id() const { return _id; }
    BasicString* name() const { return _name; }
    bool inView() const { return _inView != 0; }
    // Always in cong: the answers carry no system.
    CoordPoint coordinate() const { return CoordPoint(_x, _y, kCoordSystemCong); }
    bool isSame(const SearchResultItem* other) const { return other == this; }
    BasicString* title() const { return name(); }
    BasicString* type() const { return _type; }
    float x() const { return _x; }
    float y() const { return _y; }

protected:
    SearchResultItem() = default;
    ~SearchResultItem() override;

    BasicString* _type = nullptr;
    BasicString* _id = nullptr;
    BasicString* _name = nullptr;
    float _x = 0;
    float _y = 0;
    uint8_t _inView = 0;
};

class PlaceSearchItem : public SearchResultItem {
    friend struct AnswerSchemaAccess;

public:
    PlaceSearchItem() = default;

    // "address" 0, "place" 1; anything else -1 (and asked again next time).
    int32_t kind();
    BasicString* localName1() const { return _localName1; }
    BasicString* localName2() const { return _localName2; }
    BasicString* localName3() const { return _localName3; }
    BasicString* webLink() const { return _webLink; }
    BasicString* address() const { return _address; }
    BasicString* primaryPhone() const { return _primaryPhone; }
    BasicString* phone() const { return _phone; }
    BasicString* categoryName1() const { return _categoryName1; }
    BasicString* categoryName2() const { return _categoryName2; }
    BasicString* categoryName3() const { return _categoryName3; }
    BasicString* imageLink() const { return _imageLink; }
    BasicString* tag() const { return _tag; }
    // The favourites code marks the items it makes ("BOOKMARKITEM").
    void setTag(BasicString* tag) { setRetained(_tag, tag); }
    // A place the program makes itself (a favourite shown as a result), in cong; one reference for the
    // caller.
    static PlaceSearchItem* createLocal(BasicString* name, float x, float y, BasicString* address,
                                        BasicString* type, BasicString* category2, BasicString* category3);

protected:
    ~PlaceSearchItem() override;

private:
    int32_t _kind = -1;
    BasicString* _localName1 = nullptr;
    BasicString* _localName2 = nullptr;
    BasicString* _localName3 = nullptr;
    BasicString* _address = nullptr;
    BasicString* _primaryPhone = nullptr;
    BasicString* _phone = nullptr;
    BasicString* _webLink = nullptr;
    BasicString* _categoryName1 = nullptr;
    BasicString* _categoryName2 = nullptr;
    BasicString* _categoryName3 = nullptr;
    BasicString* _imageLink = nullptr;
    BasicString* _tag = nullptr;
};

class PlaceSearchResult : public ResultBase {
    KIVO_RUNTIME_INFO(PlaceSearchResult)
    friend struct AnswerSchemaAccess;

public:
    PlaceSearchResult() = default;
    // An answer the program makes itself, holding the items (retained); one reference for the caller.
    static PlaceSearchResult* createLocal(const std::vector<PlaceSearchItem*>& items, int32_t addressCount,
                                          int32_t placeCount, int32_t pageNo);

    ResultListView* list() override { return allItems(); }
    ResultListView* allItems() { return ResultListView::create(&_items); }
    int32_t totalCount() const { return _totalCount; }
    int32_t addressTotalCount() const { return _addressTotalCount; }
    int32_t placeTotalCount() const { return _placeTotalCount; }
    BasicString* query() const { return _query; }
    int32_t pageNo() const { return _pageNo; }
    // Filled on first use; tried again while nothing matches.
    ResultListView* addressItems();
    ResultListView* placeItems();

protected:
    ~PlaceSearchResult() override;

private:
    void filter(std::vector<BaseObject*>& into, int32_t kind);

    int32_t _totalCount = 0;
    int32_t _addressTotalCount = 0;
    int32_t _placeTotalCount = 0;
    BasicString* _query = nullptr;
    int32_t _pageNo = 0;
    std::vector<BaseObject*> _items;        // PlaceSearchItem, owned
    std::vector<BaseObject*> _placeItems;   // not owned
    std::vector<BaseObject*> _addressItems; // not owned
};

class BusStopItem : public SearchResultItem {
    friend struct AnswerSchemaAccess;

public:
    BusStopItem() = default;
    BasicString* address() const { return _address; }
    BasicString* busType() const { return _busType; }
    // "0101".."0110" give 0..9; other codes -1.
    int32_t busTypeIndex();

protected:
    ~BusStopItem() override;

private:
    BasicString* _address = nullptr;
    BasicString* _busType = nullptr;
    int32_t _busTypeIndex = -1;
};

class BusStopSearchResult : public ResultBase {
    KIVO_RUNTIME_INFO(BusStopSearchResult)
    friend struct AnswerSchemaAccess;

public:
    BusStopSearchResult() = default;
    ResultListView* list() override { return ResultListView::create(&_items); }
    int32_t totalCount() const { return _totalCount; }
    BasicString* busStopName() const { return _busStopName; }

protected:
    ~BusStopSearchResult() override;

private:
    int32_t _totalCount = 0;
    BasicString* _busStopName = nullptr;
    std::vector<BaseObject*> _items; // BusStopItem, owned
};

class SubwayStationItem : public SearchResultItem {
    friend struct AnswerSchemaAccess;

public:
    SubwayStationItem() = default;
    BasicString* address() const { return _address; }
    BasicString* typeName() const { return _typeName; }
    BasicString* typeCode() const { return _typeCode; }
    // The line's index from typeCode, computed at every call.
    int32_t lineIndex() const;
    BasicString* primaryPhone() const { return _primaryPhone; }
    BasicString* phone() const { return _phone; }
    bool isTransfer() const { return _isTransfer != 0; }
    BasicString* previousStationName() const { return _previousStationName; }
    BasicString* nextStationName() const { return _nextStationName; }
    BasicString* previousStationId() const { return _previousStationId; }
    BasicString* nextStationId() const { return _nextStationId; }

protected:
    ~SubwayStationItem() override;

private:
    BasicString* _address = nullptr;
    BasicString* _typeName = nullptr;
    BasicString* _typeCode = nullptr;
    uint8_t _isTransfer = 0;
    BasicString* _previousStationName = nullptr;
    BasicString* _nextStationName = nullptr;
    BasicString* _previousStationId = nullptr;
    BasicString* _nextStationId = nullptr;
    BasicString* _primaryPhone = nullptr;
    BasicString* _phone = nullptr;
};

class SubwaySearchResult : public ResultBase {
    KIVO_RUNTIME_INFO(SubwaySearchResult)
    friend struct AnswerSchemaAccess;

public:
    SubwaySearchResult() = default;
    ResultListView* list() override { return ResultListView::create(&_items); }
    int32_t totalCount() const { return _totalCount; }

protected:
    ~SubwaySearchResult() override;

private:
    int32_t _totalCount = 0;
    std::vector<BaseObject*> _items; // SubwayStationItem, owned
};
