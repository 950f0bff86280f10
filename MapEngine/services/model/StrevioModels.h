// The panorama answers: one photograph with its linked neighbours (type 5), whether an area holds
// photographs (type 9) and the named panorama points (type 10). Coordinates are in cong.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geo/CoordPoint.h"
#include "services/model/ResultList.h"

#include "foundation/core/BasicString.h"

// One panorama photograph point, whatever answer class holds it.
class StrevioInfo : public BaseObject {
    KIVO_RUNTIME_INFO(StrevioInfo)

public:
    // The getters that return texts hand out the stored pointer without a reference, so a reader
    // who outlives the object must retain the text.
    virtual BasicString* id() const = 0;
    // Not virtual: it is built at each call from photoX and photoY, so a derived class supplies
    // only the two numbers and the coordinate system stays the same for all of them.
    CoordPoint coordinate() const { return CoordPoint(photoX(), photoY(), kCoordSystemCong); }
    virtual float angle() const = 0;
    // For a linked spot: the compass direction of that photograph in degrees (0 north, clockwise).
    virtual int32_t pan() const = 0;
    virtual float photoX() const = 0;
    virtual float photoY() const = 0;
    virtual BasicString* streetName() const = 0;
    virtual BasicString* streetNo() const = 0;
    virtual BasicString* streetType() const = 0;

protected:
    // Protected, so outside code cannot delete a point through this type; its life is governed by
    // its references.
    ~StrevioInfo() override = default;
};

// The stored form of StrevioInfo, held by StrevioStreet as a linked neighbour. It declares no
// runtime info of its own and keeps what it inherits.
class StrevioSpot : public StrevioInfo {
    // The fields are private and have no setters, so outside code can fill them only through this
    // friend.
    friend struct AnswerSchemaAccess;

public:
    StrevioSpot() = default;
    BasicString* id() const override { return _id; }
    float angle() const override { return _angle; }
    // Returned as stored, with no wrapping into one turn; 90 means that the linked photograph lies
    // to the east.
    int32_t pan() const override { return _pan; }
    float photoX() const override { return _photoX; }
    float photoY() const override { return _photoY; }
    BasicString* streetName() const override { return _streetName; }
    BasicString* streetNo() const override { return _streetNo; }
    BasicString* streetType() const override { return _streetType; }

protected:
    ~StrevioSpot() override;

private:
    float _angle = 0;
    BasicString* _id = nullptr;
    int32_t _pan = 0;
    // An unfilled position reads as (0, 0), which the getters do not tell apart from a real one.
    float _photoX = 0, _photoY = 0;
    BasicString* _streetName = nullptr;
    BasicString* _streetNo = nullptr;
    BasicString* _streetType = nullptr;
};

// A named panorama point.
class StrevioPoint : public BaseObject {
    KIVO_RUNTIME_INFO(StrevioPoint)

public:
    // Readers work with this interface and need not know the entry class that stores the values.
    virtual CoordPoint coordinate() const = 0;
    virtual BasicString* name() const = 0;

protected:
    ~StrevioPoint() override = default;
};

// Stores one name and position for StrevioPoint; objects of this class are what StrevioStreets
// holds.
class StrevioPointEntry : public StrevioPoint {
    friend struct AnswerSchemaAccess;

public:
    StrevioPointEntry() = default;
    CoordPoint coordinate() const override { return CoordPoint(_x, _y, kCoordSystemCong); }
    BasicString* name() const override { return _name; }

protected:
    ~StrevioPointEntry() override;

private:
    BasicString* _name = nullptr;
    float _x = 0, _y = 0;
};

// Describes one photograph and owns its neighbours. It derives from ResultBase and not from
// StrevioInfo, so it cannot be passed where a StrevioInfo is expected, and its position is read as
// two separate numbers.
class StrevioStreet : public ResultBase {
    KIVO_RUNTIME_INFO(StrevioStreet)
    friend struct AnswerSchemaAccess;

public:
    StrevioStreet() = default;
    // As a list the answer shows the neighbours only; the photograph itself is not among them.
    ResultListView* list() override { return spots(); }
    ResultListView* spots() { return ResultListView::create(&_spots); }
    BasicString* address() const { return _address; }
    float angle() const { return _angle; }
    BasicString* date() const { return _date; }
    BasicString* id() const { return _id; }
    BasicString* imgPath() const { return _imgPath; }
    float photoX() const { return _photoX; }
    float photoY() const { return _photoY; }
    BasicString* streetName() const { return _streetName; }
    BasicString* streetNo() const { return _streetNo; }
    BasicString* streetType() const { return _streetType; }
    BasicString* version() const { return _version; }

protected:
    ~StrevioStreet() override;

private:
    BasicString* _address = nullptr;
    float _angle = 0;
    int32_t _cnt = 0;
    BasicString* _date = nullptr;
    BasicString* _id = nullptr;
    BasicString* _imgPath = nullptr;
    float _photoX = 0, _photoY = 0;
    BasicString* _streetName = nullptr;
    BasicString* _streetNo = nullptr;
    BasicString* _streetType = nullptr;
    BasicString* _version = nullptr;
    // The destructor releases the entries, so whoever adds a spot must leave one reference with
    // this vector.
    std::vector<BaseObject*> _spots; // StrevioSpot, owned
};

class StrevioAreaResult : public ResultBase {
    KIVO_RUNTIME_INFO(StrevioAreaResult)
    friend struct AnswerSchemaAccess;

public:
    StrevioAreaResult() = default;
    // No list: null, never an empty view.
    ResultListView* list() override { return nullptr; }
    // Hands out the raw byte, not a bool: test it for non-zero and do not compare it with 1. It
    // stays 0 until the answer is filled.
    uint8_t isAvailable() const { return _isAvailable; }

protected:
    // The class adds a single byte and no references, so there is nothing to release here.
    ~StrevioAreaResult() override = default;

private:
    uint8_t _isAvailable = 0;
};

// Despite the name, its entries are named points and not StrevioStreet objects; a cast to
// StrevioStreet would fail.
class StrevioStreets : public ResultBase {
    KIVO_RUNTIME_INFO(StrevioStreets)
    friend struct AnswerSchemaAccess;

public:
    StrevioStreets() = default;
    ResultListView* list() override { return streets(); }
    ResultListView* streets() { return ResultListView::create(&_streets); }
    BasicString* imgUrl() const { return _imgUrl; }
    int32_t level() const { return _level; }

protected:
    ~StrevioStreets() override;

private:
    BasicString* _imgUrl = nullptr;
    int32_t _level = 0;
    // Kept as BaseObject pointers because ResultListView takes that kind of vector, so a reader
    // must cast an entry to StrevioPoint before asking for its name or coordinate.
    std::vector<BaseObject*> _streets; // StrevioPointEntry, owned
};
