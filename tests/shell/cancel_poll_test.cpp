// The cancel poll: one flag test every 20 polls in total, a throw of 755.
#include <gtest/gtest.h>

#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "shell_test_support.h"

namespace
{
class CancelPollTest : public ::testing::Test
{
protected:
    void SetUp() override { g_AbortRequested = false; }
    void TearDown() override { g_AbortRequested = false; }
    ScopedAppData m_AppData;
    CAppContext m_Context;
};

// Number of polls until the first throw (0 when none within `limit`).
int PollsUntilThrow(int limit)
{
    for (int i = 1; i <= limit; ++i)
    {
        try
        {
            CancelPoll();
        }
        catch (int code)
        {
            EXPECT_EQ(kCancelCode, code);
            return i;
        }
    }
    return 0;
}
} // namespace

TEST_F(CancelPollTest, SetFlagThrowsOnTheTwentiethPoll)
{
    EXPECT_EQ(20, kCancelPollInterval);
    EXPECT_EQ(755, kCancelCode);
    g_AbortRequested = true;
    EXPECT_EQ(20, PollsUntilThrow(100));
    EXPECT_EQ(0, m_Context.m_StepCounter);
    // The rhythm goes on: the next throw is again 20 polls later.
    EXPECT_EQ(20, PollsUntilThrow(100));
}

TEST_F(CancelPollTest, ClearFlagStillResetsTheCounterEveryTwentyPolls)
{
    for (int i = 1; i <= 45; ++i)
    {
        CancelPoll();
        EXPECT_EQ(i % 20, m_Context.m_StepCounter) << "poll " << i;
    }
}

TEST_F(CancelPollTest, CounterIsSharedByAllLoopsOfTheRun)
{
    // 15 polls in one loop, then the flag is set; a second loop throws after 5 more.
    for (int i = 0; i < 15; ++i)
        CancelPoll();
    g_AbortRequested = true;
    EXPECT_EQ(5, PollsUntilThrow(100));
}

TEST_F(CancelPollTest, FlagSetBetweenTestsIsSeenOnlyAtTheNextTest)
{
    for (int i = 0; i < 20; ++i)
        CancelPoll(); // the test at poll 20 found the flag clear
    g_AbortRequested = true;
    EXPECT_EQ(20, PollsUntilThrow(100));
}
