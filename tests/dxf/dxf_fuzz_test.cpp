// A bounded random mutator over the samples: every mutated drawing is either
// read (and then saved and drawn) or refused with a message naming the file;
// nothing crashes and nothing else is thrown. Run it under the address
// sanitizer build for memory errors (TOLVANE_SANITIZE=address).
#include <random>

#include "dxf_test_util.h"
#include "render/drawing_picture.h"

using namespace dxftest;

namespace
{

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t b = 0;
    while (b < text.size())
    {
        size_t e = text.find('\n', b);
        if (e == std::string::npos)
            e = text.size();
        out.push_back(text.substr(b, e - b));
        b = e + 1;
    }
    return out;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

std::string Mutate(const std::string& text, std::mt19937& rng)
{
    static const char* const kValues[] = {"",       "-1",         "0",           "1e308",  "-1e308",
                                          "nan",    "inf",        "99999999999", "x",      "  0",
                                          "SEQEND", "ENDSEC",     "EOF",         "VERTEX", "INSERT",
                                          "1e-320", "2147483648", "-2147483649", "4",      "16",
                                          "64",     "1000000"};
    std::vector<std::string> lines = Lines(text);
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < edits && !lines.empty(); ++k)
    {
        size_t i = rng() % lines.size();
        switch (rng() % 7)
        {
        case 0:
            lines[i] = kValues[rng() % (sizeof kValues / sizeof *kValues)];
            break;
        case 1:
            lines.erase(lines.begin() + static_cast<long>(i));
            break;
        case 2:
            lines.insert(lines.begin() + static_cast<long>(i), lines[i]);
            break;
        case 3:
            lines.resize(i);
            break;
        case 4:
            std::swap(lines[i], lines[rng() % lines.size()]);
            break;
        case 5:
            if (!lines[i].empty())
                lines[i][rng() % lines[i].size()] = static_cast<char>(rng() % 256);
            break;
        case 6:
        {
            // A whole group (two lines) moved somewhere else.
            size_t j = rng() % lines.size();
            if (i + 1 < lines.size())
            {
                std::string a = lines[i], b = lines[i + 1];
                lines.insert(lines.begin() + static_cast<long>(j), {a, b});
            }
            break;
        }
        }
    }
    return Join(lines);
}

TEST(DxfFuzz, MutatedSamplesAreReadOrRefusedNeverCrash)
{
    const std::string seeds[] = {Data("kinds_2018.dxf"), Data("kinds_r12.dxf"), Sample("plate.dxf"),
                                 Sample("site.dxf"), Sample("tilted.dxf")};
    std::mt19937 rng(20261212);
    int read = 0, refused = 0;
    const int perSeed = 150;
    for (const std::string& seed : seeds)
    {
        std::string original = ReadFile(seed);
        ASSERT_FALSE(original.empty()) << seed;
        for (int n = 0; n < perSeed; ++n)
        {
            std::string path = Temp("fuzz.dxf");
            WriteFile(path, Mutate(original, rng));
            try
            {
                std::unique_ptr<dxf::Drawing> d = dxf::Drawing::Open(path);
                ++read;
                // Whatever was read is written back so that it reads again the same way.
                std::string saved = d->SaveText();
                dxf::Document again;
                try
                {
                    again.Parse(saved, "saved");
                    EXPECT_EQ(again.Entities().size(), d->Doc().Entities().size());
                }
                catch (const dxf::Error& e)
                {
                    ADD_FAILURE() << "saved text does not read: " << e.message;
                }
                render::Picture pic;
                render::CollectDrawing(d->Database(), pic);
            }
            catch (const dxf::Error& e)
            {
                ++refused;
                EXPECT_EQ(e.message.rfind(path, 0), 0u) << e.message;
            }
        }
    }
    // Both outcomes happen: the mutator is neither too gentle nor too rough.
    EXPECT_GT(read, 50);
    EXPECT_GT(refused, 50);
}

} // namespace
