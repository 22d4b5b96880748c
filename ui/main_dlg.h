// The main dialog of a command run: shows what the engine holds, runs the
// search (START) and the creation of all boundaries (BUILD ALL) on worker
// threads, paints a skinned background with an animated logo and ends with
// the result that tells the command run what to do next.
#pragma once
#include <atomic>
#include <list>
#include <string>

#include <boost/thread/thread.hpp>
#include <boost/timer/timer.hpp>

#include "ui/g_resource.h"
#include "ui/themed_button_ctrl.h"
#include "ui/themed_label_ctrl.h"
#include "win.h"

// Dialog results the command run acts on (besides IDCANCEL).
const int kResultSelectObjects = 77;
const int kResultPickPoint = 78;

// Template and control ids of the main dialog.
enum MainDlgIds
{
    kIddMainDlg = 129,
    kIdSelect = 1000,
    kIdStart = 1002,
    kIdStatusText = 1003,
    kIdAbout = 1004,
    kIdExit = 1005,
    kIdMessageLine = 1006,
    kIdStatusCaption = 1007,
    kIdSettings = 1008,
    kIdSelectionCaption = 1009,
    kIdElapsedText = 1010,
    kIdHelp = 1011,
    kIdPickPoint = 1012,
    kIdBandSeparator = 1017,
    kIdLogoFrame = 1018,
    kIdPanelSeparator = 1019,
    kIdBuildAll = 1037
};

// The ten logo frames and the two skin strips ("PNG_DATA").
const UINT kFirstLogoFrame = 130;
const UINT kLogoFrameCount = 10;
const UINT kSkinGreyId = 140;
const UINT kSkinOrangeId = 141;

// Messages the dialog's own threads post to it: the threads never call into
// the dialog's windows, so no join on the dialog's thread can wait on them.
enum MainDlgMessages
{
    // wParam: the user time to show, in hundredths of a second.
    WM_MAINDLG_ELAPSED = WM_APP + 1,
    // wParam: the new colour of the elapsed-time label; lParam: its generation.
    WM_MAINDLG_ELAPSED_COLOR = WM_APP + 2,
    // A worker ended its run uncancelled. wParam: kWorkerStart or
    // kWorkerBuildAll; lParam: the loop count when loops were found, else -1.
    WM_MAINDLG_WORKER_DONE = WM_APP + 3
};
enum MainDlgWorker
{
    kWorkerStart = 0,
    kWorkerBuildAll = 1
};

const COLORREF kElapsedRunningColor = RGB(127, 255, 255);
const COLORREF kElapsedStoppedColor = RGB(255, 255, 127);

typedef std::list<GResource*> LogoFrameList;

// The elapsed-time label's text: "<label> mm:ss.hh" from a user time in
// nanoseconds; the minutes wrap after 59.
std::wstring FormatElapsedTime(const std::wstring& label, boost::timer::nanosecond_type userTime);
// The hundredths of a second in a time in nanoseconds, rounded down.
long long ElapsedHundredths(boost::timer::nanosecond_type userTime);

class CMainDlg : public CDialogImpl<CMainDlg>
{
public:
    enum
    {
        IDD = kIddMainDlg
    };

    CMainDlg();
    virtual ~CMainDlg();

    BEGIN_MSG_MAP(CMainDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgndMessage)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnLogoMouse)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLogoMouse)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLogoMouse)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLogoMouse)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnLogoMouse)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnLogoMouse)
    MESSAGE_HANDLER(WM_RBUTTONDBLCLK, OnLogoMouse)
    MESSAGE_HANDLER(WM_USER, OnDrawLogoMessage)
    MESSAGE_HANDLER(WM_MAINDLG_ELAPSED, OnElapsed)
    MESSAGE_HANDLER(WM_MAINDLG_ELAPSED_COLOR, OnElapsedColor)
    MESSAGE_HANDLER(WM_MAINDLG_WORKER_DONE, OnWorkerDone)
    COMMAND_ID_HANDLER(kIdAbout, OnAbout)
    COMMAND_ID_HANDLER(kIdExit, OnExit)
    COMMAND_ID_HANDLER(kIdSettings, OnSettings)
    COMMAND_ID_HANDLER(kIdHelp, OnHelp)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(kIdSelect, OnSelect)
    COMMAND_ID_HANDLER(kIdStart, OnStartCommand)
    COMMAND_ID_HANDLER(kIdPickPoint, OnPickPoint)
    COMMAND_ID_HANDLER(kIdBuildAll, OnBuildAllCommand)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnLogoMouse(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnElapsed(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnElapsedColor(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnWorkerDone(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    LRESULT OnAbout(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnExit(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnSettings(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnHelp(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnCancel(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnSelect(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnPickPoint(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnStartCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnBuildAllCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);

    // START and BUILD ALL (threads).
    LRESULT OnStart();
    LRESULT OnBuildAll();
    // Painting.
    LRESULT OnEraseBkgnd(HDC hdc);
    LRESULT OnEraseBkgndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    int DrawLogo();
    LRESULT OnDrawLogoMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    int SetMessageLine(const std::wstring& text);
    // Shows the engine state in the controls (dialog thread).
    void ShowEngineState();

    // Worker side of the elapsed timer: install a new running timer (false
    // when the dialog is being cancelled and shows no time), and ask
    // the status thread to retire it. Only the status thread reads or deletes
    // a published timer.
    bool InstallElapsedTimer();
    void StopElapsedTimer();
    // Status thread side: one look at the timer; posts the time or the colour.
    // Returns the period to sleep, in milliseconds.
    int PollElapsedTimer();
    // Status thread side: the logo's hover state from the cursor position.
    void PollLogoHover();

    int m_BandHeight;
    CThemedButtonCtrl m_StartBtn;
    CThemedButtonCtrl m_PickPointBtn;
    CThemedButtonCtrl m_BuildAllBtn;
    CThemedButtonCtrl m_SelectBtn;
    CThemedButtonCtrl m_HelpBtn;
    CThemedButtonCtrl m_AboutBtn;
    CThemedButtonCtrl m_ExitBtn;
    CThemedButtonCtrl m_SettingsBtn;
    RECT* m_pSavedRect;
    std::atomic<bool> m_LogoRedrawPending;
    std::atomic<boost::timer::cpu_timer*> m_pElapsedTimer;
    CThemedLabelCtrl m_StatusText;
    CThemedLabelCtrl m_ElapsedText;
    CThemedLabelCtrl m_StatusCaption;
    CThemedLabelCtrl m_MessageLine;
    CThemedLabelCtrl m_SelectionCaption;
    HWND m_hBandSeparator;
    HWND m_hPanelSeparator;
    HWND m_hLogoFrame;
    int m_PanelSplitX;
    HBITMAP m_hSkinGrey;
    HBITMAP m_hSkinOrange;
    GResource* m_pSkinGrey;
    GResource* m_pSkinOrange;
    boost::thread m_StatusThread;
    boost::thread m_AnimationThread;
    boost::thread m_StartThread;
    boost::thread m_BuildAllThread;
    std::atomic<bool> m_StopStatus;
    std::atomic<bool> m_LogoHover;
    bool m_LogoPressed;
    RECT m_LogoRect;
    Gdiplus::RectF m_LogoBox;
    LogoFrameList* m_pLogoFrames;
    std::atomic<LogoFrameList::iterator> m_CurrentFrame;
    std::atomic<Gdiplus::Bitmap*> m_pCurrentFrameImage;
    Gdiplus::Bitmap* m_pLogoBackground;
    Gdiplus::Bitmap* m_pBand;
    HFONT m_hBoldFont;
    HFONT m_hLargeFont;

    // The worker's request that the status thread retire the published timer.
    std::atomic<bool> m_TimerStopRequested;
    // The dialog's window for the threads to post to, set before any of them
    // starts in a showing.
    std::atomic<HWND> m_hPostTarget;
    // The last time the status thread posted, in hundredths; -1 for none.
    long long m_LastElapsedPosted;
    // Colour changes of the elapsed-time label carry a generation: BUILD ALL
    // starts a new one on the dialog's thread, and the stopped colour of a
    // timer installed before it (posted late by the status thread) is dropped.
    std::atomic<int> m_ColorGeneration;
    std::atomic<int> m_TimerGeneration;
    // The icons of the current showing, which the window does not own.
    HICON m_hBigIcon;
    HICON m_hSmallIcon;

private:
    void InitLabels();
    void InitButtons();
    void MakeBand();
    void MakeLogoBackground();
    void ReleaseSkinBitmaps();
    void StopStatusThread();
    void StartStatusThread();

    CMainDlg(const CMainDlg&);
    CMainDlg& operator=(const CMainDlg&);
};

// The dialog's threads; each takes the dialog.
void StatusThreadProc(CMainDlg* dialog);
void AnimationThreadProc(CMainDlg* dialog);
void StartThreadProc(CMainDlg* dialog);
void BuildAllThreadProc(CMainDlg* dialog);

// The band's bevelled frame: a black outline, light left and top inner edges,
// dark right and bottom inner edges.
void DrawBevel(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Color& light,
               const Gdiplus::Color& dark);

// The product web page the logo opens.
extern const wchar_t* const kProductPageUrl;
