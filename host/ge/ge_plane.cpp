// Planes, and the operations of points and vectors that need a plane.
#include "ge/acge.h"

void AcGePlanarEnt::setSystem(const AcGePoint3d& origin, const AcGeVector3d& u,
                              const AcGeVector3d& v)
{
    m_origin = origin;
    AcGeVector3d n = u.crossProduct(v);
    AcGeVector3d a1 = u.normal();
    AcGeVector3d nn = n.normal();
    if (a1.isZeroLength() || nn.isZeroLength() || !std::isfinite(origin.x + origin.y + origin.z))
    {
        m_axis1.set(1, 0, 0);
        m_axis2.set(0, 1, 0);
        m_normal.set(0, 0, 1);
        if (!std::isfinite(origin.x + origin.y + origin.z))
            m_origin = AcGePoint3d();
        return;
    }
    m_normal = nn;
    m_axis1 = a1;
    m_axis2 = nn.crossProduct(a1);
}

void AcGePlanarEnt::setNormalSystem(const AcGePoint3d& origin, const AcGeVector3d& normal)
{
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength())
    {
        setSystem(origin, AcGeVector3d(), AcGeVector3d());
        return;
    }
    AcGeVector3d x = n.perpVector();
    setSystem(origin, x, n.crossProduct(x));
}

AcGeEntity3d& AcGePlanarEnt::transformBy(const AcGeMatrix3d& xfm)
{
    AcGePoint3d o = xfm * m_origin;
    AcGeVector3d u = xfm * m_axis1, v = xfm * m_axis2;
    setSystem(o, u, v);
    return *this;
}

bool AcGePlanarEnt::isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol) const
{
    return line.direction().isPerpendicularTo(m_normal, tol);
}

bool AcGePlanarEnt::intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& pnt,
                                  const AcGeTol& tol) const
{
    AcGeVector3d d = line.direction();
    double dn = d.dotProduct(m_normal);
    if (d.isZeroLength() || std::fabs(dn) <= tol.equalVector())
        return false;
    AcGePoint3d p = line.pointOnLine();
    pnt = p - d * (signedDistanceTo(p) / dn);
    return true;
}

AcGePlane& AcGePlane::set(double a, double b, double c, double d)
{
    AcGeVector3d n(a, b, c);
    double len2 = n.lengthSqrd();
    if (!(len2 > 0.0) || !std::isfinite(len2))
        return set(AcGePoint3d(), AcGeVector3d(0, 0, 1));
    return set(AcGePoint3d() - n * (d / len2), n);
}

AcGeEntity3d& AcGeEntity3d::mirror(const AcGePlane& plane)
{
    return transformBy(AcGeMatrix3d::mirroring(plane));
}

AcGeVector3d::AcGeVector3d(const AcGePlanarEnt& plane, const AcGeVector2d& v)
{
    AcGePoint3d o;
    AcGeVector3d a1, a2;
    plane.getCoordSystem(o, a1, a2);
    *this = a1 * v.x + a2 * v.y;
}

AcGeVector2d AcGeVector3d::convert2d(const AcGePlanarEnt& plane) const
{
    AcGePoint3d o;
    AcGeVector3d a1, a2;
    plane.getCoordSystem(o, a1, a2);
    return AcGeVector2d(dotProduct(a1), dotProduct(a2));
}

AcGePoint3d::AcGePoint3d(const AcGePlanarEnt& plane, const AcGePoint2d& pnt)
{
    *this = plane.evalPoint(pnt);
}

AcGePoint2d AcGePoint3d::convert2d(const AcGePlanarEnt& plane) const
{
    return plane.paramOf(*this);
}

AcGePoint3d& AcGePoint3d::mirror(const AcGePlane& plane)
{
    return *this = *this - plane.normal() * (2.0 * plane.signedDistanceTo(*this));
}

AcGePoint3d AcGePoint3d::project(const AcGePlane& plane, const AcGeVector3d& projectDirection) const
{
    AcGeVector3d d = projectDirection.normal();
    double dn = d.dotProduct(plane.normal());
    if (d.isZeroLength() || std::fabs(dn) < 1e-12)
        return *this;
    return *this - d * (plane.signedDistanceTo(*this) / dn);
}

AcGePoint3d AcGePoint3d::orthoProject(const AcGePlane& plane) const
{
    return plane.closestPointTo(*this);
}
