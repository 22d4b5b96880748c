// NURBS curves of the plane on Open CASCADE: the plane's tools for the shared body
// (ge_nurb_occt.h) and the constructors that only the plane's curves have.
#include "ge_occt2d.h"
#include "ge_nurb_occt.h"
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2dConvert.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>

template <> struct OcctNurbTools<OcctPlane>
{
    typedef Geom2dAPI_Interpolate Interpolate;
    typedef TColgp_HArray1OfPnt2d HPoints;
    static Handle(Geom2d_BSplineCurve) toBSpline(const Handle(Geom2d_Curve) & c)
    {
        return Geom2dConvert::CurveToBSplineCurve(c);
    }
    static bool makeCurve(const AcGeCurve2d& curve, OcctCurve2d& out)
    {
        return makeOcctCurve2d(curve, out);
    }
};

template class AcGeNurbCurveT<AcGeNurbCurve2d, AcGeDim2d>;

AcGeNurbCurve2d::AcGeNurbCurve2d(const AcGePoint2dArray& fitPoints, const AcGeTol& fitTolerance)
{
    interpolate(fitPoints, fitTolerance, [](Geom2dAPI_Interpolate&) {});
}

AcGeNurbCurve2d::AcGeNurbCurve2d(const AcGeEllipArc2d& ellipse)
{
    setConic(ellipse);
}

AcGeNurbCurve2d::AcGeNurbCurve2d(const AcGeLineSeg2d& lineSeg)
{
    setLine(lineSeg.startPoint(), lineSeg.endPoint());
}
