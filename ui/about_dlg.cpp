// The about dialog: its skinned buttons and text, the two panels and the
// picture painted as its background.
#include "ui/about_dlg.h"

#include <boost/format.hpp>

#include "arx.h"
#include "services/app_context.h"
#include "services/help.h"
#include "services/message_ids.h"
#include "services/module_info.h"

namespace
{
const UINT kSkinGreyId = 140;
const UINT kSkinOrangeId = 141;

template <class Handle> void DeleteGdiObject(Handle& object)
{
    if (object)
        DeleteObject(object);
    object = NULL;
}

RECT ClientRectOf(HWND dialog, HWND child)
{
    RECT r = {0, 0, 0, 0};
    if (child && ::GetWindowRect(child, &r))
        ::MapWindowPoints(NULL, dialog, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}
} // namespace

CAboutDlg::CAboutDlg()
    : m_hPictureFrame(NULL), m_hSeparator(NULL), m_PanelSplitX(0), m_hBoldFont(NULL),
      m_hSkinGrey(NULL), m_hSkinOrange(NULL), m_pSkinGrey(NULL), m_pSkinOrange(NULL),
      m_pPicture(NULL)
{
    m_pSkinGrey = new GResource(kSkinGreyId, g_ModuleInstance);
    m_pSkinOrange = new GResource(kSkinOrangeId, g_ModuleInstance);
    m_pPicture = new GResource(kAboutPictureId, g_ModuleInstance);
}

CAboutDlg::~CAboutDlg()
{
    delete m_pSkinGrey;
    delete m_pSkinOrange;
    delete m_pPicture;
    DeleteGdiObject(m_hSkinGrey);
    DeleteGdiObject(m_hSkinOrange);
    DeleteGdiObject(m_hBoldFont);
}

LRESULT CAboutDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    DeleteGdiObject(m_hBoldFont);
    bHandled = FALSE;
    return 0;
}

LRESULT CAboutDlg::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    OutputDebugStringW(L"--OnClose---");
    bHandled = FALSE;
    return 0;
}

LRESULT CAboutDlg::OnEraseBkgndMessage(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
}

LRESULT CAboutDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    CenterWindow(adsw_acadMainWnd());

    LOGFONTW lf;
    HFONT dialogFont = GetFont();
    DeleteGdiObject(m_hBoldFont);
    if (dialogFont && GetObjectW(dialogFont, sizeof(lf), &lf) == sizeof(lf))
    {
        lf.lfWeight += 700;
        m_hBoldFont = CreateFontIndirectW(&lf);
    }

    DeleteGdiObject(m_hSkinGrey);
    DeleteGdiObject(m_hSkinOrange);
    if (m_pSkinGrey->m_pBitmap)
        m_pSkinGrey->m_pBitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &m_hSkinGrey);
    if (m_pSkinOrange->m_pBitmap)
        m_pSkinOrange->m_pBitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &m_hSkinOrange);

    struct ButtonSetup
    {
        CThemedButtonCtrl* button;
        int id;
        bool orange;
        int textId;
    };
    const ButtonSetup buttons[] = {{&m_FeedbackBtn, kIdFeedback, true, kMsgBtnFeedback},
                                   {&m_ForumBtn, kIdForum, false, kMsgBtnForum},
                                   {&m_HelpBtn, kIdAboutHelp, false, kMsgBtnHelp},
                                   {&m_CloseBtn, kIdAboutClose, false, kMsgBtnClose}};
    for (const ButtonSetup& b : buttons)
        b.button->Dress(m_hWnd, b.id, b.orange ? m_hSkinOrange : m_hSkinGrey, m_hBoldFont,
                        GetAppMessageText(b.textId).c_str());

    m_hPictureFrame = GetDlgItem(kIdPictureFrame);
    if (m_Text.SubclassWindow(GetDlgItem(kIdAboutText)))
    {
        m_Text.Init();
        // Word breaks too: the notice is longer than the control is wide.
        m_Text.m_Format = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
        m_Text.Invalidate();
    }
    m_hSeparator = GetDlgItem(kIdAboutSeparator);
    m_PanelSplitX = ClientRectOf(m_hWnd, m_hSeparator).right;

    SetWindowText((boost::wformat(L"%s") % GetAppMessageText(kMsgAboutCaption)).str().c_str());
    std::wstring version;
    std::wstring language;
    GetModuleFileVersion(version, language);
    m_Text.SetWindowText(
        (boost::wformat(L"%s\nBuild: %s\n\n%s") % GetAppMessageText(kMsgProductName) % version %
         GetAppMessageText(kMsgNotice))
            .str()
            .c_str());
    return TRUE;
}

LRESULT CAboutDlg::OnEraseBkgnd(HDC hdc)
{
    RECT client;
    GetClientRect(&client);
    RECT left = client;
    left.right = m_PanelSplitX;
    FillRect(hdc, &left, g_LightBackBrush);
    RECT right = client;
    right.left = m_PanelSplitX;
    FillRect(hdc, &right, g_DarkBackBrush);

    const RECT picture = ClientRectOf(m_hWnd, m_hPictureFrame);
    const int width = picture.right - picture.left;
    const int height = picture.bottom - picture.top;
    if (width <= 0 || height <= 0)
        return TRUE;
    HDC memory = CreateCompatibleDC(hdc);
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, width, height);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    const RECT whole = {0, 0, width, height};
    FillRect(memory, &whole, g_LightBackBrush);
    Gdiplus::Bitmap* image = m_pPicture ? m_pPicture->m_pBitmap : NULL;
    if (image && image->GetWidth() > 0)
    {
        // The image keeps its aspect ratio across the width; what runs past
        // the bottom is cut by the bitmap.
        const UINT imageWidth = image->GetWidth();
        const UINT imageHeight = image->GetHeight();
        Gdiplus::Graphics graphics(memory);
        const Gdiplus::REAL drawHeight =
            static_cast<Gdiplus::REAL>(width) * imageHeight / imageWidth;
        graphics.DrawImage(image,
                           Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width), drawHeight), 0,
                           0, static_cast<Gdiplus::REAL>(imageWidth),
                           static_cast<Gdiplus::REAL>(imageHeight), Gdiplus::UnitPixel);
    }
    BitBlt(hdc, picture.left, picture.top, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return TRUE;
}

LRESULT CAboutDlg::OnCancel(WORD, WORD, HWND, BOOL&)
{
    OutputDebugStringW(L"\n--OnCancel---");
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CAboutDlg::OnCloseButton(WORD, WORD, HWND, BOOL&)
{
    OutputDebugStringW(L"\nCloseBtn Click!");
    PostMessage(WM_CLOSE);
    return 0;
}

LRESULT CAboutDlg::OnFeedback(WORD, WORD, HWND, BOOL&)
{
    ShellOpen(GetAppMessageText(kMsgUrlFeedback));
    return 0;
}

LRESULT CAboutDlg::OnForum(WORD, WORD, HWND, BOOL&)
{
    ShellOpen(GetAppMessageText(kMsgUrlForum));
    return 0;
}

LRESULT CAboutDlg::OnHelp(WORD, WORD, HWND, BOOL&)
{
    ShowHelp(L"help_index.htm");
    return 0;
}
