// The cell index of uniform grids and bands over boxes.
#pragma once
#include <cstddef>

// The cell of a coordinate already scaled to cells, held to [0, count): below
// the first cell and not a number go to the first, beyond the last to the
// last. Monotonic, so the cells of a box span those of its corners.
inline size_t ClampedCell(double at, size_t count)
{
    if (!(at > 0.0))
        return 0;
    if (at >= static_cast<double>(count))
        return count - 1;
    return static_cast<size_t>(at);
}
