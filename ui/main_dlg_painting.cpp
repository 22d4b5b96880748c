// The main dialog's background: the two panels, the band with its gradient,
// gloss and bevel, and the logo composed over the piece of band under it.
// There is no WM_PAINT handler: the erase handler and DrawLogo paint it all.
#include "ui/main_dlg.h"

#include "engine/div_data.h"
#include "services/app_context.h"
#include "services/result_codes.h"

namespace
{
const Gdiplus::ARGB kBandLeft = 0xFF094A74;
const Gdiplus::ARGB kBandMiddle = 0xFF20798C;
const Gdiplus::ARGB kBandRight = 0xFF056F5A;
const Gdiplus::ARGB kGlossTop = 0xDC91CAC3;
const Gdiplus::ARGB kGlossBottom = 0x00FFFFFF;
const Gdiplus::ARGB kBevelLight = 0xFF87C0B9;
const Gdiplus::ARGB kBevelDark = 0xFF6DA5A8;
const Gdiplus::ARGB kBevelFrame = 0xFF000000;
const int kGlossHeight = 25;

// Each colour channel scaled by 1.1 and raised by 0.1 of full scale.
const Gdiplus::ColorMatrix kHoverMatrix = {{{1.1f, 0, 0, 0, 0},
                                            {0, 1.1f, 0, 0, 0},
                                            {0, 0, 1.1f, 0, 0},
                                            {0, 0, 0, 1, 0},
                                            {0.1f, 0.1f, 0.1f, 0, 1}}};

Gdiplus::REAL Real(LONG v)
{
    return static_cast<Gdiplus::REAL>(v);
}

// Copies a GDI+ image of w x h to (x, y) of `target` through a memory DC.
void CopyImage(HDC target, Gdiplus::Image* image, int x, int y, int w, int h)
{
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    {
        Gdiplus::Graphics graphics(memory);
        graphics.DrawImage(image, 0, 0, w, h);
    }
    BitBlt(target, x, y, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}
} // namespace

void DrawBevel(Gdiplus::Graphics& graphics, const Gdiplus::RectF& r, const Gdiplus::Color& light,
               const Gdiplus::Color& dark)
{
    const Gdiplus::SmoothingMode previous = graphics.GetSmoothingMode();
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    Gdiplus::Pen frame(Gdiplus::Color(kBevelFrame), 1.0f);
    Gdiplus::Pen lightPen(light, 1.0f);
    Gdiplus::Pen darkPen(dark, 1.0f);
    frame.SetAlignment(Gdiplus::PenAlignmentCenter);
    lightPen.SetAlignment(Gdiplus::PenAlignmentCenter);
    darkPen.SetAlignment(Gdiplus::PenAlignmentCenter);
    const Gdiplus::REAL x = r.X, y = r.Y, w = r.Width, h = r.Height;
    graphics.DrawRectangle(&frame, x, y, w - 1, h - 1);
    graphics.DrawLine(&lightPen, x + 1, y + 1, x + 1, y + h - 2);
    graphics.DrawLine(&lightPen, x + 1, y + 1, x + w - 2, y + 1);
    graphics.DrawLine(&darkPen, x + w - 2, y + 2, x + w - 2, y + h - 2);
    graphics.DrawLine(&darkPen, x + 2, y + h - 2, x + w - 2, y + h - 2);
    graphics.SetSmoothingMode(previous);
}

void CMainDlg::MakeBand()
{
    delete m_pBand;
    m_pBand = NULL;
    RECT client = {0, 0, 0, 0};
    GetClientRect(&client);
    const int w = client.right - client.left;
    const int h = m_BandHeight;
    if (w <= 0 || h <= 0)
        return;
    m_pBand = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
    Gdiplus::Graphics* graphics = Gdiplus::Graphics::FromImage(m_pBand);
    graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics->SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);

    const Gdiplus::RectF whole(0, 0, Real(w), Real(h));
    Gdiplus::LinearGradientBrush gradient(whole, Gdiplus::Color(kBandLeft),
                                          Gdiplus::Color(kBandRight),
                                          Gdiplus::LinearGradientModeHorizontal);
    gradient.SetWrapMode(Gdiplus::WrapModeTile);
    const Gdiplus::Color stops[] = {Gdiplus::Color(kBandLeft), Gdiplus::Color(kBandMiddle),
                                    Gdiplus::Color(kBandRight)};
    const Gdiplus::REAL positions[] = {0.0f, 0.5f, 1.0f};
    gradient.SetInterpolationColors(stops, positions, 3);
    graphics->FillRectangle(&gradient, whole);

    const Gdiplus::SmoothingMode previous = graphics->GetSmoothingMode();
    graphics->SetSmoothingMode(Gdiplus::SmoothingModeNone);
    const Gdiplus::RectF glossRect(0, 0, Real(w), Real(kGlossHeight));
    Gdiplus::GraphicsPath gloss;
    gloss.AddRectangle(glossRect);
    Gdiplus::LinearGradientBrush glossBrush(glossRect, Gdiplus::Color(kGlossTop),
                                            Gdiplus::Color(kGlossBottom),
                                            Gdiplus::LinearGradientModeVertical);
    graphics->FillPath(&glossBrush, &gloss);
    graphics->SetSmoothingMode(previous);

    DrawBevel(*graphics, whole, Gdiplus::Color(kBevelLight), Gdiplus::Color(kBevelDark));
    delete graphics;
}

void CMainDlg::MakeLogoBackground()
{
    delete m_pLogoBackground;
    m_pLogoBackground = NULL;
    RECT client = {0, 0, 0, 0};
    GetClientRect(&client);
    const int w = client.right - client.left;
    const int h = m_BandHeight;
    const int logoW = m_LogoRect.right - m_LogoRect.left;
    const int logoH = m_LogoRect.bottom - m_LogoRect.top;
    if (!m_pBand || logoW <= 0 || logoH <= 0)
        return;
    const int bandTop = client.bottom - m_BandHeight;

    HDC window = GetDC();
    HDC band = CreateCompatibleDC(window);
    HBITMAP bandBitmap = CreateCompatibleBitmap(window, w, h);
    HGDIOBJ oldBand = SelectObject(band, bandBitmap);
    {
        Gdiplus::Graphics graphics(band);
        graphics.DrawImage(m_pBand, 0, 0, w, h);
    }
    HDC piece = CreateCompatibleDC(window);
    HBITMAP pieceBitmap = CreateCompatibleBitmap(window, logoW, logoH);
    HGDIOBJ oldPiece = SelectObject(piece, pieceBitmap);
    BitBlt(piece, 0, 0, logoW, logoH, band, m_LogoRect.left, m_LogoRect.top - bandTop, SRCCOPY);
    SelectObject(piece, oldPiece);
    m_pLogoBackground = Gdiplus::Bitmap::FromHBITMAP(pieceBitmap, NULL);

    SelectObject(band, oldBand);
    DeleteObject(pieceBitmap);
    DeleteObject(bandBitmap);
    DeleteDC(piece);
    DeleteDC(band);
    ReleaseDC(window);
}

LRESULT CMainDlg::OnEraseBkgnd(HDC hdc)
{
    RECT client = {0, 0, 0, 0};
    GetClientRect(&client);
    const LONG bandTop = client.bottom - m_BandHeight;
    const RECT left = {client.left, client.top, m_PanelSplitX, bandTop};
    const RECT right = {m_PanelSplitX, client.top, client.right, bandTop};
    FillRect(hdc, &left, g_LightBackBrush);
    FillRect(hdc, &right, g_DarkBackBrush);
    if (m_pBand)
        CopyImage(hdc, m_pBand, client.left, bandTop, client.right - client.left, m_BandHeight);
    // The band has painted over the logo. The status thread would post its
    // redraw within one period; posting it here as well shows the logo as soon
    // as the paint is done.
    m_LogoRedrawPending = true;
    if (!g_pDivData->m_Running)
        PostMessage(WM_USER);
    return 1;
}

LRESULT CMainDlg::OnEraseBkgndMessage(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
}

int CMainDlg::DrawLogo()
{
    const int w = m_LogoRect.right - m_LogoRect.left;
    const int h = m_LogoRect.bottom - m_LogoRect.top;
    if (w <= 0 || h <= 0)
        return kResultOk;
    Gdiplus::Bitmap composed(w, h, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&composed);
        if (m_pLogoBackground)
            graphics.DrawImage(m_pLogoBackground, 0.0f, 0.0f, m_LogoBox.Width, m_LogoBox.Height);
        Gdiplus::Bitmap* frame = m_pCurrentFrameImage;
        if (frame)
        {
            Gdiplus::RectF bounds;
            Gdiplus::Unit unit = Gdiplus::UnitPixel;
            frame->GetBounds(&bounds, &unit);
            if (bounds.Width > 0)
            {
                // Fitted to the width with its aspect kept; a taller frame is cut.
                const Gdiplus::RectF target(0, 0, m_LogoBox.Width,
                                            bounds.Height / bounds.Width * m_LogoBox.Width);
                Gdiplus::ImageAttributes hover;
                hover.SetColorMatrix(&kHoverMatrix);
                graphics.DrawImage(frame, target, bounds.X, bounds.Y, bounds.Width, bounds.Height,
                                   unit, m_LogoHover ? &hover : NULL);
            }
        }
    }
    HDC window = GetDC();
    CopyImage(window, &composed, m_LogoRect.left, m_LogoRect.top, w, h);
    ReleaseDC(window);
    return kResultOk;
}

LRESULT CMainDlg::OnDrawLogoMessage(UINT, WPARAM, LPARAM, BOOL&)
{
    DrawLogo();
    return 0;
}
