// The whole command run through the main dialog, as a person runs it: the host
// program with a script, the saved drawing read back by ezdxf.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>

namespace
{
namespace fs = boost::filesystem;

struct HostRun
{
    int status = -1;
    std::string output;
};

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

HostRun Shell(const std::string& command)
{
    HostRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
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

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// What ezdxf reads from a saved drawing: its audit errors, and the kinds of the
// entities in model space with their count; "LWPOLYLINE areas" lists the
// areas of the closed lightweight polylines, sorted.
const char* const kReadBack = R"PY(
import sys, ezdxf
from ezdxf.math import area
doc = ezdxf.readfile(sys.argv[1])
print("errors", len(doc.audit().errors))
kinds = {}
areas = []
for e in doc.modelspace():
    kinds[e.dxftype()] = kinds.get(e.dxftype(), 0) + 1
    if e.dxftype() == "LWPOLYLINE" and e.closed:
        areas.append(abs(area([p[:2] for p in e.get_points("xy")])))
for k, n in sorted(kinds.items()):
    print(k, n)
print("areas", " ".join("%.3f" % a for a in sorted(areas)))
)PY";

// Small drawings written by ezdxf for the tests.
const char* const kMakeDrawing = R"PY(
import sys, ezdxf
kind, path = sys.argv[1], sys.argv[2]
doc = ezdxf.new("R2013")
msp = doc.modelspace()
def square(x0, y0, s):
    pts = [(x0, y0), (x0 + s, y0), (x0 + s, y0 + s), (x0, y0 + s), (x0, y0)]
    for a, b in zip(pts, pts[1:]):
        msp.add_line(a, b)
if kind == "island":
    square(0, 0, 10)
    square(4, 4, 2)
elif kind == "rooms":
    # 25000 rooms of four walls: 10^5 lines, a search of seconds. The output
    # layer, which the search chooses (and would create) before the long part,
    # is there already.
    doc.layers.add("Tolvane")
    for i in range(25000):
        square((i % 159) * 2.0, (i // 159) * 2.0, 1.0)
doc.saveas(path)
)PY";

class DialogHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Dir = fs::temp_directory_path() / fs::unique_path("tolvane-dialog-host-%%%%-%%%%");
        fs::create_directories(m_Dir);
        std::ofstream(Path("read_back.py").string()) << kReadBack;
        std::ofstream(Path("make_drawing.py").string()) << kMakeDrawing;
    }
    void TearDown() override
    {
        boost::system::error_code ignored;
        if (!HasFailure())
            fs::remove_all(m_Dir, ignored);
    }

    fs::path Path(const std::string& name) const { return m_Dir / name; }

    HostRun Host(const std::string& script, const std::string& drawing,
                 const std::string& options = "")
    {
        return Shell("APPDATA=" + Quote(m_Dir.string()) + " " +
                     Quote(std::string(TOLVANE_BIN_DIR) + "/tolvane-host") + " " + options +
                     " -c " + Quote(script) + (drawing.empty() ? "" : " " + Quote(drawing)));
    }

    std::string Sample(const std::string& name) const
    {
        return std::string(TOLVANE_SOURCE_DIR) + "/samples/" + name;
    }

    std::string MakeDrawing(const std::string& kind)
    {
        const fs::path made = Path(kind + ".dxf");
        const HostRun run = Shell("/usr/bin/python3 " + Quote(Path("make_drawing.py").string()) +
                                  " " + kind + " " + Quote(made.string()));
        EXPECT_EQ(0, run.status) << run.output;
        return made.string();
    }

    // ezdxf's reading of a saved drawing: "errors", entity kinds and "areas".
    std::map<std::string, std::string> ReadBack(const fs::path& saved)
    {
        const HostRun run = Shell("/usr/bin/python3 " + Quote(Path("read_back.py").string()) + " " +
                                  Quote(saved.string()));
        EXPECT_EQ(0, run.status) << run.output;
        std::map<std::string, std::string> fields;
        std::istringstream in(run.output);
        std::string line;
        while (std::getline(in, line))
        {
            const size_t space = line.find(' ');
            fields[line.substr(0, space)] =
                space == std::string::npos ? "" : line.substr(space + 1);
        }
        return fields;
    }

    fs::path m_Dir;
};

const char* const kBuildAll = "START!;WAIT;BUILD ALL;WAIT;EXIT;";
} // namespace

TEST_F(DialogHostTest, SearchAndBuildAllOnTheFloorPlanMakeWhatTheEngineDriverMakes)
{
    // The same drawing through the engine's test driver, for the count.
    const fs::path driver = Path("driver.dxf");
    const HostRun reference = Shell(Quote(std::string(TOLVANE_BIN_DIR) + "/tolvane-e2e") + " " +
                                    Quote(Sample("floor_plan.dxf")) + " " + Quote(driver.string()));
    ASSERT_EQ(0, reference.status) << reference.output;
    const std::string expected = ReadBack(driver)["LWPOLYLINE"];
    ASSERT_FALSE(expected.empty());

    struct Case
    {
        const char* name;
        std::string script;
    } cases[] = {
        {"implied selection", "SELECT;ALL;TOLVANE;" + std::string(kBuildAll)},
        {"SELECT in the dialog", "TOLVANE;SELECT;ALL;" + std::string(kBuildAll)},
    };
    for (const Case& c : cases)
    {
        const fs::path saved = Path("saved.dxf"), picture = Path("saved.png");
        const HostRun run = Host(c.script + "SAVEAS " + saved.string() + ";PNG " + picture.string(),
                                 Sample("floor_plan.dxf"));
        EXPECT_EQ(0, run.status) << c.name << "\n" << run.output;
        auto read = ReadBack(saved);
        EXPECT_EQ("0", read["errors"]) << c.name;
        EXPECT_EQ(expected, read["LWPOLYLINE"]) << c.name << "\n" << run.output;
        EXPECT_TRUE(fs::exists(picture)) << c.name;
        const HostRun kept =
            Shell("/usr/bin/python3 " +
                  Quote(std::string(TOLVANE_SOURCE_DIR) + "/tests/dxf/check_dxf.py") + " " +
                  Quote(saved.string()) + " --input " + Quote(Sample("floor_plan.dxf")));
        EXPECT_EQ(0, kept.status) << c.name << "\n" << kept.output;
    }
}

TEST_F(DialogHostTest, SelectCancelledWithEscDiscardsTheEarlierSelection)
{
    // After Esc at the prompt nothing is selected, START is disabled, and the
    // script line that presses it fails and names it.
    const HostRun run = Host("SELECT;ALL;TOLVANE;SELECT;ESC;START!", Sample("floor_plan.dxf"));
    EXPECT_NE(0, run.status) << run.output;
    // The host's own SELECT prompted before the run; the dialog's SELECT once in it.
    const size_t started = run.output.find(" started...");
    ASSERT_NE(std::string::npos, started) << run.output;
    EXPECT_EQ(1u, Count(run.output.substr(started), "Select objects:")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("*Cancel*")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("START!")) << run.output;
}

TEST_F(DialogHostTest, PickPointBetweenShowingsReportsOnTheCommandLine)
{
    const std::string drawing = MakeDrawing("island");
    const fs::path saved = Path("picked.dxf");
    // Inside the outer loop (outside the island), inside the island, on the
    // outer outline, outside everything, the outer loop again; Enter ends.
    const HostRun run =
        Host("SELECT;ALL;TOLVANE;START!;WAIT;PICK POINT;1,1;5,5;0,5;50,50;1,1;;EXIT;"
             "SAVEAS " +
                 saved.string(),
             drawing);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(6u, Count(run.output, "Pick internal point:")) << run.output;
    EXPECT_EQ(2u, Count(run.output, "The polyline has been successfully created")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("- Area: 96.000000")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("- Area: 4.000000")) << run.output;
    EXPECT_EQ(1u, Count(run.output, "- Number of internal islands: 1")) << run.output;
    EXPECT_EQ(2u, Count(run.output, "A closed boundary cannot be determined")) << run.output;
    EXPECT_EQ(1u, Count(run.output, "The given polyline was alredy created")) << run.output;
    auto read = ReadBack(saved);
    EXPECT_EQ("0", read["errors"]);
    // The outer outline and its island, then the island's own loop.
    EXPECT_EQ("4.000 4.000 100.000", read["areas"]) << run.output;
}

TEST_F(DialogHostTest, ExitDuringALongSearchAppendsNothing)
{
    const std::string made = MakeDrawing("rooms");
    // The host's own writing of the drawing, without the command.
    const fs::path base = Path("base.dxf"), saved = Path("after_exit.dxf");
    ASSERT_EQ(0, Host("SAVEAS " + base.string(), made).status);
    const HostRun run = Host("SELECT;ALL;TOLVANE;START!;EXIT;SAVEAS " + saved.string(), made);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(ReadAll(base), ReadAll(saved));
}

TEST_F(DialogHostTest, TwoRunsInARow)
{
    const fs::path saved = Path("twice.dxf");
    const HostRun run =
        Host("SELECT;ALL;TOLVANE;" + std::string(kBuildAll) +
                 "TOLVANE;SELECT;ALL;START!;WAIT;BUILD ALL;WAIT;EXIT;SAVEAS " + saved.string(),
             MakeDrawing("island"));
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(2u, Count(run.output, " started...")) << run.output;
    // Each run made the outer outline, its island and the island's own loop.
    EXPECT_EQ("4.000 4.000 4.000 4.000 100.000 100.000", ReadBack(saved)["areas"]);
}

TEST_F(DialogHostTest, RussianCaptionsUnderLocale1049)
{
    // The Russian captions press the buttons; the picture differs from the
    // English one in the texts of the buttons' column and nowhere in its panel.
    const std::string drawing = MakeDrawing("island");
    const fs::path russian = Path("russian.png"), english = Path("english.png");
    HostRun run =
        Host("SELECT;ALL;TOLVANE;ПУСК!;WAIT;SNAP " + russian.string() + ";СТРОИТЬ ВСЁ;WAIT;ВЫХОД",
             drawing, "--locale 1049");
    EXPECT_EQ(0, run.status) << run.output;
    run = Host("SELECT;ALL;TOLVANE;START!;WAIT;SNAP " + english.string() + ";EXIT", drawing,
               "--locale 1033");
    EXPECT_EQ(0, run.status) << run.output;

    cairo_surface_t* ru = cairo_image_surface_create_from_png(russian.string().c_str());
    cairo_surface_t* en = cairo_image_surface_create_from_png(english.string().c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(ru));
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(en));
    const int w = cairo_image_surface_get_width(ru), h = cairo_image_surface_get_height(ru);
    ASSERT_EQ(w, cairo_image_surface_get_width(en));
    ASSERT_EQ(h, cairo_image_surface_get_height(en));
    auto pixel = [](cairo_surface_t* s, int x, int y)
    {
        cairo_surface_flush(s);
        return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                  y * cairo_image_surface_get_stride(s) + x * 4);
    };
    // The column of SELECT, SETTINGS, ABOUT and EXIT: from 110 to 178 dialog
    // units across, above the band at 97 of 132 down.
    int differ = 0, panel = 0;
    for (int y = 0; y < h * 95 / 132; ++y)
        for (int x = w * 110 / 178; x < w; ++x)
        {
            const uint32_t a = pixel(ru, x, y), b = pixel(en, x, y);
            differ += a != b;
            panel += a == b && (a & 0xFFFFFF) == 0xD2DDDDu;
        }
    EXPECT_GT(differ, 100);
    EXPECT_GT(panel, 100) << "the panel around the buttons is the same";
    cairo_surface_destroy(ru);
    cairo_surface_destroy(en);
}
