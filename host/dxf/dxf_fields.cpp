#include "dxf/dxf_fields.h"

namespace dxf
{

static Vec Cross(Vec a, Vec b)
{
    return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

static Vec Unit(Vec a)
{
    double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? Vec{a.x / l, a.y / l, a.z / l} : Vec{0, 0, 1};
}

Ocs::Ocs(Vec n)
{
    az = Unit(n);
    // A zero or broken extrusion means the world plane, as readers of the format do.
    if (!(std::isfinite(az.x) && std::isfinite(az.y) && std::isfinite(az.z)))
        az = Vec{0, 0, 1};
    const double limit = 1.0 / 64.0;
    if (std::fabs(az.x) < limit && std::fabs(az.y) < limit)
        ax = Unit(Cross(Vec{0, 1, 0}, az));
    else
        ax = Unit(Cross(Vec{0, 0, 1}, az));
    ay = Unit(Cross(az, ax));
}

} // namespace dxf
