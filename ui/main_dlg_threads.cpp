// The main dialog's threads: the status thread (elapsed time, logo hover), the
// animation thread (logo frames) and the START and BUILD ALL workers.
//
// The dialog's thread joins the status thread before SELECT and PICK POINT and
// joins everything on cancel, so none of these threads may wait on it: they
// never send to the dialog or its controls. Every change they make reaches the
// controls as a posted message whose handler runs on the dialog's thread
// (WM_MAINDLG_*), and the logo is repainted through a posted WM_USER. Changes
// that must be in place before a worker runs (disabling the buttons) are made
// by the command handler itself before it starts the worker.
#include "ui/main_dlg.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/bind/bind.hpp>
#include <boost/chrono.hpp>
#include <boost/format.hpp>

#include "engine/div_data.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/message_box.h"
#include "services/message_ids.h"

namespace
{
const int kFramePeriodMs = 25;
const int kLastFramePauseMs = 100;
const int kTimingPeriodMs = 25;
const int kIdlePeriodMs = 50;
// How often a worker looks whether the status thread retired the previous timer.
const int kTimerHandOverPollMs = 5;

// A window of an ended showing takes nothing more.
void PostToDialog(CMainDlg* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND target = dialog->m_hPostTarget;
    if (target)
        PostMessageW(target, message, wParam, lParam);
}

void SleepMs(int ms)
{
    boost::this_thread::sleep_for(boost::chrono::milliseconds(ms));
}

void BelowNormal(boost::thread& thread)
{
    if (!SetThreadPriority(reinterpret_cast<HANDLE>(thread.native_handle()),
                           THREAD_PRIORITY_BELOW_NORMAL))
        OutputDebugStringA("\nTHREAD_ERROR");
}

template <class Proc> void StartThread(boost::thread& slot, Proc proc, CMainDlg* dialog)
{
    boost::thread thread(proc, dialog);
    slot = boost::move(thread);
    BelowNormal(slot);
}

// The part of a worker run shared by START and BUILD ALL: timer, animation,
// the engine worker and the joins. False when the engine worker could not be
// started (a warning was shown).
bool RunEngineWorker(CMainDlg* dialog, int (*start)(), boost::thread& engineThread)
{
    const bool timed = dialog->InstallElapsedTimer();
    // Set here, before the animation and the engine worker start, so that the
    // engine's clearing of the flag always comes after and the animation ends.
    g_pDivData->m_Running = true;
    bool started = true;
    try
    {
        StartThread(dialog->m_AnimationThread, AnimationThreadProc, dialog);
        start();
        engineThread.join();
    }
    catch (const boost::thread_resource_error& e)
    {
        g_pDivData->m_Running = false;
        started = false;
        const std::string what = e.what();
        ShowWarning(std::wstring(what.begin(), what.end()));
    }
    if (dialog->m_AnimationThread.joinable())
        dialog->m_AnimationThread.join();
    if (timed)
        dialog->StopElapsedTimer();
    return started;
}

void FinishWorker(CMainDlg* dialog, MainDlgWorker worker, bool started)
{
    if (g_AbortRequested)
        return;
    LPARAM loops = -1;
    if (!started)
        loops = -2;
    else if (worker == kWorkerStart && g_pDivData->m_State == kDivFound)
        loops = static_cast<LPARAM>(g_pDivData->m_Loops.size());
    PostToDialog(dialog, WM_MAINDLG_WORKER_DONE, worker, loops);
}
} // namespace

long long ElapsedHundredths(boost::timer::nanosecond_type userTime)
{
    // Whole nanoseconds, so that 1.6 s shows as 1.60 and not 1.59.
    return userTime < 0 ? 0 : static_cast<long long>(userTime / 10000000);
}

std::wstring FormatElapsedTime(const std::wstring& label, boost::timer::nanosecond_type userTime)
{
    const long long hundredths = ElapsedHundredths(userTime);
    const long long seconds = hundredths / 100;
    return (boost::wformat(L"%s %02i:%02i.%02i") % label % static_cast<int>((seconds / 60) % 60) %
            static_cast<int>(seconds % 60) % static_cast<int>(hundredths % 100))
        .str();
}

// Timer hand-over. A worker publishes a new running timer only into an empty
// slot (the status thread retires the previous one within one period), and
// stops it by a request instead of calling stop() on an object the status
// thread reads. Only the status thread reads, stops and deletes a published
// timer, so no timer is lost and none is freed under a reader.
bool CMainDlg::InstallElapsedTimer()
{
    boost::timer::cpu_timer* timer = new boost::timer::cpu_timer;
    const int generation = m_ColorGeneration;
    boost::timer::cpu_timer* expected = nullptr;
    while (!m_pElapsedTimer.compare_exchange_strong(expected, timer))
    {
        // No status thread will retire the old timer: the dialog is being
        // cancelled, and this run shows no time.
        if (m_StopStatus)
        {
            delete timer;
            return false;
        }
        expected = nullptr;
        SleepMs(kTimerHandOverPollMs);
    }
    // Read by the status thread when it retires this timer, which is after
    // the stop request below.
    m_TimerGeneration = generation;
    return true;
}

void CMainDlg::StopElapsedTimer()
{
    m_TimerStopRequested = true;
}

int CMainDlg::PollElapsedTimer()
{
    boost::timer::cpu_timer* timer = m_pElapsedTimer.load();
    if (!timer)
        return kIdlePeriodMs;
    if (m_TimerStopRequested.exchange(false))
    {
        // The label keeps the last time shown. The stopped colour is posted
        // before the slot is freed, so whoever sees the slot empty finds the
        // colour already on its way to the dialog.
        PostToDialog(this, WM_MAINDLG_ELAPSED_COLOR, kElapsedStoppedColor, m_TimerGeneration);
        m_pElapsedTimer.store(nullptr);
        delete timer;
        return kIdlePeriodMs;
    }
    const long long hundredths = ElapsedHundredths(timer->elapsed().user);
    if (hundredths != m_LastElapsedPosted)
    {
        m_LastElapsedPosted = hundredths;
        PostToDialog(this, WM_MAINDLG_ELAPSED, static_cast<WPARAM>(hundredths), 0);
    }
    return kTimingPeriodMs;
}

void CMainDlg::PollLogoHover()
{
    HWND target = m_hPostTarget;
    POINT origin = {0, 0};
    ::ClientToScreen(target, &origin);
    RECT logo = m_LogoRect;
    OffsetRect(&logo, origin.x, origin.y);
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    const bool inside = PtInRect(&logo, cursor) != FALSE;
    const bool busy = g_pDivData->m_Running;
    bool redraw = false;
    if (m_LogoRedrawPending.exchange(false))
        redraw = true;
    else if (inside && !m_LogoHover)
    {
        m_LogoHover = true;
        redraw = true;
    }
    else if (!inside && m_LogoHover)
    {
        m_LogoHover = false;
        redraw = true;
    }
    // While the engine is busy the next animation frame carries the change.
    if (redraw && !busy)
        PostToDialog(this, WM_USER, 0, 0);
}

void StatusThreadProc(CMainDlg* dialog)
{
    try
    {
        dialog->m_LastElapsedPosted = 0;
        PostToDialog(dialog, WM_MAINDLG_ELAPSED, 0, 0);
        PostToDialog(dialog, WM_MAINDLG_ELAPSED_COLOR, kElapsedRunningColor,
                     dialog->m_ColorGeneration);
        while (!dialog->m_StopStatus)
        {
            if (g_AbortRequested)
                throw kCancelCode;
            const int period = dialog->PollElapsedTimer();
            dialog->PollLogoHover();
            SleepMs(period);
        }
    }
    catch (int)
    {
    }
}

void AnimationThreadProc(CMainDlg* dialog)
{
    try
    {
        LogoFrameList& frames = *dialog->m_pLogoFrames;
        for (;;)
        {
            if (g_AbortRequested)
                throw kCancelCode;
            LogoFrameList::iterator frame = dialog->m_CurrentFrame.load();
            if (frame == frames.end())
                frame = frames.begin();
            dialog->m_pCurrentFrameImage = (*frame)->m_pBitmap;
            PostToDialog(dialog, WM_USER, 0, 0);
            dialog->m_CurrentFrame = ++frame;
            if (!g_pDivData->m_Running)
            {
                SleepMs(kLastFramePauseMs);
                return;
            }
            SleepMs(kFramePeriodMs);
        }
    }
    catch (int)
    {
    }
}

void StartThreadProc(CMainDlg* dialog)
{
    const bool started = RunEngineWorker(dialog, StartFindBoundaries, g_pDivData->m_FindThread);
    FinishWorker(dialog, kWorkerStart, started);
}

void BuildAllThreadProc(CMainDlg* dialog)
{
    const bool started = RunEngineWorker(dialog, StartCreateAll, g_pDivData->m_CreateThread);
    FinishWorker(dialog, kWorkerBuildAll, started);
}

void CMainDlg::StartStatusThread()
{
    StartThread(m_StatusThread, StatusThreadProc, this);
}

LRESULT CMainDlg::OnStart()
{
    SetMessageLine(GetAppMessageText(kMsgProcessing));
    if (m_StartThread.joinable())
        m_StartThread.join();
    // EXIT stays enabled and cancels.
    for (CThemedButtonCtrl* b :
         {&m_StartBtn, &m_SelectBtn, &m_SettingsBtn, &m_HelpBtn, &m_AboutBtn})
        b->EnableWindow(FALSE);
    try
    {
        StartThread(m_StartThread, StartThreadProc, this);
    }
    catch (const boost::thread_resource_error& e)
    {
        const std::string what = e.what();
        ShowWarning(std::wstring(what.begin(), what.end()));
        PostMessage(WM_MAINDLG_WORKER_DONE, kWorkerStart, -2);
    }
    return 0;
}

LRESULT CMainDlg::OnBuildAll()
{
    ++m_ColorGeneration;
    m_ElapsedText.m_TextColor = kElapsedRunningColor;
    m_ElapsedText.Invalidate();
    SetMessageLine(GetAppMessageText(kMsgProcessing));
    if (m_BuildAllThread.joinable())
        m_BuildAllThread.join();
    for (CThemedButtonCtrl* b :
         {&m_PickPointBtn, &m_BuildAllBtn, &m_SelectBtn, &m_SettingsBtn, &m_HelpBtn, &m_AboutBtn})
        b->EnableWindow(FALSE);
    try
    {
        StartThread(m_BuildAllThread, BuildAllThreadProc, this);
    }
    catch (const boost::thread_resource_error& e)
    {
        const std::string what = e.what();
        ShowWarning(std::wstring(what.begin(), what.end()));
        PostMessage(WM_MAINDLG_WORKER_DONE, kWorkerBuildAll, -2);
    }
    return 0;
}

LRESULT CMainDlg::OnElapsed(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const std::wstring text =
        FormatElapsedTime(GetAppMessageText(kMsgElapsedTime),
                          static_cast<boost::timer::nanosecond_type>(wParam) * 10000000);
    wchar_t current[260] = {0};
    m_ElapsedText.GetWindowText(current, 260);
    if (!boost::algorithm::iequals(text, std::wstring(current)))
        m_ElapsedText.SetWindowText(text.c_str());
    return 0;
}

LRESULT CMainDlg::OnElapsedColor(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (static_cast<int>(lParam) < m_ColorGeneration)
        return 0;
    m_ElapsedText.m_TextColor = static_cast<COLORREF>(wParam);
    m_ElapsedText.Invalidate();
    return 0;
}

LRESULT CMainDlg::OnWorkerDone(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (g_AbortRequested)
        return 0;
    if (lParam == -2)
    {
        // The engine worker never started: the controls show the engine as it is.
        for (CThemedButtonCtrl* b : {&m_SelectBtn, &m_HelpBtn, &m_AboutBtn})
            b->EnableWindow(TRUE);
        ShowEngineState();
        return 0;
    }
    m_SelectBtn.EnableWindow(TRUE);
    m_HelpBtn.EnableWindow(TRUE);
    m_AboutBtn.EnableWindow(TRUE);
    if (wParam == kWorkerBuildAll)
        m_SettingsBtn.EnableWindow(TRUE);
    m_StatusText.SetWindowText(GetAppMessageText(kMsgDone).c_str());
    SetMessageLine(GetAppMessageText(kMsgCompleted));
    if (wParam == kWorkerStart)
    {
        if (lParam >= 0)
        {
            m_StatusText.SetWindowText((boost::wformat(L"%d %s") % static_cast<int>(lParam) %
                                        GetAppMessageText(kMsgBoundaries))
                                           .str()
                                           .c_str());
            m_StartBtn.ShowWindow(SW_HIDE);
            m_PickPointBtn.ShowWindow(SW_SHOW);
            m_PickPointBtn.EnableWindow(TRUE);
            m_BuildAllBtn.ShowWindow(SW_SHOW);
            m_BuildAllBtn.EnableWindow(TRUE);
        }
    }
    else
    {
        // The engine is left empty: a new selection is needed.
        m_StartBtn.ShowWindow(SW_SHOW);
        m_StartBtn.EnableWindow(FALSE);
        m_PickPointBtn.ShowWindow(SW_HIDE);
        m_BuildAllBtn.ShowWindow(SW_HIDE);
    }
    return 0;
}
