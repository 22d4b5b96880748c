// The skinned controls on a test dialog whose background is a gradient with
// red = client x, green = client y and blue = 160, so every background pixel
// tells where it came from. Pictures of each case are saved for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/dialog_template.h"
#include "ui/edit_ex.h"
#include "ui/g_resource.h"
#include "ui/skin_drawing.h"
#include "ui/themed_button_ctrl.h"
#include "ui/themed_checkbox_ctrl.h"
#include "ui/themed_label_ctrl.h"
#include "ui_test_support.h"
#include "win/host_windows.h"

namespace
{
enum
{
    kButtonId = 100,
    kLabelId = 101,
    kCheckId = 102,
    kEditId = 103
};

// Control rectangles in client pixels.
const RECT kButtonRect = {20, 20, 122, 54}; // 102 x 34
const RECT kLabelRect = {20, 70, 170, 90};
const RECT kCheckRect = {20, 100, 170, 120};
const RECT kEditRect = {20, 130, 170, 152};
const int kClientWidth = 256, kClientHeight = 180;

Rgba Background(int x, int y)
{
    return Rgba{x, y, 160, 255};
}

// Test strip: five cells of 170 x 54. Each cell: 2-pixel corners whose outer
// pixel is transparent, the neighbour along the row red, the one along the
// column green and the inner one blue; magenta edges; a centre of four
// quadrants in the cell's colour, red raised by 8 per quadrant.
const Rgba kCellColor[5] = {{30, 60, 150, 255},   // normal
                            {200, 200, 210, 255}, // hot
                            {0, 255, 0, 255},     // never drawn
                            {200, 30, 30, 255},   // disabled
                            {190, 170, 40, 255}}; // pressed
const Rgba kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255};
const Rgba kMagenta = {255, 0, 255, 255}, kClear = {0, 0, 0, 0};
const Rgba kWhiteText = {255, 255, 255, 255}, kLightBlueText = {148, 215, 255, 255};

Rgba Quadrant(int cell, int q)
{
    Rgba c = kCellColor[cell];
    c.r += 8 * q;
    return c;
}

void FillTestStrip(Dib& strip)
{
    const int w = 170, h = 54;
    for (int cell = 0; cell < 5; ++cell)
    {
        const int x0 = cell * w;
        strip.Fill(x0, 0, x0 + w, h, kMagenta);
        for (int q = 0; q < 4; ++q)
        {
            const int left = x0 + 2 + (q % 2) * 83, top = 2 + (q / 2) * 25;
            strip.Fill(left, top, left + 83, top + 25, Quadrant(cell, q));
        }
        // Corners, given by their outer pixel and the direction inwards.
        const int cx[2] = {x0, x0 + w - 1}, cy[2] = {0, h - 1};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                const int x = cx[i], y = cy[j], dx = i ? -1 : 1, dy = j ? -1 : 1;
                strip.Set(x, y, kClear);
                strip.Set(x + dx, y, kRed);
                strip.Set(x, y + dy, kGreen);
                strip.Set(x + dx, y + dy, kBlue);
            }
    }
}

// The framework dialog around a template-made dialog window: paints the
// gradient and reflects notifications to the controls, as the plug-in's
// dialogs do.
class TestDialog : public CWindowImpl<TestDialog>
{
public:
    BEGIN_MSG_MAP(TestDialog)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    explicit TestDialog(const Dib& gradient) : m_Gradient(gradient) {}

    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        HDC source = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(source, m_Gradient.Handle());
        RECT rc;
        GetClientRect(&rc);
        BitBlt(hdc, 0, 0, rc.right, rc.bottom, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        return 1;
    }

    const Dib& m_Gradient;
};

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// One of each skinned control on the gradient dialog, set up as the plug-in's
// dialogs set up theirs.
class SkinnedControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_GdiObjectsBefore = acHostLiveGdiObjects();
        m_Scene.reset(new Scene);
        m_Gradient = &m_Scene->gradient;
        m_Strip = &m_Scene->strip;
        m_Dialog = &m_Scene->dialog;
        m_Button = &m_Scene->button;
        m_Label = &m_Scene->label;
        m_Check = &m_Scene->check;
        m_Edit = &m_Scene->edit;
        for (int y = 0; y < kClientHeight; ++y)
            for (int x = 0; x < kClientWidth; ++x)
                m_Gradient->Set(x, y, Background(x, y));
        FillTestStrip(*m_Strip);
        m_Font = CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                             0, L"MS Shell Dlg");

        const std::vector<BYTE> dialog =
            DialogTemplateBuilder(WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 200, 150, L"Skins")
                .Font(8, L"MS Shell Dlg")
                .Control(0x0080, kButtonId, L"HH", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10)
                .Control(0x0082, kLabelId, L"Label", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 10, 10)
                .Control(0x0080, kCheckId, L"Check",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 10, 10)
                .Control(0x0081, kEditId, L"Edit",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10,
                         10)
                .Build();
        m_hDialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), AsTemplate(dialog),
                                               nullptr, PlainDialogProc, 0);
        ASSERT_NE(nullptr, m_hDialog);
        ASSERT_TRUE(m_Dialog->SubclassWindow(m_hDialog));
        // Exact pixel sizes, whatever the font's dialog units come to.
        RECT frame = {0, 0, kClientWidth, kClientHeight};
        AdjustWindowRectEx(&frame, GetWindowLongW(m_hDialog, GWL_STYLE), FALSE,
                           GetWindowLongW(m_hDialog, GWL_EXSTYLE));
        SetWindowPos(m_hDialog, nullptr, 40, 30, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Place(kButtonId, kButtonRect);
        Place(kLabelId, kLabelRect);
        Place(kCheckId, kCheckRect);
        Place(kEditId, kEditRect);

        ASSERT_TRUE(m_Button->SubclassWindow(GetDlgItem(m_hDialog, kButtonId)));
        m_Button->Init();
        m_Button->m_hOwner = m_hDialog;
        DropBrush(m_Button->m_hBackground);
        const RECT margins = {2, 2, 2, 2};
        m_Button->m_Margins = margins;
        m_Button->m_hSkin = m_Strip->Handle();
        m_Button->Invalidate();
        m_Button->SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font), TRUE);

        ASSERT_TRUE(m_Label->SubclassWindow(GetDlgItem(m_hDialog, kLabelId)));
        m_Label->Init();
        m_Label->m_TextColor = RGB(250, 20, 20);
        m_Label->SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font), TRUE);

        ASSERT_TRUE(m_Check->SubclassWindow(GetDlgItem(m_hDialog, kCheckId)));
        m_Check->Init();
        m_Check->m_hOwner = m_hDialog;
        DropBrush(m_Check->m_hBackground);

        ASSERT_TRUE(m_Edit->SubclassWindow(GetDlgItem(m_hDialog, kEditId)));

        ShowWindow(m_hDialog, SW_SHOWNORMAL);
        acHostPumpUntilIdle();
    }

    void TearDown() override
    {
        if (m_hDialog && IsWindow(m_hDialog))
            DestroyWindow(m_hDialog);
        acHostPumpUntilIdle();
        // The controls free their own brushes; the test's font and bitmaps go too.
        m_Scene.reset();
        if (m_Font)
            DeleteObject(m_Font);
        EXPECT_EQ(m_GdiObjectsBefore, acHostLiveGdiObjects()) << "GDI objects left behind";
    }

    void Place(int id, const RECT& rc)
    {
        SetWindowPos(GetDlgItem(m_hDialog, id), nullptr, rc.left, rc.top, rc.right - rc.left,
                     rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    static void DropBrush(HBRUSH& brush)
    {
        if (brush)
            DeleteObject(brush);
        brush = nullptr;
    }

    // The client area as painted, saved under `name` in the picture folder.
    std::string Snap(const std::string& name)
    {
        const std::string path = PictureFolder() + "/" + name + ".png";
        EXPECT_TRUE(acHostSnapWindow(m_hDialog, path, false)) << path;
        return path;
    }

    POINT ScreenCentreOf(HWND hwnd)
    {
        RECT rc;
        ::GetClientRect(hwnd, &rc);
        POINT p = {rc.right / 2, rc.bottom / 2};
        ClientToScreen(hwnd, &p);
        return p;
    }

    // Everything a test makes lives here, so that the end of each test can
    // count what is left once the controls have been destroyed.
    struct Scene
    {
        Dib gradient{kClientWidth, kClientHeight};
        Dib strip{850, 54};
        TestDialog dialog{gradient};
        CThemedButtonCtrl button;
        CThemedLabelCtrl label;
        CThemedCheckboxCtrl check;
        CEditEx edit;
    };
    int m_GdiObjectsBefore = 0;
    std::unique_ptr<Scene> m_Scene;
    HWND m_hDialog = nullptr;
    HFONT m_Font = nullptr;
    Dib* m_Gradient = nullptr;
    Dib* m_Strip = nullptr;
    TestDialog* m_Dialog = nullptr;
    CThemedButtonCtrl* m_Button = nullptr;
    CThemedLabelCtrl* m_Label = nullptr;
    CThemedCheckboxCtrl* m_Check = nullptr;
    CEditEx* m_Edit = nullptr;
};

// Pixels of `picture` within `area` (client coordinates) near `color`.
int CountNear(const Picture& picture, const RECT& area, Rgba color, int tolerance)
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            n += Near(picture.At(x, y), color, tolerance);
    return n;
}

// Checks the button as drawn from cell `cell` of the test strip with text in `text`.
void ExpectButton(const Picture& p, int cell, Rgba text, Rgba otherText, const char* state)
{
    SCOPED_TRACE(state);
    const int L = kButtonRect.left, T = kButtonRect.top;
    const int R = kButtonRect.right - 1, B = kButtonRect.bottom - 1;
    struct Probe
    {
        int x, y;
        Rgba color;
    } probes[] = {
        // Corners pixel for pixel; their transparent outer pixel shows the dialog.
        {L, T, Background(L, T)},
        {L + 1, T, kRed},
        {L, T + 1, kGreen},
        {L + 1, T + 1, kBlue},
        {R, T, Background(R, T)},
        {R - 1, T, kRed},
        {R, T + 1, kGreen},
        {R - 1, T + 1, kBlue},
        {L, B, Background(L, B)},
        {L + 1, B - 1, kBlue},
        {R, B, Background(R, B)},
        {R - 1, B, kRed},
        {R, B - 1, kGreen},
        // Edges stretched along their length.
        {L + 51, T, kMagenta},
        {L + 51, T + 1, kMagenta},
        {L + 51, B, kMagenta},
        {L, T + 17, kMagenta},
        {R - 1, T + 17, kMagenta},
        // The 166 x 50 centre stretched to 98 x 30: quadrant borders at 2 + 49 and 2 + 15.
        {L + 4, T + 4, Quadrant(cell, 0)},
        {L + 48, T + 4, Quadrant(cell, 0)},
        {L + 54, T + 4, Quadrant(cell, 1)},
        {R - 3, T + 4, Quadrant(cell, 1)},
        {L + 4, T + 15, Quadrant(cell, 0)},
        {L + 4, T + 19, Quadrant(cell, 2)},
        {L + 4, B - 3, Quadrant(cell, 2)},
        {R - 3, B - 3, Quadrant(cell, 3)},
    };
    for (const Probe& probe : probes)
    {
        const Rgba got = p.At(probe.x, probe.y);
        EXPECT_TRUE(Near(probe.color, got))
            << "at button pixel " << probe.x - L << "," << probe.y - T << ": " << got << " wanted "
            << probe.color;
    }
    const RECT textArea = {L + 10, T + 6, R - 10, B - 6};
    EXPECT_GE(CountNear(p, textArea, text, 12), 8) << "text colour " << text;
    EXPECT_EQ(0, CountNear(p, textArea, otherText, 12)) << "no text in " << otherText;
}
} // namespace

TEST_F(SkinnedControlsTest, ButtonShowsTheCellAndTextColourOfEachState)
{
    const POINT centre = ScreenCentreOf(*m_Button);
    struct State
    {
        const char* name;
        std::function<void()> enter;
        int cell;
        Rgba text, otherText;
    } states[] = {
        {"button_normal", [] {}, 0, kWhiteText, kLightBlueText},
        {"button_hot", [&] { acHostMouseInput(WM_MOUSEMOVE, centre); }, 1, kLightBlueText,
         kWhiteText},
        {"button_pressed", [&] { acHostMouseInput(WM_LBUTTONDOWN, centre); }, 4, kLightBlueText,
         kWhiteText},
        {"button_released", [&] { acHostMouseInput(WM_LBUTTONUP, centre); }, 1, kLightBlueText,
         kWhiteText},
        // Disabled wins over the mouse being over the button, text and all.
        {"button_disabled",
         [&]
         {
             m_Button->EnableWindow(FALSE);
             acHostMouseInput(WM_MOUSEMOVE, centre);
         },
         3, kWhiteText, kLightBlueText},
    };
    for (const State& s : states)
    {
        s.enter();
        acHostPumpUntilIdle();
        Picture picture(Snap(s.name));
        ASSERT_TRUE(picture.Ok());
        ExpectButton(picture, s.cell, s.text, s.otherText, s.name);
    }
}

TEST_F(SkinnedControlsTest, CapturedBackgroundLinesUpWithTheDialog)
{
    // The brush holds the dialog's pixels under the control, from its client origin.
    HWND check = *m_Check;
    HBRUSH brush = CaptureParentBackground(check, m_hDialog);
    ASSERT_NE(nullptr, brush);
    const int w = kCheckRect.right - kCheckRect.left, h = kCheckRect.bottom - kCheckRect.top;
    Dib copy(w, h);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, copy.Handle());
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, brush);
    for (POINT p :
         {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}, POINT{w / 2, h / 2}})
    {
        const Rgba got = copy.Get(p.x, p.y);
        const Rgba wanted = Background(kCheckRect.left + p.x, kCheckRect.top + p.y);
        EXPECT_TRUE(Near(wanted, got, 0)) << p.x << "," << p.y << ": " << got;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(brush);

    // Nothing to capture without a parent, or from the control itself.
    EXPECT_EQ(nullptr, CaptureParentBackground(check, nullptr));
    EXPECT_EQ(nullptr, CaptureParentBackground(check, check));
}

TEST_F(SkinnedControlsTest, LabelDrawsItsTextOnTheDialogBackground)
{
    EXPECT_EQ(m_hDialog, m_Label->m_hParent);
    m_Label->Invalidate();
    Picture picture(Snap("label"));
    ASSERT_TRUE(picture.Ok());
    // Short left-aligned text: the right part of the label is background only,
    // pixel for pixel the dialog's.
    for (int y = kLabelRect.top; y < kLabelRect.bottom; ++y)
        for (int x = kLabelRect.left + 90; x < kLabelRect.right; ++x)
            ASSERT_TRUE(Near(Background(x, y), picture.At(x, y), 0))
                << x << "," << y << ": " << picture.At(x, y);
    EXPECT_TRUE(Near(Background(kLabelRect.left, kLabelRect.top),
                     picture.At(kLabelRect.left, kLabelRect.top), 0));
    EXPECT_GE(CountNear(picture, kLabelRect, Rgba{250, 20, 20, 255}, 12), 8);

    // Erasing does nothing; the paint covers it.
    Dib canvas(4, 4);
    canvas.Fill(0, 0, 4, 4, Rgba{1, 2, 3, 255});
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas.Handle());
    EXPECT_EQ(1, m_Label->SendMessageW(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_TRUE(Near(Rgba{1, 2, 3, 255}, canvas.Get(2, 2), 0));
    SelectObject(dc, old);
    DeleteDC(dc);

    // A new text is painted at once, leaving nothing to update.
    m_Label->SetWindowTextW(L"Other");
    RECT pending;
    EXPECT_FALSE(::GetUpdateRect(*m_Label, &pending, FALSE));
    WCHAR text[16] = {};
    m_Label->GetWindowTextW(text, 16);
    EXPECT_STREQ(L"Other", text);
}

TEST_F(SkinnedControlsTest, CheckBoxTextStandsOnTheDialogBackground)
{
    Picture picture(Snap("check_box"));
    ASSERT_TRUE(picture.Ok());
    // Past the box and its short text the check box shows the dialog's pixels.
    for (int y = kCheckRect.top; y < kCheckRect.bottom; ++y)
        for (int x = kCheckRect.left + 100; x < kCheckRect.right; ++x)
            ASSERT_TRUE(Near(Background(x, y), picture.At(x, y), 0))
                << x << "," << y << ": " << picture.At(x, y);
    const RECT text = {kCheckRect.left + 14, kCheckRect.top, kCheckRect.left + 100,
                       kCheckRect.bottom};
    EXPECT_GE(CountNear(picture, text, Rgba{0, 0, 0, 255}, 40), 4);

    // The colour message: the captured brush, transparent text, black or dark grey.
    struct Case
    {
        BOOL enabled;
        COLORREF text;
    } cases[] = {{TRUE, RGB(0, 0, 0)}, {FALSE, RGB(40, 40, 40)}};
    for (const Case& c : cases)
    {
        m_Check->EnableWindow(c.enabled);
        HDC dc = CreateCompatibleDC(nullptr);
        SetBkMode(dc, OPAQUE);
        const LRESULT brush =
            m_Check->SendMessageW(OCM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                  reinterpret_cast<LPARAM>(m_Check->m_hWnd));
        EXPECT_NE(0, brush);
        EXPECT_EQ(reinterpret_cast<LRESULT>(m_Check->m_hBackground), brush);
        EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
        EXPECT_EQ(c.text, GetTextColor(dc));
        DeleteDC(dc);
    }
}

TEST_F(SkinnedControlsTest, EditBoxTakesItsOwnColours)
{
    // Until colours are given, the first paint keeps the edit's own background.
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), m_Edit->m_TextColor);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), m_Edit->m_BkColor);
    EXPECT_NE(GetStockObject(NULL_BRUSH), m_Edit->m_hBkBrush);

    // As the settings dialog sets them up: text colour, background colour and its brush.
    m_Edit->m_TextColor = RGB(0, 0, 200);
    m_Edit->m_BkColor = RGB(255, 255, 0);
    DeleteObject(m_Edit->m_hBkBrush);
    m_Edit->m_hBkBrush = CreateSolidBrush(RGB(255, 255, 0));
    m_Edit->SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(m_Font), TRUE);
    m_Edit->Invalidate();
    Picture picture(Snap("edit_box"));
    ASSERT_TRUE(picture.Ok());
    // Inside the border, past the text: the background colour.
    for (int y = kEditRect.top + 3; y < kEditRect.bottom - 3; ++y)
        for (int x = kEditRect.left + 80; x < kEditRect.right - 3; ++x)
            ASSERT_TRUE(Near(Rgba{255, 255, 0, 255}, picture.At(x, y), 0))
                << x << "," << y << ": " << picture.At(x, y);
    EXPECT_GE(CountNear(picture, kEditRect, Rgba{0, 0, 200, 255}, 12), 8);
}

TEST_F(SkinnedControlsTest, TextsAreCutAtTheirLimits)
{
    // Text whose visible part moves with its length: a long run of digits
    // centred on the button, right-aligned on the label.
    const auto digits = [](size_t n)
    {
        std::wstring s;
        for (size_t i = 0; i < n; ++i)
            s += static_cast<wchar_t>(L'0' + (i * 7) % 10);
        return s;
    };
    m_Label->m_Format = DT_SINGLELINE | DT_RIGHT;
    struct Case
    {
        const char* name;
        CWindow control;
        size_t limit;
    } cases[] = {{"button", *m_Button, 198}, {"label", *m_Label, 598}};
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string base = std::string("cut_") + c.name;
        c.control.SetWindowTextW(digits(c.limit).c_str());
        Picture atLimit(Snap(base + "_at_limit"));
        c.control.SetWindowTextW(digits(c.limit + 40).c_str());
        Picture longer(Snap(base + "_longer"));
        c.control.SetWindowTextW(digits(c.limit - 1).c_str());
        Picture shorter(Snap(base + "_shorter"));
        EXPECT_TRUE(atLimit == longer) << "the characters past the limit are not drawn";
        EXPECT_FALSE(atLimit == shorter) << "the last character within the limit is drawn";
    }
}

TEST_F(SkinnedControlsTest, MovedControlsCaptureTheirBackgroundAgain)
{
    acHostPumpUntilIdle();
    ASSERT_NE(nullptr, m_Button->m_hBackground);
    // The button moves: its transparent corner pixel shows the dialog at the new place.
    const RECT moved = {130, 60, 232, 94};
    Place(kButtonId, moved);
    m_Button->Invalidate();
    Picture picture(Snap("button_moved"));
    ASSERT_TRUE(picture.Ok());
    for (POINT p : {POINT{moved.left, moved.top}, POINT{moved.right - 1, moved.bottom - 1}})
        EXPECT_TRUE(Near(Background(p.x, p.y), picture.At(p.x, p.y), 0))
            << p.x << "," << p.y << ": " << picture.At(p.x, p.y);

    // Each control drops its brush on WM_MOVE and WM_SIZE and keeps the message to itself.
    m_Label->Invalidate();
    m_Check->Invalidate();
    acHostPumpUntilIdle();
    struct Control
    {
        const char* name;
        CWindow window;
        HBRUSH* brush;
    } controls[] = {{"button", *m_Button, &m_Button->m_hBackground},
                    {"label", *m_Label, &m_Label->m_hBackground},
                    {"check box", *m_Check, &m_Check->m_hBackground}};
    for (Control& c : controls)
        for (UINT message : {WM_MOVE, WM_SIZE})
        {
            c.window.Invalidate();
            acHostPumpUntilIdle();
            ASSERT_NE(nullptr, *c.brush) << c.name;
            EXPECT_EQ(1, c.window.SendMessageW(message, 0, MAKELPARAM(5, 5))) << c.name;
            EXPECT_EQ(nullptr, *c.brush) << c.name;
        }
}

TEST_F(SkinnedControlsTest, UnreadableSkinLeavesBackgroundAndText)
{
    HBITMAP deleted = CreateBitmap(850, 54, 1, 32, nullptr);
    DeleteObject(deleted);
    HBRUSH notABitmap = CreateSolidBrush(RGB(1, 2, 3));
    struct Case
    {
        const char* name;
        HBITMAP skin;
    } cases[] = {{"skin_none", nullptr}, {"skin_deleted", deleted}, {"skin_brush", notABitmap}};
    const int L = kButtonRect.left, T = kButtonRect.top;
    for (const Case& c : cases)
    {
        m_Button->m_hSkin = c.skin;
        m_Button->Invalidate();
        Picture picture(Snap(c.name));
        ASSERT_TRUE(picture.Ok()) << c.name;
        for (POINT p : {POINT{L, T}, POINT{L + 1, T}, POINT{L + 4, T + 4}, POINT{L + 51, T}})
            EXPECT_TRUE(Near(Background(p.x, p.y), picture.At(p.x, p.y), 0))
                << c.name << " " << p.x << "," << p.y << ": " << picture.At(p.x, p.y);
        EXPECT_GE(CountNear(picture, kButtonRect, kWhiteText, 12), 8) << c.name;
    }
    DeleteObject(notABitmap);
}

TEST_F(SkinnedControlsTest, ModuleSkinsDressTheButton)
{
    PluginModule module;
    ASSERT_NE(nullptr, module.Handle());
    GdiplusSession gdiplus;
    const POINT centre = ScreenCentreOf(*m_Button);
    const char* skinNames[] = {"grey", "orange"};
    for (UINT id : {140u, 141u})
    {
        GResource image(id, module.Handle());
        ASSERT_NE(nullptr, image.m_pBitmap) << id;
        HBITMAP skin = nullptr;
        ASSERT_EQ(Gdiplus::Ok, image.m_pBitmap->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &skin));
        m_Button->m_hSkin = skin;
        m_Button->EnableWindow(TRUE);
        m_Button->Invalidate();
        const std::string prefix = std::string("module_") + skinNames[id - 140];
        // The middle of the button's left part, clear of the text.
        const int x = kButtonRect.left + 8, y = kButtonRect.top + 17;
        Picture normal(Snap(prefix + "_normal"));
        acHostMouseInput(WM_MOUSEMOVE, centre);
        acHostPumpUntilIdle();
        Picture hot(Snap(prefix + "_hot"));
        acHostMouseInput(WM_LBUTTONDOWN, centre);
        acHostPumpUntilIdle();
        Picture pressed(Snap(prefix + "_pressed"));
        acHostMouseInput(WM_LBUTTONUP, centre);
        // The mouse leaves before the button is disabled, so the next round starts normal.
        acHostMouseInput(WM_MOUSEMOVE, POINT{0, 0});
        acHostPumpUntilIdle();
        m_Button->EnableWindow(FALSE);
        acHostPumpUntilIdle();
        Picture disabled(Snap(prefix + "_disabled"));

        const Rgba n = normal.At(x, y), h = hot.At(x, y), p = pressed.At(x, y),
                   d = disabled.At(x, y);
        if (id == 141)
            EXPECT_GT(n.r, n.b + 60) << "orange-red " << n;
        else
            EXPECT_GE(n.b, n.r) << "blue-grey " << n;
        EXPECT_GT(h.r + h.g + h.b, n.r + n.g + n.b + 90) << "lighter " << h << " than " << n;
        EXPECT_GT(p.r, p.b + 60) << "gold " << p;
        EXPECT_GT(p.g, p.b + 40) << "gold " << p;
        EXPECT_GT(d.r, d.g + 60) << "red " << d;
        m_Button->m_hSkin = nullptr;
        DeleteObject(skin);
    }
}
