// The dialog templates inside the built plug-in module, read back byte by byte
// from the extended template layout and compared with the dialogs' tables.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/host_windows.h"

namespace
{
const unsigned kButton = 0x80, kEdit = 0x81, kStatic = 0x82;
const unsigned kNoId = 0xFFFFFFFF;

struct Item
{
    unsigned id, atom;
    int x, y, cx, cy;
    unsigned style, exStyle;
};

struct Dialog
{
    unsigned style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption, face;
    unsigned points = 0, weight = 0, italic = 0, charset = 0;
    std::vector<Item> items;
};

// A reader of the binary layout, written apart from the generator so that the
// two check each other; every read is bounds-checked.
class Reader
{
public:
    Reader(const unsigned char* data, size_t size) : m_Data(data), m_Size(size) {}
    template <class T> T Get()
    {
        T v{};
        if (m_At + sizeof(T) > m_Size)
        {
            m_Failed = true;
            return v;
        }
        std::memcpy(&v, m_Data + m_At, sizeof(T));
        m_At += sizeof(T);
        return v;
    }
    std::u16string String()
    {
        std::u16string s;
        for (char16_t c; (c = Get<char16_t>()) != 0 && !m_Failed;)
            s += c;
        return s;
    }
    // Class or title: 0xFFFF then an ordinal, or a string. Ordinals come back as 0x10000 + n.
    unsigned AtomOr(std::u16string& name)
    {
        const char16_t first = Get<char16_t>();
        if (first == 0xFFFF)
            return 0x10000 + Get<WORD>();
        name.clear();
        for (char16_t c = first; c != 0 && !m_Failed; c = Get<char16_t>())
            name += c;
        return 0;
    }
    void Align4() { m_At = (m_At + 3) & ~size_t(3); }
    bool Failed() const { return m_Failed; }
    size_t At() const { return m_At; }

private:
    const unsigned char* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Failed = false;
};

Dialog Parse(const unsigned char* data, size_t size)
{
    Reader r(data, size);
    Dialog d;
    EXPECT_EQ(1, r.Get<WORD>());      // version
    EXPECT_EQ(0xFFFF, r.Get<WORD>()); // extended layout
    EXPECT_EQ(0u, r.Get<DWORD>());    // help id
    d.exStyle = r.Get<DWORD>();
    d.style = r.Get<DWORD>();
    const WORD count = r.Get<WORD>();
    d.x = r.Get<short>();
    d.y = r.Get<short>();
    d.cx = r.Get<short>();
    d.cy = r.Get<short>();
    EXPECT_EQ(0, r.Get<WORD>()); // no menu
    EXPECT_EQ(0, r.Get<WORD>()); // standard dialog class
    d.caption = r.String();
    d.points = r.Get<WORD>();
    d.weight = r.Get<WORD>();
    d.italic = r.Get<BYTE>();
    d.charset = r.Get<BYTE>();
    d.face = r.String();
    for (unsigned i = 0; i < count && !r.Failed(); ++i)
    {
        r.Align4();
        Item item{};
        EXPECT_EQ(0u, r.Get<DWORD>()); // help id
        item.exStyle = r.Get<DWORD>();
        item.style = r.Get<DWORD>();
        item.x = r.Get<short>();
        item.y = r.Get<short>();
        item.cx = r.Get<short>();
        item.cy = r.Get<short>();
        item.id = r.Get<DWORD>();
        std::u16string className, title;
        const unsigned atom = r.AtomOr(className);
        item.atom = atom >= 0x10000 ? atom - 0x10000 : 0;
        r.AtomOr(title);
        EXPECT_EQ(0, r.Get<WORD>()) << "creation data of item " << i;
        d.items.push_back(item);
    }
    EXPECT_FALSE(r.Failed()) << "template runs past its resource";
    EXPECT_LE(size - r.At(), 3u) << "bytes left after the last item";
    return d;
}

struct Expected
{
    unsigned id;
    int cx, cy;
    std::vector<Item> items;
};

const std::vector<Expected>& Templates()
{
    static const std::vector<Expected> table = {
        {129,
         178,
         132,
         {{1005, kButton, 117, 74, 51, 17, 0x50010001, 0},
          {1004, kButton, 117, 40, 51, 17, 0x50010000, 0},
          {1000, kButton, 117, 6, 51, 17, 0x50010000, 0},
          {1002, kButton, 21, 56, 61, 19, 0x50010000, 0},
          {1003, kStatic, 6, 27, 91, 14, 0x50020201, 0},
          {1006, kStatic, 6, 110, 98, 9, 0x50020200, 0},
          {1007, kStatic, 6, 102, 98, 9, 0x50020200, 0},
          {1019, kStatic, 104, 0, 1, 97, 0x50000012, 0},
          {1009, kStatic, 5, 4, 72, 9, 0x40020201, 0},
          {1008, kButton, 117, 23, 51, 17, 0x50010000, 0},
          {1017, kStatic, 0, 97, 178, 1, 0x40000012, 0},
          {1018, kStatic, 116, 102, 51, 25, 0x40000007, 0},
          {1021, kStatic, 5, 15, 71, 1, 0x40000012, 0},
          {1010, kStatic, 6, 118, 98, 9, 0x50020200, 0},
          {1011, kButton, 117, 57, 51, 17, 0x40010000, 0},
          {1012, kButton, 21, 50, 61, 19, 0x50010000, 0},
          {1037, kButton, 21, 71, 61, 19, 0x50010000, 0}}},
        {204, 397, 191, {{1011, kButton, 333, 163, 51, 17, 0x50010001, 0},
                         {1012, kButton, 333, 10, 51, 17, 0x50010000, 0},
                         {1013, kButton, 333, 27, 51, 17, 0x50010000, 0},
                         {1010, kEdit, 26, 44, 60, 12, 0x50010081, 0},
                         {1015, kStatic, 17, 9, 132, 10, 0x50020000, 0},
                         {1014, kEdit, 26, 124, 60, 12, 0x50010081, 0},
                         {1016, kStatic, 87, 126, 75, 8, 0x50020000, 0},
                         {1020, kStatic, 320, 0, 1, 190, 0x50000012, 0},
                         {1017, kButton, 182, 54, 60, 12, 0x50010000, 0},
                         {1018, kStatic, 243, 56, 76, 8, 0x50020000, 0},
                         {1026, kButton, 17, 22, 138, 8, 0x50000009, 0},
                         {1027, kButton, 17, 32, 138, 8, 0x50000009, 0},
                         {1019, kStatic, 17, 60, 132, 10, 0x50020000, 0},
                         {1029, kButton, 17, 73, 138, 8, 0x50010003, 0},
                         {1035, kButton, 17, 83, 138, 8, 0x50010003, 0},
                         {1031, kButton, 17, 103, 138, 8, 0x50000009, 0},
                         {1038, kButton, 17, 93, 138, 8, 0x50000009, 0},
                         {1021, kStatic, 171, 9, 132, 10, 0x50020000, 0},
                         {1028, kButton, 174, 23, 138, 8, 0x50000009, 0},
                         {1032, kButton, 174, 33, 138, 8, 0x50000009, 0},
                         {1030, kButton, 174, 43, 138, 8, 0x50000009, 0},
                         {kNoId, kStatic, 12, 70, 143, 1, 0x50000012, 0},
                         {kNoId, kStatic, 12, 19, 143, 1, 0x50000012, 0},
                         {kNoId, kStatic, 166, 19, 143, 1, 0x50000012, 0},
                         {1022, kStatic, 171, 70, 138, 8, 0x50020000, 0},
                         {1033, kButton, 174, 84, 138, 8, 0x50000009, 0},
                         {1034, kButton, 174, 94, 138, 8, 0x50000009, 0},
                         {kNoId, kStatic, 166, 80, 143, 1, 0x50000012, 0},
                         {1023, kEdit, 183, 104, 108, 12, 0x50010081, 0},
                         {1024, kButton, 333, 44, 51, 17, 0x40010000, 0},
                         {1036, kButton, 26, 113, 132, 8, 0x50010003, 0},
                         {1025, kStatic, 17, 142, 132, 10, 0x50020000, 0},
                         {1037, kButton, 17, 156, 138, 8, 0x50000009, 0},
                         {1039, kButton, 17, 166, 138, 8, 0x50000009, 0},
                         {kNoId, kStatic, 12, 152, 143, 1, 0x50000012, 0},
                         {1040, kStatic, 161, 0, 1, 190, 0x50000012, 0}}},
        {100,
         233,
         139,
         {{1009, kButton, 171, 112, 51, 17, 0x50010001, 0},
          {1021, kStatic, 38, 8, 77, 67, 0x40000007, 0},
          {1025, kStatic, 6, 79, 145, 55, 0x50020001, 0},
          {1022, kStatic, 158, 0, 1, 139, 0x50000012, 0},
          {1010, kButton, 171, 8, 51, 17, 0x50010000, 0},
          {1039, kButton, 171, 25, 51, 17, 0x50010000, 0},
          {1011, kButton, 171, 42, 51, 17, 0x40010000, 0}}},
    };
    return table;
}

class DialogTemplateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string path = std::string(TOLVANE_BIN_DIR) + "/" + TOLVANE_MODULE_FILE;
        s_Module = static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    }
    static void TearDownTestSuite()
    {
        if (s_Module)
            dlclose(s_Module);
        s_Module = nullptr;
    }
    static HMODULE s_Module;
};
HMODULE DialogTemplateTest::s_Module = nullptr;
} // namespace

TEST_F(DialogTemplateTest, EveryControlAsTabulated)
{
    ASSERT_NE(nullptr, s_Module) << dlerror();
    for (const Expected& e : Templates())
    {
        SCOPED_TRACE("dialog " + std::to_string(e.id));
        HRSRC found = FindResourceW(s_Module, MAKEINTRESOURCEW(e.id), RT_DIALOG);
        ASSERT_NE(nullptr, found);
        const auto* data =
            static_cast<const unsigned char*>(LockResource(LoadResource(s_Module, found)));
        const Dialog d = Parse(data, SizeofResource(s_Module, found));
        EXPECT_EQ(0x00C800C8u, d.style);
        EXPECT_EQ(0u, d.exStyle);
        EXPECT_EQ(0, d.x);
        EXPECT_EQ(0, d.y);
        EXPECT_EQ(e.cx, d.cx);
        EXPECT_EQ(e.cy, d.cy);
        EXPECT_EQ(u"", d.caption);
        EXPECT_EQ(10u, d.points);
        EXPECT_EQ(0u, d.weight);
        EXPECT_EQ(0u, d.italic);
        EXPECT_EQ(1u, d.charset);
        EXPECT_EQ(u"MS Shell Dlg", d.face);
        ASSERT_EQ(e.items.size(), d.items.size());
        for (size_t i = 0; i < e.items.size(); ++i)
        {
            const Item &want = e.items[i], &got = d.items[i];
            SCOPED_TRACE("item " + std::to_string(i) + ", id " + std::to_string(want.id));
            EXPECT_EQ(want.id, got.id);
            EXPECT_EQ(want.atom, got.atom);
            EXPECT_EQ(want.x, got.x);
            EXPECT_EQ(want.y, got.y);
            EXPECT_EQ(want.cx, got.cx);
            EXPECT_EQ(want.cy, got.cy);
            EXPECT_EQ(want.style, got.style) << std::hex << got.style;
            EXPECT_EQ(want.exStyle, got.exStyle);
        }
    }
}

TEST_F(DialogTemplateTest, OnlyTheThreeDialogs)
{
    ASSERT_NE(nullptr, s_Module) << dlerror();
    for (unsigned id : {101u, 128u, 130u, 200u})
    {
        SetLastError(0);
        EXPECT_EQ(nullptr, FindResourceW(s_Module, MAKEINTRESOURCEW(id), RT_DIALOG)) << id;
        EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    }
}
