// The settings dialog: set-up of its skinned controls, the timer that keeps
// them consistent and rebuilds the private copy, APPLY and DEFAULTS.
#include "ui/settings_dlg.h"

#include <cmath>
#include <cstring>
#include <exception>

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include "arx.h"
#include "services/app_context.h"
#include "services/format_double.h"
#include "services/help.h"
#include "services/message_box.h"
#include "services/message_ids.h"
#include "services/module_info.h"

namespace
{
const UINT kSkinGreyId = 140;
const UINT kSkinOrangeId = 141;
// Edits and the layer name are read into buffers of this size.
const int kTextBufferSize = 260;
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kEditBackColor = RGB(250, 255, 255);

const wchar_t kLayerNameRejects[] = L"<>/\\\":;?*|='";

// A font like `font` with its LOGFONT changed by `change`; NULL when the font
// cannot be read.
template <class Change> HFONT DerivedFont(HFONT font, Change change)
{
    LOGFONTW lf;
    if (!font || GetObjectW(font, sizeof(lf), &lf) != sizeof(lf))
        return NULL;
    change(lf);
    return CreateFontIndirectW(&lf);
}

template <class Handle> void DeleteGdiObject(Handle& object)
{
    if (object)
        DeleteObject(object);
    object = NULL;
}

std::wstring WindowText(HWND hWnd)
{
    wchar_t buffer[kTextBufferSize];
    buffer[0] = 0;
    ::GetWindowTextW(hWnd, buffer, kTextBufferSize);
    return buffer;
}

void SetCaretToEnd(HWND edit)
{
    ::SendMessageW(edit, EM_SETSEL, 0xFFFF, 0xFFFF);
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

bool IsChecked(const CThemedCheckboxCtrl& box)
{
    return box.m_hWnd && ::SendMessageW(box.m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(CThemedCheckboxCtrl& box, bool checked)
{
    if (box.m_hWnd)
        ::SendMessageW(box.m_hWnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Uncheck(CThemedCheckboxCtrl& box)
{
    if (IsChecked(box))
        SetChecked(box, false);
}
} // namespace

std::wstring CleanLayerName(const std::wstring& name)
{
    std::wstring clean;
    clean.reserve(name.size());
    for (wchar_t c : name)
        if (!std::wcschr(kLayerNameRejects, c) || c == 0)
            clean += c;
    return clean;
}

NumberEntry ReadNumberEntry(const std::wstring& text, double lastGood, bool hasUpperLimit)
{
    NumberEntry entry = {0.0, std::wstring(), false};
    bool number = false;
    double value = 0.0;
    try
    {
        value = boost::lexical_cast<double>(text);
        // "nan" and, without an upper limit, "inf" parse but are no usable
        // value: they would be saved and reach the search and the output.
        number = !std::isnan(value) && (hasUpperLimit || !std::isinf(value));
    }
    catch (const boost::bad_lexical_cast&)
    {
        number = false;
    }
    if (number)
    {
        if (hasUpperLimit && value > kMaxCustomTolerance)
        {
            entry.value = kMaxCustomTolerance;
            entry.replacement = FormatDouble(kMaxCustomTolerance);
        }
        else if (value < 0.0)
        {
            entry.value = 0.0;
            entry.replacement = FormatDouble(0.0);
        }
        else
            entry.value = value;
        return entry;
    }
    entry.refocus = true;
    if (text.empty())
        entry.value = 0.0;
    else if (text == L".")
    {
        entry.value = 0.0;
        entry.replacement = L"0.";
    }
    else
    {
        entry.value = lastGood;
        entry.replacement = FormatDouble(lastGood);
    }
    return entry;
}

CSettingsDlg::CSettingsDlg()
    : m_hPanelFrame(NULL), m_PanelSplitX(0), m_hButtonFont(NULL), m_hCaptionFont(NULL),
      m_hEditFont(NULL), m_hSkinGrey(NULL), m_hSkinOrange(NULL), m_pSkinGrey(NULL),
      m_pSkinOrange(NULL), m_Settings()
{
    m_pSkinGrey = new GResource(kSkinGreyId, g_ModuleInstance);
    m_pSkinOrange = new GResource(kSkinOrangeId, g_ModuleInstance);
}

CSettingsDlg::~CSettingsDlg()
{
    delete m_pSkinGrey;
    delete m_pSkinOrange;
    DeleteGdiObject(m_hSkinGrey);
    DeleteGdiObject(m_hSkinOrange);
    DeleteGdiObject(m_hButtonFont);
    DeleteGdiObject(m_hCaptionFont);
    DeleteGdiObject(m_hEditFont);
}

LRESULT CSettingsDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    OutputDebugStringW(L"\nWM_DESTROY");
    KillTimer(kSettingsTimerId);
    DeleteGdiObject(m_hButtonFont);
    bHandled = FALSE;
    return 0;
}

LRESULT CSettingsDlg::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    OutputDebugStringW(L"--OnClose---");
    bHandled = FALSE;
    return 0;
}

LRESULT CSettingsDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC hdc = reinterpret_cast<HDC>(wParam);
    RECT client;
    GetClientRect(&client);
    RECT left = client;
    left.right = m_PanelSplitX;
    FillRect(hdc, &left, g_LightBackBrush);
    RECT right = client;
    right.left = m_PanelSplitX;
    FillRect(hdc, &right, g_DarkBackBrush);
    return 1;
}

LRESULT CSettingsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    CenterWindow(adsw_acadMainWnd());

    HFONT dialogFont = GetFont();
    DeleteGdiObject(m_hButtonFont);
    DeleteGdiObject(m_hCaptionFont);
    DeleteGdiObject(m_hEditFont);
    m_hButtonFont = DerivedFont(dialogFont, [](LOGFONTW& lf) { lf.lfWeight += 700; });
    m_hCaptionFont = DerivedFont(dialogFont, [](LOGFONTW& lf) { lf.lfWeight += 700; });
    m_hEditFont = DerivedFont(dialogFont,
                              [](LOGFONTW& lf)
                              {
                                  lf.lfWeight += 700;
                                  lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight - 5 : lf.lfHeight + 5;
                              });
    DeleteGdiObject(m_hSkinGrey);
    DeleteGdiObject(m_hSkinOrange);
    // An image that did not load gives no bitmap; the buttons then show only
    // their background and text.
    if (m_pSkinGrey->m_pBitmap)
        m_pSkinGrey->m_pBitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &m_hSkinGrey);
    if (m_pSkinOrange->m_pBitmap)
        m_pSkinOrange->m_pBitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &m_hSkinOrange);

    InitButtons();
    SetWindowText(GetAppMessageText(kMsgSettingsCaption).c_str());
    InitChecks();
    InitLabels();
    InitEdits();

    m_hPanelFrame = GetDlgItem(kIdPanelFrame);
    RECT frame = {0, 0, 0, 0};
    if (m_hPanelFrame && ::GetWindowRect(m_hPanelFrame, &frame))
        ::MapWindowPoints(NULL, m_hWnd, reinterpret_cast<LPPOINT>(&frame), 2);
    m_PanelSplitX = frame.right;

    const double tolerance = g_Settings->m_CustomTolerance > kMinCustomTolerance
                                 ? g_Settings->m_CustomTolerance
                                 : kMinCustomTolerance;
    m_ToleranceEdit.SetWindowText(FormatDouble(tolerance).c_str());
    m_WidthEdit.SetWindowText(FormatDouble(g_Settings->m_PolylineWidth).c_str());

    if (m_ColorBtn.SubclassWindow(GetDlgItem(kIdColorButton)))
    {
        if ((m_ColorBtn.GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW)
            m_ColorBtn.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
        m_ColorBtn.m_Color = static_cast<COLORREF>(g_Settings->m_FavoriteColor);
        m_ColorBtn.Invalidate();
    }

    ShowChoices(*g_Settings);
    SetTimer(kSettingsTimerId, kSettingsTimerPeriod);
    return TRUE;
}

void CSettingsDlg::InitButtons()
{
    struct ButtonSetup
    {
        CThemedButtonCtrl* button;
        int id;
        bool orange;
        int textId;
    };
    const ButtonSetup buttons[] = {{&m_ApplyBtn, kIdApply, true, kMsgBtnApply},
                                   {&m_CloseBtn, kIdSettingsClose, false, kMsgBtnClose},
                                   {&m_DefaultsBtn, kIdDefaults, false, kMsgBtnDefaults},
                                   {&m_HelpBtn, kIdSettingsHelp, false, kMsgBtnHelp}};
    for (const ButtonSetup& b : buttons)
        b.button->Dress(m_hWnd, b.id, b.orange ? m_hSkinOrange : m_hSkinGrey, m_hButtonFont,
                        GetAppMessageText(b.textId).c_str());
}

void CSettingsDlg::InitChecks()
{
    struct CheckSetup
    {
        CThemedCheckboxCtrl* box;
        int id;
        int textId;
    };
    const CheckSetup checks[] = {
        {&m_AutoToleranceRadio, kIdAutoTolerance, kMsgOptAutoTolerance},
        {&m_CustomToleranceRadio, kIdCustomTolerance, kMsgOptCustomTolerance},
        {&m_RandomColorRadio, kIdRandomColor, kMsgOptRandomColor},
        {&m_FavoriteColorRadio, kIdFavoriteColor, kMsgOptFavoriteColor},
        {&m_CurrentColorRadio, kIdCurrentColor, kMsgOptCurrentColor},
        {&m_FavoriteLayerRadio, kIdFavoriteLayer, kMsgOptFavoriteLayer},
        {&m_CurrentLayerRadio, kIdCurrentLayer, kMsgOptCurrentLayer},
        {&m_PolylineRadio, kIdPolyline, kMsgOptPolyline},
        {&m_SolidFillRadio, kIdSolidFill, kMsgOptSolidFill},
        {&m_IslandsCheck, kIdIslands, kMsgOptIslands},
        {&m_OptimizeCheck, kIdOptimize, kMsgOptOptimize},
        {&m_GroupsCheck, kIdGroups, kMsgOptGroups},
        {&m_SplineStandardRadio, kIdSplineStandard, kMsgOptSplineStandard},
        {&m_SplineAcceleratedRadio, kIdSplineAccelerated, kMsgOptSplineAccelerated}};
    for (const CheckSetup& c : checks)
    {
        CThemedCheckboxCtrl& box = *c.box;
        if (!box.SubclassWindow(GetDlgItem(c.id)))
            continue;
        box.Init();
        box.m_hOwner = m_hWnd;
        DeleteGdiObject(box.m_hBackground);
        box.SetWindowText(GetAppMessageText(c.textId).c_str());
    }
}

void CSettingsDlg::InitLabels()
{
    struct LabelSetup
    {
        CThemedLabelCtrl* label;
        int id;
        int textId;
        bool caption;
    };
    const LabelSetup labels[] = {{&m_ToleranceCaption, kIdToleranceCaption, kMsgGrpTolerance, true},
                                 {&m_BoundaryCaption, kIdBoundaryCaption, kMsgGrpBoundary, true},
                                 {&m_ColorCaption, kIdColorCaption, kMsgGrpColor, true},
                                 {&m_LayerCaption, kIdLayerCaption, kMsgGrpLayer, true},
                                 {&m_SplineCaption, kIdSplineCaption, kMsgGrpSpline, true},
                                 {&m_WidthLabel, kIdWidthLabel, kMsgLblPolylineWidth, false},
                                 {&m_ColorLabel, kIdColorLabel, kMsgLblColor, false}};
    for (const LabelSetup& l : labels)
    {
        CThemedLabelCtrl& label = *l.label;
        if (!label.SubclassWindow(GetDlgItem(l.id)))
            continue;
        label.Init();
        if (l.caption)
        {
            label.SetFont(m_hCaptionFont, TRUE);
            label.m_TextColor = kBlack;
            label.m_Format = DT_VCENTER;
        }
        label.SetWindowText(GetAppMessageText(l.textId).c_str());
    }
}

void CSettingsDlg::InitEdits()
{
    const HGDIOBJ nullBrush = GetStockObject(NULL_BRUSH);
    for (CEditEx* edit : {&m_ToleranceEdit, &m_WidthEdit, &m_LayerEdit})
    {
        const int id = edit == &m_ToleranceEdit ? kIdToleranceEdit
                       : edit == &m_WidthEdit   ? kIdWidthEdit
                                                : kIdLayerEdit;
        if (!edit->SubclassWindow(GetDlgItem(id)))
            continue;
        edit->m_TextColor = kBlack;
        edit->SetFont(m_hEditFont, TRUE);
        edit->m_BkColor = kEditBackColor;
        if (edit->m_hBkBrush && edit->m_hBkBrush != nullBrush)
            DeleteObject(edit->m_hBkBrush);
        edit->m_hBkBrush = CreateSolidBrush(kEditBackColor);
        edit->Invalidate();
    }
}

void CSettingsDlg::ShowChoices(const CSettingsData& settings)
{
    if (settings.m_ToleranceMode == kToleranceCustom || settings.m_ToleranceMode == kToleranceAuto)
    {
        SetChecked(m_CustomToleranceRadio, settings.m_ToleranceMode == kToleranceCustom);
        SetChecked(m_AutoToleranceRadio, settings.m_ToleranceMode == kToleranceAuto);
    }
    if (settings.m_IslandDetection > 0)
        SetChecked(m_IslandsCheck, true);
    if (settings.m_OptimizeBoundary > 0)
        SetChecked(m_OptimizeCheck, true);
    if (settings.m_GroupPolylines > 0)
        SetChecked(m_GroupsCheck, true);
    if (settings.m_OutputKind == kOutputPolyline || settings.m_OutputKind == kOutputSolidFill)
    {
        SetChecked(m_PolylineRadio, settings.m_OutputKind == kOutputPolyline);
        SetChecked(m_SolidFillRadio, settings.m_OutputKind == kOutputSolidFill);
    }
    if (settings.m_ColorMode <= kColorRandom)
    {
        SetChecked(m_CurrentColorRadio, settings.m_ColorMode == kColorCurrent);
        SetChecked(m_FavoriteColorRadio, settings.m_ColorMode == kColorFavorite);
        SetChecked(m_RandomColorRadio, settings.m_ColorMode == kColorRandom);
    }
    if (settings.m_LayerMode == kLayerCurrent || settings.m_LayerMode == kLayerFavorite)
    {
        const bool favorite = settings.m_LayerMode == kLayerFavorite;
        SetChecked(m_CurrentLayerRadio, !favorite);
        SetChecked(m_FavoriteLayerRadio, favorite);
        m_LayerEdit.EnableWindow(favorite);
    }
    m_LayerEdit.SetWindowText(settings.m_FavoriteLayer.c_str());
    if (settings.m_SplineMode == kSplineStandard || settings.m_SplineMode == kSplineAccelerated)
    {
        SetChecked(m_SplineStandardRadio, settings.m_SplineMode == kSplineStandard);
        SetChecked(m_SplineAcceleratedRadio, settings.m_SplineMode == kSplineAccelerated);
    }
}

LRESULT CSettingsDlg::OnTimerMessage(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    OnTimer(static_cast<UINT_PTR>(wParam));
    return 0;
}

double CSettingsDlg::ReadNumberEdit(CEditEx& edit, double lastGood, bool hasUpperLimit)
{
    const NumberEntry entry = ReadNumberEntry(WindowText(edit.m_hWnd), lastGood, hasUpperLimit);
    if (!entry.replacement.empty())
        edit.SetWindowText(entry.replacement.c_str());
    if (entry.refocus)
    {
        edit.SetFocus();
        SetCaretToEnd(edit.m_hWnd);
    }
    return entry.value;
}

void CSettingsDlg::OnTimer(UINT_PTR id)
{
    if (id != kSettingsTimerId)
        return;

    // Tolerance: automatic wins when both are checked.
    int toleranceMode = 0;
    if (IsChecked(m_AutoToleranceRadio))
    {
        Uncheck(m_CustomToleranceRadio);
        m_ToleranceEdit.EnableWindow(FALSE);
        toleranceMode = kToleranceAuto;
    }
    if (IsChecked(m_CustomToleranceRadio))
    {
        Uncheck(m_AutoToleranceRadio);
        m_ToleranceEdit.EnableWindow(TRUE);
        toleranceMode = kToleranceCustom;
    }

    const bool islands = IsChecked(m_IslandsCheck);
    const bool optimize = IsChecked(m_OptimizeCheck);
    const bool groups = IsChecked(m_GroupsCheck);

    // Output: solid fill wins; groups only make sense for polylines with islands.
    if (IsChecked(m_SolidFillRadio))
    {
        Uncheck(m_PolylineRadio);
        m_WidthEdit.EnableWindow(FALSE);
        m_GroupsCheck.EnableWindow(FALSE);
    }
    if (IsChecked(m_PolylineRadio))
    {
        Uncheck(m_SolidFillRadio);
        m_WidthEdit.EnableWindow(TRUE);
        m_GroupsCheck.EnableWindow(TRUE);
    }
    if (IsChecked(m_IslandsCheck))
    {
        if (IsChecked(m_SolidFillRadio))
            m_GroupsCheck.EnableWindow(FALSE);
        else if (IsChecked(m_PolylineRadio))
            m_GroupsCheck.EnableWindow(TRUE);
    }
    else
        m_GroupsCheck.EnableWindow(FALSE);
    const OutputKind outputKind = IsChecked(m_SolidFillRadio) ? kOutputSolidFill : kOutputPolyline;

    // Colour: current wins over both others, random over favourite.
    ColorMode colorMode = kColorCurrent;
    if (IsChecked(m_CurrentColorRadio))
    {
        Uncheck(m_FavoriteColorRadio);
        Uncheck(m_RandomColorRadio);
        m_ColorBtn.EnableWindow(FALSE);
    }
    if (IsChecked(m_RandomColorRadio))
    {
        colorMode = kColorRandom;
        Uncheck(m_FavoriteColorRadio);
        Uncheck(m_CurrentColorRadio);
        m_ColorBtn.EnableWindow(FALSE);
    }
    if (IsChecked(m_FavoriteColorRadio))
    {
        colorMode = kColorFavorite;
        Uncheck(m_RandomColorRadio);
        Uncheck(m_CurrentColorRadio);
        m_ColorBtn.EnableWindow(TRUE);
    }

    SplineMode splineMode = kSplineStandard;
    if (IsChecked(m_SplineStandardRadio) && IsChecked(m_SplineAcceleratedRadio))
        Uncheck(m_SplineAcceleratedRadio);
    if (IsChecked(m_SplineAcceleratedRadio))
        splineMode = kSplineAccelerated;

    LayerMode layerMode = kLayerCurrent;
    if (IsChecked(m_CurrentLayerRadio))
    {
        Uncheck(m_FavoriteLayerRadio);
        m_LayerEdit.EnableWindow(FALSE);
    }
    if (IsChecked(m_FavoriteLayerRadio))
    {
        layerMode = kLayerFavorite;
        m_LayerEdit.EnableWindow(TRUE);
    }

    const std::wstring typedLayer = WindowText(m_LayerEdit.m_hWnd);
    const std::wstring layer = CleanLayerName(typedLayer);
    if (layer != typedLayer)
    {
        m_LayerEdit.SetWindowText(layer.c_str());
        m_LayerEdit.SetFocus();
        SetCaretToEnd(m_LayerEdit.m_hWnd);
    }

    const double tolerance = ReadNumberEdit(m_ToleranceEdit, m_Settings.m_CustomTolerance, true);
    const double width = ReadNumberEdit(m_WidthEdit, m_Settings.m_PolylineWidth, false);

    m_Settings.m_CustomTolerance = tolerance;
    m_Settings.m_PolylineWidth = width;
    m_Settings.m_ColorMode = colorMode;
    m_Settings.m_LayerMode = layerMode;
    m_Settings.m_FavoriteColor = static_cast<std::int32_t>(m_ColorBtn.m_Color);
    m_Settings.m_FavoriteLayer = layer;
    m_Settings.m_ToleranceMode = static_cast<ToleranceMode>(toleranceMode);
    m_Settings.m_IslandDetection = islands ? 1 : 0;
    m_Settings.m_GroupPolylines = groups ? 1 : 0;
    m_Settings.m_OptimizeBoundary = optimize ? 1 : 0;
    m_Settings.m_OutputKind = outputKind;
    m_Settings.m_SplineMode = splineMode;

    if (m_Settings.IsSameAsCurrent())
        m_ApplyBtn.EnableWindow(FALSE);
    else if (!m_ApplyBtn.IsWindowEnabled())
    {
        m_ApplyBtn.EnableWindow(TRUE);
        if (m_Settings.m_ToleranceMode == kToleranceCustom &&
            g_Settings->m_ToleranceMode != kToleranceCustom)
            ShowInfo(GetAppMessageText(kMsgCustomToleranceWarning));
    }
    m_DefaultsBtn.EnableWindow(!CSettingsData().IsSameAsCurrent());
}

void CSettingsDlg::Save(const CSettingsData& settings)
{
    try
    {
        SaveSettings(g_AppContext, CSettingsData(settings));
    }
    catch (const std::exception& e)
    {
        ShowWarning((boost::wformat(L"The settings cannot be saved to \"%s\" (%s).") %
                     g_AppContext->m_SettingsFilePath %
                     std::wstring(e.what(), e.what() + std::strlen(e.what())))
                        .str());
    }
}

int CSettingsDlg::OnApply()
{
    if (m_Settings.m_CustomTolerance < kMinCustomTolerance)
    {
        m_Settings.m_CustomTolerance = kMinCustomTolerance;
        m_ToleranceEdit.SetWindowText(FormatDouble(kMinCustomTolerance).c_str());
    }
    SetGlobalSettings(m_Settings);
    Save(m_Settings);
    return 0;
}

int CSettingsDlg::OnDefaults()
{
    const CSettingsData defaults;
    SetGlobalSettings(defaults);
    Save(defaults);
    m_WidthEdit.SetWindowText(FormatDouble(defaults.m_PolylineWidth).c_str());
    m_ToleranceEdit.SetWindowText(FormatDouble(defaults.m_CustomTolerance).c_str());
    m_ColorBtn.m_Color = static_cast<COLORREF>(g_Settings->m_FavoriteColor);
    m_ColorBtn.Invalidate();
    SetChecked(m_AutoToleranceRadio, true);
    SetChecked(m_CustomToleranceRadio, false);
    SetChecked(m_IslandsCheck, true);
    SetChecked(m_OptimizeCheck, true);
    SetChecked(m_GroupsCheck, true);
    SetChecked(m_PolylineRadio, true);
    SetChecked(m_SolidFillRadio, false);
    SetChecked(m_FavoriteColorRadio, true);
    SetChecked(m_CurrentColorRadio, false);
    SetChecked(m_RandomColorRadio, false);
    SetChecked(m_FavoriteLayerRadio, true);
    SetChecked(m_CurrentLayerRadio, false);
    SetChecked(m_SplineStandardRadio, true);
    SetChecked(m_SplineAcceleratedRadio, false);
    m_LayerEdit.SetWindowText(g_ProductName.c_str());
    return 0;
}

LRESULT CSettingsDlg::OnCancel(WORD, WORD, HWND, BOOL&)
{
    OutputDebugStringW(L"\n--OnCancel-START--");
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CSettingsDlg::OnCloseButton(WORD, WORD, HWND, BOOL&)
{
    OutputDebugStringW(L"\nCloseBtn Click!");
    SendMessage(WM_CLOSE);
    return 0;
}

LRESULT CSettingsDlg::OnApplyCommand(WORD, WORD, HWND, BOOL&)
{
    return OnApply();
}

LRESULT CSettingsDlg::OnDefaultsCommand(WORD, WORD, HWND, BOOL&)
{
    return OnDefaults();
}

LRESULT CSettingsDlg::OnHelpCommand(WORD, WORD, HWND, BOOL&)
{
    ShowHelp(L"help_index.htm");
    return 0;
}
