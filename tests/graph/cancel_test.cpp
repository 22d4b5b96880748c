// Cancellation at every poll of the graph code: the code comes out as the int
// kCancelCode, each level frees what it holds, and no loop is left half built.
// Run under AddressSanitizer to see that nothing leaks.
#include "graph_support.h"

namespace
{
class CancelTest : public GraphTest
{
};

// A grid of rooms with curved and collinear pieces, so that every polled
// operation has work: clustering, pairing, pruning, walking, merging.
void BuildWork(Elements& e)
{
    const int n = 5;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j)
        {
            e.Line(i, j, i, j + 1);
            e.Line(j, i, j + 1, i);
        }
    e.Line(0, 0, -1, -1); // dangling
    e.ArcOf(AcGePoint2d(n + 6, 2.5), 1, 0, kPi);
    e.ArcOf(AcGePoint2d(n + 6, 2.5), 1, kPi, 2 * kPi);
    e.Spline({AcGePoint2d(n, n), AcGePoint2d(n + 1, n + 2), AcGePoint2d(n + 2, n + 1),
              AcGePoint2d(n, 0)});
}

struct Outcome
{
    bool cancelled = false;
    size_t loops = 0;
};

// The search's walk, with the chain, map and loops held here so that the
// state each level leaves behind can be looked at.
Outcome RunWithCancelAt(const ElementList& elements, int poll, CAppContext* context)
{
    Outcome outcome;
    NodeMap nodes;
    LoopChain chain;
    LoopList loops;
    g_AbortRequested = true;
    context->m_StepCounter = kCancelPollInterval - poll; // the poll-th poll fires
    try
    {
        nodes = BuildNodeMap(elements);
        while (!nodes.empty())
        {
            CQndBoundaryNode start;
            boost::any nodeRef;
            bool trimmed = false;
            TraceNextLoop(nodes, chain, kWalkFace, trimmed, start);
            if (trimmed)
            {
                nodeRef = chain.right.begin()->second.m_NodeRef;
                chain.clear();
            }
            else if (chain.size() >= 2)
            {
                start = chain.right.find(1.0f)->second;
                nodeRef = start.m_NodeRef;
                loops.push_back(CQndClosedLoop(chain));
            }
            if (nodeRef.empty())
                break;
            RemoveStartEdge(nodes, nodeRef, start);
            CancelPoll();
        }
    }
    catch (int code)
    {
        EXPECT_EQ(code, kCancelCode) << "poll " << poll;
        outcome.cancelled = true;
        EXPECT_TRUE(chain.empty()) << "poll " << poll << ": the walk's chain is freed";
        for (const CQndClosedLoop& loop : loops)
        {
            EXPECT_GT(loop.m_Area, 0.0) << "poll " << poll << ": a half-built loop";
            EXPECT_FALSE(loop.m_Chain.empty()) << "poll " << poll;
        }
    }
    g_AbortRequested = false;
    outcome.loops = loops.size();
    DestroyNodeMap(nodes);
    return outcome;
}
} // namespace

TEST_F(CancelTest, EveryPollEndsTheWalkCleanly)
{
    g_Settings->m_OptimizeBoundary = 1; // the merge polls too
    Elements e;
    BuildWork(e);
    Outcome full = RunWithCancelAt(e.m_List, 1 << 30, m_Context);
    ASSERT_FALSE(full.cancelled);
    ASSERT_EQ(full.loops, 25u + 1u + 1u) << "rooms, circle, the face beside the spline";

    int poll = 1;
    for (;; ++poll)
    {
        Outcome outcome = RunWithCancelAt(e.m_List, poll, m_Context);
        if (!outcome.cancelled)
        {
            EXPECT_EQ(outcome.loops, full.loops);
            break;
        }
        ASSERT_LE(poll, 100000) << "the walk never stops polling";
        if (HasFailure())
            break;
    }
    EXPECT_GT(poll, 200) << "fewer polls than the work should make";
    RecordProperty("polls", poll);
}

TEST_F(CancelTest, BuildAndPruneClearTheMapOnCancel)
{
    Elements e;
    BuildWork(e);
    NodeMap nodes = BuildNodeMap(e.m_List);
    ASSERT_FALSE(nodes.empty());
    for (auto operation : {&PruneDanglingNodes, &DropSelfReferences})
    {
        NodeMap copy = BuildNodeMap(e.m_List);
        g_AbortRequested = true;
        m_Context->m_StepCounter = kCancelPollInterval - 1;
        int code = 0;
        try
        {
            operation(copy);
        }
        catch (int thrown)
        {
            code = thrown;
        }
        g_AbortRequested = false;
        EXPECT_EQ(code, kCancelCode);
        EXPECT_TRUE(copy.empty());
    }
    // Without the flag the counter wraps and nothing happens.
    m_Context->m_StepCounter = kCancelPollInterval - 1;
    size_t before = nodes.size();
    PruneDanglingNodes(nodes);
    EXPECT_EQ(nodes.size(), before);
    EXPECT_LT(m_Context->m_StepCounter, kCancelPollInterval);
}
