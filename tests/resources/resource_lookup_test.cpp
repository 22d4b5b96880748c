// FindResource by numbered and named type, read from this test program's own
// file, which carries resource records of both kinds like the plug-in module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/resource_section.h"
#include "win/host_windows.h"

// Odd sizes and the two record kinds interleaved, so that a reader that
// mis-steps over padding or over a type name loses the records after it.
asm(TOLVANE_RESOURCE_BEGIN(10, 130) ".ascii \"RCDATA-130\"\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_NAMED_RESOURCE_BEGIN("PNG_DATA", 130) ".ascii \"png130\"\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_NAMED_RESOURCE_BEGIN("TXT", 7) ".ascii \"seven\"\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_NAMED_RESOURCE_BEGIN("PNG_DATA", 131) ".ascii \"png-131!\"\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_RESOURCE_BEGIN(10, 131) ".ascii \"r\"\n" TOLVANE_RESOURCE_END);

namespace
{
std::string Bytes(HRSRC found)
{
    const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return std::string(data, SizeofResource(nullptr, found));
}
} // namespace

TEST(FindResourceTest, NumberedAndNamedTypes)
{
    struct Case
    {
        LPCWSTR name;
        LPCWSTR type;
        const char* bytes;
    } cases[] = {
        {MAKEINTRESOURCEW(130), RT_RCDATA, "RCDATA-130"},
        {MAKEINTRESOURCEW(131), RT_RCDATA, "r"},
        {MAKEINTRESOURCEW(130), L"PNG_DATA", "png130"},
        {MAKEINTRESOURCEW(131), L"PNG_DATA", "png-131!"},
        {MAKEINTRESOURCEW(131), L"png_data", "png-131!"}, // type names ignore case
        {MAKEINTRESOURCEW(7), L"Txt", "seven"},
        {L"#130", L"PNG_DATA", "png130"}, // "#n" stands for the number n
        {MAKEINTRESOURCEW(130), L"#10", "RCDATA-130"},
    };
    for (const Case& c : cases)
    {
        HRSRC found = FindResourceW(nullptr, c.name, c.type);
        ASSERT_NE(nullptr, found) << c.bytes;
        EXPECT_EQ(c.bytes, Bytes(found));
    }
}

TEST(FindResourceTest, MissingIdOrTypeSetsItsError)
{
    struct Case
    {
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } cases[] = {
        {MAKEINTRESOURCEW(132), L"PNG_DATA", ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(7), L"PNG_DATA", ERROR_RESOURCE_NAME_NOT_FOUND},
        {L"LOGO", L"PNG_DATA", ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(132), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(130), L"JPG_DATA", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {MAKEINTRESOURCEW(130), L"PNG_DAT", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {MAKEINTRESOURCEW(130), RT_DIALOG, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {MAKEINTRESOURCEW(130), L"#", ERROR_RESOURCE_TYPE_NOT_FOUND},
        // A named type is not the numbered type of the same digits.
        {MAKEINTRESOURCEW(130), L"10", ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        SetLastError(0);
        EXPECT_EQ(nullptr, FindResourceW(nullptr, c.name, c.type));
        EXPECT_EQ(c.error, GetLastError());
    }
}

TEST(FindResourceTest, ModuleWithoutResources)
{
    HMODULE libc = GetModuleHandleW(L"libc.so.6");
    ASSERT_NE(nullptr, libc);
    SetLastError(0);
    EXPECT_EQ(nullptr, FindResourceW(libc, MAKEINTRESOURCEW(130), L"PNG_DATA"));
    EXPECT_EQ(ERROR_RESOURCE_DATA_NOT_FOUND, GetLastError());
}

TEST(FindResourceTest, ReaderListsBothKinds)
{
    wchar_t self[4096];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, 4096), 0u);
    std::string path;
    for (const wchar_t* c = self; *c; ++c)
        path += static_cast<char>(*c);
    std::string seen;
    for (const HostResource& r : acHostReadModuleResources(path))
        if (r.type != 3 && r.type != 14) // the icon records of another test
            seen += (r.typeName.empty() ? std::to_string(r.type)
                                        : std::string(r.typeName.begin(), r.typeName.end())) +
                    ":" + std::to_string(r.id) + "=" + std::string(r.data.begin(), r.data.end()) +
                    ";";
    EXPECT_EQ("10:130=RCDATA-130;PNG_DATA:130=png130;TXT:7=seven;PNG_DATA:131=png-131!;10:131=r;",
              seen);
}
