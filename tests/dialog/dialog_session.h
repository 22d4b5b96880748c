// In-process sessions of the main dialog: the plug-in's resources from the
// built module, GDI+, a run context, a drawing and an engine, and a dialog
// that answers script lines of the test ("PROBE name", ...) while it is up,
// so that a test sees the controls between the presses of a script.
#pragma once
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "arx.h"
#include "engine/div_data.h"
#include "rx/host_script.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "shell/module_entry.h"
#include "services/zero_filled.h"
#include "support/drawing_builder.h"
#include "support/search_run.h"
#include "ui/main_dlg.h"
#include "win/host_windows.h"

namespace dialog_test
{
struct ControlState
{
    bool visible = false;
    bool enabled = false;
    std::wstring text;
};

// The controls of the dialog by id, and a few values of the dialog itself.
struct Snapshot
{
    std::map<int, ControlState> controls;
    COLORREF elapsedColor = 0;
    DivState state = kDivEmpty;

    const ControlState& operator[](int id) const { return controls.at(id); }
};

inline Snapshot TakeSnapshot(CMainDlg& dialog)
{
    Snapshot s;
    for (HWND child : acHostControlsOf(dialog.m_hWnd))
    {
        ControlState c;
        c.visible = (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
        c.enabled = IsWindowEnabled(child) != FALSE;
        wchar_t text[600] = {0};
        GetWindowTextW(child, text, 600);
        c.text = text;
        s.controls[GetDlgCtrlID(child)] = c;
    }
    s.elapsedColor = dialog.m_ElapsedText.m_TextColor;
    s.state = g_pDivData->m_State;
    return s;
}

// The main dialog with a script line handler of the test: every line goes
// first to `onLine` (1 handled, 0 not mine, -1 failed), with the dialog.
// "PROBE name" records a snapshot under that name.
class CProbeDlg : public CMainDlg
{
public:
    std::map<std::string, Snapshot> probes;
    std::function<int(CProbeDlg&, const std::wstring&)> onLine;
    // Snapshot taken right after the cancel handler ran and the posted
    // messages were pumped.
    std::unique_ptr<Snapshot> afterCancel;

    BEGIN_MSG_MAP(CProbeDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnProbeInit)
    COMMAND_ID_HANDLER(IDCANCEL, OnProbeCancel)
    CHAIN_MSG_MAP(CMainDlg)
    END_MSG_MAP()

    LRESULT OnProbeInit(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        const LRESULT result = CMainDlg::OnInitDialog(uMsg, wParam, lParam, bHandled);
        acHostSetScriptLineHandler(m_hWnd, [this](const std::wstring& line) { return Line(line); });
        return result;
    }

    LRESULT OnProbeCancel(WORD code, WORD id, HWND control, BOOL& bHandled)
    {
        const LRESULT result = CMainDlg::OnCancel(code, id, control, bHandled);
        acHostPumpUntilIdle();
        afterCancel.reset(new Snapshot(TakeSnapshot(*this)));
        return result;
    }

    int Line(const std::wstring& line)
    {
        if (onLine)
        {
            const int r = onLine(*this, line);
            if (r != 0)
                return r;
        }
        if (line.compare(0, 6, L"PROBE ") == 0)
        {
            probes[std::string(line.begin() + 6, line.end())] = TakeSnapshot(*this);
            return 1;
        }
        return 0;
    }
};

// One command run of the test: context, engine on the builder's drawing (with
// everything selected beforehand when asked), and a probe dialog shown until
// it ends with 2, with SELECT and PICK POINT in between as the command does.
class DialogSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        UseOwnRunFolder("tolvane-dialog-");
        static void* module =
            dlopen(TOLVANE_BIN_DIR "/" TOLVANE_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, module) << dlerror();
        g_ModuleInstance = static_cast<HINSTANCE>(module);
        // The framework's DoModal takes the dialog template from here.
        _AtlBaseModule.SetModuleInstance(g_ModuleInstance);
        _AtlBaseModule.SetResourceInstance(g_ModuleInstance);
        static ULONG_PTR token = 0;
        if (!token)
        {
            Gdiplus::GdiplusStartupInput input;
            Gdiplus::GdiplusStartup(&token, &input, nullptr);
        }
        acHostEnableDialogScript(true);
    }

    void SetUp() override
    {
        acHostClearScript();
        acHostResetDialogScript();
        m_Context = NewZeroFilled<CAppContext>();
    }

    void TearDown() override
    {
        delete m_Dialog;
        m_Dialog = nullptr;
        DeleteZeroFilled(m_Engine);
        m_Engine = nullptr;
        g_pDivData = nullptr;
        DeleteZeroFilled(m_Context);
        acHostClearScript();
        acHostTakeMessageBoxes();
    }

    // Selects every object of the working drawing as the pick-first set.
    static void SelectAllBeforehand()
    {
        acHostAppendScriptLines({L"ALL", L""});
        ads_name set;
        ASSERT_EQ(RTNORM, acedSSGet(nullptr, nullptr, nullptr, nullptr, set));
        acedSSSetFirst(set, nullptr);
        acedSSFree(set);
    }

    // Runs the command's loop over `script`; the dialog results in order.
    std::vector<INT_PTR> Run(const std::vector<std::wstring>& script)
    {
        if (!m_Engine)
            m_Engine = NewZeroFilled<CDivData>();
        if (!m_Dialog)
            m_Dialog = NewZeroFilled<CProbeDlg>();
        acHostAppendScriptLines(script);
        std::vector<INT_PTR> results;
        for (;;)
        {
            const INT_PTR result = m_Dialog->DoModal(GetActiveWindow());
            results.push_back(result);
            if (result == kResultSelectObjects)
                m_Engine->SelectObjects();
            else if (result == kResultPickPoint)
                m_Engine->PickInternalPoints();
            else
                break;
        }
        return results;
    }

    CProbeDlg& Dialog() { return *m_Dialog; }
    void MakeDialog()
    {
        if (!m_Dialog)
            m_Dialog = NewZeroFilled<CProbeDlg>();
    }

    tolvane_test::DrawingBuilder m_Drawing;
    CAppContext* m_Context = nullptr;
    CDivData* m_Engine = nullptr;
    CProbeDlg* m_Dialog = nullptr;
};
} // namespace dialog_test
