// The context of a run: message tables, process-wide values it prepares,
// message boxes and help placement.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "services/app_context.h"
#include "services/help.h"
#include "services/message_box.h"
#include "services/message_table.h"
#include "shell/module_entry.h"
#include "services/result_codes.h"
#include "services/settings_data.h"
#include "shell_test_support.h"
#include "win/host_windows.h"

namespace
{
const int kAllIds[] = {0,    5,    10,   20,   100,  110,  120,  130,  150,  500,  700,  1000, 1002,
                       1004, 1006, 1008, 1040, 1050, 1052, 1054, 1057, 1100, 1105, 1110, 1115, 1120,
                       1122, 1123, 1125, 1130, 1135, 1140, 1155, 1157, 1200, 1205, 1210, 1211, 1212,
                       1213, 1214, 1215, 1216, 1217, 1220, 1221, 1225, 1230, 1240, 1245, 1247, 1250,
                       1251, 1252, 1255, 1257, 1259, 1300, 1310, 1400, 1401, 1405, 1410, 1415, 1420,
                       1425, 1426, 1500, 1501, 1502, 2000, 2001, 2003};

struct TextCase
{
    int id;
    const wchar_t* english;
    const wchar_t* russian;
};

// A sample across the table: prompts with line feeds, captions, buttons, reports.
const TextCase kTexts[] = {
    {0, L"Select objects:", L"Выберите объекты:"},
    {5, L"\nPick internal point:", L"\nУкажите точку:"},
    {10, L"Message", L"Сообщение"},
    {500, L"Tolvane-EN.chm", L"Tolvane-RU.chm"},
    {1040, L"TOLVANE", L"TOLVANE"},
    {1050, L"Tolvane", L"Tolvane"},
    {1054, L"About Program", L"Информация О Программе"},
    {1123, L"BUILD ALL", L"СТРОИТЬ ВСЁ"},
    {1257, L"Standard mode (recommended)", L"Стандартный режим (рекомендуется)"},
    {1300, L"Attention! A part of the selected objects\nplaced on the following locked layers:",
     L"Внимание! Часть выбранных объектов\nрасположена на следующих заблокированных слоях:"},
    {1425, L"The given polyline was alredy created", L"Данная полилиния была создана ранее"},
    {1500, L"Closed area was not found!", L"Невозможно определить замкнутый контур!"},
    {1501,
     L"Be careful working in custom tolerance mode!\nRemember that excessively high values of "
     L"this parameter can dramatically reduce the performance of the program. In most cases, it "
     L"is recommended to use the automatic tolerance mode.",
     L"Будьте осторожны, устанавливая значение допуска вручную!\nПомните, что чрезмерно малые "
     L"величины допуска могут существенно занизить производительность программы.\nВ большинстве "
     L"случаев рекомендуется использовать автоматически вычисляемое значение допуска."},
    {2001, L"Help file was not found!", L"Файл контекстной справки не найден!"},
};

class AppContextTest : public ::testing::Test
{
protected:
    ScopedAppData m_AppData;
};
} // namespace

TEST_F(AppContextTest, LocaleChoosesTheTextSet)
{
    struct LocaleCase
    {
        unsigned long lcid;
        bool russian;
    } locales[] = {{1033, false}, {1049, true}, {2057, false}, {1031, false}};
    for (const LocaleCase& l : locales)
    {
        ScopedLocale locale(l.lcid);
        CAppContext context;
        for (const TextCase& t : kTexts)
            EXPECT_EQ(l.russian ? t.russian : t.english, GetAppMessageText(t.id))
                << "locale " << l.lcid << " id " << t.id;
        EXPECT_EQ(l.russian ? L"Tolvane-RU.chm" : L"Tolvane-EN.chm", g_HelpFileName);
    }
}

TEST_F(AppContextTest, BothSetsHoldEveryIdAndNothingElse)
{
    for (int locale : {1033, 1049})
    {
        std::size_t count = 0;
        const MessageEntry* table = GetMessageTable(locale, count);
        ASSERT_EQ(sizeof(kAllIds) / sizeof(kAllIds[0]), count);
        for (std::size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(kAllIds[i], table[i].id) << "ascending ids, entry " << i;
            EXPECT_NE(0u, std::wcslen(table[i].text)) << table[i].id;
        }
    }
    // Only the product names and the web addresses are the same in both languages.
    std::size_t n = 0;
    const MessageEntry* english = GetMessageTable(1033, n);
    const MessageEntry* russian = GetMessageTable(1049, n);
    const std::set<int> same = {1040, 1050, 2000, 2003};
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(same.count(english[i].id) == 1, std::wstring(english[i].text) == russian[i].text)
            << english[i].id;
}

TEST_F(AppContextTest, MissingIdGivesEmptyTextAndFirstTextStays)
{
    CAppContext context;
    for (int id : {3, -1, 1001, 2002, 99999})
        EXPECT_EQ(L"", GetAppMessageText(id)) << id;
    context.SetMessageText(10, L"Other");
    EXPECT_EQ(L"Message", context.GetMessageText(10));
    context.SetMessageText(3, L"three");
    EXPECT_EQ(L"three", GetAppMessageText(3));
}

TEST_F(AppContextTest, ConstructorPreparesProcessWideValuesAndDestructorFreesBrushes)
{
    const int gdiBefore = acHostLiveGdiObjects();
    g_PlaneTol.setEqualPoint(1e-10);
    g_PlaneTol.setEqualVector(1e-10);
    {
        CAppContext context;
        EXPECT_EQ(&context, g_AppContext);
        EXPECT_EQ(0, context.m_StepCounter);
        EXPECT_DOUBLE_EQ(0.001, g_PlaneTol.equalPoint());
        EXPECT_DOUBLE_EQ(0.001, g_PlaneTol.equalVector());
        EXPECT_EQ(gdiBefore + 2, acHostLiveGdiObjects());
        EXPECT_NE(g_LightBackBrush, g_DarkBackBrush);
        ASSERT_NE(nullptr, g_Settings);
        EXPECT_EQ(L"Tolvane", g_ProductName);
        ASSERT_EQ(1u, context.m_SettingsPaths.size());
        EXPECT_EQ(m_AppData.SettingsFile().string(),
                  boost::filesystem::path(context.m_SettingsPaths.front()).string());
        EXPECT_TRUE(boost::filesystem::is_directory(m_AppData.Dir() / "Tolvane"));
    }
    EXPECT_EQ(gdiBefore, acHostLiveGdiObjects());
}

TEST_F(AppContextTest, SecondRunStartsAfresh)
{
    {
        ScopedLocale russian(1049);
        CAppContext first;
        first.m_StepCounter = 7;
        g_Settings->m_PolylineWidth = 5;
    }
    CAppContext second;
    EXPECT_EQ(0, second.m_StepCounter);
    EXPECT_EQ(L"Tolvane-EN.chm", g_HelpFileName);
    EXPECT_EQ(L"Message", GetAppMessageText(kMsgMessage));
    EXPECT_DOUBLE_EQ(0.1, g_Settings->m_PolylineWidth); // nothing was saved in between
}

TEST_F(AppContextTest, OverlappingContextsShareTheBrushesAndTheNewestLiveOneAnswers)
{
    const int gdiBefore = acHostLiveGdiObjects();
    auto outer = std::make_unique<CAppContext>();
    const HBRUSH light = g_LightBackBrush, dark = g_DarkBackBrush;
    {
        ScopedLocale russian(1049);
        CAppContext inner;
        EXPECT_EQ(&inner, g_AppContext);
        EXPECT_EQ(L"Сообщение", GetAppMessageText(kMsgMessage));
        EXPECT_EQ(gdiBefore + 2, acHostLiveGdiObjects());
    }
    // The inner context's end leaves the outer one answering with its own brushes.
    EXPECT_EQ(outer.get(), g_AppContext);
    EXPECT_EQ(L"Message", GetAppMessageText(kMsgMessage));
    EXPECT_EQ(light, g_LightBackBrush);
    EXPECT_EQ(dark, g_DarkBackBrush);
    EXPECT_EQ(gdiBefore + 2, acHostLiveGdiObjects());

    // Ended out of order: the older one first.
    auto newer = std::make_unique<CAppContext>();
    outer.reset();
    EXPECT_EQ(newer.get(), g_AppContext);
    EXPECT_EQ(light, g_LightBackBrush);
    EXPECT_EQ(gdiBefore + 2, acHostLiveGdiObjects());
    newer.reset();
    EXPECT_EQ(nullptr, g_AppContext);
    EXPECT_EQ(L"", GetAppMessageText(kMsgMessage));
    EXPECT_EQ(gdiBefore, acHostLiveGdiObjects());
}

TEST_F(AppContextTest, SettingsFolderThatCannotBeCreatedIsReportedOnceAndDefaultsApply)
{
    // A file where the folder should be.
    WriteBytes(m_AppData.Dir() / "Tolvane", {1, 2, 3});
    acHostTakeMessageBoxes();
    {
        CAppContext context;
        EXPECT_TRUE(context.m_SettingsPaths.empty());
        EXPECT_TRUE(CSettingsData(*g_Settings).IsSameAsCurrent());
        EXPECT_DOUBLE_EQ(0.1, g_Settings->m_PolylineWidth);
        SaveSettings(&context, *g_Settings); // nothing to write to, nothing thrown
    }
    const auto boxes = acHostTakeMessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::wstring::npos, boxes[0].text.find(L"cannot be created"));
    EXPECT_EQ(3u, boost::filesystem::file_size(m_AppData.Dir() / "Tolvane"));
}

TEST_F(AppContextTest, MissingApplicationDataFolderIsCreatedWithTheSettingsFolder)
{
    const boost::filesystem::path roaming = m_AppData.Dir() / "not" / "yet";
    setenv("APPDATA", roaming.string().c_str(), 1);
    acHostTakeMessageBoxes();
    {
        CAppContext context;
        SaveSettings(&context, *g_Settings);
    }
    EXPECT_TRUE(acHostTakeMessageBoxes().empty());
    EXPECT_TRUE(boost::filesystem::is_regular_file(roaming / "Tolvane" /
                                                   m_AppData.SettingsFile().filename()));
}

TEST_F(AppContextTest, MessageBoxesCarryTheCaptionAndIcon)
{
    struct LocaleCase
    {
        unsigned long lcid;
        const wchar_t* caption;
    } locales[] = {{1033, L"Tolvane Message"}, {1049, L"Tolvane Сообщение"}};
    for (const LocaleCase& l : locales)
    {
        ScopedLocale locale(l.lcid);
        CAppContext context;
        acHostTakeMessageBoxes();
        ShowWarning(L"warned");
        ShowInfo(L"informed");
        ShowWarningById(kMsgNoClosedArea);
        ShowDebugWarning(L"never shown");
        const auto boxes = acHostTakeMessageBoxes();
        ASSERT_EQ(3u, boxes.size());
        for (const auto& box : boxes)
        {
            EXPECT_EQ(l.caption, box.caption);
            EXPECT_EQ(adsw_acadMainWnd(), box.owner);
        }
        EXPECT_EQ(L"warned", boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes[0].type);
        EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), boxes[1].type);
        EXPECT_EQ(GetAppMessageText(kMsgNoClosedArea), boxes[2].text);
    }
}

TEST_F(AppContextTest, HelpWindowIsCentredOnTheDesktop)
{
    CAppContext context;
    // The help file lies beside the module (this test program here).
    const boost::filesystem::path chm = boost::filesystem::path(TOLVANE_BIN_DIR) / "Tolvane-EN.chm";
    const bool created = !boost::filesystem::exists(chm);
    if (created)
        WriteBytes(chm, {'h'});
    struct DesktopCase
    {
        LONG width, height;
        RECT expected;
    } desktops[] = {{1920, 1080, {320, 180, 1600, 900}},
                    {1024, 768, {0, 0, 1024, 768}},
                    {1200, 800, {200, 0, 1000, 800}}};
    for (const DesktopCase& d : desktops)
    {
        acHostSetDesktopSize(d.width, d.height);
        acHostTakeOpenedDocuments();
        EXPECT_EQ(kResultOk, ShowHelp(L"help_index.htm"));
        const auto opened = acHostTakeOpenedDocuments();
        ASSERT_EQ(1u, opened.size());
        EXPECT_EQ(boost::filesystem::path(chm).wstring() + L"::/help_index.htm", opened[0]);
        HWND help = acHostFindWindow(L"HH Parent");
        RECT r{};
        ASSERT_TRUE(GetWindowRect(help, &r));
        EXPECT_EQ(d.expected.left, r.left) << d.width;
        EXPECT_EQ(d.expected.top, r.top) << d.width;
        EXPECT_EQ(d.expected.right, r.right) << d.width;
        EXPECT_EQ(d.expected.bottom, r.bottom) << d.width;
        EXPECT_TRUE(help->visible);
    }
    acHostSetDesktopSize(1920, 1080);
    if (created)
        boost::filesystem::remove(chm);
}

TEST_F(AppContextTest, MissingHelpFileIsReported)
{
    CAppContext context;
    g_HelpFileName = L"no-such-help-file.chm";
    acHostTakeMessageBoxes();
    acHostTakeOpenedDocuments();
    EXPECT_EQ(kResultOk, ShowHelp(L"help_index.htm"));
    const auto boxes = acHostTakeMessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Help file was not found!", boxes[0].text);
    EXPECT_TRUE(acHostTakeOpenedDocuments().empty());
}

TEST_F(AppContextTest, ShellOpenHandsTheAddressToTheShell)
{
    acHostTakeOpenedDocuments();
    EXPECT_EQ(kResultOk, ShellOpen(L"https://tolvane.example.org/contact"));
    const auto opened = acHostTakeOpenedDocuments();
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(L"https://tolvane.example.org/contact", opened[0]);
}
