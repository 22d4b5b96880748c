// The about dialog in the test process: its texts in both languages, the
// pages its buttons open, the picture and the panels it paints, and how it
// ends.
#include "settings_test_support.h"

#include <map>

#include "services/message_ids.h"
#include "services/module_info.h"
#include "ui/about_dlg.h"

using namespace settings_test;

namespace
{
// The dialog with test lines while it is modal: "PROBE" records its texts
// and pixels, "SYSCLOSE" presses the close box.
class CProbeAboutDlg : public CAboutDlg
{
public:
    std::map<int, std::wstring> texts;
    std::map<int, bool> visible;
    std::wstring caption;
    Rgb pictureCorner{-1, -1, -1}, pictureInside{-1, -1, -1}, leftPanel{-1, -1, -1},
        rightPanel{-1, -1, -1};

    BEGIN_MSG_MAP(CProbeAboutDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnProbeInit)
    CHAIN_MSG_MAP(CAboutDlg)
    END_MSG_MAP()

    LRESULT OnProbeInit(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        const LRESULT result = CAboutDlg::OnInitDialog(uMsg, wParam, lParam, bHandled);
        acHostSetScriptLineHandler(m_hWnd,
                                   [this](const std::wstring& line)
                                   {
                                       if (line == L"PROBE")
                                       {
                                           Probe();
                                           return 1;
                                       }
                                       if (line == L"SYSCLOSE")
                                       {
                                           PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
                                           return 1;
                                       }
                                       return 0;
                                   });
        return result;
    }

    void Probe()
    {
        caption = TextOf(m_hWnd);
        for (int id : {kIdAboutClose, kIdFeedback, kIdForum, kIdAboutHelp, kIdAboutText})
        {
            texts[id] = TextOf(GetDlgItem(id));
            visible[id] = ::IsWindowVisible(GetDlgItem(id)) != FALSE;
        }
        RECT picture;
        ::GetWindowRect(m_hPictureFrame, &picture);
        ::MapWindowPoints(NULL, m_hWnd, reinterpret_cast<LPPOINT>(&picture), 2);
        const int width = picture.right - picture.left;
        pictureCorner = PixelAt(m_hWnd, POINT{picture.left + 1, picture.top + 1});
        pictureInside = PixelAt(m_hWnd, POINT{picture.left + width / 2, picture.top + width / 4});
        RECT client;
        GetClientRect(&client);
        leftPanel = PixelAt(m_hWnd, POINT{2, client.bottom - 2});
        rightPanel = PixelAt(m_hWnd, POINT{client.right - 2, client.bottom - 2});
    }
};

class AboutDlgTest : public DialogFixture
{
protected:
    // Shows the dialog modally over these script lines; its result.
    INT_PTR Show(const std::vector<std::wstring>& lines)
    {
        if (m_Dialog)
            DeleteZeroFilled(m_Dialog);
        m_Dialog = NewZeroFilled<CProbeAboutDlg>();
        acHostAppendScriptLines(lines);
        const INT_PTR result = m_Dialog->DoModal(acHostMainWindow());
        EXPECT_FALSE(acHostDialogScriptFailed());
        acHostResetDialogScript();
        return result;
    }
    void TearDown() override
    {
        if (m_Dialog)
            DeleteZeroFilled(m_Dialog);
        m_Dialog = nullptr;
        DialogFixture::TearDown();
    }

    CProbeAboutDlg* m_Dialog = nullptr;
};

TEST_F(AboutDlgTest, ShowsProductVersionAndNoticeInTheHostLanguage)
{
    struct LanguageCase
    {
        unsigned long locale;
        std::wstring caption, feedback, forum, close;
    };
    const LanguageCase cases[] = {
        {1033, L"About Program", L"FEEDBACK", L"FORUM", L"CLOSE"},
        {1049, L"Информация О Программе", L"СВЯЗЬ", L"ФОРУМ", L"ЗАКРЫТЬ"}};
    for (const LanguageCase& c : cases)
    {
        DeleteZeroFilled(m_Context);
        acHostSetProductLocale(c.locale);
        m_Context = NewZeroFilled<CAppContext>();
        acHostSetProductLocale(1033);
        EXPECT_EQ(2, Show({L"PROBE", L"#1009"}));
        EXPECT_EQ(c.caption, m_Dialog->caption);
        EXPECT_EQ(c.feedback, m_Dialog->texts[kIdFeedback]);
        EXPECT_EQ(c.forum, m_Dialog->texts[kIdForum]);
        EXPECT_EQ(c.close, m_Dialog->texts[kIdAboutClose]);
        EXPECT_FALSE(m_Dialog->visible[kIdAboutHelp]);
        EXPECT_TRUE(m_Dialog->visible[kIdFeedback]);
    }
    // The module's own file version, read as the command's start line reads it.
    std::wstring version, language;
    GetModuleFileVersion(version, language);
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(L"Tolvane\nBuild: " + version + L"\n\n" + GetAppMessageText(kMsgNotice),
              m_Dialog->texts[kIdAboutText]);
}

TEST_F(AboutDlgTest, FeedbackAndForumOpenTheirPages)
{
    EXPECT_EQ(2, Show({L"FEEDBACK", L"FORUM", L"FEEDBACK", L"CLOSE"}));
    const std::vector<std::wstring> opened = acHostTakeOpenedDocuments();
    const std::vector<std::wstring> expected = {GetAppMessageText(kMsgUrlFeedback),
                                                GetAppMessageText(kMsgUrlForum),
                                                GetAppMessageText(kMsgUrlFeedback)};
    EXPECT_EQ(expected, opened);
    EXPECT_FALSE(expected[0].empty());
    EXPECT_NE(expected[0], expected[1]);
}

TEST_F(AboutDlgTest, CloseEscapeAndTheCloseBoxEndWithTwo)
{
    for (const wchar_t* end : {L"CLOSE", L"ESC", L"SYSCLOSE"})
        EXPECT_EQ(2, Show({end})) << std::string(end, end + std::wcslen(end));
}

TEST_F(AboutDlgTest, PaintsThePanelsAndThePicture)
{
    EXPECT_EQ(2, Show({L"PROBE", L"#1009"}));
    EXPECT_EQ(Rgb({220, 231, 231}), m_Dialog->leftPanel);
    EXPECT_EQ(Rgb({210, 221, 221}), m_Dialog->rightPanel);
    // The picture's transparent corner shows the light panel, its disc does not.
    EXPECT_EQ(Rgb({220, 231, 231}), m_Dialog->pictureCorner);
    EXPECT_FALSE(Rgb({220, 231, 231}) == m_Dialog->pictureInside);
}
} // namespace
