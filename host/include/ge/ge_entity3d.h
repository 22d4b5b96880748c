// Entities of space: the common base and the planes.
#pragma once
#include "ge_3d.h"

class AcGeLinearEnt3d;

class AcGeEntity3d
{
public:
    constexpr AcGeEntity3d() = default;
    virtual ~AcGeEntity3d() = default;
    virtual AcGe::EntityId type() const = 0;
    virtual bool isKindOf(AcGe::EntityId id) const { return id == AcGe::kEntity3d; }
    // A new entity of the same kind; the caller owns it.
    virtual AcGeEntity3d* copy() const = 0;
    virtual AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) = 0;
    virtual bool isOn(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const = 0;

    AcGeEntity3d& translateBy(const AcGeVector3d& v)
    {
        return transformBy(AcGeMatrix3d::translation(v));
    }
    AcGeEntity3d& rotateBy(double angle, const AcGeVector3d& vec,
                           const AcGePoint3d& wrtPoint = AcGePoint3d())
    {
        return transformBy(AcGeMatrix3d::rotation(angle, vec, wrtPoint));
    }
    AcGeEntity3d& mirror(const AcGePlane& plane);
    AcGeEntity3d& scaleBy(double factor, const AcGePoint3d& wrtPoint = AcGePoint3d())
    {
        return transformBy(AcGeMatrix3d::scaling(factor, wrtPoint));
    }
};

class AcGeSurface : public AcGeEntity3d
{
public:
    constexpr AcGeSurface() = default;
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kSurface || AcGeEntity3d::isKindOf(id);
    }
};

// A plane with a coordinate system: an origin and two unit axes that are perpendicular to
// each other; the normal is axis 1 x axis 2.
class AcGePlanarEnt : public AcGeSurface
{
public:
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kPlanarEnt || AcGeSurface::isKindOf(id);
    }
    bool isOn(const AcGePoint3d& pnt, const AcGeTol& tol = AcGeContext::gTol) const override
    {
        return std::fabs(signedDistanceTo(pnt)) <= tol.equalPoint();
    }
    AcGePoint3d pointOnPlane() const { return m_origin; }
    AcGeVector3d normal() const { return m_normal; }
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& axis1, AcGeVector3d& axis2) const
    {
        origin = m_origin;
        axis1 = m_axis1;
        axis2 = m_axis2;
    }
    // Distance along the normal, positive on the side the normal points to.
    double signedDistanceTo(const AcGePoint3d& pnt) const
    {
        return (pnt - m_origin).dotProduct(m_normal);
    }
    double distanceTo(const AcGePoint3d& pnt) const { return std::fabs(signedDistanceTo(pnt)); }
    AcGePoint3d closestPointTo(const AcGePoint3d& pnt) const
    {
        return pnt - m_normal * signedDistanceTo(pnt);
    }
    AcGePoint3d evalPoint(const AcGePoint2d& param) const
    {
        return m_origin + m_axis1 * param.x + m_axis2 * param.y;
    }
    AcGePoint2d paramOf(const AcGePoint3d& pnt) const
    {
        AcGeVector3d d = pnt - m_origin;
        return AcGePoint2d(d.dotProduct(m_axis1), d.dotProduct(m_axis2));
    }
    bool isParallelTo(const AcGePlanarEnt& other, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return m_normal.isParallelTo(other.m_normal, tol);
    }
    bool isCoplanarTo(const AcGePlanarEnt& other, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return isParallelTo(other, tol) && isOn(other.m_origin, tol);
    }
    bool isParallelTo(const AcGeLinearEnt3d& line, const AcGeTol& tol = AcGeContext::gTol) const;
    // The point where the line crosses the plane; false when it runs parallel to it.
    bool intersectWith(const AcGeLinearEnt3d& line, AcGePoint3d& pnt,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    // a*x + b*y + c*z + d = 0 with (a, b, c) the unit normal.
    void getCoefficients(double& a, double& b, double& c, double& d) const
    {
        a = m_normal.x;
        b = m_normal.y;
        c = m_normal.z;
        d = -m_normal.dotProduct(m_origin.asVector());
    }
    bool isEqualTo(const AcGePlanarEnt& other, const AcGeTol& tol = AcGeContext::gTol) const
    {
        return m_origin.isEqualTo(other.m_origin, tol) && m_axis1.isEqualTo(other.m_axis1, tol) &&
               m_axis2.isEqualTo(other.m_axis2, tol);
    }
    AcGeEntity3d& transformBy(const AcGeMatrix3d& xfm) override;

protected:
    constexpr AcGePlanarEnt() = default;
    // An exact orthonormal system, for constants that must exist before any constructor runs.
    constexpr AcGePlanarEnt(const AcGePoint3d& origin, const AcGeVector3d& axis1,
                            const AcGeVector3d& axis2, const AcGeVector3d& normal)
        : m_origin(origin), m_axis1(axis1), m_axis2(axis2), m_normal(normal)
    {
    }
    // Sets the system from an origin and two independent directions (made orthonormal);
    // degenerate input gives the XY plane through the origin.
    void setSystem(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v);
    // Sets the system from an origin and a normal; the axes follow the arbitrary axis rule.
    void setNormalSystem(const AcGePoint3d& origin, const AcGeVector3d& normal);

    AcGePoint3d m_origin;
    AcGeVector3d m_axis1 = AcGeVector3d(1, 0, 0);
    AcGeVector3d m_axis2 = AcGeVector3d(0, 1, 0);
    AcGeVector3d m_normal = AcGeVector3d(0, 0, 1);
};

class AcGePlane : public AcGePlanarEnt
{
public:
    static const AcGePlane kXYPlane;
    static const AcGePlane kYZPlane;
    static const AcGePlane kZXPlane;

    constexpr AcGePlane() = default;
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) { set(origin, normal); }
    constexpr AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& axis1,
                        const AcGeVector3d& axis2, const AcGeVector3d& normal)
        : AcGePlanarEnt(origin, axis1, axis2, normal)
    {
    }
    // Through three points: origin, with uPnt on the first axis and vPnt towards the second.
    AcGePlane(const AcGePoint3d& uPnt, const AcGePoint3d& origin, const AcGePoint3d& vPnt)
    {
        set(uPnt, origin, vPnt);
    }
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis)
    {
        set(origin, uAxis, vAxis);
    }
    AcGePlane(double a, double b, double c, double d) { set(a, b, c, d); }

    AcGe::EntityId type() const override { return AcGe::kPlane; }
    bool isKindOf(AcGe::EntityId id) const override
    {
        return id == AcGe::kPlane || AcGePlanarEnt::isKindOf(id);
    }
    AcGeEntity3d* copy() const override { return new AcGePlane(*this); }

    AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& normal)
    {
        setNormalSystem(origin, normal);
        return *this;
    }
    AcGePlane& set(const AcGePoint3d& uPnt, const AcGePoint3d& origin, const AcGePoint3d& vPnt)
    {
        setSystem(origin, uPnt - origin, vPnt - origin);
        return *this;
    }
    AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis)
    {
        setSystem(origin, uAxis, vAxis);
        return *this;
    }
    AcGePlane& set(double a, double b, double c, double d);
};
