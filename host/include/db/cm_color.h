// Colours of drawing objects (AcCm): by layer, by block, an index of the
// host's 256-colour palette, or a true colour.
#pragma once
#include "rx/acad_error.h"
#include "rx/adesk.h"

class AcCmEntityColor
{
public:
    enum ColorMethod
    {
        kByLayer = 0xC0,
        kByBlock = 0xC1,
        kByColor = 0xC2,
        kByACI = 0xC3,
        kByPen = 0xC4,
        kForeground = 0xC5,
        kLayerOff = 0xC6,
        kLayerFrozen = 0xC7,
        kNone = 0xC8
    };

    enum ACIcolorMethod
    {
        kACIbyBlock = 0,
        kACIRed = 1,
        kACIYellow = 2,
        kACIGreen = 3,
        kACICyan = 4,
        kACIBlue = 5,
        kACIMagenta = 6,
        kACIforeground = 7,
        kACIbyLayer = 256,
        kACInone = 257
    };

    // 0x00RRGGBB of a palette index (1 to 255; others give white).
    static Adesk::UInt32 lookUpRGB(Adesk::UInt8 colorIndex);
    // The palette index (1 to 255) nearest to a true colour.
    static Adesk::UInt8 lookUpACI(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
};

// Default: by layer.
class AcCmColor
{
public:
    AcCmColor() = default;

    AcCmEntityColor::ColorMethod colorMethod() const;
    Acad::ErrorStatus setColorMethod(AcCmEntityColor::ColorMethod method);

    bool isByColor() const { return colorMethod() == AcCmEntityColor::kByColor; }
    bool isByLayer() const { return colorMethod() == AcCmEntityColor::kByLayer; }
    bool isByBlock() const { return colorMethod() == AcCmEntityColor::kByBlock; }
    bool isByACI() const { return colorMethod() == AcCmEntityColor::kByACI; }
    bool isForeground() const { return colorMethod() == AcCmEntityColor::kForeground; }
    bool isNone() const { return colorMethod() == AcCmEntityColor::kNone; }

    // Method in the high byte, then red, green, blue (or the index for kByACI).
    Adesk::UInt32 color() const { return m_RGBM; }
    Acad::ErrorStatus setColor(Adesk::UInt32 rgbm);

    Acad::ErrorStatus setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
    Acad::ErrorStatus setRed(Adesk::UInt8 red);
    Acad::ErrorStatus setGreen(Adesk::UInt8 green);
    Acad::ErrorStatus setBlue(Adesk::UInt8 blue);
    // The colour's components; a palette colour gives its palette values, by
    // layer, by block and none give 0.
    Adesk::UInt8 red() const;
    Adesk::UInt8 green() const;
    Adesk::UInt8 blue() const;

    // 256 by layer, 0 by block, 7 foreground, 257 none, the index for a palette
    // colour, the nearest index for a true colour.
    Adesk::UInt16 colorIndex() const;
    // 0 by block, 1 to 255 palette, 256 by layer, 257 none; others eOutOfRange.
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 colorIndex);

    bool operator==(const AcCmColor& other) const { return m_RGBM == other.m_RGBM; }
    bool operator!=(const AcCmColor& other) const { return m_RGBM != other.m_RGBM; }

private:
    Adesk::UInt32 m_RGBM = static_cast<Adesk::UInt32>(AcCmEntityColor::kByLayer) << 24;
};
