// Resources and version information, read from this test program's own file,
// which carries a resource section like the plug-in module does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "resources/resource_section.h"
#include "rx/host_text.h"
#include "win/host_windows.h"

asm(TOLVANE_RESOURCE_BEGIN(16, 1) ".ascii \"Translation=0419,04E3\\n\"\n"
                                  ".ascii \"FileVersion=2.0.0.23\\n\"\n"
                                  ".ascii \"ProductName=Tolvane\\n\"\n" TOLVANE_RESOURCE_END);
// Odd sizes so that the records need padding between them.
asm(TOLVANE_RESOURCE_BEGIN(10, 130) ".ascii \"PNG\"\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_RESOURCE_BEGIN(10, 131) ".ascii \"12345\"\n" TOLVANE_RESOURCE_END);

namespace
{
std::wstring SelfPath()
{
    wchar_t path[4096];
    const DWORD n = GetModuleFileNameW(nullptr, path, 4096);
    return std::wstring(path, n);
}

std::vector<unsigned char> VersionBlock()
{
    const std::wstring self = SelfPath();
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(self.c_str(), &handle);
    EXPECT_EQ(0u, handle);
    std::vector<unsigned char> block(size);
    EXPECT_TRUE(size > 0 && GetFileVersionInfoW(self.c_str(), 0, size, block.data()));
    return block;
}

std::wstring Query(const std::vector<unsigned char>& block, const wchar_t* sub)
{
    wchar_t* text = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(block.data(), sub, reinterpret_cast<LPVOID*>(&text), &len))
        return L"<none>";
    return std::wstring(text, len - 1);
}
} // namespace

TEST(ResourceTest, FoundByTypeAndId)
{
    struct Case
    {
        unsigned type, id;
        const char* bytes;
    } cases[] = {{10, 130, "PNG"}, {10, 131, "12345"}};
    for (const Case& c : cases)
    {
        HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(c.id), MAKEINTRESOURCEW(c.type));
        ASSERT_NE(nullptr, found) << c.id;
        ASSERT_EQ(std::strlen(c.bytes), SizeofResource(nullptr, found));
        const void* data = LockResource(LoadResource(nullptr, found));
        EXPECT_EQ(0, std::memcmp(c.bytes, data, std::strlen(c.bytes)));
    }
    EXPECT_EQ(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(132), RT_RCDATA));
    EXPECT_EQ(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(130), RT_DIALOG));
    EXPECT_EQ(nullptr, FindResourceW(nullptr, L"named", RT_RCDATA));
}

TEST(VersionInfoTest, TranslationAndStringValues)
{
    const auto block = VersionBlock();
    WORD* translation = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<LPVOID*>(&translation), &len));
    ASSERT_EQ(4u, len);
    EXPECT_EQ(0x0419, translation[0]);
    EXPECT_EQ(0x04E3, translation[1]);
    EXPECT_EQ(L"2.0.0.23", Query(block, L"\\StringFileInfo\\041904E3\\FileVersion"));
    EXPECT_EQ(L"2.0.0.23", Query(block, L"\\StringFileInfo\\041904e3\\fileversion"));
    EXPECT_EQ(L"Tolvane", Query(block, L"\\StringFileInfo\\041904E3\\ProductName"));
    // Another translation or an unknown name has no value.
    EXPECT_EQ(L"<none>", Query(block, L"\\StringFileInfo\\040904B0\\FileVersion"));
    EXPECT_EQ(L"<none>", Query(block, L"\\StringFileInfo\\041904E3\\Comments"));
    EXPECT_EQ(L"<none>", Query(block, L"\\StringFileInfo\\041904E3"));

    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &len));
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    EXPECT_EQ(0x00020000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00000017u, fixed->dwFileVersionLS);
}

TEST(VersionInfoTest, FileWithoutVersionAndBadBlocks)
{
    DWORD handle = 0;
    EXPECT_EQ(0u, GetFileVersionInfoSizeW(L"/nonexistent/module.so", &handle));
    EXPECT_EQ(0u, GetFileVersionInfoSizeW(L"/etc/hostname", &handle)); // not a module
    EXPECT_EQ(0u, GetFileVersionInfoSizeW(acHostFromUtf8(TOLVANE_BIN_DIR).c_str(), &handle));
    // No size comes with a block: one that is not ours is refused on its first four
    // bytes, shorter than a block's head.
    std::vector<unsigned char> zeros(64, 0);
    LPVOID out = reinterpret_cast<LPVOID>(1);
    UINT len = 7;
    EXPECT_FALSE(VerQueryValueW(zeros.data(), L"\\VarFileInfo\\Translation", &out, &len));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0u, len);

    // A copy cut short keeps only what fits and never reads past it.
    const auto block = VersionBlock();
    std::vector<unsigned char> cut(block.size());
    ASSERT_TRUE(GetFileVersionInfoW(SelfPath().c_str(), 0, static_cast<DWORD>(block.size() - 8),
                                    cut.data()));
    EXPECT_EQ(L"2.0.0.23", Query(cut, L"\\StringFileInfo\\041904E3\\FileVersion"));
    EXPECT_EQ(L"<none>", Query(cut, L"\\StringFileInfo\\041904E3\\ProductName"));
}

TEST(VersionInfoTest, LanguageNames)
{
    wchar_t name[160];
    ASSERT_GT(VerLanguageNameW(0x0409, name, 160), 0u);
    EXPECT_STREQ(L"English (United States)", name);
    ASSERT_GT(VerLanguageNameW(0x0419, name, 160), 0u);
    EXPECT_STREQ(L"Russian (Russia)", name);
    EXPECT_EQ(3u, VerLanguageNameW(0x0409, name, 4));
    EXPECT_STREQ(L"Eng", name);
}
