// A linked element asks its drawing curve through the link's reader, and only
// while it is linked: every linked query and the split go to the reader with
// the element's place in the curve list, and a reader that cannot answer
// gives each query its fallback.
#include "geometry/element.h"
#include "geometry/element_split.h"
#include "geometry_support.h"
#include "services/result_codes.h"

#include <memory>
#include <vector>

namespace
{

const double kPi = 3.14159265358979323846;

// Answers every question with values no AcGe curve of the tests has, and
// remembers what it was asked.
class FakeReader final : public CCurveSource
{
public:
    bool answers = true;
    bool closed = false;
    mutable std::vector<CurveList::iterator> asked;
    mutable std::vector<bool> midByLength;
    mutable std::list<double> splitParams;

    bool GetPointAtParam(CurveList::iterator curve, double param, AcGePoint2d& point) const override
    {
        asked.push_back(curve);
        if (answers)
            point.set(100.0 + param, -100.0);
        return answers;
    }
    bool GetParamAtPoint(CurveList::iterator curve, const AcGePoint2d& point,
                         double& param) const override
    {
        asked.push_back(curve);
        if (answers)
            param = point.x + 1000.0;
        return answers;
    }
    bool GetMidPoint(CurveList::iterator curve, bool byLength, AcGePoint2d& point) const override
    {
        asked.push_back(curve);
        midByLength.push_back(byLength);
        if (answers)
            point.set(7.0, 7.0);
        return answers;
    }
    bool GetEndPoints(CurveList::iterator curve, AcGePoint2d& start,
                      AcGePoint2d& end) const override
    {
        asked.push_back(curve);
        if (answers)
        {
            start.set(-5.0, 0.0);
            end.set(5.0, 0.0);
        }
        return answers;
    }
    bool IsClosed(CurveList::iterator curve) const override
    {
        asked.push_back(curve);
        return answers && closed;
    }
    int Split(CurveList::iterator curve, std::list<double>& params, ElementList& out) const override
    {
        asked.push_back(curve);
        splitParams = params;
        if (!answers)
            return kResultNone;
        out.push_back(new CQndElement(AcGePoint2d(1.0, 2.0)));
        return kResultOk;
    }
};

class LinkedElement : public testing::Test
{
protected:
    void SetUp() override
    {
        UseMainTolerance(0.01);
        m_Entry = m_Curves.Add(nullptr);
    }

    // An arc element over the upper half of the unit circle, linked to the reader.
    std::unique_ptr<CQndElement> LinkedArc()
    {
        std::unique_ptr<CQndElement> arc(new CQndElement(
            new AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi, AcGeVector2d::kXAxis, false),
            kArc));
        arc->m_Source = CCurveLink(m_Reader, m_Entry);
        return arc;
    }

    FakeReader m_Reader;
    PreparedCurves m_Curves;
    CurveList::iterator m_Entry;
};

TEST_F(LinkedElement, QueriesGoToTheReaderWithTheElementsEntry)
{
    m_Reader.closed = true; // the half arc itself is open
    std::unique_ptr<CQndElement> arc = LinkedArc();
    ASSERT_TRUE(arc->IsLinked());
    EXPECT_EQ(AcGePoint2d(100.5, -100.0), arc->GetPointAtParam(0.5));
    double param = 0.0;
    ASSERT_TRUE(arc->GetParamAtPoint(AcGePoint2d(3.0, 0.0), param));
    EXPECT_EQ(1003.0, param);
    EXPECT_EQ(AcGePoint2d(7.0, 7.0), arc->GetMidPoint());
    std::deque<AcGePoint2d> ends;
    EXPECT_EQ(kResultOk, arc->GetEndPoints(ends));
    ASSERT_EQ(2u, ends.size());
    EXPECT_EQ(AcGePoint2d(-5.0, 0.0), ends[0]);
    EXPECT_EQ(AcGePoint2d(5.0, 0.0), ends[1]);
    EXPECT_TRUE(arc->IsClosed());
    ASSERT_EQ(5u, m_Reader.asked.size());
    for (CurveList::iterator entry : m_Reader.asked)
        EXPECT_TRUE(entry == m_Entry);
    // An arc's middle is that of its parameters; only a NURBS element's is by length.
    ASSERT_EQ(1u, m_Reader.midByLength.size());
    EXPECT_FALSE(m_Reader.midByLength[0]);

    // Released, the element answers from its own curve and asks nothing more.
    arc->ReleaseSource();
    EXPECT_FALSE(arc->IsLinked());
    EXPECT_TRUE(arc->GetPointAtParam(kPi / 2).isEqualTo(AcGePoint2d(0.0, 1.0)));
    EXPECT_TRUE(arc->GetMidPoint().isEqualTo(AcGePoint2d(0.0, 1.0)));
    EXPECT_FALSE(arc->IsClosed());
    EXPECT_EQ(5u, m_Reader.asked.size());
}

TEST_F(LinkedElement, AReaderThatCannotAnswerGivesTheFallbacks)
{
    m_Reader.answers = false;
    std::unique_ptr<CQndElement> arc = LinkedArc();
    EXPECT_EQ(AcGePoint2d::kOrigin, arc->GetPointAtParam(0.5));
    double param = 42.0;
    EXPECT_FALSE(arc->GetParamAtPoint(AcGePoint2d(1.0, 0.0), param));
    EXPECT_EQ(42.0, param);
    EXPECT_EQ(AcGePoint2d(0.0, 0.0), arc->GetMidPoint());
    std::deque<AcGePoint2d> ends{AcGePoint2d(9, 9)};
    EXPECT_EQ(kResultNone, arc->GetEndPoints(ends));
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(arc->IsClosed());
}

TEST_F(LinkedElement, SplittingALinkedElementSplitsItsDrawingCurve)
{
    std::unique_ptr<CQndElement> arc = LinkedArc();
    std::list<double> params{kPi / 2};
    ElementList pieces;
    EXPECT_EQ(kResultOk, arc->SplitAtParams(params, pieces));
    EXPECT_EQ(std::list<double>{kPi / 2}, m_Reader.splitParams);
    ASSERT_EQ(1u, pieces.size());
    EXPECT_EQ(kPoint, pieces.front()->m_Type);
    for (CQndElement* piece : pieces)
        delete piece;
    pieces.clear();

    m_Reader.answers = false;
    params = {kPi / 3};
    EXPECT_EQ(kResultNone, arc->SplitAtParams(params, pieces));
    EXPECT_TRUE(pieces.empty());
}

} // namespace
