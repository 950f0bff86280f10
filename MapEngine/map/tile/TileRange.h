// The visible tile range of a viewpoint: first column, first row, end column, end row (ends exclusive).
#pragma once

#include <cstdint>

struct TileRange {
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    int32_t endColumn = 0;
    int32_t endRow = 0;

    bool equals(const TileRange& other) const {
        return firstColumn == other.firstColumn && firstRow == other.firstRow &&
               endColumn == other.endColumn && endRow == other.endRow;
    }
};
