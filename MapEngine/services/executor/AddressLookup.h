// The address of a map point, asked synchronously of the map service while the wait cursor shows.
#pragma once

#include "foundation/geo/CoordPoint.h"

class ApiRequestExecutor;
class BasicString;

class AddressLookup {
public:
    AddressLookup() = default;
    // Releases the executor, and with it the last answer.
    ~AddressLookup();
    AddressLookup(const AddressLookup&) = delete;
    AddressLookup& operator=(const AddressLookup&) = delete;

    // The answer's address (owned by the held answer), or null on any failure.
    BasicString* lookup(const CoordPoint& point);

private:
    ApiRequestExecutor* _executor = nullptr;
};

// A new autoreleased copy of the address at a point (callers pass cong), or null.
BasicString* lookupAddressAtPoint(const CoordPoint& point);
