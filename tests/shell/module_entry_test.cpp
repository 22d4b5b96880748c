// The module's entry points, called as the host calls them.
#include <gtest/gtest.h>

#include "rx/host_session.h"
#include "shell/module_entry.h"
#include "services/settings_data.h"
#include "win/host_windows.h"

TEST(ModuleEntryTest, ProcessAttachPreparesAndDetachShutsDown)
{
    HINSTANCE self = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x1234));
    const int gdiplusBefore = acHostGdiplusStartups();
    EXPECT_TRUE(DllMain(self, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(self, g_ModuleInstance);
    EXPECT_EQ(gdiplusBefore + 1, acHostGdiplusStartups());
    EXPECT_TRUE(acHostCommonControlClasses() & ICC_BAR_CLASSES);

    // Thread notifications change nothing.
    EXPECT_TRUE(DllMain(self, DLL_THREAD_ATTACH, nullptr));
    EXPECT_TRUE(DllMain(self, DLL_THREAD_DETACH, nullptr));
    EXPECT_EQ(gdiplusBefore + 1, acHostGdiplusStartups());

    EXPECT_TRUE(DllMain(self, DLL_PROCESS_DETACH, nullptr));
    EXPECT_EQ(gdiplusBefore, acHostGdiplusStartups());
    g_ModuleInstance = nullptr;
}

TEST(ModuleEntryTest, InitRegistersBothCommandsAndUnloadRemovesTheGroup)
{
    int appId = 0; // the linker does not know this id; its answers are ignored
    EXPECT_EQ(AcRx::kRetOK, acrxEntryPoint(AcRx::kInitAppMsg, &appId));
    struct Expected
    {
        const wchar_t* typed;
        const wchar_t* global;
        const wchar_t* local;
    } commands[] = {{L"TOLVANE", L"_TOLVANE", L"TOLVANE"}, {L"_tlvn", L"_TLVN", L"TLVN"}};
    for (const Expected& e : commands)
    {
        AcEdCommand* cmd = acedRegCmds->lookupCmd(e.typed);
        ASSERT_NE(nullptr, cmd) << e.typed;
        EXPECT_STREQ(e.global, cmd->globalName());
        EXPECT_STREQ(e.local, cmd->localName());
        EXPECT_STREQ(L"QNDL_TOL_VANE", cmd->groupName());
        EXPECT_EQ(6, cmd->commandFlags());
    }
    EXPECT_EQ(acedRegCmds->lookupCmd(L"TOLVANE")->functionAddr(),
              acedRegCmds->lookupCmd(L"TLVN")->functionAddr());

    for (AcRx::AppMsgCode other : {AcRx::kLoadDwgMsg, AcRx::kQuitMsg, AcRx::kNullMsg})
        EXPECT_EQ(AcRx::kRetOK, acrxEntryPoint(other, &appId));
    EXPECT_NE(nullptr, acedRegCmds->lookupCmd(L"TOLVANE"));

    // The live settings of the last run are freed with the module.
    delete g_Settings;
    g_Settings = new CSettingsData;
    EXPECT_EQ(AcRx::kRetOK, acrxEntryPoint(AcRx::kUnloadAppMsg, &appId));
    EXPECT_EQ(nullptr, g_Settings);
    for (const wchar_t* name : {L"TOLVANE", L"_TOLVANE", L"TLVN", L"_TLVN"})
    {
        EXPECT_EQ(nullptr, acedRegCmds->lookupCmd(name)) << name;
        EXPECT_FALSE(acHostInvokeCommand(name)) << name;
    }
    EXPECT_EQ(ACRX_API_VERSION, acrxGetApiVersion());
}
