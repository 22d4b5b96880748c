// Tolerances, entity ids and error codes of the geometry library.
#pragma once

namespace AcGe
{
enum EntityId
{
    kEntity2d,
    kEntity3d,
    kPointEnt2d,
    kPointEnt3d,
    kPosition2d,
    kPosition3d,
    kCurve2d,
    kCurve3d,
    kLinearEnt2d,
    kLinearEnt3d,
    kLine2d,
    kLine3d,
    kLineSeg2d,
    kLineSeg3d,
    kRay2d,
    kRay3d,
    kCircArc2d,
    kCircArc3d,
    kEllipArc2d,
    kEllipArc3d,
    kSplineEnt2d,
    kSplineEnt3d,
    kNurbCurve2d,
    kNurbCurve3d,
    kSurface,
    kPlanarEnt,
    kPlane,
    kCurveCurveInt2d,
    kCurveCurveInt3d
};

enum ErrorCondition
{
    kOk,
    k0This,
    k0Arg1,
    k0Arg2,
    kPerpendicularArg1Arg2,
    kEqualArg1Arg2,
    kEqualArg1Arg3,
    kEqualArg2Arg3,
    kLinearlyDependentArg1Arg2Arg3,
    kArg1TooBig,
    kArg1OnThis,
    kArg1InsideThis,
    kNonCoplanarGeometry,
    kDegenerateGeometry,
    kSingularPoint
};

// How two curves meet at an intersection, seen from one of them.
enum AcGeXConfig
{
    kNotDefined = 1 << 0,
    kUnknown = 1 << 1,
    kLeftRight = 1 << 2,
    kRightLeft = 1 << 3,
    kLeftLeft = 1 << 4,
    kRightRight = 1 << 5,
    kPointLeft = 1 << 6,
    kPointRight = 1 << 7,
    kLeftOverlap = 1 << 8,
    kOverlapLeft = 1 << 9,
    kRightOverlap = 1 << 10,
    kOverlapRight = 1 << 11,
    kOverlapStart = 1 << 12,
    kOverlapEnd = 1 << 13,
    kOverlapOverlap = 1 << 14
};

enum KnotParameterization
{
    kChord = 0,
    kSqrtChord,
    kUniform,
    kCustomParameterization = 15,
    kNotDefinedKnotParam = 16
};

const double kPi = 3.14159265358979323846;
const double kTwoPi = 6.28318530717958647692;
} // namespace AcGe

class AcGeTol
{
public:
    // constexpr so that the global default is ready before any static constructor reads it.
    constexpr AcGeTol() : m_equalPoint(1e-10), m_equalVector(1e-10) {}

    double equalPoint() const { return m_equalPoint; }
    double equalVector() const { return m_equalVector; }
    void setEqualPoint(double val) { m_equalPoint = val; }
    void setEqualVector(double val) { m_equalVector = val; }

private:
    double m_equalPoint;
    double m_equalVector;
};

struct AcGeContext
{
    // The default tolerance of every call that is not given one.
    static AcGeTol gTol;
};
