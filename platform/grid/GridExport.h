#pragma once

#include "platform/grid/SheetWriter.h"

#include <stdexcept>

namespace grid {

class Grid;

// The grid holds more rows than the chosen format can.
struct TooManyRows : std::runtime_error {
    explicit TooManyRows(int rows) : std::runtime_error("too many rows"), rows(rows) {}
    int rows;
};

// Sheet rows the export of a grid takes: band captions, titles, every record and group row
// with all groups expanded, and the footer.
int exportRowCount(const Grid &grid);

// Writes the grid's visible columns and every row with all groups expanded; numbers as numbers
// and dates as dates in their display formats. Does not close the writer.
void exportGrid(const Grid &grid, SheetWriter &writer);

} // namespace grid
