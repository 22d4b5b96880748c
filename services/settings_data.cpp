#include "services/settings_data.h"

#include "services/app_context.h"

#include <cmath>

CSettingsData* g_Settings = nullptr;
float g_SettingsFileMark = 1.3f;

CSettingsData::CSettingsData()
    : m_CustomTolerance(0.001), m_PolylineWidth(0.1), m_ColorMode(kColorFavorite),
      m_LayerMode(kLayerFavorite), m_FavoriteColor(0x005BADFF), m_ToleranceMode(kToleranceAuto),
      m_IslandDetection(1), m_GroupPolylines(1), m_OptimizeBoundary(1),
      m_OutputKind(kOutputPolyline), m_FavoriteLayer(g_ProductName), m_SplineMode(kSplineStandard),
      m_WrongVersion(false)
{
}

CSettingsData::CSettingsData(const CSettingsData& other)
    : m_CustomTolerance(other.m_CustomTolerance), m_PolylineWidth(other.m_PolylineWidth),
      m_ColorMode(other.m_ColorMode), m_LayerMode(other.m_LayerMode),
      m_FavoriteColor(other.m_FavoriteColor), m_ToleranceMode(other.m_ToleranceMode),
      m_IslandDetection(other.m_IslandDetection), m_GroupPolylines(other.m_GroupPolylines),
      m_OptimizeBoundary(other.m_OptimizeBoundary), m_OutputKind(other.m_OutputKind),
      m_FavoriteLayer(other.m_FavoriteLayer), m_SplineMode(other.m_SplineMode),
      m_WrongVersion(false)
{
}

CSettingsData::~CSettingsData() {}

bool CSettingsData::IsSameAsCurrent() const
{
    const CSettingsData& c = *g_Settings;
    return m_CustomTolerance == c.m_CustomTolerance && m_PolylineWidth == c.m_PolylineWidth &&
           m_ColorMode == c.m_ColorMode && m_LayerMode == c.m_LayerMode &&
           m_FavoriteColor == c.m_FavoriteColor && m_ToleranceMode == c.m_ToleranceMode &&
           m_IslandDetection == c.m_IslandDetection && m_GroupPolylines == c.m_GroupPolylines &&
           m_OptimizeBoundary == c.m_OptimizeBoundary && m_OutputKind == c.m_OutputKind &&
           m_FavoriteLayer == c.m_FavoriteLayer && m_SplineMode == c.m_SplineMode;
}

void CSettingsData::ReplaceNonFiniteValues()
{
    if (!std::isfinite(m_CustomTolerance))
        m_CustomTolerance = kMinCustomTolerance;
    if (!std::isfinite(m_PolylineWidth))
        m_PolylineWidth = CSettingsData().m_PolylineWidth;
}

std::wstring CSettingsData::GetFavoriteLayer() const
{
    return m_FavoriteLayer;
}

void SetGlobalSettings(const CSettingsData& s)
{
    *g_Settings = s;
}

AcCmColor GetFavoriteColor()
{
    const std::uint32_t rgb = static_cast<std::uint32_t>(g_Settings->m_FavoriteColor);
    AcCmColor color;
    color.setRGB(static_cast<Adesk::UInt8>(rgb & 0xFF),
                 static_cast<Adesk::UInt8>((rgb >> 8) & 0xFF),
                 static_cast<Adesk::UInt8>((rgb >> 16) & 0xFF));
    return color;
}
