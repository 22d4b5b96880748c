// Helpers of the geometry tests: prepared curves owned by the test, the
// tolerances of a search set from a custom value, and the host's output
// (message boxes on stdout, debugger traces on stderr) captured around a call.
#pragma once
#include "support/search_run.h"
#include "arx.h"
#include "geometry/curve_list.h"
#include "geometry/fuzz_data.h"
#include "services/result_codes.h"
#include "services/settings_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// Prepared curves as the engine holds them: a CurveList that does not own its
// entries, and the test that deletes them.
class PreparedCurves
{
public:
    ~PreparedCurves()
    {
        for (AcRxObject* object : m_Curves)
            delete object;
    }
    CurveList::iterator Add(AcRxObject* object)
    {
        m_Curves.push_back(object);
        return std::prev(m_Curves.end());
    }
    CurveList& List() { return m_Curves; }

private:
    CurveList m_Curves;
};

inline AcDbLine* MakeLine(double x1, double y1, double x2, double y2)
{
    return new AcDbLine(AcGePoint3d(x1, y1, 0.0), AcGePoint3d(x2, y2, 0.0));
}

struct HostOutput
{
    std::string boxes;  // message boxes, one line each
    std::string traces; // debugger output
};

// Runs action and returns what it showed and traced.
inline HostOutput CaptureHostOutput(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    action();
    HostOutput out;
    out.traces = testing::internal::GetCapturedStderr();
    out.boxes = testing::internal::GetCapturedStdout();
    return out;
}

inline int CountOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

const double kPi = 3.14159265358979323846;
