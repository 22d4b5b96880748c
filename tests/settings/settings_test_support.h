// The settings and about dialogs and the colour button in the test process:
// the plug-in's resources from the built module, GDI+, a run context with its
// own settings folder, the dialog script turned on, and pixels as painted.
#pragma once
#include <gtest/gtest.h>

#include <cairo.h>
#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "arx.h"
#include "rx/host_script.h"
#include "rx/host_session.h"
#include "services/app_context.h"
#include "shell/module_entry.h"
#include "services/settings_data.h"
#include "services/zero_filled.h"
#include "support/search_run.h"
#include "win/host_windows.h"

namespace settings_test
{
typedef std::vector<unsigned char> Bytes;

// A pixel as painted, {r, g, b}.
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgb ToRgb(COLORREF c)
{
    return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
}

// The painted pixel at a client point of any window, read from the surface of
// its top-level window after the pending paints.
inline Rgb PixelAt(HWND window, POINT client)
{
    HWND top = GetAncestor(window, GA_ROOT);
    if (!top)
        top = window;
    POINT p = client;
    ClientToScreen(window, &p);
    ScreenToClient(top, &p);
    cairo_surface_t* surface = reinterpret_cast<cairo_surface_t*>(acHostWindowSurface(top));
    if (!surface)
        return Rgb{-1, -1, -1};
    cairo_surface_flush(surface);
    // The surface holds the client area, or the whole window with its frame
    // and caption; the top-level's client insets tell them apart.
    RECT topClient;
    GetClientRect(top, &topClient);
    const bool wholeWindow = cairo_image_surface_get_width(surface) != topClient.right;
    const int x = p.x + (wholeWindow ? top->client.left : 0);
    const int y = p.y + (wholeWindow ? top->client.top : 0);
    Rgb out{-1, -1, -1};
    if (x >= 0 && y >= 0 && x < cairo_image_surface_get_width(surface) &&
        y < cairo_image_surface_get_height(surface))
    {
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        uint32_t v = 0;
        std::memcpy(&v, row + 4 * x, 4);
        out = Rgb{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>(v & 0xFF)};
    }
    cairo_surface_destroy(surface);
    return out;
}

inline std::wstring TextOf(HWND window)
{
    wchar_t buffer[700] = {0};
    GetWindowTextW(window, buffer, 700);
    return buffer;
}

inline Bytes ReadFileBytes(const std::wstring& path)
{
    std::ifstream in(boost::filesystem::path(path).string(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A settings file as the plug-in of this bitness writes it (counts are size_t).
class SettingsBytes
{
public:
    SettingsBytes()
    {
        Count(22);
        for (char c : std::string("serialization::archive"))
            m_Bytes.push_back(static_cast<unsigned char>(c));
        Raw<uint16_t>(15);
        m_Bytes.insert(m_Bytes.end(), {4, 4, 4, 8});
        Raw<int32_t>(1);
        m_Bytes.push_back(0);
        Raw<uint32_t>(8);
        Raw<float>(1.3f);
    }
    SettingsBytes& Record(double tolerance, double width, unsigned char colorMode,
                          unsigned char layerMode, int32_t color, int32_t toleranceMode,
                          int32_t islands, int32_t groups, int32_t optimize, int32_t kind,
                          const std::wstring& layer, int32_t spline)
    {
        Raw(tolerance);
        Raw(width);
        m_Bytes.push_back(colorMode);
        m_Bytes.push_back(layerMode);
        for (int32_t v : {color, toleranceMode, islands, groups, optimize, kind})
            Raw(v);
        Count(0);
        Count(0);
        Count(layer.size());
        for (wchar_t c : layer)
            Raw<uint16_t>(static_cast<uint16_t>(c));
        Raw(spline);
        return *this;
    }
    SettingsBytes& Defaults()
    {
        return Record(0.001, 0.1, 1, 1, 0x005BADFF, 10, 1, 1, 1, 2, L"Tolvane", 0);
    }
    const Bytes& bytes() const { return m_Bytes; }

private:
    template <class T> void Raw(T v)
    {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        m_Bytes.insert(m_Bytes.end(), b, b + sizeof(T));
    }
    void Count(size_t n) { Raw<size_t>(n); }
    Bytes m_Bytes;
};

// One command run's context around each test, with the settings folder of
// the test program and the dialog script on.
class DialogFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        UseOwnRunFolder("tolvane-settings-");
        static void* module =
            dlopen(TOLVANE_BIN_DIR "/" TOLVANE_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, module) << dlerror();
        g_ModuleInstance = static_cast<HINSTANCE>(module);
        _AtlBaseModule.SetModuleInstance(g_ModuleInstance);
        _AtlBaseModule.SetResourceInstance(g_ModuleInstance);
        static ULONG_PTR token = 0;
        if (!token)
        {
            Gdiplus::GdiplusStartupInput input;
            Gdiplus::GdiplusStartup(&token, &input, nullptr);
        }
        acHostEnableDialogScript(true);
    }

    void SetUp() override
    {
        acHostClearScript();
        acHostResetDialogScript();
        m_Context = NewZeroFilled<CAppContext>();
        boost::system::error_code ignored;
        boost::filesystem::remove(boost::filesystem::path(m_Context->m_SettingsFilePath), ignored);
        SetGlobalSettings(CSettingsData());
        acHostTakeMessageBoxes();
        acHostTakeOpenedDocuments();
    }

    void TearDown() override
    {
        acHostClearScript();
        acHostPumpUntilIdle();
        DeleteZeroFilled(m_Context);
        m_Context = nullptr;
        acHostTakeMessageBoxes();
    }

    std::wstring SettingsFile() const { return m_Context->m_SettingsFilePath; }

    CAppContext* m_Context = nullptr;
};
} // namespace settings_test
