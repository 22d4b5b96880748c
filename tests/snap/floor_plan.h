// A floor plan of rows x columns square rooms whose walls stop short of every
// corner: each wall is one segment between two neighbouring grid nodes,
// shortened by `gap` at both ends. Shared by the gap tests and benchmarks.
#pragma once
#include "arx.h"

#include <utility>
#include <vector>

typedef std::pair<AcGePoint2d, AcGePoint2d> Wall;

inline std::vector<Wall> FloorPlanWalls(int rows, int columns, double room, double gap)
{
    std::vector<Wall> walls;
    walls.reserve(static_cast<size_t>((rows + 1) * columns + (columns + 1) * rows));
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i < columns; ++i)
            walls.push_back(Wall(AcGePoint2d(i * room + gap, j * room),
                                 AcGePoint2d((i + 1) * room - gap, j * room)));
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j < rows; ++j)
            walls.push_back(Wall(AcGePoint2d(i * room, j * room + gap),
                                 AcGePoint2d(i * room, (j + 1) * room - gap)));
    return walls;
}
