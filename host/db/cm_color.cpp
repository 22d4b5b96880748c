#include <array>
#include <cmath>

#include "db/cm_color.h"

namespace
{
typedef std::array<Adesk::UInt32, 256> Palette;

Adesk::UInt32 rgb(double r, double g, double b)
{
    auto c = [](double v)
    { return static_cast<Adesk::UInt32>(std::lround(std::fmin(std::fmax(v, 0.0), 255.0))); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// The 256-colour palette: seven named colours, two greys, 24 hues in five
// brightness steps each with a pale variant, and six greys.
Palette makePalette()
{
    Palette p{};
    const Adesk::UInt32 named[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                     0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    for (int i = 0; i < 10; ++i)
        p[i] = named[i];
    const double brightness[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    for (int i = 10; i < 250; ++i)
    {
        int hue = (i - 10) / 10, variant = (i - 10) % 10;
        double h = hue * 15.0 / 60.0; // sector 0..6
        int sector = static_cast<int>(std::floor(h)) % 6;
        double f = h - std::floor(h);
        double r = 0, g = 0, b = 0;
        switch (sector)
        {
        case 0:
            r = 1, g = f, b = 0;
            break;
        case 1:
            r = 1 - f, g = 1, b = 0;
            break;
        case 2:
            r = 0, g = 1, b = f;
            break;
        case 3:
            r = 0, g = 1 - f, b = 1;
            break;
        case 4:
            r = f, g = 0, b = 1;
            break;
        default:
            r = 1, g = 0, b = 1 - f;
            break;
        }
        double v = 255.0 * brightness[variant / 2];
        r *= v, g *= v, b *= v;
        if (variant % 2 == 1) // pale: halfway to the grey of the same brightness
            r += (v - r) / 2, g += (v - g) / 2, b += (v - b) / 2;
        p[i] = rgb(r, g, b);
    }
    const double greys[6] = {51, 80, 105, 130, 190, 255};
    for (int i = 0; i < 6; ++i)
        p[250 + i] = rgb(greys[i], greys[i], greys[i]);
    return p;
}

const Palette& palette()
{
    static const Palette p = makePalette();
    return p;
}

// The palette's channels in rows of their own, for the nearest-colour search.
struct PaletteChannels
{
    int red[256];
    int green[256];
    int blue[256];
};

const PaletteChannels& paletteChannels()
{
    static const PaletteChannels channels = []
    {
        PaletteChannels c{};
        for (int i = 0; i < 256; ++i)
        {
            const Adesk::UInt32 rgb = palette()[i];
            c.red[i] = static_cast<int>((rgb >> 16) & 0xFF);
            c.green[i] = static_cast<int>((rgb >> 8) & 0xFF);
            c.blue[i] = static_cast<int>(rgb & 0xFF);
        }
        return c;
    }();
    return channels;
}

Adesk::UInt32 methodBits(AcCmEntityColor::ColorMethod m)
{
    return static_cast<Adesk::UInt32>(m) << 24;
}
} // namespace

Adesk::UInt32 AcCmEntityColor::lookUpRGB(Adesk::UInt8 colorIndex)
{
    return (colorIndex >= 1) ? palette()[colorIndex] : 0xFFFFFF;
}

Adesk::UInt8 AcCmEntityColor::lookUpACI(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue)
{
    // The first of the indices 1 to 255 nearest to the colour. The distances
    // and their least are found in straight loops, then the first index
    // at that distance.
    const PaletteChannels& c = paletteChannels();
    int distance[256];
    for (int i = 1; i < 256; ++i)
    {
        const int dr = c.red[i] - red;
        const int dg = c.green[i] - green;
        const int db = c.blue[i] - blue;
        distance[i] = dr * dr + dg * dg + db * db;
    }
    int least = distance[1];
    for (int i = 2; i < 256; ++i)
        least = distance[i] < least ? distance[i] : least;
    int best = 1;
    while (distance[best] != least)
        ++best;
    return static_cast<Adesk::UInt8>(best);
}

AcCmEntityColor::ColorMethod AcCmColor::colorMethod() const
{
    return static_cast<AcCmEntityColor::ColorMethod>(m_RGBM >> 24);
}

Acad::ErrorStatus AcCmColor::setColorMethod(AcCmEntityColor::ColorMethod method)
{
    if (method < AcCmEntityColor::kByLayer || method > AcCmEntityColor::kNone)
        return Acad::eInvalidInput;
    switch (method)
    {
    case AcCmEntityColor::kByACI:
        m_RGBM = methodBits(method) | 7;
        break;
    case AcCmEntityColor::kByColor:
        m_RGBM = methodBits(method) | (m_RGBM & 0xFFFFFF);
        break;
    default:
        m_RGBM = methodBits(method);
        break;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcCmColor::setColor(Adesk::UInt32 rgbm)
{
    Adesk::UInt32 method = rgbm >> 24;
    if (method < AcCmEntityColor::kByLayer || method > AcCmEntityColor::kNone)
        return Acad::eInvalidInput;
    if (method == AcCmEntityColor::kByACI && ((rgbm & 0xFFFFFF) == 0 || (rgbm & 0xFFFFFF) > 255))
        return Acad::eInvalidInput;
    m_RGBM = rgbm;
    return Acad::eOk;
}

Acad::ErrorStatus AcCmColor::setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue)
{
    m_RGBM = methodBits(AcCmEntityColor::kByColor) | (Adesk::UInt32(red) << 16) |
             (Adesk::UInt32(green) << 8) | blue;
    return Acad::eOk;
}

Acad::ErrorStatus AcCmColor::setRed(Adesk::UInt8 red)
{
    return setRGB(red, green(), blue());
}
Acad::ErrorStatus AcCmColor::setGreen(Adesk::UInt8 green)
{
    return setRGB(red(), green, blue());
}
Acad::ErrorStatus AcCmColor::setBlue(Adesk::UInt8 blue)
{
    return setRGB(red(), green(), blue);
}

namespace
{
Adesk::UInt32 componentsOf(Adesk::UInt32 rgbm)
{
    switch (rgbm >> 24)
    {
    case AcCmEntityColor::kByColor:
        return rgbm & 0xFFFFFF;
    case AcCmEntityColor::kByACI:
        return AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(rgbm & 0xFF));
    case AcCmEntityColor::kForeground:
        return 0xFFFFFF;
    default:
        return 0;
    }
}
} // namespace

Adesk::UInt8 AcCmColor::red() const
{
    return static_cast<Adesk::UInt8>(componentsOf(m_RGBM) >> 16);
}
Adesk::UInt8 AcCmColor::green() const
{
    return static_cast<Adesk::UInt8>(componentsOf(m_RGBM) >> 8);
}
Adesk::UInt8 AcCmColor::blue() const
{
    return static_cast<Adesk::UInt8>(componentsOf(m_RGBM));
}

Adesk::UInt16 AcCmColor::colorIndex() const
{
    switch (colorMethod())
    {
    case AcCmEntityColor::kByLayer:
        return 256;
    case AcCmEntityColor::kByBlock:
        return 0;
    case AcCmEntityColor::kByACI:
        return static_cast<Adesk::UInt16>(m_RGBM & 0xFF);
    case AcCmEntityColor::kByColor:
        return AcCmEntityColor::lookUpACI(static_cast<Adesk::UInt8>(m_RGBM >> 16),
                                          static_cast<Adesk::UInt8>(m_RGBM >> 8),
                                          static_cast<Adesk::UInt8>(m_RGBM));
    case AcCmEntityColor::kForeground:
        return 7;
    default:
        return 257;
    }
}

Acad::ErrorStatus AcCmColor::setColorIndex(Adesk::UInt16 colorIndex)
{
    if (colorIndex == 0)
        m_RGBM = methodBits(AcCmEntityColor::kByBlock);
    else if (colorIndex == 256)
        m_RGBM = methodBits(AcCmEntityColor::kByLayer);
    else if (colorIndex == 257)
        m_RGBM = methodBits(AcCmEntityColor::kNone);
    else if (colorIndex < 256)
        m_RGBM = methodBits(AcCmEntityColor::kByACI) | colorIndex;
    else
        return Acad::eOutOfRange;
    return Acad::eOk;
}
