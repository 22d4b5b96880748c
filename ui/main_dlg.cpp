// The main dialog: construction, initialisation of each showing, the display
// of the engine state, the commands and the logo's mouse handling.
#include "ui/main_dlg.h"

#include <boost/format.hpp>

#include "arx.h"
#include "engine/div_data.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/help.h"
#include "services/message_ids.h"
#include "services/module_info.h"
#include "services/result_codes.h"
#include "services/zero_filled.h"
#include "ui/about_dlg.h"
#include "ui/settings_dlg.h"

const wchar_t* const kProductPageUrl = L"https://tolvane.example.org/";

namespace
{
const int kIconId = 128;

// "<count> <word>", as the status text shows objects and boundaries.
std::wstring CountText(int count, int wordId)
{
    return (boost::wformat(L"%d %s") % count % GetAppMessageText(wordId)).str();
}

RECT ChildRect(HWND dialog, int id)
{
    RECT r = {0, 0, 0, 0};
    HWND child = GetDlgItem(dialog, id);
    if (child && GetWindowRect(child, &r))
        MapWindowPoints(NULL, dialog, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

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

void DeleteGdiObject(HGDIOBJ& object)
{
    if (object)
        DeleteObject(object);
    object = NULL;
}
} // namespace

CMainDlg::CMainDlg()
    : m_BandHeight(0), m_pSavedRect(NULL), m_LogoRedrawPending(false), m_pElapsedTimer(nullptr),
      m_hBandSeparator(NULL), m_hPanelSeparator(NULL), m_hLogoFrame(NULL), m_PanelSplitX(0),
      m_hSkinGrey(NULL), m_hSkinOrange(NULL), m_pSkinGrey(NULL), m_pSkinOrange(NULL),
      m_StopStatus(false), m_LogoHover(false), m_LogoPressed(false), m_pLogoFrames(NULL),
      m_pCurrentFrameImage(nullptr), m_pLogoBackground(NULL), m_pBand(NULL), m_hBoldFont(NULL),
      m_hLargeFont(NULL), m_TimerStopRequested(false), m_hPostTarget(NULL), m_LastElapsedPosted(-1),
      m_ColorGeneration(0), m_TimerGeneration(0), m_hBigIcon(NULL), m_hSmallIcon(NULL)
{
    m_LogoRect.left = m_LogoRect.top = m_LogoRect.right = m_LogoRect.bottom = 0;
    m_pLogoFrames = new LogoFrameList;
    for (UINT i = 0; i < kLogoFrameCount; ++i)
        m_pLogoFrames->push_back(new GResource(kFirstLogoFrame + i, g_ModuleInstance));
    m_CurrentFrame = m_pLogoFrames->begin();
    m_pCurrentFrameImage = m_pLogoFrames->front()->m_pBitmap;
    m_pSkinGrey = new GResource(kSkinGreyId, g_ModuleInstance);
    m_pSkinOrange = new GResource(kSkinOrangeId, g_ModuleInstance);
}

CMainDlg::~CMainDlg()
{
    // Every path that ends a showing joins the threads that still run; a
    // thread left here has finished or is about to, and it uses this object,
    // so it is joined rather than detached.
    m_StopStatus = true;
    for (boost::thread* t :
         {&m_StatusThread, &m_StartThread, &m_BuildAllThread, &m_AnimationThread})
    {
        // A join that throws (this thread interrupted, or the join refused)
        // must not leave the destructor: the rest is freed all the same.
        try
        {
            if (t->joinable())
                t->join();
        }
        catch (...)
        {
        }
    }
    delete m_pElapsedTimer.exchange(nullptr);
    for (GResource* frame : *m_pLogoFrames)
        delete frame;
    delete m_pLogoFrames;
    delete m_pSkinGrey;
    delete m_pSkinOrange;
    delete m_pSavedRect;
    delete m_pLogoBackground;
    delete m_pBand;
    ReleaseSkinBitmaps();
    DeleteGdiObject(m_hBoldFont);
    DeleteGdiObject(m_hLargeFont);
    if (m_hBigIcon)
        DestroyIcon(m_hBigIcon);
    if (m_hSmallIcon)
        DestroyIcon(m_hSmallIcon);
}

LRESULT CMainDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    m_StopStatus = false;
    m_hPostTarget = m_hWnd;

    if (m_pSavedRect)
        SetWindowPos(adsw_acadMainWnd(), m_pSavedRect->left, m_pSavedRect->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        CenterWindow(adsw_acadMainWnd());

    // The icons of an earlier showing went with its window.
    if (m_hBigIcon)
        DestroyIcon(m_hBigIcon);
    if (m_hSmallIcon)
        DestroyIcon(m_hSmallIcon);
    m_hBigIcon =
        static_cast<HICON>(LoadImageW(g_ModuleInstance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    SetIcon(m_hBigIcon, TRUE);
    m_hSmallIcon = static_cast<HICON>(LoadImageW(g_ModuleInstance, MAKEINTRESOURCEW(kIconId),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    SetIcon(m_hSmallIcon, FALSE);

    // The bold font went at WM_DESTROY; the large one of an earlier showing
    // is no longer used by any window.
    HFONT dialogFont = GetFont();
    DeleteGdiObject(m_hBoldFont);
    DeleteGdiObject(m_hLargeFont);
    m_hBoldFont = DerivedFont(dialogFont, [](LOGFONTW& lf) { lf.lfWeight += 700; });
    m_hLargeFont =
        DerivedFont(dialogFont, [](LOGFONTW& lf)
                    { lf.lfHeight = lf.lfHeight > 0 ? lf.lfHeight + 5 : lf.lfHeight - 5; });

    m_hBandSeparator = GetDlgItem(kIdBandSeparator);
    m_hPanelSeparator = GetDlgItem(kIdPanelSeparator);
    m_hLogoFrame = GetDlgItem(kIdLogoFrame);
    RECT client = {0, 0, 0, 0};
    GetClientRect(&client);
    m_PanelSplitX = ChildRect(m_hWnd, kIdPanelSeparator).right;
    m_BandHeight = client.bottom - ChildRect(m_hWnd, kIdBandSeparator).top;
    if (m_BandHeight < 0)
        m_BandHeight = 0;
    m_LogoRect = ChildRect(m_hWnd, kIdLogoFrame);

    InitLabels();
    g_pDivData->m_Running = false;

    m_LogoBox = Gdiplus::RectF(static_cast<Gdiplus::REAL>(m_LogoRect.left),
                               static_cast<Gdiplus::REAL>(m_LogoRect.top),
                               static_cast<Gdiplus::REAL>(m_LogoRect.right - m_LogoRect.left),
                               static_cast<Gdiplus::REAL>(m_LogoRect.bottom - m_LogoRect.top));
    MakeBand();
    MakeLogoBackground();

    // GDI bitmaps of the skins; an image that did not load gives none, and the
    // buttons then show only their background and text.
    ReleaseSkinBitmaps();
    if (m_pSkinGrey->m_pBitmap)
        m_pSkinGrey->m_pBitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &m_hSkinGrey);
    if (m_pSkinOrange->m_pBitmap)
        m_pSkinOrange->m_pBitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &m_hSkinOrange);
    InitButtons();

    m_ElapsedText.SetWindowText(L"");
    SetWindowText(GetAppMessageText(kMsgProductCaps).c_str());

    if (!m_StatusThread.joinable())
        StartStatusThread();
    ShowEngineState();
    m_LogoRedrawPending = false;
    return TRUE;
}

void CMainDlg::InitLabels()
{
    struct LabelSetup
    {
        CThemedLabelCtrl* label;
        int id;
    };
    const LabelSetup labels[] = {{&m_SelectionCaption, kIdSelectionCaption},
                                 {&m_StatusText, kIdStatusText},
                                 {&m_ElapsedText, kIdElapsedText},
                                 {&m_StatusCaption, kIdStatusCaption},
                                 {&m_MessageLine, kIdMessageLine}};
    for (const LabelSetup& l : labels)
    {
        if (l.label->SubclassWindow(GetDlgItem(l.id)))
            l.label->Init();
    }
    const COLORREF blue = RGB(40, 90, 170);
    const COLORREF white = RGB(255, 255, 255);
    m_SelectionCaption.m_Format = DT_CENTER | DT_VCENTER;
    m_SelectionCaption.m_TextColor = blue;
    m_StatusText.SetFont(m_hLargeFont);
    m_StatusText.m_TextColor = blue;
    m_StatusText.m_Format = DT_CENTER | DT_VCENTER;
    m_ElapsedText.m_TextColor = white;
    m_StatusCaption.SetFont(m_hBoldFont);
    m_StatusCaption.m_TextColor = white;
    m_StatusCaption.SetWindowText(GetAppMessageText(kMsgStatus).c_str());
    m_MessageLine.m_TextColor = white;
}

void CMainDlg::InitButtons()
{
    struct ButtonSetup
    {
        CThemedButtonCtrl* button;
        int id;
        bool orange;
        int textId;
    };
    const ButtonSetup buttons[] = {{&m_StartBtn, kIdStart, true, kMsgBtnStart},
                                   {&m_PickPointBtn, kIdPickPoint, true, kMsgBtnPickPoint},
                                   {&m_BuildAllBtn, kIdBuildAll, true, kMsgBtnBuildAll},
                                   {&m_HelpBtn, kIdHelp, false, kMsgBtnHelp},
                                   {&m_AboutBtn, kIdAbout, false, kMsgBtnAbout},
                                   {&m_SelectBtn, kIdSelect, true, kMsgBtnSelect},
                                   {&m_ExitBtn, kIdExit, false, kMsgBtnExit},
                                   {&m_SettingsBtn, kIdSettings, false, kMsgBtnSettings}};
    for (const ButtonSetup& b : buttons)
        b.button->Dress(m_hWnd, b.id, b.orange ? m_hSkinOrange : m_hSkinGrey, m_hBoldFont,
                        GetAppMessageText(b.textId).c_str());
}

void CMainDlg::ReleaseSkinBitmaps()
{
    DeleteGdiObject(m_hSkinGrey);
    DeleteGdiObject(m_hSkinOrange);
}

int CMainDlg::SetMessageLine(const std::wstring& text)
{
    m_MessageLine.SetWindowText(text.c_str());
    return kResultOk;
}

void CMainDlg::ShowEngineState()
{
    switch (g_pDivData->m_State.load())
    {
    case kDivEmpty:
    case kDivFinished:
        SetMessageLine(GetAppMessageText(kMsgPleaseSelect));
        m_StatusText.SetWindowText(
            GetAppMessageText(g_pDivData->m_State == kDivEmpty ? kMsgNoSelection : kMsgDone)
                .c_str());
        m_SettingsBtn.EnableWindow(TRUE);
        m_StartBtn.ShowWindow(SW_SHOW);
        m_StartBtn.EnableWindow(FALSE);
        m_PickPointBtn.ShowWindow(SW_HIDE);
        m_BuildAllBtn.ShowWindow(SW_HIDE);
        break;
    case kDivSelected:
        SetMessageLine(GetAppMessageText(kMsgReady));
        m_StatusText.SetWindowText(CountText(g_pDivData->m_SourceCount, kMsgObjects).c_str());
        m_SettingsBtn.EnableWindow(TRUE);
        m_StartBtn.ShowWindow(SW_SHOW);
        m_StartBtn.EnableWindow(TRUE);
        m_PickPointBtn.ShowWindow(SW_HIDE);
        m_BuildAllBtn.ShowWindow(SW_HIDE);
        break;
    case kDivFound:
        SetMessageLine(GetAppMessageText(kMsgCompleted));
        m_StatusText.SetWindowText(
            CountText(static_cast<int>(g_pDivData->m_Loops.size()), kMsgBoundaries).c_str());
        m_SettingsBtn.EnableWindow(FALSE);
        m_StartBtn.ShowWindow(SW_HIDE);
        m_PickPointBtn.ShowWindow(SW_SHOW);
        m_PickPointBtn.EnableWindow(TRUE);
        m_BuildAllBtn.ShowWindow(SW_SHOW);
        m_BuildAllBtn.EnableWindow(TRUE);
        break;
    default:
        break;
    }
}

LRESULT CMainDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (!m_pSavedRect)
        m_pSavedRect = new RECT;
    GetWindowRect(m_pSavedRect);
    delete m_pLogoBackground;
    m_pLogoBackground = NULL;
    delete m_pBand;
    m_pBand = NULL;
    DeleteGdiObject(m_hBoldFont);
    m_hPostTarget = NULL;
    bHandled = FALSE;
    return 0;
}

LRESULT CMainDlg::OnLogoMouse(UINT uMsg, WPARAM, LPARAM, BOOL& bHandled)
{
    // The hover state is kept by the status thread; the handlers only read it.
    if (!m_LogoHover)
    {
        bHandled = FALSE;
        return 0;
    }
    SetCursor(LoadCursor(NULL, IDC_HAND));
    if (uMsg == WM_LBUTTONDOWN)
        m_LogoPressed = true;
    else if (uMsg == WM_LBUTTONUP && m_LogoPressed)
    {
        m_LogoPressed = false;
        ShellExecuteW(NULL, L"open", kProductPageUrl, NULL, NULL, SW_SHOWNORMAL);
    }
    return 0;
}

LRESULT CMainDlg::OnAbout(WORD, WORD, HWND, BOOL&)
{
    CAboutDlg* about = NewZeroFilled<CAboutDlg>();
    about->DoModal(m_hWnd);
    DeleteZeroFilled(about);
    return 0;
}

LRESULT CMainDlg::OnExit(WORD, WORD, HWND, BOOL&)
{
    PostMessage(WM_CLOSE);
    return 0;
}

LRESULT CMainDlg::OnSettings(WORD, WORD, HWND, BOOL&)
{
    CSettingsDlg* settings = NewZeroFilled<CSettingsDlg>();
    settings->DoModal(m_hWnd);
    DeleteZeroFilled(settings);
    return 0;
}

LRESULT CMainDlg::OnHelp(WORD, WORD, HWND, BOOL&)
{
    ShowHelp(L"help_index.htm");
    return 0;
}

void CMainDlg::StopStatusThread()
{
    m_StopStatus = true;
    if (m_StatusThread.joinable())
        m_StatusThread.join();
}

LRESULT CMainDlg::OnCancel(WORD, WORD, HWND, BOOL&)
{
    StopStatusThread();
    g_AbortRequested = true;
    if (m_StartThread.joinable())
        m_StartThread.join();
    if (m_BuildAllThread.joinable())
        m_BuildAllThread.join();
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CMainDlg::OnSelect(WORD, WORD, HWND, BOOL&)
{
    StopStatusThread();
    EndDialog(kResultSelectObjects);
    return 0;
}

LRESULT CMainDlg::OnPickPoint(WORD, WORD, HWND, BOOL&)
{
    StopStatusThread();
    EndDialog(kResultPickPoint);
    return 0;
}

LRESULT CMainDlg::OnStartCommand(WORD, WORD, HWND, BOOL&)
{
    return OnStart();
}

LRESULT CMainDlg::OnBuildAllCommand(WORD, WORD, HWND, BOOL&)
{
    return OnBuildAll();
}
