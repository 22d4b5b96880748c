// The module's folder and file version, for this test program (no version
// information) and for the built plug-in module.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <boost/filesystem.hpp>

#include "rx/host_text.h"
#include "shell/module_entry.h"
#include "services/module_info.h"

namespace
{
std::wstring BinFolder()
{
    return acHostFromUtf8(boost::filesystem::canonical(TOLVANE_BIN_DIR).string()) + L"/";
}

// Points g_ModuleInstance at the built plug-in for one test.
class ModuleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string path = std::string(TOLVANE_BIN_DIR) + "/" + TOLVANE_MODULE_FILE;
        m_Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, m_Handle) << dlerror();
        g_ModuleInstance = static_cast<HINSTANCE>(m_Handle);
    }
    void TearDown() override
    {
        g_ModuleInstance = nullptr;
        if (m_Handle)
            dlclose(m_Handle);
    }
    void* m_Handle = nullptr;
};
} // namespace

TEST(ModuleInfoTest, FolderKeepsTheTrailingSeparator)
{
    g_ModuleInstance = nullptr; // the program itself
    const std::wstring folder = GetModuleFolder();
    EXPECT_EQ(BinFolder(), folder);
    EXPECT_EQ(L'/', folder.back());
}

TEST(ModuleInfoTest, ModuleWithoutVersionInformationAppendsNothing)
{
    g_ModuleInstance = nullptr;
    std::wstring version = L"kept", language = L"kept";
    GetModuleFileVersion(version, language);
    EXPECT_EQ(L"kept", version);
    EXPECT_EQ(L"kept", language);
}

TEST_F(ModuleInstanceTest, PluginModuleHasTheProjectVersion)
{
    std::wstring version, language;
    GetModuleFileVersion(version, language);
    EXPECT_EQ(acHostFromUtf8(TOLVANE_VERSION_STRING), version);
    EXPECT_EQ(L"English (United States)", language);
    // Both outputs are appended to.
    GetModuleFileVersion(version, language);
    EXPECT_EQ(acHostFromUtf8(TOLVANE_VERSION_STRING) + acHostFromUtf8(TOLVANE_VERSION_STRING),
              version);
}

TEST_F(ModuleInstanceTest, PluginModuleFolderIsWhereItWasLoadedFrom)
{
    EXPECT_EQ(BinFolder(), GetModuleFolder());
}

TEST_F(ModuleInstanceTest, PluginExportsTheEntryPointsOnly)
{
    for (const char* name : {"DllMain", "acrxEntryPoint", "acrxGetApiVersion"})
        EXPECT_NE(nullptr, dlsym(m_Handle, name)) << name;
    typedef int (*Version)();
    EXPECT_EQ(ACRX_API_VERSION, reinterpret_cast<Version>(dlsym(m_Handle, "acrxGetApiVersion"))());
    // The plug-in's own code stays inside the module.
    for (const char* name :
         {"RegisterCommands", "_Z16RegisterCommandsv", "g_Settings", "_Z15BoundaryCommandv"})
        EXPECT_EQ(nullptr, dlsym(m_Handle, name)) << name;
}
