// The raw record layer: structure, byte-exact write-back, splicing and refusal of bad input.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "dxf/dxf_document.h"
#include "dxf/dxf_writer.h"

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const char* const kReadable[] = {
    TOLVANE_SOURCE_DIR "/samples/floor_plan.dxf",
    TOLVANE_SOURCE_DIR "/samples/plate.dxf",
    TOLVANE_SOURCE_DIR "/samples/site.dxf",
    TOLVANE_SOURCE_DIR "/samples/tilted.dxf",
    TOLVANE_SOURCE_DIR "/tests/dxf/data/kinds_r12.dxf",
    TOLVANE_CORPUS_DIR "/1_polylines.dxf",
    TOLVANE_CORPUS_DIR "/POLI-ALL210_12.DXF",
    TOLVANE_CORPUS_DIR "/cc_dxflib.dxf",
    TOLVANE_CORPUS_DIR "/small_r13.dxf",
    TOLVANE_CORPUS_DIR "/acad_table_simple.dxf",
    TOLVANE_CORPUS_DIR "/duplicate_handles.dxf",
    TOLVANE_CORPUS_DIR "/hatches_1.dxf",
    TOLVANE_CORPUS_DIR "/insert_bricscad_level_1.dxf",
};

TEST(DxfDocument, WritesEveryReadableFileBackByteForByte)
{
    for (const char* path : kReadable)
    {
        SCOPED_TRACE(path);
        dxf::Document doc;
        ASSERT_NO_THROW(doc.Load(path));
        dxf::Splicer out(doc);
        std::string text = ReadAll(path);
        EXPECT_EQ(out.Result(), text.substr(0, out.Result().size()));
        // Only what follows EOF may be left out.
        std::string rest = text.substr(out.Result().size());
        EXPECT_EQ(rest.find_first_not_of(" \r\n"), std::string::npos);
    }
}

TEST(DxfDocument, FindsSectionsTablesBlocksAndEntities)
{
    dxf::Document doc;
    doc.Load(TOLVANE_SOURCE_DIR "/tests/dxf/data/kinds_2018.dxf");
    EXPECT_EQ(doc.Version(), "AC1032");
    EXPECT_FALSE(doc.IsR12());
    ASSERT_NE(doc.Table("LAYER"), nullptr);
    std::vector<std::string> layers;
    for (const dxf::Range& r : doc.Table("LAYER")->entries)
        layers.emplace_back(doc.Get(r, 2));
    EXPECT_NE(std::find(layers.begin(), layers.end(), "FROZEN"), layers.end());
    bool sq = false;
    for (const dxf::BlockChunk& b : doc.Blocks())
        if (b.name == "SQ")
        {
            sq = true;
            ASSERT_EQ(b.entities.size(), 1u);
            EXPECT_EQ(doc.Type(b.entities[0].head), "LWPOLYLINE");
        }
    EXPECT_TRUE(sq);
    // A POLYLINE keeps its vertices and SEQEND as one entity.
    int polylines = 0;
    for (const dxf::EntityChunk& e : doc.Entities())
        if (doc.Type(e.head) == "POLYLINE")
        {
            ++polylines;
            size_t last = e.range.end - 1;
            while (doc.Buffer()[last].code != 0)
                --last;
            EXPECT_EQ(doc.Buffer().Trimmed(last), "SEQEND");
        }
    EXPECT_EQ(polylines, 2);
    // Handles index entities and the seed lies above every handle.
    const dxf::Range* any = doc.ByHandle(doc.Get(doc.Entities()[0].head, 5));
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->begin, doc.Entities()[0].head.begin);
    EXPECT_GE(doc.MaxHandle(), dxf::HandleValue(doc.Get(doc.Entities().back().head, 5)));
}

TEST(DxfDocument, R12WithoutHandlesAndTrashAfterEof)
{
    dxf::Document doc;
    doc.Load(TOLVANE_CORPUS_DIR "/R12_with_trash_beyond_EOF.dxf");
    dxf::Splicer out(doc);
    std::string r = out.Result();
    EXPECT_EQ(r.substr(r.size() - 4, 3), "EOF");
    EXPECT_TRUE(doc.IsR12());
}

TEST(DxfSplicer, InsertsAndReplacesAroundUntouchedRecords)
{
    dxf::Document doc;
    doc.Parse("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nA\n  0\nPOINT\n  8\nB\n  0\nENDSEC\n  "
              "0\nEOF\n",
              "mem");
    ASSERT_EQ(doc.Entities().size(), 2u);
    dxf::Splicer s(doc);
    dxf::RecordWriter w;
    w.Str(0, "CIRCLE").Real(40, 2.5);
    s.InsertBefore(doc.Entities()[1].range.end, w.Text());
    s.Replace(doc.Entities()[0].range, "");
    EXPECT_EQ(s.Result(), "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n  8\nB\n  0\nCIRCLE\n "
                          "40\n2.5\n  0\nENDSEC\n  0\nEOF\n");
}

TEST(DxfRecordWriter, RealsReadBackExactlyAndLookLikeReals)
{
    for (double v : {0.0, 1.0, -3.0, 0.1, 1e-300, 123456789.123456789, -2.5e17})
    {
        std::string s = dxf::FormatReal(v);
        double back = 0;
        ASSERT_TRUE(dxf::ParseReal(s, back)) << s;
        EXPECT_EQ(back, v);
        EXPECT_NE(s.find_first_of(".e"), std::string::npos) << s;
    }
    dxf::RecordWriter w("\r\n");
    w.Str(1, "two\nlines");
    EXPECT_EQ(w.Text(), "  1\r\ntwo lines\r\n");
}

TEST(DxfRecordWriter, GroupsAreWrittenAsTheReadersExpectThem)
{
    // Codes right-aligned in three places (wider ones as they are), integers
    // in decimal, reals that are not numbers as 0.0, whole reals with ".0".
    struct Case
    {
        std::function<void(dxf::RecordWriter&)> write;
        const char* text;
    } cases[] = {
        {[](dxf::RecordWriter& w) { w.Str(0, "LINE"); }, "  0\nLINE\n"},
        {[](dxf::RecordWriter& w) { w.Str(5, "1F"); }, "  5\n1F\n"},
        {[](dxf::RecordWriter& w) { w.Int(70, -7); }, " 70\n-7\n"},
        {[](dxf::RecordWriter& w) { w.Int(420, 16777215); }, "420\n16777215\n"},
        {[](dxf::RecordWriter& w) { w.Int(1071, 2147483647L); }, "1071\n2147483647\n"},
        {[](dxf::RecordWriter& w) { w.Str(-1, "x"); }, " -1\nx\n"},
        {[](dxf::RecordWriter& w) { w.Real(40, 5.0); }, " 40\n5.0\n"},
        {[](dxf::RecordWriter& w) { w.Real(40, -0.0); }, " 40\n0.0\n"},
        {[](dxf::RecordWriter& w) { w.Real(40, 1e22); }, " 40\n1e+22\n"},
        {[](dxf::RecordWriter& w) { w.Real(40, -2.5e-7); }, " 40\n-2.5e-07\n"},
        {[](dxf::RecordWriter& w) { w.Real(40, std::numeric_limits<double>::infinity()); },
         " 40\n0.0\n"},
        {[](dxf::RecordWriter& w) { w.Real(40, std::numeric_limits<double>::quiet_NaN()); },
         " 40\n0.0\n"},
        {[](dxf::RecordWriter& w) { w.Point2(10, 0.5, -4.0); }, " 10\n0.5\n 20\n-4.0\n"},
        {[](dxf::RecordWriter& w) { w.Str(1, "a\r\nb\n"); }, "  1\na  b \n"},
    };
    for (const Case& c : cases)
    {
        dxf::RecordWriter w;
        c.write(w);
        EXPECT_EQ(c.text, w.Text());
    }
}

struct BadInput
{
    const char* name;
    std::string text;
    const char* expect; // part of the message
};

TEST(DxfRecords, RefusesBadInputWithFileAndLine)
{
    const BadInput cases[] = {
        {"empty", "", "empty"},
        {"blank", "  \n\n", "empty"},
        {"truncated", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n",
         "mem:7: the drawing is truncated"},
        {"no eof", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n", "truncated (no EOF)"},
        {"garbage code", "  0\nSECTION\n  2\nHEADER\nxyz\n1\n", "mem:5: invalid group code 'xyz'"},
        {"code out of range", "  0\nSECTION\n  9999\nX\n", "mem:3: invalid group code '9999'"},
        {"binary dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0\0", 25), "binary DXF"},
        {"dwg", std::string("AC1032\0\0\0\0\x01\x02", 12), "DWG"},
        {"no endsec", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  0\nEOF\n",
         "mem:1: section ENTITIES has no ENDSEC"},
        {"stray group", "  0\nLINE\n  0\nEOF\n", "mem:1: expected SECTION"},
        {"no endblk",
         "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n  0\nLINE\n  0\nENDSEC\n  0\nEOF\n",
         "no ENDBLK"},
    };
    for (const BadInput& c : cases)
    {
        SCOPED_TRACE(c.name);
        dxf::Document doc;
        try
        {
            doc.Parse(c.text, "mem");
            ADD_FAILURE() << "accepted";
        }
        catch (const dxf::Error& e)
        {
            EXPECT_NE(e.message.find(c.expect), std::string::npos) << e.message;
            EXPECT_EQ(e.message.rfind("mem", 0), 0u) << e.message;
        }
    }
}

TEST(DxfRecords, RefusesCorpusBinaryAndMissingFiles)
{
    for (const char* path : {TOLVANE_CORPUS_DIR "/bin_dxf_r2000.dxf", "/nonexistent/drawing.dxf"})
    {
        dxf::Document doc;
        try
        {
            doc.Load(path);
            ADD_FAILURE() << path << " accepted";
        }
        catch (const dxf::Error& e)
        {
            EXPECT_NE(e.message.find(path), std::string::npos) << e.message;
        }
    }
}

} // namespace

namespace
{

TEST(DxfSplicer, KeepsCrLfAndWritesNewRecordsTheSameWay)
{
    dxf::Document doc;
    const std::string text = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\nA \r\n  "
                             "0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    doc.Parse(text, "crlf");
    // The value keeps its trailing blank but not the carriage return.
    EXPECT_EQ(doc.Buffer().Value(doc.Entities()[0].head.begin + 1), "A ");
    dxf::Splicer s(doc);
    dxf::RecordWriter w(doc.Buffer().Newline());
    w.Str(0, "POINT");
    s.InsertBefore(doc.Entities()[0].range.end, w.Text());
    EXPECT_EQ(s.Result(), "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\nA \r\n  "
                          "0\r\nPOINT\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

} // namespace
