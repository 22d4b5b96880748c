// The settings dialog in the test process: what it shows from the live
// settings, the rules its timer applies between the controls, the numbers and
// layer names it accepts, APPLY and DEFAULTS with the file they write, the
// colour picked in its colour button, and how it ends.
#include "settings_test_support.h"

#include <cmath>
#include <functional>
#include <map>

#include "services/message_ids.h"
#include "ui/settings_dlg.h"

using namespace settings_test;

namespace
{
// The dialog with a test line while it is modal: "SYSCLOSE" presses the
// close box.
class CProbeSettingsDlg : public CSettingsDlg
{
public:
    BEGIN_MSG_MAP(CProbeSettingsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnProbeInit)
    CHAIN_MSG_MAP(CSettingsDlg)
    END_MSG_MAP()

    LRESULT OnProbeInit(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        const LRESULT result = CSettingsDlg::OnInitDialog(uMsg, wParam, lParam, bHandled);
        acHostSetScriptLineHandler(m_hWnd,
                                   [this](const std::wstring& line)
                                   {
                                       if (line == L"SYSCLOSE")
                                       {
                                           PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
                                           return 1;
                                       }
                                       return 0;
                                   });
        return result;
    }
};

class SettingsDlgTest : public DialogFixture
{
protected:
    void TearDown() override
    {
        Close();
        DialogFixture::TearDown();
    }

    // A modeless showing: the test drives the ticks itself.
    CSettingsDlg& Open()
    {
        Close();
        m_Dialog = NewZeroFilled<CSettingsDlg>();
        EXPECT_NE(nullptr, m_Dialog->Create(acHostMainWindow()));
        m_Dialog->ShowWindow(SW_SHOW);
        acHostTakeMessageBoxes();
        return *m_Dialog;
    }
    void Close()
    {
        if (!m_Dialog)
            return;
        if (m_Dialog->m_hWnd)
            m_Dialog->DestroyWindow();
        DeleteZeroFilled(m_Dialog);
        m_Dialog = nullptr;
    }

    HWND Item(int id) const { return GetDlgItem(m_Dialog->m_hWnd, id); }
    void Tick() { SendMessageW(m_Dialog->m_hWnd, WM_TIMER, kSettingsTimerId, 0); }
    bool Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void SetCheck(int id, bool on)
    {
        SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    void SetText(int id, const std::wstring& text) { SetWindowTextW(Item(id), text.c_str()); }
    std::wstring Text(int id) const { return TextOf(Item(id)); }
    bool FocusWithCaretAtEnd(int id) const
    {
        DWORD start = 0, end = 0;
        SendMessageW(Item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        const DWORD length = static_cast<DWORD>(Text(id).size());
        return GetFocus() == Item(id) && start == length && end == length;
    }
    // Clicks the colour button and runs the popup with these script lines.
    void PickColor(const std::vector<std::wstring>& lines)
    {
        acHostResetDialogScript();
        acHostAppendScriptLines(lines);
        RECT r;
        GetWindowRect(Item(kIdColorButton), &r);
        acHostClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        acHostPumpUntilIdle();
    }

    CSettingsDlg* m_Dialog = nullptr;
};

TEST_F(SettingsDlgTest, ShowsTheLiveSettings)
{
    CSettingsData live;
    live.m_CustomTolerance = 0.00005;
    live.m_ToleranceMode = kToleranceCustom;
    live.m_PolylineWidth = 2.5;
    live.m_ColorMode = kColorRandom;
    live.m_LayerMode = kLayerCurrent;
    live.m_FavoriteLayer = L"Walls";
    live.m_FavoriteColor = RGB(1, 2, 3);
    live.m_SplineMode = kSplineAccelerated;
    live.m_OutputKind = kOutputSolidFill;
    live.m_IslandDetection = 0;
    live.m_OptimizeBoundary = 0;
    live.m_GroupPolylines = 1;
    SetGlobalSettings(live);
    CSettingsDlg& dialog = Open();

    EXPECT_EQ(L"Program Settings", TextOf(dialog.m_hWnd));
    // A tolerance below the saved minimum shows as the minimum.
    EXPECT_EQ(L"0.0001", Text(kIdToleranceEdit));
    EXPECT_EQ(L"2.5", Text(kIdWidthEdit));
    EXPECT_EQ(L"Walls", Text(kIdLayerEdit));
    EXPECT_FALSE(Enabled(kIdLayerEdit));
    const std::map<int, bool> checks = {
        {kIdAutoTolerance, false},  {kIdCustomTolerance, true},  {kIdIslands, false},
        {kIdOptimize, false},       {kIdGroups, true},           {kIdPolyline, false},
        {kIdSolidFill, true},       {kIdCurrentColor, false},    {kIdRandomColor, true},
        {kIdFavoriteColor, false},  {kIdCurrentLayer, true},     {kIdFavoriteLayer, false},
        {kIdSplineStandard, false}, {kIdSplineAccelerated, true}};
    for (const auto& c : checks)
        EXPECT_EQ(c.second, Checked(c.first)) << "control " << c.first;
    EXPECT_EQ(static_cast<COLORREF>(RGB(1, 2, 3)), dialog.m_ColorBtn.m_Color);
    EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW),
              static_cast<DWORD>(GetWindowLongW(Item(kIdColorButton), GWL_STYLE)) & BS_TYPEMASK);

    // The copy holds the shown minimum, which differs from the live value:
    // APPLY comes on, without the warning, since the live mode is custom too.
    Tick();
    EXPECT_EQ(0.0001, dialog.m_Settings.m_CustomTolerance);
    EXPECT_EQ(L"Walls", dialog.m_Settings.m_FavoriteLayer);
    EXPECT_EQ(kColorRandom, dialog.m_Settings.m_ColorMode);
    EXPECT_EQ(kSplineAccelerated, dialog.m_Settings.m_SplineMode);
    EXPECT_TRUE(Enabled(kIdApply));
    EXPECT_TRUE(Enabled(kIdDefaults));
    EXPECT_FALSE(Enabled(kIdColorButton));
    EXPECT_TRUE(acHostTakeMessageBoxes().empty());
}

TEST_F(SettingsDlgTest, TextsComeFromTheTableOfTheHostLanguage)
{
    struct LanguageCase
    {
        unsigned long locale;
        std::map<int, std::wstring> texts;
        std::wstring caption;
    };
    const LanguageCase cases[] = {{1033,
                                   {{kIdApply, L"APPLY"},
                                    {kIdDefaults, L"DEFAULTS"},
                                    {kIdSettingsClose, L"CLOSE"},
                                    {kIdAutoTolerance, L"Use automatic tolerance"},
                                    {kIdToleranceCaption, L"Tolerance Settings"},
                                    {kIdWidthLabel, L"Polyline width"},
                                    {kIdFavoriteLayer, L"Use my favorite layer:"},
                                    {kIdSplineStandard, L"Standard mode (recommended)"}},
                                   L"Program Settings"},
                                  {1049,
                                   {{kIdApply, L"СОХРАН"},
                                    {kIdDefaults, L"СИСТЕМН"},
                                    {kIdSettingsClose, L"ЗАКРЫТЬ"},
                                    {kIdAutoTolerance, L"Автоматический допуск"},
                                    {kIdToleranceCaption, L"Установки Допуска"},
                                    {kIdWidthLabel, L"Толщина полилинии"},
                                    {kIdFavoriteLayer, L"Использовать мой слой:"},
                                    {kIdSplineStandard, L"Стандартный режим (рекомендуется)"}},
                                   L"Настройки программы"}};
    for (const LanguageCase& c : cases)
    {
        Close();
        DeleteZeroFilled(m_Context);
        acHostSetProductLocale(c.locale);
        m_Context = NewZeroFilled<CAppContext>();
        acHostSetProductLocale(1033);
        Open();
        EXPECT_EQ(c.caption, TextOf(m_Dialog->m_hWnd));
        for (const auto& t : c.texts)
            EXPECT_EQ(t.second, Text(t.first)) << "locale " << c.locale << ", control " << t.first;
    }
}

TEST_F(SettingsDlgTest, TimerSettlesEachConflictingPairByItsPrecedence)
{
    struct PairCase
    {
        int winner;
        int loser;
        std::function<bool(const CSettingsData&)> copyFollowsWinner;
    };
    const PairCase cases[] = {
        {kIdAutoTolerance, kIdCustomTolerance,
         [](const CSettingsData& s) { return s.m_ToleranceMode == kToleranceAuto; }},
        {kIdSolidFill, kIdPolyline,
         [](const CSettingsData& s) { return s.m_OutputKind == kOutputSolidFill; }},
        {kIdCurrentColor, kIdRandomColor,
         [](const CSettingsData& s) { return s.m_ColorMode == kColorCurrent; }},
        {kIdCurrentColor, kIdFavoriteColor,
         [](const CSettingsData& s) { return s.m_ColorMode == kColorCurrent; }},
        {kIdRandomColor, kIdFavoriteColor,
         [](const CSettingsData& s) { return s.m_ColorMode == kColorRandom; }},
        {kIdSplineStandard, kIdSplineAccelerated,
         [](const CSettingsData& s) { return s.m_SplineMode == kSplineStandard; }},
        {kIdCurrentLayer, kIdFavoriteLayer,
         [](const CSettingsData& s) { return s.m_LayerMode == kLayerCurrent; }}};
    Open();
    for (const PairCase& c : cases)
    {
        SetCheck(c.winner, true);
        SetCheck(c.loser, true);
        Tick();
        EXPECT_TRUE(Checked(c.winner)) << c.winner << " against " << c.loser;
        EXPECT_FALSE(Checked(c.loser)) << c.winner << " against " << c.loser;
        EXPECT_TRUE(c.copyFollowsWinner(m_Dialog->m_Settings))
            << c.winner << " against " << c.loser;
        // Back to the defaults for the next pair.
        m_Dialog->OnDefaults();
        Tick();
    }

    // The edits and the colour button follow their groups.
    SetCheck(kIdAutoTolerance, false);
    SetCheck(kIdCustomTolerance, true);
    SetCheck(kIdSolidFill, true);
    SetCheck(kIdPolyline, false);
    SetCheck(kIdRandomColor, true);
    SetCheck(kIdFavoriteColor, false);
    SetCheck(kIdCurrentLayer, true);
    SetCheck(kIdFavoriteLayer, false);
    Tick();
    EXPECT_TRUE(Enabled(kIdToleranceEdit));
    EXPECT_FALSE(Enabled(kIdWidthEdit));
    EXPECT_FALSE(Enabled(kIdColorButton));
    EXPECT_FALSE(Enabled(kIdLayerEdit));
    m_Dialog->OnDefaults();
    Tick();
    EXPECT_FALSE(Enabled(kIdToleranceEdit));
    EXPECT_TRUE(Enabled(kIdWidthEdit));
    EXPECT_TRUE(Enabled(kIdColorButton));
    EXPECT_TRUE(Enabled(kIdLayerEdit));
}

TEST_F(SettingsDlgTest, GroupsAreOfferedOnlyForPolylinesWithIslands)
{
    Open();
    for (bool polyline : {true, false})
        for (bool islands : {true, false})
        {
            SetCheck(kIdPolyline, polyline);
            SetCheck(kIdSolidFill, !polyline);
            SetCheck(kIdIslands, islands);
            Tick();
            EXPECT_EQ(polyline && islands, Enabled(kIdGroups))
                << "polyline " << polyline << ", islands " << islands;
        }
    // Disabled, its check still counts and is saved.
    EXPECT_FALSE(Enabled(kIdGroups));
    EXPECT_TRUE(Checked(kIdGroups));
    m_Dialog->OnApply();
    EXPECT_EQ(1, g_Settings->m_GroupPolylines);
    EXPECT_EQ(0, g_Settings->m_IslandDetection);
    EXPECT_EQ(kOutputSolidFill, g_Settings->m_OutputKind);
}

TEST_F(SettingsDlgTest, TypedNumbersAreCheckedAndNothingIsSaved)
{
    struct NumberCase
    {
        int edit;
        std::wstring typed;
        std::wstring shown; // after the tick
        double value;       // in the copy
        bool refocus;       // the edit takes the focus, caret at the end
    };
    const std::wstring longNumber(300, L'9');
    const std::wstring longWord(300, L'x');
    // The last good values are the live ones: 0.001 and 0.1.
    const NumberCase cases[] = {
        {kIdToleranceEdit, L"", L"", 0.0, true},
        {kIdToleranceEdit, L".", L"0.", 0.0, true},
        {kIdToleranceEdit, L"abc", L"0.001", 0.001, true},
        {kIdToleranceEdit, L"-3", L"0", 0.0, false},
        {kIdToleranceEdit, L"1e9", L"100000", 100000.0, false},
        {kIdToleranceEdit, L"200000", L"100000", 100000.0, false},
        {kIdToleranceEdit, L"1e-3", L"1e-3", 0.001, false},
        // Underflows to zero as the conversion reads it; APPLY raises it.
        {kIdToleranceEdit, L"1e-400", L"1e-400", 0.0, false},
        {kIdToleranceEdit, L"1e400", L"0.001", 0.001, true},
        {kIdToleranceEdit, longNumber, L"100000", 100000.0, false},
        {kIdToleranceEdit, longWord, L"0.001", 0.001, true},
        {kIdToleranceEdit, L"nan", L"0.001", 0.001, true},
        {kIdToleranceEdit, L"inf", L"100000", 100000.0, false},
        {kIdWidthEdit, L"", L"", 0.0, true},
        {kIdWidthEdit, L".", L"0.", 0.0, true},
        {kIdWidthEdit, L"abc", L"0.1", 0.1, true},
        {kIdWidthEdit, L"-3", L"0", 0.0, false},
        {kIdWidthEdit, L"1e9", L"1e9", 1e9, false},
        {kIdWidthEdit, L"1e-400", L"1e-400", 0.0, false},
        {kIdWidthEdit, longWord, L"0.1", 0.1, true},
        {kIdWidthEdit, L"nan", L"0.1", 0.1, true},
        {kIdWidthEdit, L"inf", L"0.1", 0.1, true},
    };
    for (const NumberCase& c : cases)
    {
        Open();
        SetCheck(kIdAutoTolerance, false);
        SetCheck(kIdCustomTolerance, true);
        Tick();
        SetFocus(Item(kIdSettingsClose));
        SetText(c.edit, c.typed);
        Tick();
        const std::string label = "control " + std::to_string(c.edit) + ", typed \"" +
                                  std::string(c.typed.begin(), c.typed.end()).substr(0, 20) + "\"";
        EXPECT_EQ(c.shown, Text(c.edit)) << label;
        const double value = c.edit == kIdToleranceEdit ? m_Dialog->m_Settings.m_CustomTolerance
                                                        : m_Dialog->m_Settings.m_PolylineWidth;
        EXPECT_EQ(c.value, value) << label;
        EXPECT_EQ(c.refocus, FocusWithCaretAtEnd(c.edit)) << label;
        EXPECT_TRUE(CSettingsData().IsSameAsCurrent()) << label;
    }
    EXPECT_FALSE(boost::filesystem::exists(boost::filesystem::path(SettingsFile())));
}

TEST_F(SettingsDlgTest, LayerNameLosesEachCharacterALayerCannotHold)
{
    Open();
    const std::wstring rejects = L"<>/\\\":;?*|='";
    ASSERT_EQ(12u, rejects.size());
    for (wchar_t c : rejects)
    {
        SetFocus(Item(kIdSettingsClose));
        SetText(kIdLayerEdit, std::wstring(L"Ro") + c + L"of" + c);
        Tick();
        EXPECT_EQ(L"Roof", Text(kIdLayerEdit)) << "character " << static_cast<int>(c);
        EXPECT_EQ(L"Roof", m_Dialog->m_Settings.m_FavoriteLayer);
        EXPECT_TRUE(FocusWithCaretAtEnd(kIdLayerEdit)) << "character " << static_cast<int>(c);
    }
    // A clean name stays as typed and the focus stays where it is.
    SetFocus(Item(kIdSettingsClose));
    SetText(kIdLayerEdit, L"Roof-2 (new) #3");
    Tick();
    EXPECT_EQ(L"Roof-2 (new) #3", Text(kIdLayerEdit));
    EXPECT_EQ(Item(kIdSettingsClose), GetFocus());
}

TEST_F(SettingsDlgTest, ApplyMakesTheCopyLiveAndSavesIt)
{
    Open();
    Tick();
    EXPECT_FALSE(Enabled(kIdApply));
    EXPECT_FALSE(Enabled(kIdDefaults));

    SetCheck(kIdAutoTolerance, false);
    SetCheck(kIdCustomTolerance, true);
    SetText(kIdToleranceEdit, L"0.5");
    SetCheck(kIdPolyline, false);
    SetCheck(kIdSolidFill, true);
    SetCheck(kIdFavoriteColor, false);
    SetCheck(kIdRandomColor, true);
    Tick();
    Tick();
    EXPECT_TRUE(Enabled(kIdApply));
    // The warning comes once, when APPLY turns on with a newly chosen custom tolerance.
    std::vector<HostMessageBox> boxes = acHostTakeMessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(GetAppMessageText(kMsgCustomToleranceWarning), boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), boxes[0].type & 0xF0);
    EXPECT_FALSE(boost::filesystem::exists(boost::filesystem::path(SettingsFile())));

    m_Dialog->OnApply();
    EXPECT_EQ(0.5, g_Settings->m_CustomTolerance);
    EXPECT_EQ(kToleranceCustom, g_Settings->m_ToleranceMode);
    EXPECT_EQ(kOutputSolidFill, g_Settings->m_OutputKind);
    EXPECT_EQ(kColorRandom, g_Settings->m_ColorMode);
    EXPECT_EQ(
        SettingsBytes().Record(0.5, 0.1, 2, 1, 0x005BADFF, 1, 1, 1, 1, 11, L"Tolvane", 0).bytes(),
        ReadFileBytes(SettingsFile()));
    Tick();
    EXPECT_FALSE(Enabled(kIdApply));
    EXPECT_TRUE(Enabled(kIdDefaults));

    // Back to automatic: APPLY comes on without a warning; custom again, now
    // that the live mode is automatic, warns again.
    SetCheck(kIdCustomTolerance, false);
    SetCheck(kIdAutoTolerance, true);
    Tick();
    m_Dialog->OnApply();
    Tick();
    SetCheck(kIdAutoTolerance, false);
    SetCheck(kIdCustomTolerance, true);
    Tick();
    Tick();
    boxes = acHostTakeMessageBoxes();
    EXPECT_EQ(1u, boxes.size());
}

TEST_F(SettingsDlgTest, ApplyRaisesAToleranceBelowTheMinimum)
{
    const std::vector<std::wstring> typed = {L"", L"0", L"0.00005", L"1e-400"};
    for (const std::wstring& text : typed)
    {
        Open();
        SetCheck(kIdAutoTolerance, false);
        SetCheck(kIdCustomTolerance, true);
        SetText(kIdToleranceEdit, text);
        Tick();
        m_Dialog->OnApply();
        const std::string label(text.begin(), text.end());
        EXPECT_EQ(L"0.0001", Text(kIdToleranceEdit)) << label;
        EXPECT_EQ(0.0001, g_Settings->m_CustomTolerance) << label;
        EXPECT_EQ(SettingsBytes()
                      .Record(0.0001, 0.1, 1, 1, 0x005BADFF, 1, 1, 1, 1, 2, L"Tolvane", 0)
                      .bytes(),
                  ReadFileBytes(SettingsFile()))
            << label;
        Tick();
        EXPECT_FALSE(Enabled(kIdApply)) << label;
        SetGlobalSettings(CSettingsData());
    }
}

TEST_F(SettingsDlgTest, DefaultsRestoreTheRecordTheControlsAndTheFile)
{
    CSettingsData live;
    live.m_ToleranceMode = kToleranceCustom;
    live.m_CustomTolerance = 3;
    live.m_PolylineWidth = 7;
    live.m_ColorMode = kColorCurrent;
    live.m_FavoriteColor = RGB(0, 0, 255);
    live.m_LayerMode = kLayerCurrent;
    live.m_FavoriteLayer = L"Other";
    live.m_OutputKind = kOutputSolidFill;
    live.m_IslandDetection = 0;
    live.m_OptimizeBoundary = 0;
    live.m_GroupPolylines = 0;
    live.m_SplineMode = kSplineAccelerated;
    SetGlobalSettings(live);
    Open();
    Tick();
    EXPECT_TRUE(Enabled(kIdDefaults));

    m_Dialog->OnDefaults();
    EXPECT_TRUE(CSettingsData().IsSameAsCurrent());
    EXPECT_EQ(SettingsBytes().Defaults().bytes(), ReadFileBytes(SettingsFile()));
    EXPECT_EQ(L"0.001", Text(kIdToleranceEdit));
    EXPECT_EQ(L"0.1", Text(kIdWidthEdit));
    EXPECT_EQ(L"Tolvane", Text(kIdLayerEdit));
    EXPECT_EQ(static_cast<COLORREF>(0x005BADFF), m_Dialog->m_ColorBtn.m_Color);
    for (int id : {kIdAutoTolerance, kIdIslands, kIdOptimize, kIdGroups, kIdPolyline,
                   kIdFavoriteColor, kIdFavoriteLayer, kIdSplineStandard})
        EXPECT_TRUE(Checked(id)) << id;
    for (int id : {kIdCustomTolerance, kIdSolidFill, kIdCurrentColor, kIdRandomColor,
                   kIdCurrentLayer, kIdSplineAccelerated})
        EXPECT_FALSE(Checked(id)) << id;
    Tick();
    EXPECT_FALSE(Enabled(kIdApply));
    EXPECT_FALSE(Enabled(kIdDefaults));
    EXPECT_TRUE(CSettingsData().IsSameAsCurrent());
}

TEST_F(SettingsDlgTest, ASaveThatFailsIsReportedAndTheDialogGoesOn)
{
    m_Context->m_SettingsPaths.clear();
    m_Context->m_SettingsPaths.push_back(L"/nonexistent-folder-of-the-test/Tolvane.DAT");
    Open();
    SetText(kIdWidthEdit, L"4");
    Tick();
    m_Dialog->OnApply();
    EXPECT_EQ(4.0, g_Settings->m_PolylineWidth);
    const std::vector<HostMessageBox> boxes = acHostTakeMessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::wstring::npos, boxes[0].text.find(L"cannot be saved"));
    m_Dialog->OnDefaults();
    EXPECT_EQ(1u, acHostTakeMessageBoxes().size());
    Tick();
    EXPECT_FALSE(Enabled(kIdDefaults));
}

TEST_F(SettingsDlgTest, ColourChosenInThePopupReachesTheCopyAndTheFile)
{
    struct PickCase
    {
        std::vector<std::wstring> lines;
        COLORREF color;
    };
    const PickCase cases[] = {
        // Right: nothing -> Automatic -> cell 0; Down: cell 8.
        {{L"KEY RIGHT", L"KEY RIGHT", L"KEY DOWN", L"KEY ENTER"}, RGB(139, 0, 0)},
        {{L"KEY RIGHT", L"KEY ENTER"}, kAutomaticColor},
        {{L"KEY LEFT", L"KEY ENTER", L"COLOR 10 20 30"}, RGB(10, 20, 30)},
    };
    for (const PickCase& c : cases)
    {
        Open();
        Tick();
        PickColor(c.lines);
        EXPECT_FALSE(acHostDialogScriptFailed());
        EXPECT_EQ(c.color, m_Dialog->m_ColorBtn.m_Color);
        Tick();
        EXPECT_EQ(static_cast<int32_t>(c.color), m_Dialog->m_Settings.m_FavoriteColor);
        m_Dialog->OnApply();
        EXPECT_EQ(SettingsBytes()
                      .Record(0.001, 0.1, 1, 1, static_cast<int32_t>(c.color), 10, 1, 1, 1, 2,
                              L"Tolvane", 0)
                      .bytes(),
                  ReadFileBytes(SettingsFile()));
        SetGlobalSettings(CSettingsData());
    }
}

TEST_F(SettingsDlgTest, ModalShowingEndsWithTwoAndSavesOnlyOnApplyOrDefaults)
{
    struct EndCase
    {
        std::vector<std::wstring> lines;
        bool customLive; // the live record differs from the defaults
        bool saved;
    };
    const EndCase cases[] = {{{L"CLOSE"}, false, false},
                             {{L"ESC"}, false, false},
                             {{L"SYSCLOSE"}, false, false},
                             {{L"CHECK Use random color", L"CLOSE"}, false, false},
                             {{L"DEFAULTS", L"CLOSE"}, true, true}};
    for (const EndCase& c : cases)
    {
        boost::system::error_code ignored;
        boost::filesystem::remove(boost::filesystem::path(SettingsFile()), ignored);
        CSettingsData live;
        if (c.customLive)
            live.m_PolylineWidth = 7;
        SetGlobalSettings(live);
        CProbeSettingsDlg* dialog = NewZeroFilled<CProbeSettingsDlg>();
        acHostAppendScriptLines(c.lines);
        const std::string label(c.lines[0].begin(), c.lines[0].end());
        EXPECT_EQ(2, dialog->DoModal(acHostMainWindow())) << label;
        EXPECT_FALSE(acHostDialogScriptFailed()) << label;
        EXPECT_EQ(c.saved, boost::filesystem::exists(boost::filesystem::path(SettingsFile())))
            << label;
        EXPECT_EQ(c.customLive ? CSettingsData().m_PolylineWidth : live.m_PolylineWidth,
                  g_Settings->m_PolylineWidth)
            << label;
        EXPECT_EQ(kColorFavorite, g_Settings->m_ColorMode) << label;
        DeleteZeroFilled(dialog);
        acHostResetDialogScript();
    }
}
} // namespace
