// The host program with drawings: opening, SAVEAS, PNG and SETVAR from a
// script, and one clear message with a non-zero exit (and no file written) for
// every kind of bad drawing.
#include <sys/wait.h>

#include "dxf_test_util.h"

using namespace dxftest;

namespace
{

struct HostRun
{
    int status = -1;
    std::string out;
};

HostRun Host(const std::string& args)
{
    const char* bin = std::getenv("TOLVANE_BIN_DIR");
    std::string cmd = std::string(bin ? bin : TOLVANE_BIN_DIR) + "/tolvane-host " + args + " 2>&1";
    HostRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(HostDrawing, SavesAndDrawsAnOpenedDrawing)
{
    std::string png = Temp("host_plate.png"), dxf = Temp("host_plate.dxf");
    HostRun r =
        Host("'" + Sample("plate.dxf") + "' -c 'PNG " + png + " 640 480;SAVEAS " + dxf + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Exists(png));
    std::string report;
    EXPECT_EQ(RunChecker(dxf, Sample("plate.dxf"), "", report), 0) << report;
}

TEST(HostDrawing, SavesTheHostsOwnDrawingWithoutInput)
{
    std::string dxf = Temp("host_empty.dxf");
    HostRun r = Host("-c 'SAVEAS " + dxf + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string report;
    EXPECT_EQ(RunChecker(dxf, "", "", report), 0) << report;
}

// What the drawing has to say when it is opened (a missing external
// reference) is printed, and the save that follows still says "Saved".
TEST(HostDrawing, OpeningWarningsArePrintedAndTheDrawingIsSaved)
{
    std::string in = Temp("host_missing_xref.dxf"), out = Temp("host_missing_xref_out.dxf");
    WriteFile(in, "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nPLAN\n 70\n4\n  1\n"
                  "no_such_plan.dxf\n 10\n0\n 20\n0\n  0\nENDBLK\n  0\nENDSEC\n"
                  "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n"
                  " 21\n0\n  0\nENDSEC\n  0\nEOF\n");
    HostRun r = Host("'" + in + "' -c 'SAVEAS " + out + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("no_such_plan.dxf"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Saved " + out), std::string::npos) << r.out;
    std::string report;
    EXPECT_EQ(RunChecker(out, in, "", report), 0) << report;
}

TEST(HostDrawing, CommandLinesWithBadArgumentsStopTheScript)
{
    struct Case
    {
        const char* script;
        const char* expect;
    };
    const Case cases[] = {
        {"SAVEAS", "SAVEAS needs a file name"},
        {"PNG", "PNG needs a file name"},
        {"PNG x.png 100", "PNG needs a file name"},
        {"PNG x.png wide 100", "whole numbers"},
        {"PNG x.png 1 1", "out of range"},
        {"SETVAR NOSUCHVAR 1", "cannot set NOSUCHVAR"},
        {"SETVAR SNAPMODE", "SETVAR needs a name and a value"},
        {"SAVEAS /nonexistent/dir/x.dxf", "/nonexistent/dir/x.dxf"},
        {"SAVEAS x.dxf R15", "unknown DXF version \"R15\""},
        {"SAVEAS x.dxf 2018 more", "SAVEAS needs a file name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        HostRun r = Host(std::string("-c '") + c.script + "'");
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
    }
    HostRun ok = Host("-c 'SETVAR SNAPMODE 1'");
    EXPECT_EQ(ok.status, 0) << ok.out;
}

TEST(HostDrawing, BadDrawingsGiveOneMessageAndNoOutput)
{
    std::string plate = ReadFile(Sample("plate.dxf"));
    std::string dir = Temp("bad");
    std::system(("mkdir -p '" + dir + "'").c_str());
    auto xref = [](const char* other)
    {
        return std::string("  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nX\n 70\n4\n  1\n") + other +
               "\n 10\n0\n 20\n0\n  0\nENDBLK\n  0\nENDSEC\n  0\nEOF\n";
    };
    struct Case
    {
        const char* file;
        std::string text; // none: the file does not exist
        bool exists;
        const char* expect;
    };
    const Case cases[] = {
        {"missing.dxf", "", false, "missing.dxf"},
        {"empty.dxf", "", true, "empty"},
        {"truncated.dxf", plate.substr(0, plate.size() / 2), true, "truncated"},
        {"binary.dxf", ReadFile(Corpus("bin_dxf_r2000.dxf")), true, "binary DXF"},
        {"drawing.dwg", std::string("AC1032\0\0\0\0\x1f\x8b", 12), true, "DWG"},
        {"garbage.dxf", "  0\nSECTION\n  2\nENTITIES\n@@\nLINE\n", true,
         "garbage.dxf:5: invalid group code"},
        {"selfref.dxf",
         "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n  0\nINSERT\n  2\nB\n  0\nENDBLK\n  "
         "0\nENDSEC\n  0\nEOF\n",
         true, "references itself"},
        {"cycle_a.dxf", xref("cycle_b.dxf"), true, "leads back"},
        {"recover01.dxf", ReadFile(Corpus("recover01.dxf")), true, "recover01.dxf"},
    };
    WriteFile(dir + "/cycle_b.dxf", xref("cycle_a.dxf"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string path = dir + "/" + c.file;
        if (c.exists)
            WriteFile(path, c.text);
        std::string out = dir + "/out.dxf", png = dir + "/out.png";
        HostRun r = Host("'" + path + "' -c 'PNG " + png + ";SAVEAS " + out + "'");
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.file), std::string::npos) << r.out;
        // One message line.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_FALSE(Exists(out));
        EXPECT_FALSE(Exists(png));
    }
}

} // namespace
