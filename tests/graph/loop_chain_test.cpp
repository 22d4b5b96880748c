// The chain of a walk as a container: one step per element and per key, the
// key view in key order and the element view in element id order whatever
// the order of insertion, and the ways a chain hands its steps over.
#include "graph_support.h"

#include "engine/closed_loop.h"

#include <iterator>
#include <vector>

namespace
{
class LoopChainTest : public GraphTest
{
protected:
    // Four lines; their ids ascend in list order.
    LoopChainTest()
    {
        for (int i = 0; i < 4; ++i)
            m_Elements.Line(i, 0, i, 1);
        for (ElementList::const_iterator it = m_Elements.m_List.begin();
             it != m_Elements.m_List.end(); ++it)
        {
            CQndBoundaryNode step;
            step.m_Element = it;
            step.m_NeighbourId = static_cast<int>(m_Steps.size());
            m_Steps.push_back(step);
        }
    }
    int IdOf(const CQndBoundaryNode& step) const { return (*step.m_Element)->m_Id; }

    Elements m_Elements;
    std::vector<CQndBoundaryNode> m_Steps;
};

std::vector<float> Keys(const LoopChain& chain)
{
    std::vector<float> keys;
    for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end(); ++it)
        keys.push_back(it->first);
    return keys;
}

std::vector<int> NeighboursByKey(const LoopChain& chain)
{
    std::vector<int> ids;
    for (LoopChain::right_const_iterator it = chain.right.begin(); it != chain.right.end(); ++it)
        ids.push_back(it->second.m_NeighbourId);
    return ids;
}
} // namespace

TEST_F(LoopChainTest, InsertRefusesASecondStepOfAnElementOrASecondKey)
{
    LoopChain chain;
    EXPECT_TRUE(chain.insert(LoopChain::value_type(m_Steps[2], 5.0f)).second);
    EXPECT_TRUE(chain.insert(LoopChain::value_type(m_Steps[0], 1.0f)).second);
    EXPECT_TRUE(chain.insert(LoopChain::value_type(m_Steps[3], 3.0f)).second);
    // The same element under a new key, and a new element under a used key.
    CQndBoundaryNode again = m_Steps[0];
    again.m_NeighbourId = 99;
    EXPECT_FALSE(chain.insert(LoopChain::value_type(again, 7.0f)).second);
    EXPECT_FALSE(chain.insert(LoopChain::value_type(m_Steps[1], 3.0f)).second);
    ASSERT_EQ(chain.size(), 3u);

    // The key view in key order, whatever the order of insertion.
    EXPECT_EQ(Keys(chain), (std::vector<float>{1.0f, 3.0f, 5.0f}));
    EXPECT_EQ(NeighboursByKey(chain), (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(chain.right.rbegin()->first, 5.0f);
    ASSERT_NE(chain.right.find(3.0f), chain.right.end());
    EXPECT_EQ(chain.right.find(3.0f)->second.m_NeighbourId, 3);
    EXPECT_EQ(chain.right.find(2.0f), chain.right.end());

    // The element view by ascending id, each step with its key.
    std::vector<int> ids;
    std::vector<float> keys;
    for (LoopChain::left_const_iterator it = chain.left.begin(); it != chain.left.end(); ++it)
    {
        ids.push_back(IdOf(it->first));
        keys.push_back(it->second);
    }
    EXPECT_EQ(ids, (std::vector<int>{IdOf(m_Steps[0]), IdOf(m_Steps[2]), IdOf(m_Steps[3])}));
    EXPECT_EQ(keys, (std::vector<float>{1.0f, 5.0f, 3.0f}));
    LoopChain::left_const_iterator found = chain.left.find(m_Steps[2]);
    ASSERT_NE(found, chain.left.end());
    EXPECT_EQ(found->second, 5.0f);
    EXPECT_EQ(chain.left.find(m_Steps[1]), chain.left.end());
}

TEST_F(LoopChainTest, StepsHandedOverLeaveTheSourceEmptyAndUsable)
{
    LoopChain walked;
    for (size_t i = 0; i < m_Steps.size(); ++i)
        walked.Append(m_Steps[i], static_cast<float>(i));

    struct Case
    {
        const char* name;
        void (*handOver)(LoopChain& from, LoopChain& to);
    };
    const Case cases[] = {
        {"take over", [](LoopChain& from, LoopChain& to) { to.TakeStepsOf(from); }},
        {"swap", [](LoopChain& from, LoopChain& to) { to.swap(from); }},
        {"move", [](LoopChain& from, LoopChain& to) { to = std::move(from); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopChain from(walked);
        LoopChain to;
        c.handOver(from, to);
        EXPECT_TRUE(from.empty());
        EXPECT_EQ(NeighboursByKey(to), (std::vector<int>{0, 1, 2, 3}));
        // The element view of the receiving chain reads its own steps.
        EXPECT_EQ(std::distance(to.left.begin(), to.left.end()), 4);
        EXPECT_TRUE(from.insert(LoopChain::value_type(m_Steps[1], 0.0f)).second);
        EXPECT_EQ(from.size(), 1u);
        EXPECT_EQ(to.size(), 4u);
    }

    // A copy, and a chain that its copy outlives, keep their views apart.
    LoopChain* source = new LoopChain(walked);
    LoopChain copy(*source);
    delete source;
    EXPECT_EQ(copy.left.begin()->first.m_NeighbourId, 0);
    EXPECT_EQ(NeighboursByKey(copy), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(LoopChainTest, RemovedStepsLeaveTheOthersInKeyOrder)
{
    LoopChain chain;
    for (size_t i = 0; i < m_Steps.size(); ++i)
        chain.Append(m_Steps[i], static_cast<float>(i));
    chain.RemoveSteps([](size_t i) { return i == 0 || i == 2; });
    EXPECT_EQ(Keys(chain), (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(NeighboursByKey(chain), (std::vector<int>{1, 3}));
    // The removed elements may come back.
    EXPECT_TRUE(chain.insert(LoopChain::value_type(m_Steps[2], 2.0f)).second);
    EXPECT_EQ(NeighboursByKey(chain), (std::vector<int>{1, 2, 3}));
}

// A walked loop holds its steps in an array of their own size: the buffer the
// walk filled stays with the caller for the next walk.
TEST_F(LoopChainTest, LoopTakesItsStepsWithoutTheWalksBuffer)
{
    Elements e;
    e.Polygon({AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1), AcGePoint2d(0, 1)});
    NodeMap nodes = BuildNodeMap(e.m_List);
    LoopChain chain;
    chain.reserve(64);
    bool trimmed = true;
    CQndBoundaryNode start;
    TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
    ASSERT_FALSE(trimmed);
    ASSERT_EQ(chain.size(), 4u);
    const std::vector<std::string> steps = ChainSteps(chain);

    CQndClosedLoop loop(chain);
    EXPECT_TRUE(chain.empty());
    EXPECT_GE(chain.Steps().capacity(), 64u);
    EXPECT_EQ(loop.m_Chain.Steps().capacity(), 4u);
    EXPECT_EQ(ChainSteps(loop.m_Chain), steps);
    EXPECT_DOUBLE_EQ(loop.m_Area, 1.0);
    DestroyNodeMap(nodes);
}
