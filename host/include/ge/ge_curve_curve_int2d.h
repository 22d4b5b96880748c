// Intersections of two curves of the plane. Lines and circular arcs meet by closed forms
// (no allocation, no Open CASCADE); pairs with an ellipse or a NURBS curve go to Open
// CASCADE. A curve against an identical copy of itself gives its self-intersections.
#pragma once
#include "ge_curve2d.h"
#include <vector>

class AcGeCurveCurveInt2d
{
public:
    AcGeCurveCurveInt2d() = default;
    AcGeCurveCurveInt2d(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                        const AcGeTol& tol = AcGeContext::gTol)
    {
        set(curve1, curve2, tol);
    }
    AcGeCurveCurveInt2d(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                        const AcGeInterval& range1, const AcGeInterval& range2,
                        const AcGeTol& tol = AcGeContext::gTol)
    {
        set(curve1, curve2, range1, range2, tol);
    }
    AcGeCurveCurveInt2d(const AcGeCurveCurveInt2d& other);
    AcGeCurveCurveInt2d& operator=(const AcGeCurveCurveInt2d& other);

    // Computes the intersections at once; the curves are only referenced (curve1, curve2).
    AcGeCurveCurveInt2d& set(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                             const AcGeTol& tol = AcGeContext::gTol);
    AcGeCurveCurveInt2d& set(const AcGeCurve2d& curve1, const AcGeCurve2d& curve2,
                             const AcGeInterval& range1, const AcGeInterval& range2,
                             const AcGeTol& tol = AcGeContext::gTol);

    const AcGeCurve2d* curve1() const { return m_curve1; }
    const AcGeCurve2d* curve2() const { return m_curve2; }
    void getIntRanges(AcGeInterval& range1, AcGeInterval& range2) const
    {
        range1 = m_range1;
        range2 = m_range2;
    }
    AcGeTol tolerance() const { return m_tol; }

    // Isolated intersection points, ordered by their parameter on the first curve. Where the
    // curves overlap, the common stretch is an overlap range and adds no point.
    // Inline: the plug-in reads the results of many small pairs through these.
    int numIntPoints() const
    {
        return m_moreHits.empty() ? m_numHits : static_cast<int>(m_moreHits.size());
    }
    AcGePoint2d intPoint(int intNum) const
    {
        const Hit* h = hitAt(intNum);
        return h ? h->point : AcGePoint2d();
    }
    // Out of line: inlined, it makes callers' compilers warn of outputs left unset on a bad index.
    void getIntParams(int intNum, double& param1, double& param2) const;
    bool isTangential(int intNum) const
    {
        const Hit* h = hitAt(intNum);
        return h && h->tangent;
    }
    bool isTransversal(int intNum) const { return !isTangential(intNum); }
    int overlapCount() const
    {
        return m_moreOverlaps.empty() ? m_numOverlaps : static_cast<int>(m_moreOverlaps.size());
    }
    void getOverlapRanges(int overlapNum, AcGeInterval& range1, AcGeInterval& range2) const;
    // Counts the two curves' directions agreeing along an overlap.
    bool overlapDirection(int overlapNum) const;

    struct Hit
    {
        double param1;
        double param2;
        AcGePoint2d point;
        bool tangent;
    };
    struct Overlap
    {
        double lower1, upper1;
        double lower2, upper2;
        bool sameDirection;
    };

private:
    void compute();
    void addHit(double p1, double p2, const AcGePoint2d& pnt, bool tangent, bool swapped);
    void addOverlap(double lo1, double hi1, double lo2, double hi2, bool sameDirection,
                    bool swapped);
    const Hit* hitAt(int intNum) const
    {
        if (intNum < 0 || intNum >= numIntPoints())
            return nullptr;
        return m_moreHits.empty() ? &m_hits[intNum] : &m_moreHits[static_cast<size_t>(intNum)];
    }
    const Overlap* overlapAt(int overlapNum) const
    {
        if (overlapNum < 0 || overlapNum >= overlapCount())
            return nullptr;
        return m_moreOverlaps.empty() ? &m_overlap[overlapNum]
                                      : &m_moreOverlaps[static_cast<size_t>(overlapNum)];
    }

    const AcGeCurve2d* m_curve1 = nullptr;
    const AcGeCurve2d* m_curve2 = nullptr;
    AcGeInterval m_range1;
    AcGeInterval m_range2;
    AcGeTol m_tol;
    // The common cases (at most two points) stay in place; more spill into m_moreHits.
    int m_numHits = 0;
    Hit m_hits[2];
    std::vector<Hit> m_moreHits;
    // Likewise the one overlap of two collinear segments or two arcs of one
    // circle stays in place.
    int m_numOverlaps = 0;
    Overlap m_overlap[1];
    std::vector<Overlap> m_moreOverlaps;

    friend struct CurveIntersector2d;
};
