// The settings record and its file: the layout byte for byte in both
// bitnesses, loading of damaged and foreign files, the save rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include <boost/archive/binary_oarchive.hpp>

#include "services/app_context.h"
#include "services/settings_data.h"
#include "shell_test_support.h"
#include "win/host_windows.h"

namespace
{
typedef std::vector<unsigned char> Bytes;

// Size of the archive header: 40 bytes in the 64-bit plug-in, 36 in the 32-bit one.
const std::size_t kHeaderSize = sizeof(std::size_t) + 22 + 2 + 4 + 4;

void Append(Bytes& b, std::initializer_list<unsigned> bytes)
{
    for (unsigned x : bytes)
        b.push_back(static_cast<unsigned char>(x));
}

// A count as the platform's size_t writes it.
void AppendCount(Bytes& b, unsigned n)
{
    for (std::size_t i = 0; i < sizeof(std::size_t); ++i)
        b.push_back(static_cast<unsigned char>(i < 4 ? (n >> (8 * i)) & 0xFF : 0));
}

// Everything after the header of the default record, written out by hand.
Bytes DefaultBody()
{
    Bytes b;
    Append(b, {0x00});                                           // tracking
    Append(b, {0x08, 0x00, 0x00, 0x00});                         // class version 8
    Append(b, {0x66, 0x66, 0xA6, 0x3F});                         // 1.3f
    Append(b, {0xFC, 0xA9, 0xF1, 0xD2, 0x4D, 0x62, 0x50, 0x3F}); // 0.001
    Append(b, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}); // 0.1
    Append(b, {0x01, 0x01});                                     // colour and layer modes
    Append(b, {0xFF, 0xAD, 0x5B, 0x00});                         // favourite colour
    Append(b, {0x0A, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0});
    AppendCount(b, 0);
    AppendCount(b, 0);
    AppendCount(b, 7);
    for (char c : std::string("Tolvane"))
        Append(b, {static_cast<unsigned char>(c), 0x00});
    Append(b, {0x00, 0x00, 0x00, 0x00}); // spline mode
    return b;
}

Bytes Header(unsigned libraryVersion, unsigned longSize)
{
    Bytes b;
    AppendCount(b, 22);
    for (char c : std::string("serialization::archive"))
        b.push_back(static_cast<unsigned char>(c));
    Append(b, {libraryVersion & 0xFF, libraryVersion >> 8, 4, longSize, 4, 8, 1, 0, 0, 0});
    return b;
}

Bytes DefaultFile()
{
    Bytes b = Header(15, 4);
    const Bytes body = DefaultBody();
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

class SettingsFileTest : public ::testing::Test
{
protected:
    // Saves a record through a context of this run and returns the file's bytes.
    Bytes SaveAndRead(const CSettingsData& record)
    {
        CAppContext context;
        SaveSettings(&context, record);
        return ReadBytes(m_AppData.SettingsFile());
    }
    // Writes the file, then starts a run that loads it.
    std::unique_ptr<CAppContext> LoadFrom(const Bytes& file)
    {
        WriteBytes(m_AppData.SettingsFile(), file);
        return std::unique_ptr<CAppContext>(new CAppContext);
    }
    void ExpectDefaults(const CSettingsData& s)
    {
        CSettingsData defaults;
        EXPECT_EQ(defaults.m_CustomTolerance, s.m_CustomTolerance);
        EXPECT_EQ(defaults.m_PolylineWidth, s.m_PolylineWidth);
        EXPECT_EQ(defaults.m_ColorMode, s.m_ColorMode);
        EXPECT_EQ(defaults.m_LayerMode, s.m_LayerMode);
        EXPECT_EQ(defaults.m_FavoriteColor, s.m_FavoriteColor);
        EXPECT_EQ(defaults.m_ToleranceMode, s.m_ToleranceMode);
        EXPECT_EQ(defaults.m_IslandDetection, s.m_IslandDetection);
        EXPECT_EQ(defaults.m_GroupPolylines, s.m_GroupPolylines);
        EXPECT_EQ(defaults.m_OptimizeBoundary, s.m_OptimizeBoundary);
        EXPECT_EQ(defaults.m_OutputKind, s.m_OutputKind);
        EXPECT_EQ(defaults.m_FavoriteLayer, s.m_FavoriteLayer);
        EXPECT_EQ(defaults.m_SplineMode, s.m_SplineMode);
    }
    ScopedAppData m_AppData;
};

CSettingsData Changed()
{
    CSettingsData s;
    s.m_CustomTolerance = 0.25;
    s.m_PolylineWidth = 2.5;
    s.m_ColorMode = kColorRandom;
    s.m_LayerMode = kLayerCurrent;
    s.m_FavoriteColor = 0x00123456;
    s.m_ToleranceMode = kToleranceCustom;
    s.m_IslandDetection = 0;
    s.m_GroupPolylines = 0;
    s.m_OptimizeBoundary = 0;
    s.m_OutputKind = kOutputSolidFill;
    s.m_FavoriteLayer = L"Контуры-𝔸"; // Cyrillic and a character outside the basic plane
    s.m_SplineMode = kSplineAccelerated;
    return s;
}
} // namespace

TEST(SettingsDataTest, Defaults)
{
    CSettingsData s;
    EXPECT_EQ(0.001, s.m_CustomTolerance);
    EXPECT_EQ(0.1, s.m_PolylineWidth);
    EXPECT_EQ(kColorFavorite, s.m_ColorMode);
    EXPECT_EQ(kLayerFavorite, s.m_LayerMode);
    EXPECT_EQ(0x005BADFF, s.m_FavoriteColor);
    EXPECT_EQ(kToleranceAuto, s.m_ToleranceMode);
    EXPECT_EQ(1, s.m_IslandDetection);
    EXPECT_EQ(1, s.m_GroupPolylines);
    EXPECT_EQ(1, s.m_OptimizeBoundary);
    EXPECT_EQ(kOutputPolyline, s.m_OutputKind);
    EXPECT_EQ(L"Tolvane", s.GetFavoriteLayer());
    EXPECT_EQ(kSplineStandard, s.m_SplineMode);
    EXPECT_FALSE(s.m_WrongVersion);
    EXPECT_EQ(1u, sizeof(s.m_ColorMode));
    EXPECT_EQ(1u, sizeof(s.m_LayerMode));
    EXPECT_EQ(4u, sizeof(s.m_ToleranceMode));
}

TEST_F(SettingsFileTest, DefaultRecordIsTheGoldenFile)
{
    const Bytes file = SaveAndRead(CSettingsData());
    EXPECT_EQ(sizeof(void*) == 8 ? 133u : 117u, file.size());
    EXPECT_EQ(DefaultFile(), file);
}

TEST_F(SettingsFileTest, ChangedRecordRoundTrips)
{
    const CSettingsData changed = Changed();
    const Bytes file = SaveAndRead(changed);
    // 10 UTF-16 units for the layer name: 8 plus a surrogate pair.
    EXPECT_EQ(DefaultFile().size() + 2 * (10 - 7), file.size());
    CAppContext next;
    EXPECT_TRUE(changed.IsSameAsCurrent());
    EXPECT_FALSE(g_Settings->m_WrongVersion);
}

TEST_F(SettingsFileTest, SaveRaisesATooSmallCustomToleranceInTheFileOnly)
{
    for (double tolerance : {0.00005, 0.0, -1.0, 0.0001, std::numeric_limits<double>::quiet_NaN()})
    {
        CAppContext context;
        g_Settings->m_CustomTolerance = tolerance;
        SaveSettings(&context, CSettingsData(*g_Settings));
        EXPECT_TRUE(std::isnan(tolerance) ? std::isnan(g_Settings->m_CustomTolerance)
                                          : g_Settings->m_CustomTolerance == tolerance)
            << "the live record keeps " << tolerance;
        CAppContext next;
        EXPECT_EQ(kMinCustomTolerance, g_Settings->m_CustomTolerance) << tolerance;
    }
    CAppContext context;
    g_Settings->m_CustomTolerance = 0.00011;
    SaveSettings(&context, CSettingsData(*g_Settings));
    CAppContext next;
    EXPECT_EQ(0.00011, g_Settings->m_CustomTolerance);
}

TEST_F(SettingsFileTest, DamagedFilesLeaveTheDefaults)
{
    const Bytes good = DefaultFile();
    Bytes wrongSignature = good;
    wrongSignature[8] = 'S';
    Bytes wrongCount = good;
    wrongCount[0] = 21;
    Bytes hugeString = Header(15, 4);
    const Bytes body = DefaultBody();
    hugeString.insert(hugeString.end(), body.begin(), body.begin() + 51); // up to the first string
    AppendCount(hugeString, 0x7FFFFFF0u);
    Bytes bigEndian = good;
    bigEndian[kHeaderSize - 4] = 0;
    bigEndian[kHeaderSize - 1] = 1;
    Bytes wideInt = good;
    wideInt[kHeaderSize - 8] = 8;
    Bytes textArchive;
    for (char c : std::string("22 serialization::archive 15 0 0 8 1.3"))
        textArchive.push_back(static_cast<unsigned char>(c));
    const struct
    {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"10 bytes", Bytes(good.begin(), good.begin() + 10)},
        {"header only", Bytes(good.begin(), good.begin() + kHeaderSize)},
        {"wrong signature", wrongSignature},
        {"wrong signature length", wrongCount},
        {"text archive", textArchive},
        {"big-endian check", bigEndian},
        {"8-byte int", wideInt},
        {"newer library version", Header(200, 4)},
        {"string count past the end", hugeString},
    };
    for (const auto& c : cases)
    {
        auto context = LoadFrom(c.file);
        ExpectDefaults(*g_Settings);
        EXPECT_FALSE(g_Settings->m_WrongVersion) << c.what;
    }
}

TEST_F(SettingsFileTest, AnySpoiledByteLoadsSafelyAndTheNextSaveIsSound)
{
    const Bytes good = SaveAndRead(Changed());
    for (std::size_t at = 0; at < good.size(); ++at)
    {
        for (unsigned char value : {0x00, 0x01, 0x7F, 0xFF})
        {
            Bytes spoiled = good;
            if (spoiled[at] == value)
                continue;
            spoiled[at] = value;
            {
                auto context = LoadFrom(spoiled);
                // Whatever was read is saved as a sound record...
                SaveSettings(context.get(), CSettingsData(*g_Settings));
            }
            const CSettingsData loaded(*g_Settings);
            // ...that the next run reads back field for field.
            CAppContext next;
            EXPECT_FALSE(g_Settings->m_WrongVersion) << "byte " << at;
            // A too small (or NaN) custom tolerance is raised by the save, as it should be.
            const bool raised = !(loaded.m_CustomTolerance > kMinCustomTolerance);
            if (!raised && !std::isnan(loaded.m_PolylineWidth))
                EXPECT_TRUE(CSettingsData(loaded).IsSameAsCurrent())
                    << "byte " << at << " value " << int(value);
        }
    }
}

TEST_F(SettingsFileTest, ShortFileKeepsTheFieldsReadBeforeTheEnd)
{
    Bytes file = SaveAndRead(Changed());
    file.resize(kHeaderSize + 5 + 4 + 8 + 8 + 1); // up to the colour mode
    auto context = LoadFrom(file);
    EXPECT_EQ(0.25, g_Settings->m_CustomTolerance);
    EXPECT_EQ(2.5, g_Settings->m_PolylineWidth);
    EXPECT_EQ(kColorRandom, g_Settings->m_ColorMode);
    EXPECT_EQ(kLayerFavorite, g_Settings->m_LayerMode); // not in the file: the default
    EXPECT_EQ(L"Tolvane", g_Settings->m_FavoriteLayer);
}

TEST_F(SettingsFileTest, OtherClassVersionIsNotReadAndTheNextSaveWritesVersion8)
{
    for (unsigned version : {9u, 7u, 0u})
    {
        Bytes file = SaveAndRead(Changed());
        file[kHeaderSize + 1] = static_cast<unsigned char>(version);
        acHostTakeMessageBoxes();
        {
            auto context = LoadFrom(file);
            EXPECT_TRUE(g_Settings->m_WrongVersion) << version;
            ExpectDefaults(*g_Settings);
            EXPECT_TRUE(acHostTakeMessageBoxes().empty()); // a debugger trace only
            SaveSettings(context.get(), CSettingsData(*g_Settings));
        }
        EXPECT_EQ(DefaultFile(), ReadBytes(m_AppData.SettingsFile()));
    }
}

TEST_F(SettingsFileTest, HeaderOfTheInstalledBoostIsReadToo)
{
    // The header exactly as this platform's Boost writes it, then our record.
    std::ostringstream os;
    {
        boost::archive::binary_oarchive boostArchive(os);
    }
    const std::string boostHeader = os.str();
    ASSERT_EQ(kHeaderSize, boostHeader.size());
    Bytes file(boostHeader.begin(), boostHeader.end());
    const Bytes ours = SaveAndRead(Changed());
    file.insert(file.end(), ours.begin() + static_cast<std::ptrdiff_t>(Header(15, 4).size()),
                ours.end());
    auto context = LoadFrom(file);
    EXPECT_TRUE(Changed().IsSameAsCurrent());

    // And any older library version with this platform's type sizes.
    for (unsigned version : {8u, 10u, 17u})
    {
        Bytes older = Header(version, sizeof(long));
        older.insert(older.end(), ours.begin() + static_cast<std::ptrdiff_t>(older.size()),
                     ours.end());
        auto run = LoadFrom(older);
        EXPECT_TRUE(Changed().IsSameAsCurrent()) << version;
    }
}

TEST_F(SettingsFileTest, FailedSaveThrowsAndKeepsThePreviousFile)
{
    const Bytes before = SaveAndRead(Changed());
    CAppContext context;
    // The file is written beside its place first; a folder there makes that fail.
    boost::filesystem::path blocker = m_AppData.SettingsFile();
    blocker += ".new";
    boost::filesystem::create_directories(blocker);
    EXPECT_THROW(SaveSettings(&context, CSettingsData()), std::exception);
    EXPECT_EQ(before, ReadBytes(m_AppData.SettingsFile()));
    EXPECT_TRUE(boost::filesystem::is_directory(blocker));

    // A folder in the file's own place: the write succeeds, the move fails.
    boost::filesystem::remove(blocker);
    boost::filesystem::remove(m_AppData.SettingsFile());
    boost::filesystem::create_directories(m_AppData.SettingsFile());
    EXPECT_THROW(SaveSettings(&context, CSettingsData()), std::exception);
    EXPECT_FALSE(boost::filesystem::exists(blocker)); // nothing left behind
}

TEST_F(SettingsFileTest, CopyAndIsSameAsCurrent)
{
    CAppContext context;
    g_Settings->m_Reserved1 = L"kept out of copies";
    g_Settings->m_WrongVersion = true;
    CSettingsData copy(*g_Settings);
    EXPECT_TRUE(copy.IsSameAsCurrent());
    EXPECT_TRUE(copy.m_Reserved1.empty());
    EXPECT_FALSE(copy.m_WrongVersion);

    struct Change
    {
        const char* what;
        void (*apply)(CSettingsData&);
    } changes[] = {
        {"layer case", [](CSettingsData& s) { s.m_FavoriteLayer = L"TOLVANE"; }},
        {"width", [](CSettingsData& s) { s.m_PolylineWidth = 0.1000001; }},
        {"colour", [](CSettingsData& s) { s.m_FavoriteColor = 0x005BADFE; }},
        {"spline", [](CSettingsData& s) { s.m_SplineMode = kSplineAccelerated; }},
        {"layer mode", [](CSettingsData& s) { s.m_LayerMode = kLayerCurrent; }},
        {"islands", [](CSettingsData& s) { s.m_IslandDetection = 0; }},
    };
    for (const Change& c : changes)
    {
        CSettingsData changed(*g_Settings);
        c.apply(changed);
        EXPECT_FALSE(changed.IsSameAsCurrent()) << c.what;
    }
    CSettingsData reservedOnly(*g_Settings);
    reservedOnly.m_Reserved2 = L"x";
    reservedOnly.m_WrongVersion = true;
    EXPECT_TRUE(reservedOnly.IsSameAsCurrent());

    // A NaN never equals itself.
    g_Settings->m_CustomTolerance = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(CSettingsData(*g_Settings).IsSameAsCurrent());
}

TEST_F(SettingsFileTest, SetGlobalSettingsCopiesEveryField)
{
    CAppContext context;
    CSettingsData s = Changed();
    s.m_Reserved1 = L"r1";
    s.m_WrongVersion = true;
    SetGlobalSettings(s);
    EXPECT_EQ(L"r1", g_Settings->m_Reserved1);
    EXPECT_TRUE(g_Settings->m_WrongVersion);
    EXPECT_TRUE(Changed().IsSameAsCurrent());
}

TEST_F(SettingsFileTest, FavoriteColorComesFromTheLiveRecord)
{
    CAppContext context;
    g_Settings->m_FavoriteColor = 0x00123456; // R 0x56, G 0x34, B 0x12
    const AcCmColor color = GetFavoriteColor();
    EXPECT_EQ(0x56, color.red());
    EXPECT_EQ(0x34, color.green());
    EXPECT_EQ(0x12, color.blue());
}
