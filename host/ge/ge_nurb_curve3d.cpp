// NURBS curves of space on Open CASCADE: the tools of space for the shared body
// (ge_nurb_occt.h) and what only the curves of space do (fit points with end tangents,
// planarity, projection).
#include "ge_occt3d.h"
#include "ge_nurb_occt.h"
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Vec.hxx>

template <> struct OcctNurbTools<OcctSpace>
{
    typedef GeomAPI_Interpolate Interpolate;
    typedef TColgp_HArray1OfPnt HPoints;
    static Handle(Geom_BSplineCurve) toBSpline(const Handle(Geom_Curve) & c)
    {
        return GeomConvert::CurveToBSplineCurve(c);
    }
    static bool makeCurve(const AcGeCurve3d& curve, OcctCurve3d& out)
    {
        return makeOcctCurve3d(curve, out);
    }
};

template class AcGeNurbCurveT<AcGeNurbCurve3d, AcGeDim3d>;

AcGeNurbCurve3d::AcGeNurbCurve3d(const AcGePoint3dArray& fitPoints,
                                 const AcGeVector3d& startTangent, const AcGeVector3d& endTangent,
                                 bool startTangentDefined, bool endTangentDefined,
                                 const AcGeTol& fitTolerance)
{
    m_fitPoints = fitPoints;
    interpolate(fitPoints, fitTolerance,
                [&](GeomAPI_Interpolate& interp)
                {
                    if (!startTangentDefined || !endTangentDefined || startTangent.isZeroLength() ||
                        endTangent.isZeroLength())
                        return;
                    // Tangent lengths scale with the chord so that the curve does not overshoot.
                    double chord = 0.0;
                    for (int i = 1; i < fitPoints.length(); ++i)
                        chord += fitPoints[i].distanceTo(fitPoints[i - 1]);
                    AcGeVector3d s = startTangent.normal() * chord, e = endTangent.normal() * chord;
                    interp.Load(gp_Vec(s.x, s.y, s.z), gp_Vec(e.x, e.y, e.z));
                });
}

bool AcGeNurbCurve3d::getFitPointAt(int idx, AcGePoint3d& point) const
{
    if (idx < 0 || idx >= m_fitPoints.length())
        return false;
    point = m_fitPoints[idx];
    return true;
}

bool AcGeNurbCurve3d::isPlanar(AcGePlane& plane, const AcGeTol& tol) const
{
    // The control polygon spans the curve's plane (the curve lies in the hull of its points).
    const int n = m_controlPoints.length();
    if (n == 0)
        return false;
    AcGePoint3d o = m_controlPoints[0];
    AcGeVector3d dir, normal;
    for (int i = 1; i < n && dir.isZeroLength(); ++i)
        if (!m_controlPoints[i].isEqualTo(o, tol))
            dir = m_controlPoints[i] - o;
    if (dir.isZeroLength())
    {
        plane = AcGePlane(o, AcGeVector3d::kZAxis);
        return true;
    }
    double best = 0.0;
    for (int i = 1; i < n; ++i)
    {
        AcGeVector3d c = dir.crossProduct(m_controlPoints[i] - o);
        if (c.length() > best)
        {
            best = c.length();
            normal = c;
        }
    }
    if (best <= tol.equalPoint() * dir.length())
    {
        // Straight: the plane through the line closest to horizontal.
        AcGeVector3d side = AcGeVector3d::kZAxis.crossProduct(dir);
        AcGeVector3d nn = side.isZeroLength() ? dir.perpVector() : dir.crossProduct(side);
        if (nn.z < 0.0)
            nn = -nn;
        plane = AcGePlane(o, nn);
        return true;
    }
    AcGePlane p(o, normal);
    for (int i = 0; i < n; ++i)
        if (!p.isOn(m_controlPoints[i], tol))
            return false;
    plane = p;
    return true;
}

AcGeEntity3d* AcGeNurbCurve3d::orthoProject(const AcGePlane& projectionPlane,
                                            const AcGeTol& tol) const
{
    if (!m_impl)
        return nullptr;
    // Projection is affine, so projecting the control points projects the curve exactly.
    AcGeNurbCurve3d* c = new AcGeNurbCurve3d(*this);
    c->transformBy(AcGeMatrix3d::projection(projectionPlane, projectionPlane.normal()));
    c->m_fitPoints.removeAll();
    if (!c->m_impl)
    {
        delete c;
        return nullptr;
    }
    bool collapsed = true;
    for (int i = 1; i < c->m_controlPoints.length() && collapsed; ++i)
        collapsed = c->m_controlPoints[i].isEqualTo(c->m_controlPoints[0], tol);
    if (collapsed)
    {
        delete c;
        return nullptr;
    }
    return c;
}

AcGeNurbCurve3d::AcGeNurbCurve3d(const AcGeEllipArc3d& ellipse)
{
    setConic(ellipse);
}

AcGeNurbCurve3d::AcGeNurbCurve3d(const AcGeLineSeg3d& lineSeg)
{
    setLine(lineSeg.startPoint(), lineSeg.endPoint());
}
