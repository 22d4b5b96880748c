// Drawings whose numbers the search cannot work with: huge, tiny and
// non-finite coordinates in every curve kind, and a drawing far from the
// origin. Whatever comes in, the run shows at most one message, creates
// nothing with a coordinate or an area that is not a number, and keeps what
// it can work with.
#include "pipeline_support.h"

#include "services/settings_data.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class BadInputTest : public PipelineTest
{
protected:
    void TearDown() override
    {
        m_Engine.reset();
        PipelineTest::TearDown();
    }

    void FreshDrawing()
    {
        m_Engine.reset();
        m_Drawing.reset();
        m_Drawing.reset(new tolvane_test::DrawingBuilder);
        m_Db = m_Drawing->db();
    }

    // Search and BUILD ALL on the workers; the objects made and the texts of
    // every message box of the run.
    std::vector<OutputObject> Run(std::vector<std::wstring>& warnings)
    {
        const std::vector<AcDbObjectId> before = EntitiesOf(ModelSpaceId());
        m_Engine.reset(new CDivData);
        SelectAll(*m_Engine);
        TakeWarnings();
        FindOnWorker(*m_Engine);
        if (m_Engine->m_State == kDivFound)
            CreateAllOnWorker(*m_Engine);
        warnings = TakeWarnings();
        return NewObjects(before);
    }

    static void ExpectFinite(const std::vector<OutputObject>& objects, const std::string& name)
    {
        for (const OutputObject& object : objects)
        {
            EXPECT_TRUE(std::isfinite(object.area)) << name;
            for (const AcGePoint3d& v : object.vertices)
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << name;
        }
    }

    std::unique_ptr<CDivData> m_Engine;
};

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// One curve of each kind built around the value v.
struct CurveKind
{
    const char* name;
    std::function<AcDbEntity*(double)> make;
};

std::vector<CurveKind> CurveKinds()
{
    return {
        {"line", [](double v) { return NewLine(0, 0, v, v); }},
        {"arc", [](double v) { return new AcDbArc(AcGePoint3d(v, v, 0), 1.0, 0.0, 2.0); }},
        {"arc of radius v",
         [](double v) { return new AcDbArc(AcGePoint3d(0, 0, 0), v, 0.0, 2.0); }},
        {"circle of radius v",
         [](double v) { return new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, v); }},
        {"circle at v",
         [](double v) { return new AcDbCircle(AcGePoint3d(v, 0, 0), AcGeVector3d::kZAxis, 1.0); }},
        {"ellipse",
         [](double v)
         {
             return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis,
                                    AcGeVector3d(v, 0, 0), 0.5);
         }},
        {"spline",
         [](double v)
         {
             AcGePoint3dArray fit;
             fit.append(AcGePoint3d(0, 0, 0));
             fit.append(AcGePoint3d(v, 1, 0));
             fit.append(AcGePoint3d(2 * v, 0, 0));
             fit.append(AcGePoint3d(3 * v, 2, 0));
             return new AcDbSpline(fit);
         }},
        {"closed polyline",
         [](double v) {
             return NewPolyline({AcGePoint2d(0, 0), AcGePoint2d(v, 0), AcGePoint2d(v, v)}, true);
         }},
    };
}

TEST_F(BadInputTest, HugeTinyAndNonFiniteNumbersInEveryCurveKind)
{
    const double values[] = {1e308, -1e308, 1e-300, kNaN, kInf};
    for (const CurveKind& kind : CurveKinds())
        for (double v : values)
        {
            char number[32];
            std::snprintf(number, sizeof number, "%g", v);
            const std::string name = std::string(kind.name) + " at " + number;
            FreshDrawing();
            Append(kind.make(v));
            std::vector<std::wstring> warnings;
            const std::vector<OutputObject> objects = Run(warnings);
            ExpectFinite(objects, name);
            std::string texts;
            for (const std::wstring& text : warnings)
                texts += " [" + Narrow(text) + "]";
            EXPECT_LE(warnings.size(), 1u) << name << texts;
            for (const std::wstring& text : warnings)
                EXPECT_LT(text.size(), 200u) << name << ": " << Narrow(text);
        }
}

TEST_F(BadInputTest, ACurveTooLargeIsLeftOutWithOneMessageAndTheRestIsSearched)
{
    AddSquare(0, 0, 10);
    Append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1e308));
    std::vector<std::wstring> warnings;
    const std::vector<OutputObject> objects = Run(warnings);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, Narrow(warnings[0]).find("Error 102-7: 1 curve(s)"))
        << Narrow(warnings[0]);
    ASSERT_EQ(1u, objects.size());
    EXPECT_NEAR(100.0, objects[0].area, 1e-9);
}

TEST_F(BadInputTest, ADrawingFarFromTheOriginGivesItsAreas)
{
    for (const CurveKind& kind : CurveKinds())
    {
        if (std::string(kind.name) != "circle at v" && std::string(kind.name) != "closed polyline")
            continue;
        FreshDrawing();
        AddSquare(1e7, 1e7, 2);
        Append(kind.make(1e7 + 1));
        std::vector<std::wstring> warnings;
        const std::vector<OutputObject> objects = Run(warnings);
        EXPECT_TRUE(warnings.empty()) << kind.name;
        ExpectFinite(objects, kind.name);
        EXPECT_FALSE(objects.empty()) << kind.name;
    }
}

TEST_F(BadInputTest, ANonFiniteCustomToleranceFallsBack)
{
    for (double tolerance : {kInf, kNaN})
    {
        FreshDrawing();
        g_Settings->m_ToleranceMode = kToleranceCustom;
        g_Settings->m_CustomTolerance = tolerance;
        AddSquare(0, 0, 10);
        std::vector<std::wstring> warnings;
        const std::vector<OutputObject> objects = Run(warnings);
        EXPECT_TRUE(warnings.empty());
        ASSERT_EQ(1u, objects.size()) << tolerance;
        EXPECT_NEAR(100.0, objects[0].area, 1e-9);
    }
}

} // namespace
