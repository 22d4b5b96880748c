// Damaged images fail where they are decoded and crash nothing: icons whose
// PNG is cut short or overwritten (records in this test program's own file,
// made from the module's real icon), and PNG bytes read through a stream over
// global memory the way the image loader of the skinned controls reads them,
// by a plain decoder and by the GDI+ bitmap.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_section.h"
#include "win/host_icons.h"
#include "win/host_windows.h"

#define ICON_PNG "\"" TOLVANE_GENERATED_DIR "/icon_1.png\""

// clang-format off
// Group 300: a 32 x 32 entry cut after 200 bytes and a 16 x 16 entry whose
// header and first data are overwritten. Group 301: the intact image, which
// shows that the records themselves are sound.
asm(TOLVANE_RESOURCE_BEGIN(3, 30) ".incbin " ICON_PNG ", 0, 200\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_RESOURCE_BEGIN(3, 31) ".incbin " ICON_PNG ", 0, 16\n"
    ".fill 40, 1, 0x5A\n"
    ".incbin " ICON_PNG ", 56\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_RESOURCE_BEGIN(3, 32) ".incbin " ICON_PNG "\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_RESOURCE_BEGIN(14, 300)
    ".short 0, 1, 2\n"
    ".byte 32, 32, 0, 0\n.short 1, 32\n.long 200\n.short 30\n"
    ".byte 16, 16, 0, 0\n.short 1, 32\n.long 100\n.short 31\n" TOLVANE_RESOURCE_END);
asm(TOLVANE_RESOURCE_BEGIN(14, 301)
    ".short 0, 1, 1\n"
    ".byte 32, 32, 0, 0\n.short 1, 32\n.long 0\n.short 32\n" TOLVANE_RESOURCE_END);
// A directory that claims more entries than it holds.
asm(TOLVANE_RESOURCE_BEGIN(14, 302) ".short 0, 1, 9\n.byte 32, 32, 0, 0\n" TOLVANE_RESOURCE_END);
// clang-format on

namespace
{
std::string ResourceBytes(unsigned id, LPCWSTR type)
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!found)
        return std::string();
    return std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                       SizeofResource(nullptr, found));
}

// A PNG decoder reading through IStream::Read only, as the GDI+ bitmap does.
cairo_status_t ReadStream(void* closure, unsigned char* out, unsigned int length)
{
    ULONG got = 0;
    const HRESULT hr = static_cast<IStream*>(closure)->Read(out, length, &got);
    return SUCCEEDED(hr) && got == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
}

// The image loader's steps: movable block, copy, stream that leaves the block, decode, release.
cairo_status_t DecodeThroughStream(const std::string& png, int& width)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, png.size());
    // A block of no bytes locks to no pointer, as the platform's does.
    void* p = GlobalLock(block);
    if (!png.empty())
        std::memcpy(p, png.data(), png.size());
    IStream* stream = nullptr;
    EXPECT_EQ(S_OK, CreateStreamOnHGlobal(block, FALSE, &stream));
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadStream, stream);
    EXPECT_EQ(0u, stream->Release());
    const cairo_status_t status = cairo_surface_status(s);
    width = status == CAIRO_STATUS_SUCCESS ? cairo_image_surface_get_width(s) : 0;
    cairo_surface_destroy(s);
    GlobalUnlock(block);
    EXPECT_EQ(nullptr, GlobalFree(block));
    return status;
}
} // namespace

TEST(DamagedImageTest, IconsThatDoNotDecodeFail)
{
    HMODULE self = GetModuleHandleW(nullptr);
    const int before = acHostLiveIcons();
    HICON intact =
        static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(301), IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(nullptr, intact);
    EXPECT_EQ(32, cairo_image_surface_get_width(acHostIconSurface(intact)));
    DestroyIcon(intact);

    struct Case
    {
        unsigned group;
        int size;
    } cases[] = {{300, 32}, {300, 16}, {302, 32}};
    for (const Case& c : cases)
    {
        SetLastError(0);
        EXPECT_EQ(nullptr,
                  LoadImageW(self, MAKEINTRESOURCEW(c.group), IMAGE_ICON, c.size, c.size, 0))
            << c.group << " at " << c.size;
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
    }
    EXPECT_EQ(before, acHostLiveIcons());
}

TEST(DamagedImageTest, StreamDecodeReportsDamage)
{
    const std::string png = ResourceBytes(32, RT_ICON);
    ASSERT_GT(png.size(), 200u);
    int width = 0;
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, DecodeThroughStream(png, width));
    EXPECT_EQ(32, width);
    const std::string damaged[] = {
        ResourceBytes(30, RT_ICON),     // cut short
        ResourceBytes(31, RT_ICON),     // header overwritten
        png.substr(0, png.size() - 20), // the end missing
        std::string(),                  // nothing
        std::string("\x89PNG\r\n\x1a\n", 8),
    };
    for (const std::string& bytes : damaged)
    {
        EXPECT_NE(CAIRO_STATUS_SUCCESS, DecodeThroughStream(bytes, width))
            << bytes.size() << " bytes";
        EXPECT_EQ(0, width);
    }
}

// The image loader's own sequence: the bitmap's status tells a sound image from a damaged one.
TEST(DamagedImageTest, GdiplusBitmapStatus)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
    const std::string png = ResourceBytes(32, RT_ICON);
    const struct
    {
        std::string bytes;
        bool sound;
    } cases[] = {{png, true},
                 {ResourceBytes(30, RT_ICON), false},
                 {ResourceBytes(31, RT_ICON), false},
                 {png.substr(0, png.size() / 2), false},
                 {std::string("not an image at all"), false}};
    for (const auto& c : cases)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, c.bytes.size());
        std::memcpy(GlobalLock(block), c.bytes.data(), c.bytes.size());
        IStream* stream = nullptr;
        ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, FALSE, &stream));
        auto* bitmap = new Gdiplus::Bitmap(stream);
        stream->Release();
        EXPECT_EQ(c.sound, bitmap->GetLastStatus() == Gdiplus::Ok) << c.bytes.size() << " bytes";
        if (c.sound)
            EXPECT_EQ(32u, bitmap->GetWidth());
        delete bitmap;
        GlobalUnlock(block);
        EXPECT_EQ(nullptr, GlobalFree(block));
    }
    Gdiplus::GdiplusShutdown(token);
}
