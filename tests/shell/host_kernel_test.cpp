// The Windows subset of the host: environment, module names, message boxes,
// GDI bookkeeping, GDI+ start-up, windows, shell and help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "rx/host_text.h"
#include "win/host_windows.h"

namespace
{
std::wstring Expand(const wchar_t* text)
{
    wchar_t buffer[MAX_PATH];
    const DWORD n = ExpandEnvironmentStringsW(text, buffer, MAX_PATH);
    EXPECT_GT(n, 0u);
    return n && n <= MAX_PATH ? std::wstring(buffer) : std::wstring();
}

// Sets or unsets an environment variable for one test and restores it.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        if (old)
            m_Old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_Had)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name, m_Old;
    bool m_Had = false;
};
} // namespace

TEST(EnvironmentTest, ExpandsKnownVariablesAndKeepsUnknownOnes)
{
    ScopedEnv appdata("APPDATA", "/tmp/roaming");
    ScopedEnv other("TOLVANE_TEST_VAR", "x y");
    ScopedEnv missing("TOLVANE_TEST_MISSING", nullptr);
    EXPECT_EQ(L"/tmp/roaming", Expand(L"%APPDATA%"));
    EXPECT_EQ(L"/tmp/roaming/Tolvane", Expand(L"%appdata%/Tolvane"));
    EXPECT_EQ(L"[x y][%TOLVANE_TEST_MISSING%]",
              Expand(L"[%TOLVANE_TEST_VAR%][%TOLVANE_TEST_MISSING%]"));
    EXPECT_EQ(L"100% sure %", Expand(L"100% sure %"));
}

TEST(EnvironmentTest, AppDataFallsBackToTheUsersConfigurationFolder)
{
    ScopedEnv appdata("APPDATA", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(L"/home/someone/.config", Expand(L"%APPDATA%"));
    ScopedEnv xdg2("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(L"/cfg", Expand(L"%APPDATA%"));
}

TEST(EnvironmentTest, SmallBufferGetsTheNeededSizeAndIsNotOverrun)
{
    ScopedEnv appdata("APPDATA", "/a/rather/long/folder/name");
    wchar_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    const DWORD needed = ExpandEnvironmentStringsW(L"%APPDATA%", buffer, 4);
    EXPECT_EQ(std::wcslen(L"/a/rather/long/folder/name") + 1, needed);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(L'#', buffer[i]);
    EXPECT_EQ(0u, ExpandEnvironmentStringsW(nullptr, buffer, 8));
}

TEST(ModuleFileNameTest, ProgramPathAndTruncation)
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    const std::wstring self(path, n);
    EXPECT_EQ(L"shell_host_services_tests", self.substr(self.find_last_of(L'/') + 1));
    EXPECT_EQ(n, GetModuleFileNameW(GetModuleHandleW(nullptr), path, MAX_PATH));

    wchar_t small[5];
    EXPECT_EQ(5u, GetModuleFileNameW(nullptr, small, 5));
    EXPECT_EQ(self.substr(0, 4), std::wstring(small));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

TEST(MessageBoxTest, RecordedWithCaptionOwnerAndAnsweredWithFirstButton)
{
    acHostTakeMessageBoxes();
    HWND owner = acHostMainWindow();
    EXPECT_EQ(IDOK, MessageBoxW(owner, L"two\nlines", L"Tolvane Message", MB_ICONWARNING));
    EXPECT_EQ(IDYES, MessageBoxW(owner, L"q", L"c", MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(IDOK, MessageBoxW(nullptr, nullptr, nullptr, MB_OK));
    const auto boxes = acHostTakeMessageBoxes();
    ASSERT_EQ(3u, boxes.size());
    EXPECT_EQ(L"Tolvane Message", boxes[0].caption);
    EXPECT_EQ(L"two\nlines", boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes[0].type);
    EXPECT_EQ(owner, boxes[0].owner);
    EXPECT_EQ(L"Error", boxes[2].caption);
    EXPECT_TRUE(acHostTakeMessageBoxes().empty());
}

TEST(GdiTest, BrushesAreCountedAndDeletedOnce)
{
    const int before = acHostLiveGdiObjects();
    HBRUSH light = CreateSolidBrush(RGB(220, 231, 231));
    HBRUSH dark = CreateSolidBrush(RGB(210, 221, 221));
    EXPECT_NE(light, dark);
    EXPECT_EQ(before + 2, acHostLiveGdiObjects());
    EXPECT_TRUE(DeleteObject(light));
    EXPECT_FALSE(DeleteObject(light)); // a second delete is refused, not a crash
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_TRUE(DeleteObject(dark));
    EXPECT_EQ(before, acHostLiveGdiObjects());
    EXPECT_EQ(0x00E7E7DCu, RGB(220, 231, 231));
}

TEST(GdiplusTest, EachStartupHasItsOwnToken)
{
    const int before = acHostGdiplusStartups();
    Gdiplus::GdiplusStartupInput input;
    EXPECT_EQ(1u, input.GdiplusVersion);
    ULONG_PTR a = 0, b = 0;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&a, &input, nullptr));
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&b, &input, nullptr));
    EXPECT_NE(a, b);
    EXPECT_EQ(before + 2, acHostGdiplusStartups());
    Gdiplus::GdiplusShutdown(a);
    Gdiplus::GdiplusShutdown(b);
    EXPECT_EQ(before, acHostGdiplusStartups());
    input.GdiplusVersion = 3;
    EXPECT_EQ(Gdiplus::UnsupportedGdiplusVersion, Gdiplus::GdiplusStartup(&a, &input, nullptr));
}

TEST(CommonControlsTest, NeedsTheRightStructureSize)
{
    INITCOMMONCONTROLSEX controls{8, ICC_BAR_CLASSES};
    EXPECT_EQ(8u, sizeof(controls));
    EXPECT_TRUE(InitCommonControlsEx(&controls));
    EXPECT_TRUE(acHostCommonControlClasses() & ICC_BAR_CLASSES);
    INITCOMMONCONTROLSEX wrong{4, ICC_TAB_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&wrong));
    EXPECT_FALSE(acHostCommonControlClasses() & ICC_TAB_CLASSES);
}

TEST(WindowTest, DesktopSizeAndWindowPlacement)
{
    acHostSetDesktopSize(1024, 768);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &r));
    EXPECT_EQ(1024, r.right);
    EXPECT_EQ(768, r.bottom);
    acHostSetDesktopSize(1920, 1080);

    HWND w = acHostCreateWindow(L"test", L"", RECT{0, 0, 10, 10});
    ASSERT_TRUE(SetWindowPos(w, nullptr, 320, 180, 1280, 720, SWP_SHOWWINDOW));
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ((RECT{320, 180, 1600, 900}.right), r.right);
    EXPECT_EQ(320, r.left);
    EXPECT_EQ(180, r.top);
    EXPECT_EQ(900, r.bottom);
    EXPECT_TRUE(w->visible);
    EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 1, 1, 0));
    EXPECT_FALSE(GetWindowRect(nullptr, &r));
}

TEST(ShellServicesTest, OpenIsRecordedAndHelpNeedsAnExistingFile)
{
    acHostTakeOpenedDocuments();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpVerb = L"open";
    info.lpFile = L"https://tolvane.example.org/forum";
    info.nShow = SW_SHOWMAXIMIZED;
    EXPECT_TRUE(ShellExecuteExW(&info));
    info.cbSize = 0;
    EXPECT_FALSE(ShellExecuteExW(&info));

    EXPECT_EQ(nullptr, HtmlHelpW(nullptr, L"/nonexistent/Tolvane-EN.chm::/help_index.htm",
                                 HH_DISPLAY_TOPIC, 0));
    const std::string chm = testing::TempDir() + "tolvane_help_test.chm";
    std::ofstream(chm) << "help";
    const std::wstring target = acHostFromUtf8(chm) + L"::/help_index.htm";
    HWND help = HtmlHelpW(nullptr, target.c_str(), HH_DISPLAY_TOPIC, 0);
    EXPECT_NE(nullptr, help);
    EXPECT_TRUE(IsWindow(help));
    std::remove(chm.c_str());

    const auto opened = acHostTakeOpenedDocuments();
    ASSERT_EQ(2u, opened.size());
    EXPECT_EQ(L"https://tolvane.example.org/forum", opened[0]);
    EXPECT_EQ(target, opened[1]);
}
