// The user's options and their file: a binary archive under the user's
// application-data folder, read at every command start and written at its end.
#pragma once
#include <cstdint>
#include <string>

#include "arx.h"

class CAppContext;
class AcCmColor;

enum ToleranceMode : std::int32_t
{
    kToleranceCustom = 1,
    kToleranceAuto = 10
};

enum ColorMode : std::uint8_t
{
    kColorCurrent = 0,
    kColorFavorite = 1,
    kColorRandom = 2
};

enum LayerMode : std::uint8_t
{
    kLayerCurrent = 0,
    kLayerFavorite = 1
};

enum OutputKind : std::int32_t
{
    kOutputPolyline = 2,
    kOutputSolidFill = 11
};

enum SplineMode : std::int32_t
{
    kSplineStandard = 0,
    kSplineAccelerated = 1
};

// The lowest custom tolerance that is saved.
const double kMinCustomTolerance = 0.0001;
// Class version of the record in the file.
const unsigned int kSettingsClassVersion = 8;

class CSettingsData
{
public:
    CSettingsData();
    // Copies the twelve user fields only (not the reserved texts, not m_WrongVersion).
    CSettingsData(const CSettingsData& other);
    CSettingsData& operator=(const CSettingsData& other) = default;
    ~CSettingsData();

    // True when every user field equals the live record's (doubles exactly).
    bool IsSameAsCurrent() const;
    std::wstring GetFavoriteLayer() const;
    // A tolerance that is not finite (NaN, infinity) falls back to the
    // minimum, as a saved NaN does; a width that is not finite to the default.
    void ReplaceNonFiniteValues();

    template <class Archive> void serialize(Archive& ar, const unsigned int version);

    double m_CustomTolerance;
    double m_PolylineWidth;
    ColorMode m_ColorMode;
    LayerMode m_LayerMode;
    std::int32_t m_FavoriteColor;
    ToleranceMode m_ToleranceMode;
    std::int32_t m_IslandDetection;
    std::int32_t m_GroupPolylines;
    std::int32_t m_OptimizeBoundary;
    OutputKind m_OutputKind;
    std::wstring m_Reserved1;
    std::wstring m_Reserved2;
    std::wstring m_FavoriteLayer;
    SplineMode m_SplineMode;
    bool m_WrongVersion;
};

extern CSettingsData* g_Settings;
extern float g_SettingsFileMark;

// *g_Settings = s, every field.
void SetGlobalSettings(const CSettingsData& s);
// The favourite colour of the live record.
AcCmColor GetFavoriteColor();
// Writes the record to every settings path of the context; a too small custom
// tolerance is raised in this copy only. Throws the archive's exception when a
// file cannot be written.
void SaveSettings(CAppContext* context, CSettingsData settings);
// The settings folder under the user's application-data folder; "" (after a
// warning) when that folder cannot be found.
std::wstring GetSettingsFolder();
