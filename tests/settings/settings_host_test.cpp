// The settings and about dialogs as a person uses them: the host program runs
// the command with a script, the saved drawing is read back by ezdxf and the
// settings file is compared byte by byte.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

namespace
{
namespace fs = boost::filesystem;
typedef std::vector<unsigned char> Bytes;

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

Bytes ReadBytes(const fs::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The settings file as this bitness writes it (counts are size_t).
Bytes SettingsFile(double tolerance, unsigned char colorMode, int32_t color, int32_t toleranceMode,
                   int32_t kind)
{
    Bytes b;
    auto raw = [&b](const void* p, size_t n)
    {
        b.insert(b.end(), static_cast<const unsigned char*>(p),
                 static_cast<const unsigned char*>(p) + n);
    };
    auto count = [&raw](size_t n) { raw(&n, sizeof(n)); };
    count(22);
    raw("serialization::archive", 22);
    const uint16_t library = 15;
    raw(&library, 2);
    b.insert(b.end(), {4, 4, 4, 8});
    const int32_t one = 1;
    raw(&one, 4);
    b.push_back(0);
    const uint32_t version = 8;
    raw(&version, 4);
    const float mark = 1.3f;
    raw(&mark, 4);
    const double width = 0.1;
    raw(&tolerance, 8);
    raw(&width, 8);
    b.push_back(colorMode);
    b.push_back(1);
    for (int32_t v : {color, toleranceMode, 1, 1, 1, kind})
        raw(&v, 4);
    count(0);
    count(0);
    count(7);
    for (char c : std::string("Tolvane"))
    {
        const uint16_t unit = static_cast<unsigned char>(c);
        raw(&unit, 2);
    }
    const int32_t spline = 0;
    raw(&spline, 4);
    return b;
}

const Bytes kDefaultFile = SettingsFile(0.001, 1, 0x005BADFF, 10, 2);

// What ezdxf reads: audit errors, entity kinds with their count, and per
// created object its kind, pattern and colour.
const char* const kReadBack = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print("errors", len(doc.audit().errors))
kinds = {}
for e in doc.modelspace():
    kinds[e.dxftype()] = kinds.get(e.dxftype(), 0) + 1
    if e.dxftype() in ("HATCH", "LWPOLYLINE"):
        rgb = e.rgb
        print("object", e.dxftype(), e.dxf.pattern_name if e.dxftype() == "HATCH" else "-",
              "%d,%d,%d" % rgb if rgb else "aci%d" % e.dxf.color, e.dxf.layer)
for k, n in sorted(kinds.items()):
    print("kind", k, n)
)PY";

// A square with a square island: two loops.
const char* const kMakeDrawing = R"PY(
import sys, ezdxf
doc = ezdxf.new("R2013")
msp = doc.modelspace()
def square(x0, y0, s):
    pts = [(x0, y0), (x0 + s, y0), (x0 + s, y0 + s), (x0, y0 + s), (x0, y0)]
    for a, b in zip(pts, pts[1:]):
        msp.add_line(a, b)
square(0, 0, 10)
square(4, 4, 2)
doc.saveas(sys.argv[1])
)PY";

struct ReadBackResult
{
    std::string errors;
    std::map<std::string, int> kinds;
    int Kind(const std::string& kind) const
    {
        auto it = kinds.find(kind);
        return it == kinds.end() ? 0 : it->second;
    }
    std::vector<std::string> objects; // "HATCH SOLID 12,34,56 Tolvane"
};

class SettingsHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Dir = fs::temp_directory_path() / fs::unique_path("tolvane-settings-host-%%%%-%%%%");
        fs::create_directories(m_Dir);
        std::ofstream(Path("read_back.py").string()) << kReadBack;
        std::ofstream(Path("make_drawing.py").string()) << kMakeDrawing;
        const HostRun made = Shell("/usr/bin/python3 " + Quote(Path("make_drawing.py").string()) +
                                   " " + Quote(Path("island.dxf").string()));
        ASSERT_EQ(0, made.status) << made.output;
    }
    void TearDown() override
    {
        boost::system::error_code ignored;
        if (!HasFailure())
            fs::remove_all(m_Dir, ignored);
    }

    fs::path Path(const std::string& name) const { return m_Dir / name; }
    fs::path SettingsPath() const
    {
        return m_Dir / "Tolvane" / (sizeof(void*) == 8 ? "Tolvane22X64.DAT" : "Tolvane22X86.DAT");
    }

    HostRun Host(const std::string& script, const std::string& options = "")
    {
        return Shell("APPDATA=" + Quote(m_Dir.string()) + " " +
                     Quote(std::string(TOLVANE_BIN_DIR) + "/tolvane-host") + " --plugin " +
                     Quote(std::string(TOLVANE_BIN_DIR) + "/" + TOLVANE_MODULE_FILE) + " " +
                     options + " -c " + Quote(script) + " " + Quote(Path("island.dxf").string()));
    }

    ReadBackResult ReadBack(const fs::path& saved)
    {
        ReadBackResult r;
        const HostRun run = Shell("/usr/bin/python3 " + Quote(Path("read_back.py").string()) + " " +
                                  Quote(saved.string()));
        EXPECT_EQ(0, run.status) << run.output;
        std::istringstream in(run.output);
        std::string word;
        while (in >> word)
        {
            std::string rest;
            std::getline(in, rest);
            std::istringstream fields(rest);
            if (word == "errors")
                fields >> r.errors;
            else if (word == "kind")
            {
                std::string kind;
                int n = 0;
                fields >> kind >> n;
                r.kinds[kind] = n;
            }
            else if (word == "object")
                r.objects.push_back(rest.substr(1));
        }
        return r;
    }

    fs::path m_Dir;
};

// Settings first, then the selection from the main dialog. The custom
// tolerance is the first change, so APPLY turns on with it and warns.
const std::string kSolidRandomCustom = "TOLVANE;SETTINGS;CHECK Use custom value of tolerance;"
                                       "FOCUS #1010;TYPE 0.5;CHECK Generate solid filled shape;"
                                       "CHECK Use random color;APPLY;CLOSE;SELECT;ALL;";
const std::string kBuildAll = "START!;WAIT;BUILD ALL;WAIT;EXIT;";
} // namespace

// The scripts below press APPLY right after changing controls: the dialog
// builds the copy that APPLY saves at its 50 ms timer ticks, which the host's
// script lets run between two lines as a person's pace does.
TEST_F(SettingsHostTest, AppliedSettingsReachTheDrawingAndTheFile)
{
    const fs::path saved = Path("solid.dxf");
    const HostRun run = Host(kSolidRandomCustom + kBuildAll + "SAVEAS " + saved.string());
    ASSERT_EQ(0, run.status) << run.output;
    // The warning of the custom tolerance, once.
    EXPECT_EQ(1u, Count(run.output, "Be careful working in custom tolerance mode!")) << run.output;
    EXPECT_EQ(SettingsFile(0.5, 2, 0x005BADFF, 1, 11), ReadBytes(SettingsPath()));

    const ReadBackResult read = ReadBack(saved);
    EXPECT_EQ("0", read.errors);
    // The outline with its island, and the island: two solid hatches in
    // colours of their own, no polylines.
    EXPECT_EQ(2, read.Kind("HATCH")) << run.output;
    EXPECT_EQ(0, read.Kind("LWPOLYLINE"));
    for (const std::string& object : read.objects)
    {
        EXPECT_EQ(0u, object.find("HATCH SOLID ")) << object;
        EXPECT_EQ(std::string::npos, object.find("255,173,91")) << object;
        EXPECT_EQ(std::string::npos, object.find(" aci")) << object;
    }
}

TEST_F(SettingsHostTest, SettingsSurviveTheNextRunsAndDefaultsRestoreThem)
{
    // Applied in the first command; the second command of the same session
    // and a new session both build solid hatches.
    const fs::path first = Path("first.dxf"), second = Path("second.dxf"),
                   third = Path("third.dxf");
    HostRun run = Host(kSolidRandomCustom + kBuildAll + "TOLVANE;SELECT;ALL;" + kBuildAll +
                       "SAVEAS " + first.string());
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(4, ReadBack(first).Kind("HATCH")) << run.output;
    run = Host("TOLVANE;SELECT;ALL;" + kBuildAll + "SAVEAS " + second.string());
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(2, ReadBack(second).Kind("HATCH")) << run.output;
    EXPECT_EQ(SettingsFile(0.5, 2, 0x005BADFF, 1, 11), ReadBytes(SettingsPath()));

    // DEFAULTS writes the defaults at once; the output is polylines again, in
    // the favourite colour.
    run = Host("TOLVANE;SETTINGS;DEFAULTS;CLOSE;SELECT;ALL;" + kBuildAll + "SAVEAS " +
               third.string());
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(kDefaultFile, ReadBytes(SettingsPath()));
    const ReadBackResult read = ReadBack(third);
    EXPECT_EQ(0, read.Kind("HATCH"));
    EXPECT_EQ(3, read.Kind("LWPOLYLINE")) << run.output;
    for (const std::string& object : read.objects)
        EXPECT_EQ("LWPOLYLINE - 255,173,91 Tolvane", object);
}

TEST_F(SettingsHostTest, ColourPickedInThePopupColoursTheBoundaries)
{
    struct PickCase
    {
        const char* name;
        std::string lines;
        int32_t color;
        std::string rgb;
    };
    const PickCase cases[] = {
        {"named", "PICK Dark blue;", 0x008B0000, "0,0,139"},
        // Left from nothing highlighted: "More Colors...", then the system dialog.
        {"more_colors", "KEY LEFT;KEY ENTER;COLOR 12 34 56;", 0x0038220C, "12,34,56"},
    };
    for (const PickCase& c : cases)
    {
        const fs::path saved = Path(std::string(c.name) + ".dxf");
        const HostRun run = Host("TOLVANE;SETTINGS;#1017;" + c.lines + "APPLY;CLOSE;SELECT;ALL;" +
                                 kBuildAll + "SAVEAS " + saved.string());
        ASSERT_EQ(0, run.status) << c.name << "\n" << run.output;
        EXPECT_EQ(SettingsFile(0.001, 1, c.color, 10, 2), ReadBytes(SettingsPath())) << c.name;
        const ReadBackResult read = ReadBack(saved);
        EXPECT_EQ(3, read.Kind("LWPOLYLINE")) << c.name;
        for (const std::string& object : read.objects)
            EXPECT_EQ("LWPOLYLINE - " + c.rgb + " Tolvane", object) << c.name;
    }
}

TEST_F(SettingsHostTest, PicturesOfTheDialogsInBothLanguages)
{
    struct PictureCase
    {
        const char* locale;
        std::string script;
        std::vector<std::string> files;
    };
    const PictureCase cases[] = {
        {"1033",
         "TOLVANE;SETTINGS;SNAP settings_en.png WINDOW;#1017;SNAP popup.png;ESC;CLOSE;ABOUT;"
         "SNAP about_en.png WINDOW;CLOSE;EXIT",
         {"settings_en.png", "popup.png", "about_en.png"}},
        {"1049",
         "TOLVANE;НАСТРОЙ;SNAP settings_ru.png WINDOW;ЗАКРЫТЬ;ИНФО;SNAP about_ru.png WINDOW;"
         "ЗАКРЫТЬ;ВЫХОД",
         {"settings_ru.png", "about_ru.png"}},
    };
    for (const PictureCase& c : cases)
    {
        std::string script = c.script;
        for (const std::string& f : c.files)
        {
            const size_t at = script.find(f);
            script.replace(at, f.size(), Path(f).string());
        }
        const HostRun run = Host(script, std::string("--locale ") + c.locale);
        EXPECT_EQ(0, run.status) << run.output;
        for (const std::string& f : c.files)
        {
            // A PNG with its signature, of some size.
            const Bytes png = ReadBytes(Path(f));
            ASSERT_GT(png.size(), 1000u) << f;
            EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG", 4)) << f;
        }
        // Nothing was applied: no settings file beyond the one the command end writes.
        EXPECT_EQ(kDefaultFile, ReadBytes(SettingsPath()));
    }
}

TEST_F(SettingsHostTest, SavedSettingsDriveTheRunAndDefaultsRestoreThem)
{
    // Solid fill, random colours and a custom tolerance of 0.5 in the file.
    fs::create_directories(SettingsPath().parent_path());
    const Bytes applied = SettingsFile(0.5, 2, 0x005BADFF, 1, 11);
    {
        std::ofstream out(SettingsPath().string(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(applied.data()),
                  static_cast<std::streamsize>(applied.size()));
    }
    const fs::path solid = Path("solid.dxf"), polylines = Path("polylines.dxf");
    HostRun run = Host("TOLVANE;SELECT;ALL;" + kBuildAll + "SAVEAS " + solid.string());
    ASSERT_EQ(0, run.status) << run.output;
    // The command end writes the same record back.
    EXPECT_EQ(applied, ReadBytes(SettingsPath()));
    ReadBackResult read = ReadBack(solid);
    EXPECT_EQ("0", read.errors);
    EXPECT_EQ(2, read.Kind("HATCH")) << run.output;
    EXPECT_EQ(0, read.Kind("LWPOLYLINE"));
    for (const std::string& object : read.objects)
    {
        EXPECT_EQ(0u, object.find("HATCH SOLID ")) << object;
        EXPECT_EQ(std::string::npos, object.find(" aci")) << object;
    }

    // DEFAULTS writes the defaults at once; the output is polylines again, in
    // the favourite colour.
    run = Host("TOLVANE;SETTINGS;DEFAULTS;CLOSE;SELECT;ALL;" + kBuildAll + "SAVEAS " +
               polylines.string());
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(kDefaultFile, ReadBytes(SettingsPath()));
    read = ReadBack(polylines);
    EXPECT_EQ(0, read.Kind("HATCH"));
    EXPECT_EQ(3, read.Kind("LWPOLYLINE")) << run.output;
    for (const std::string& object : read.objects)
        EXPECT_EQ("LWPOLYLINE - 255,173,91 Tolvane", object);
}
