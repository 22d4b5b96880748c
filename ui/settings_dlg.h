// The settings dialog: edits a private copy of the user's settings. A 50 ms
// timer keeps the controls consistent, cleans and checks what was typed and
// rebuilds the copy; APPLY makes the copy live and saves it, DEFAULTS makes the
// defaults live and saves them, CLOSE leaves.
#pragma once
#include <string>

#include "services/settings_data.h"
#include "ui/color_button.h"
#include "ui/edit_ex.h"
#include "ui/g_resource.h"
#include "ui/themed_button_ctrl.h"
#include "ui/themed_checkbox_ctrl.h"
#include "ui/themed_label_ctrl.h"
#include "win.h"

// Template and control ids of the settings dialog.
enum SettingsDlgIds
{
    kIddSettingsDlg = 204,
    kIdToleranceEdit = 1010,
    kIdSettingsClose = 1011,
    kIdApply = 1012,
    kIdDefaults = 1013,
    kIdWidthEdit = 1014,
    kIdToleranceCaption = 1015,
    kIdWidthLabel = 1016,
    kIdColorButton = 1017,
    kIdColorLabel = 1018,
    kIdBoundaryCaption = 1019,
    kIdPanelFrame = 1020,
    kIdColorCaption = 1021,
    kIdLayerCaption = 1022,
    kIdLayerEdit = 1023,
    kIdSettingsHelp = 1024,
    kIdSplineCaption = 1025,
    kIdAutoTolerance = 1026,
    kIdCustomTolerance = 1027,
    kIdCurrentColor = 1028,
    kIdIslands = 1029,
    kIdFavoriteColor = 1030,
    kIdPolyline = 1031,
    kIdRandomColor = 1032,
    kIdCurrentLayer = 1033,
    kIdFavoriteLayer = 1034,
    kIdOptimize = 1035,
    kIdGroups = 1036,
    kIdSplineStandard = 1037,
    kIdSolidFill = 1038,
    kIdSplineAccelerated = 1039,
    kIdColumnFrame = 1040
};

const UINT_PTR kSettingsTimerId = 1;
const UINT kSettingsTimerPeriod = 50;
// The largest tolerance the dialog accepts.
const double kMaxCustomTolerance = 100000.0;

// Removes the characters a layer name cannot hold: < > / \ " : ; ? * | = '.
std::wstring CleanLayerName(const std::wstring& name);

// How the dialog reads a number typed into one of its edits.
struct NumberEntry
{
    double value;
    // The text the edit must show instead of what was typed; empty: keep it.
    std::wstring replacement;
    // The edit takes the focus with the caret at the end (text not a number).
    bool refocus;
};
// `lastGood` is the value a text that is not a number falls back to;
// `hasUpperLimit` applies kMaxCustomTolerance.
NumberEntry ReadNumberEntry(const std::wstring& text, double lastGood, bool hasUpperLimit);

class CSettingsDlg : public CDialogImpl<CSettingsDlg>
{
public:
    enum
    {
        IDD = kIddSettingsDlg
    };

    CSettingsDlg();
    virtual ~CSettingsDlg();

    BEGIN_MSG_MAP(CSettingsDlg)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(kIdSettingsClose, OnCloseButton)
    COMMAND_ID_HANDLER(kIdApply, OnApplyCommand)
    COMMAND_ID_HANDLER(kIdDefaults, OnDefaultsCommand)
    COMMAND_ID_HANDLER(kIdSettingsHelp, OnHelpCommand)
    MESSAGE_HANDLER(WM_TIMER, OnTimerMessage)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnEraseBkgnd(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnInitDialog(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnTimerMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnCancel(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnCloseButton(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnApplyCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnDefaultsCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnHelpCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);

    // One tick: the rules between the controls, the typed values, the copy,
    // and the enabling of APPLY and DEFAULTS.
    void OnTimer(UINT_PTR id);
    int OnApply();
    int OnDefaults();

    CThemedButtonCtrl m_ApplyBtn;
    CThemedButtonCtrl m_CloseBtn;
    CThemedButtonCtrl m_DefaultsBtn;
    CThemedButtonCtrl m_HelpBtn;
    CThemedCheckboxCtrl m_SpareCheck; // never attached
    CThemedCheckboxCtrl m_AutoToleranceRadio;
    CThemedCheckboxCtrl m_CustomToleranceRadio;
    CThemedCheckboxCtrl m_CurrentColorRadio;
    CThemedCheckboxCtrl m_RandomColorRadio;
    CThemedCheckboxCtrl m_FavoriteColorRadio;
    CThemedCheckboxCtrl m_PolylineRadio;
    CThemedCheckboxCtrl m_SolidFillRadio;
    CThemedCheckboxCtrl m_CurrentLayerRadio;
    CThemedCheckboxCtrl m_FavoriteLayerRadio;
    CThemedCheckboxCtrl m_IslandsCheck;
    CThemedCheckboxCtrl m_OptimizeCheck;
    CThemedCheckboxCtrl m_GroupsCheck;
    CEditEx m_ToleranceEdit;
    CEditEx m_WidthEdit;
    CEditEx m_LayerEdit;
    HWND m_hPanelFrame;
    int m_PanelSplitX;
    CColorButton m_ColorBtn;
    CThemedLabelCtrl m_ToleranceCaption;
    CThemedLabelCtrl m_SpareLabel; // never attached
    CThemedLabelCtrl m_ColorCaption;
    CThemedLabelCtrl m_BoundaryCaption;
    CThemedLabelCtrl m_LayerCaption;
    CThemedLabelCtrl m_WidthLabel;
    CThemedLabelCtrl m_ColorLabel;
    CThemedLabelCtrl m_SplineCaption;
    CThemedCheckboxCtrl m_SplineStandardRadio;
    CThemedCheckboxCtrl m_SplineAcceleratedRadio;
    HFONT m_hButtonFont;
    HFONT m_hCaptionFont;
    HFONT m_hEditFont;
    HBITMAP m_hSkinGrey;
    HBITMAP m_hSkinOrange;
    GResource* m_pSkinGrey;
    GResource* m_pSkinOrange;
    CSettingsData m_Settings;

private:
    void InitButtons();
    void InitChecks();
    void InitLabels();
    void InitEdits();
    // Radios and check boxes, with the edit they enable, from a record.
    void ShowChoices(const CSettingsData& settings);
    // Reads an edit by the rules of a typed number; rewrites it when needed.
    double ReadNumberEdit(CEditEx& edit, double lastGood, bool hasUpperLimit);
    // Writes the record to the settings file; a file that cannot be written
    // is reported, the live record stays as it is.
    void Save(const CSettingsData& settings);

    CSettingsDlg(const CSettingsDlg&);
    CSettingsDlg& operator=(const CSettingsDlg&);
};
