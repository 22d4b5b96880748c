// Dialog script lines through the host program: pressing by caption,
// cursor moves, waiting for workers, pictures, a failing line, a script that
// ends while the dialog is open, and the pace of the lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cairo.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
struct HostRun
{
    int status;
    std::string output;
};

HostRun Host(const std::string& script)
{
    const std::string command = std::string(TOLVANE_BIN_DIR) + "/tolvane-host --plugin " +
                                TOLVANE_BIN_DIR + "/" + SCRIPT_MODULE + " -c '" + script + "' 2>&1";
    HostRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// True when the pieces appear in this order.
bool InOrder(const std::string& text, std::initializer_list<const char*> pieces)
{
    size_t at = 0;
    for (const char* p : pieces)
    {
        at = text.find(p, at);
        if (at == std::string::npos)
            return false;
        at += std::string(p).size();
    }
    return true;
}
} // namespace

TEST(DialogScript, PressMoveWaitSnapAndClose)
{
    const std::string png =
        std::string(TOLVANE_BIN_DIR) + "/win_script_snap_" + std::to_string(getpid()) + ".png";
    const HostRun run = Host("SHOWDLG;press me;MOVE 5 6;WORK;WAIT;SNAP " + png + ";SNAP " + png +
                             ".whole.png WINDOW;#11");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"pressed 10", "mouse 5 6", "worker done", "ended 11"}))
        << run.output;
    cairo_surface_t* client = cairo_image_surface_create_from_png(png.c_str());
    cairo_surface_t* whole = cairo_image_surface_create_from_png((png + ".whole.png").c_str());
    ASSERT_EQ(cairo_surface_status(client), CAIRO_STATUS_SUCCESS) << run.output;
    ASSERT_EQ(cairo_surface_status(whole), CAIRO_STATUS_SUCCESS) << run.output;
    // The whole window is the client area plus the frame and the caption.
    EXPECT_GT(cairo_image_surface_get_width(whole), cairo_image_surface_get_width(client));
    EXPECT_GT(cairo_image_surface_get_height(whole), cairo_image_surface_get_height(client) + 15);
    // The first button was painted in the highlight colour at its place.
    cairo_surface_flush(client);
    const unsigned char* data = cairo_image_surface_get_data(client);
    const int stride = cairo_image_surface_get_stride(client);
    const auto* px = reinterpret_cast<const uint32_t*>(data + 12 * stride) + 12;
    EXPECT_EQ(*px & 0xFFFFFF, 0x0A246Au) << std::hex << *px;
    cairo_surface_destroy(client);
    cairo_surface_destroy(whole);
    std::remove(png.c_str());
    std::remove((png + ".whole.png").c_str());
}

TEST(DialogScript, ALineThatNamesNoControlFailsAndCancels)
{
    for (const char* line : {"NO SUCH BUTTON", "Disabled", "#99"})
    {
        const HostRun run = Host(std::string("SHOWDLG;") + line + ";Done");
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_TRUE(InOrder(run.output, {line, "Press me", "ended 2"})) << run.output;
        EXPECT_EQ(run.output.find("ended 11"), std::string::npos) << "the rest is dropped";
    }
}

TEST(DialogScript, TheEndOfTheScriptCancelsTheDialog)
{
    const HostRun run = Host("SHOWDLG;ESC;SHOWDLG");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"ended 2", "script ended", "ended 2"})) << run.output;
}

TEST(DialogScript, TheDialogsTimerTicksBetweenTwoLines)
{
    const HostRun run = Host("SHOWDLG;press me;press me;press me;Done");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"tick", "pressed 10", "tick", "pressed 10", "tick",
                                     "pressed 10", "tick", "ended 11"}))
        << run.output;
}

TEST(DialogScript, SnapWaitsForWhatACursorWatcherPostsAfterAMove)
{
    const std::string png =
        std::string(TOLVANE_BIN_DIR) + "/win_script_watch_" + std::to_string(getpid()) + ".png";
    // The picture right after the move, with no line in between.
    const HostRun run = Host("SHOWDLG;MOVE 20 75;SNAP " + png + ";Done");
    EXPECT_EQ(run.status, 0) << run.output;
    cairo_surface_t* client = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(client), CAIRO_STATUS_SUCCESS) << run.output;
    cairo_surface_flush(client);
    const unsigned char* data = cairo_image_surface_get_data(client);
    const int stride = cairo_image_surface_get_stride(client);
    ASSERT_GT(cairo_image_surface_get_height(client), 80);
    EXPECT_EQ(*(reinterpret_cast<const uint32_t*>(data + 75 * stride) + 20) & 0xFFFFFF, 0xFF0000u);
    // Outside the corner the dialog is as it was.
    EXPECT_NE(*(reinterpret_cast<const uint32_t*>(data + 75 * stride) + 60) & 0xFFFFFF, 0xFF0000u);
    cairo_surface_destroy(client);
    std::remove(png.c_str());
}
