// The command stack and the loader of the host's application services.
#include <gtest/gtest.h>

#include "rx/acrx.h"
#include "rx/host_session.h"

namespace
{
int g_Runs = 0;
void CountRun()
{
    ++g_Runs;
}
int g_OtherRuns = 0;
void CountOther()
{
    ++g_OtherRuns;
}

class CommandStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Runs = g_OtherRuns = 0;
        acedRegCmds->removeGroup(L"TEST_GROUP");
        acedRegCmds->removeGroup(L"OTHER_GROUP");
        ASSERT_EQ(Acad::eOk,
                  acedRegCmds->addCommand(L"TEST_GROUP", L"_TOLVANE", L"TOLVANE", 6, CountRun));
        ASSERT_EQ(Acad::eOk,
                  acedRegCmds->addCommand(L"TEST_GROUP", L"_TLVN", L"TLVN", 6, CountRun));
    }
    void TearDown() override
    {
        acedRegCmds->removeGroup(L"TEST_GROUP");
        acedRegCmds->removeGroup(L"OTHER_GROUP");
    }
};
} // namespace

TEST_F(CommandStackTest, TypedNameFindsGlobalOrLocalNameInAnyCase)
{
    for (const wchar_t* typed : {L"TOLVANE", L"_TOLVANE", L"tlvn", L"_Tlvn", L"tolvane"})
    {
        g_Runs = 0;
        EXPECT_TRUE(acHostInvokeCommand(typed)) << typed;
        EXPECT_EQ(1, g_Runs) << typed;
    }
    for (const wchar_t* typed : {L"TOLVAN", L"__TOLVANE", L"", L"TEST_GROUP"})
        EXPECT_FALSE(acHostInvokeCommand(typed)) << typed;
    EXPECT_EQ(0, g_OtherRuns);
}

TEST_F(CommandStackTest, RemoveGroupForgetsOnlyThatGroup)
{
    ASSERT_EQ(Acad::eOk,
              acedRegCmds->addCommand(L"OTHER_GROUP", L"_OTHER", L"OTHER", 0, CountOther));
    EXPECT_EQ(Acad::eOk, acedRegCmds->removeGroup(L"test_group"));
    EXPECT_FALSE(acHostInvokeCommand(L"TOLVANE"));
    EXPECT_FALSE(acHostInvokeCommand(L"_TLVN"));
    EXPECT_EQ(nullptr, acedRegCmds->lookupCmd(L"TLVN"));
    EXPECT_TRUE(acHostInvokeCommand(L"OTHER"));
    EXPECT_EQ(1, g_OtherRuns);
    EXPECT_EQ(Acad::eKeyNotFound, acedRegCmds->removeGroup(L"TEST_GROUP"));
}

TEST_F(CommandStackTest, AddCommandRejectsDuplicatesAndBadInput)
{
    EXPECT_EQ(Acad::eDuplicateKey,
              acedRegCmds->addCommand(L"TEST_GROUP", L"_tolvane", L"X", 0, CountOther));
    EXPECT_EQ(Acad::eInvalidInput, acedRegCmds->addCommand(L"TEST_GROUP", L"_X", L"X", 0, nullptr));
    EXPECT_EQ(Acad::eInvalidInput,
              acedRegCmds->addCommand(L"TEST_GROUP", nullptr, L"X", 0, CountRun));
    AcEdCommand* cmd = acedRegCmds->lookupCmd(L"tlvn");
    ASSERT_NE(nullptr, cmd);
    EXPECT_STREQ(L"_TLVN", cmd->globalName());
    EXPECT_STREQ(L"TEST_GROUP", cmd->groupName());
    EXPECT_EQ(6, cmd->commandFlags());
}

TEST_F(CommandStackTest, CommandWithoutPickfirstFlagClearsPickfirstFirst)
{
    int clears = 0;
    acHostSetPickfirstClearer([&] { ++clears; });
    ASSERT_EQ(Acad::eOk, acedRegCmds->addCommand(L"OTHER_GROUP", L"_PLAIN", L"PLAIN",
                                                 ACRX_CMD_MODAL, CountOther));
    EXPECT_TRUE(acHostInvokeCommand(L"TOLVANE")); // flags 6 keep the pick-first set
    EXPECT_EQ(0, clears);
    EXPECT_TRUE(acHostInvokeCommand(L"PLAIN"));
    EXPECT_EQ(1, clears);
    acHostSetPickfirstClearer(nullptr);
}

TEST(SystemRegistryTest, EntriesNameTheLinkerAndTheCommandStack)
{
    EXPECT_EQ(static_cast<void*>(acrxDynamicLinker), acrxSysRegistryAt(L"DynamicLinker"));
    EXPECT_EQ(static_cast<void*>(acedRegCmds), acrxSysRegistryAt(L"ACAD_REGISTERED_COMMANDS"));
    EXPECT_EQ(nullptr, acrxSysRegistryAt(L"NoSuchEntry"));
    EXPECT_EQ(nullptr, acrxSysRegistryAt(nullptr));
}

TEST(ApplicationLoaderTest, RefusesFilesThatAreNotApplications)
{
    // A shared library without the application exports, and a missing file.
    EXPECT_FALSE(acHostLoadApplication(L"libm.so.6"));
    EXPECT_FALSE(acHostLoadApplication(L"/nonexistent/Tolvane22X64.so"));
    EXPECT_FALSE(acHostUnloadApplication(L"libm.so.6", true));
}

TEST(ProductLocaleTest, AnswersWhatTheHostWasGiven)
{
    EXPECT_EQ(1033u, acrxProductLocale());
    acHostSetProductLocale(1049);
    EXPECT_EQ(1049u, acrxProductLocale());
    acHostSetProductLocale(1033);
}
