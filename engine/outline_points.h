// Point rows of one outline: the ordered outline points of a loop and the
// vertices of a polyline (the bulge of the following segment in z).
#pragma once
#include "arx.h"

#include <list>
#include <map>

// Outline points in walk order, keys 0, 1, 2, ...; z is 0.
typedef std::map<int, AcGePoint3d> PointMap;
// Polyline vertices: x, y and the bulge in z.
typedef std::list<AcGePoint3d> VertexList;
