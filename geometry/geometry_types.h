// Boost.Geometry model types shared by the geometry core and the engine:
// 2-D Cartesian points of doubles; counter-clockwise closed rings whose points
// and inner rings live in double-ended queues; segments and boxes.
#pragma once
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <deque>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

typedef bg::model::point<double, 2, bg::cs::cartesian> BoostPoint;
typedef bg::model::segment<BoostPoint> BoostSegment;
typedef bg::model::box<BoostPoint> BoostBox;
typedef bg::model::ring<BoostPoint, false, true, std::deque> BoostRing;
typedef bg::model::polygon<BoostPoint, false, true, std::deque, std::deque> BoostPolygon;
