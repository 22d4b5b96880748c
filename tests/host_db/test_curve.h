// A small curve class for the database and editor tests: a polyline through
// given points whose parameter is the segment index. It counts its live
// objects so tests can see who deletes what.
#pragma once
#include <atomic>
#include <vector>

#include "arx.h"

class TestCurve : public AcDbCurve
{
public:
    ACRX_DECLARE_MEMBERS(TestCurve);
    TestCurve() { ++s_Live; }
    TestCurve(std::vector<AcGePoint3d> pts) : m_Pts(std::move(pts)) { ++s_Live; }
    TestCurve(const TestCurve& other) : AcDbCurve(other), m_Pts(other.m_Pts) { ++s_Live; }
    ~TestCurve() override { --s_Live; }

    AcRxObject* clone() const override { return new TestCurve(*this); }

    Acad::ErrorStatus getStartParam(double& t) const override
    {
        t = 0.0;
        return Acad::eOk;
    }
    Acad::ErrorStatus getEndParam(double& t) const override
    {
        t = m_Pts.size() < 2 ? 0.0 : static_cast<double>(m_Pts.size() - 1);
        return Acad::eOk;
    }
    Acad::ErrorStatus getPointAtParam(double t, AcGePoint3d& p) const override
    {
        double e = 0.0;
        getEndParam(e);
        if (m_Pts.empty() || t < 0.0 || t > e)
            return Acad::eInvalidInput;
        size_t i = static_cast<size_t>(t);
        if (i + 1 >= m_Pts.size())
        {
            p = m_Pts.back();
            return Acad::eOk;
        }
        double f = t - static_cast<double>(i);
        p = m_Pts[i] + (m_Pts[i + 1] - m_Pts[i]) * f;
        return Acad::eOk;
    }
    Acad::ErrorStatus getGeomExtents(AcDbExtents& box) const override
    {
        if (m_Pts.empty())
            return Acad::eInvalidExtents;
        box = AcDbExtents();
        for (const AcGePoint3d& p : m_Pts)
            box.addPoint(p);
        return Acad::eOk;
    }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override
    {
        if (!assertWriteEnabled())
            return Acad::eNotOpenForWrite;
        for (AcGePoint3d& p : m_Pts)
            p.transformBy(m);
        return Acad::eOk;
    }

    const std::vector<AcGePoint3d>& points() const { return m_Pts; }
    static int live() { return s_Live.load(); }

private:
    std::vector<AcGePoint3d> m_Pts;
    static std::atomic<int> s_Live;
};

inline TestCurve* Segment(double x0, double y0, double x1, double y1)
{
    return new TestCurve({AcGePoint3d(x0, y0, 0.0), AcGePoint3d(x1, y1, 0.0)});
}
