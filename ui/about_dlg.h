// The about dialog: product name, file version and notice beside a picture,
// with buttons that open the contact page, the forum and the help file.
#pragma once
#include "ui/g_resource.h"
#include "ui/themed_button_ctrl.h"
#include "ui/themed_label_ctrl.h"
#include "win.h"

// Template and control ids of the about dialog.
enum AboutDlgIds
{
    kIddAboutDlg = 100,
    kIdAboutClose = 1009,
    kIdFeedback = 1010,
    kIdAboutHelp = 1011,
    kIdPictureFrame = 1021,
    kIdAboutSeparator = 1022,
    kIdAboutText = 1025,
    kIdForum = 1039
};

const UINT kAboutPictureId = 142;

class CAboutDlg : public CDialogImpl<CAboutDlg>
{
public:
    enum
    {
        IDD = kIddAboutDlg
    };

    CAboutDlg();
    virtual ~CAboutDlg();

    BEGIN_MSG_MAP(CAboutDlg)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgndMessage)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(kIdAboutClose, OnCloseButton)
    COMMAND_ID_HANDLER(kIdFeedback, OnFeedback)
    COMMAND_ID_HANDLER(kIdForum, OnForum)
    COMMAND_ID_HANDLER(kIdAboutHelp, OnHelp)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnEraseBkgndMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnInitDialog(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnCancel(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnCloseButton(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnFeedback(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnForum(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnHelp(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);

    LRESULT OnEraseBkgnd(HDC hdc);

    CThemedButtonCtrl m_CloseBtn;
    CThemedButtonCtrl m_FeedbackBtn;
    CThemedButtonCtrl m_HelpBtn;
    CThemedButtonCtrl m_ForumBtn;
    HWND m_hPictureFrame;
    HWND m_hSeparator;
    int m_PanelSplitX;
    CThemedLabelCtrl m_Text;
    HFONT m_hBoldFont;
    HBITMAP m_hSkinGrey;
    HBITMAP m_hSkinOrange;
    GResource* m_pSkinGrey;
    GResource* m_pSkinOrange;
    GResource* m_pPicture;

private:
    CAboutDlg(const CAboutDlg&);
    CAboutDlg& operator=(const CAboutDlg&);
};
