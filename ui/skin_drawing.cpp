#include "ui/skin_drawing.h"

namespace
{
void BlendPiece(HDC hdcDest, int x, int y, int cx, int cy, HDC hdcSrc, int sx, int sy, int scx,
                int scy)
{
    // A margin wider than the control leaves pieces without area; they draw nothing.
    if (cx <= 0 || cy <= 0 || scx <= 0 || scy <= 0)
        return;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(hdcDest, x, y, cx, cy, hdcSrc, sx, sy, scx, scy, blend);
}
} // namespace

void AlphaBlendNineSlice(HDC hdcDest, const RECT& rcDest, HDC hdcSrc, const RECT& rcSrc,
                         const RECT& margins)
{
    const int L = rcDest.left, T = rcDest.top, R = rcDest.right, B = rcDest.bottom;
    const int l = rcSrc.left, t = rcSrc.top, r = rcSrc.right, b = rcSrc.bottom;
    const int ml = margins.left, mt = margins.top, mr = margins.right, mb = margins.bottom;

    const int destMidW = (R - mr) - (L + ml), destMidH = (B - mb) - (T + mt);
    const int srcMidW = (r - mr) - (l + ml), srcMidH = (b - mb) - (t + mt);

    BlendPiece(hdcDest, L, T, ml, mt, hdcSrc, l, t, ml, mt);
    BlendPiece(hdcDest, L + ml, T, destMidW, mt, hdcSrc, l + ml, t, srcMidW, mt);
    BlendPiece(hdcDest, R - mr, T, mr, mt, hdcSrc, r - mr, t, mr, mt);
    BlendPiece(hdcDest, L, T + mt, ml, destMidH, hdcSrc, l, t + mt, ml, srcMidH);
    BlendPiece(hdcDest, L + ml, T + mt, destMidW, destMidH, hdcSrc, l + ml, t + mt, srcMidW,
               srcMidH);
    BlendPiece(hdcDest, R - mr, T + mt, mr, destMidH, hdcSrc, r - mr, t + mt, mr, srcMidH);
    BlendPiece(hdcDest, L, B - mb, ml, mb, hdcSrc, l, b - mb, ml, mb);
    BlendPiece(hdcDest, L + ml, B - mb, destMidW, mb, hdcSrc, l + ml, b - mb, srcMidW, mb);
    BlendPiece(hdcDest, R - mr, B - mb, mr, mb, hdcSrc, r - mr, b - mb, mr, mb);
}

HBRUSH CaptureParentBackground(HWND hControl, HWND hParent)
{
    // Without a parent there is nothing to show, and a window asked for its own
    // background would paint itself and ask again.
    if (!hParent || hParent == hControl || !IsWindow(hParent) || !IsWindow(hControl))
        return NULL;
    HDC hdcParent = GetDC(hParent);
    RECT rcParent = {0, 0, 0, 0};
    GetWindowRect(hParent, &rcParent);

    // The parent paints its whole background in its client coordinates.
    HDC hdcWhole = CreateCompatibleDC(hdcParent);
    HBITMAP hWhole = CreateCompatibleBitmap(hdcParent, rcParent.right - rcParent.left,
                                            rcParent.bottom - rcParent.top);
    HGDIOBJ hOldWhole = SelectObject(hdcWhole, hWhole);
    SendMessageW(hParent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdcWhole), 0);
    SendMessageW(hParent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdcWhole),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);

    RECT rcControl = {0, 0, 0, 0};
    GetWindowRect(hControl, &rcControl);
    POINT corner = {rcControl.left, rcControl.top};
    ScreenToClient(hParent, &corner);

    const int width = rcControl.right - rcControl.left;
    const int height = rcControl.bottom - rcControl.top;
    HDC hdcPiece = CreateCompatibleDC(hdcParent);
    HBITMAP hPiece = CreateCompatibleBitmap(hdcParent, width, height);
    HGDIOBJ hOldPiece = SelectObject(hdcPiece, hPiece);
    BitBlt(hdcPiece, 0, 0, width, height, hdcWhole, corner.x, corner.y, SRCCOPY);
    SelectObject(hdcPiece, hOldPiece);

    HBRUSH hBrush = CreatePatternBrush(hPiece);

    DeleteDC(hdcPiece);
    DeleteObject(hPiece);
    SelectObject(hdcWhole, hOldWhole);
    DeleteDC(hdcWhole);
    DeleteObject(hWhole);
    ReleaseDC(hParent, hdcParent);
    return hBrush;
}

HWND GetTopLevelOwner(HWND hWnd)
{
    HWND hLast = hWnd;
    for (HWND h = hWnd; h;)
    {
        hLast = h;
        h = (GetWindowLongW(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : GetWindow(h, GW_OWNER);
    }
    return hLast;
}
