// An element's sample tree lives on the heap behind one pointer: an element
// without samples answers the tree's questions as an empty tree does, a
// rebuilt or copied element's samples name values of its own current tree,
// and the box comes from that tree.
#include "engine/curve_adapter.h"
#include "geometry/element.h"
#include "geometry_support.h"

#include <iterator>
#include <memory>
#include <vector>

namespace
{

class SampleTreeHolderTest : public testing::Test
{
protected:
    void SetUp() override { UseMainTolerance(0.01); }

    std::unique_ptr<CQndElement> Build(AcRxObject* object)
    {
        return std::unique_ptr<CQndElement>(new CQndElement(m_Curves.Add(object)));
    }

    // Half an ellipse above its major axis, 4 by 2.
    std::unique_ptr<CQndElement> HalfEllipse()
    {
        return Build(new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                     AcGeVector3d(4, 0, 0), 0.5, 0.0, kPi));
    }

    PreparedCurves m_Curves;
};

// Every sample names, through its any, a value of the element's tree that
// carries the sample's curve point and names the sample back; and the tree
// holds nothing else.
void ExpectCrossLinked(CQndElement& e)
{
    ASSERT_EQ(e.m_Samples.size(), e.m_SampleTree.size());
    size_t found = 0;
    for (SampleDeque::iterator s = e.m_Samples.begin(); s != e.m_Samples.end(); ++s)
    {
        const SampleTree::const_iterator* value =
            boost::any_cast<SampleTree::const_iterator>(&s->second);
        ASSERT_NE(nullptr, value);
        EXPECT_TRUE((*value)->second == s);
        const AcGePoint2d p = e.m_Curve->evalPoint(s->first);
        EXPECT_EQ(p.x, (*value)->first.get<0>());
        EXPECT_EQ(p.y, (*value)->first.get<1>());
        for (SampleTree::const_iterator v = e.m_SampleTree.begin(); v != e.m_SampleTree.end(); ++v)
            if (v == *value)
                ++found;
    }
    EXPECT_EQ(e.m_Samples.size(), found);
}

TEST_F(SampleTreeHolderTest, ElementWithoutSamplesAnswersAsAnEmptyTree)
{
    auto line = Build(MakeLine(0, 0, 10, 0));
    ASSERT_EQ(kLine, line->m_Type);
    EXPECT_TRUE(line->m_SampleTree.empty());
    EXPECT_EQ(0u, line->m_SampleTree.size());
    EXPECT_TRUE(line->m_SampleTree.begin() == line->m_SampleTree.end());
    std::vector<SampleValue> hits;
    EXPECT_EQ(
        0u, line->m_SampleTree.query(bgi::nearest(BoostPoint(5, 5), 1), std::back_inserter(hits)));
    EXPECT_TRUE(hits.empty());
    line->m_SampleTree.clear();
    EXPECT_TRUE(line->m_SampleTree.empty());
    EXPECT_EQ(AcGePoint2d(5, 0), line->GetClosestPoint(AcGePoint2d(5, 5)).first);
}

TEST_F(SampleTreeHolderTest, RebuiltSamplesNameTheirNewTree)
{
    auto e = HalfEllipse();
    ASSERT_EQ(kEllipse, e->m_Type);
    ExpectCrossLinked(*e);
    ASSERT_GT(e->m_SampleTree.size(), 3u);

    const std::set<double> three{0.25 * kPi, 0.5 * kPi, 0.75 * kPi};
    e->BuildSamples(three);
    ASSERT_EQ(3u, e->m_Samples.size());
    ExpectCrossLinked(*e);
    // The tree's box is that of the three points, the apex on top.
    const BoostBox bounds = e->m_SampleTree.bounds();
    const AcGePoint2d left = e->m_Curve->evalPoint(0.75 * kPi);
    const AcGePoint2d right = e->m_Curve->evalPoint(0.25 * kPi);
    EXPECT_EQ(left.x, bounds.min_corner().get<0>());
    EXPECT_EQ(right.x, bounds.max_corner().get<0>());
    EXPECT_NEAR(2.0, bounds.max_corner().get<1>(), 1e-12);
    EXPECT_EQ(right.y, bounds.min_corner().get<1>());
}

TEST_F(SampleTreeHolderTest, CopyOwnsItsTreeAfterTheOriginalIsGone)
{
    auto original = HalfEllipse();
    const size_t count = original->m_Samples.size();
    ASSERT_GT(count, 3u);
    std::unique_ptr<CQndElement> copy(new CQndElement(*original));
    original.reset();
    ASSERT_EQ(count, copy->m_Samples.size());
    ExpectCrossLinked(*copy);
    std::vector<SampleValue> hits;
    ASSERT_EQ(1u, copy->m_SampleTree.query(bgi::nearest(BoostPoint(4.5, 0), 1),
                                           std::back_inserter(hits)));
    EXPECT_TRUE(hits[0].second == copy->m_Samples.begin());
}

} // namespace
