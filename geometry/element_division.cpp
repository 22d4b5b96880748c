// Division of curve elements by length, by equal steps and into circle
// polygons; thinning of nearly collinear division points; the samples and
// sample tree of NURBS and elliptical elements. The tests on drawing splines
// that element building uses are the engine's curve adapter.
#include "geometry/element.h"

#include "geometry/fuzz_data.h"
#include "services/result_codes.h"
#include "win.h"
#include "services/format_double.h"

#include <cmath>
#include <cwchar>
#include <memory>

namespace
{

// A step that is not positive would never advance a division walk (the
// tolerances are all zero before the first search).
bool IsUsableStep(double step)
{
    return step > 0.0 && std::isfinite(step);
}

AcGeTol CodirectionalTol()
{
    AcGeTol tol;
    tol.setEqualPoint(CFuzzData::m_CodirectionalFuzz);
    tol.setEqualVector(CFuzzData::m_CodirectionalFuzz);
    return tol;
}

} // namespace

int CQndElement::GetDivisionParams(double& length, std::set<double>& out) const
{
    out.clear();
    if (m_Curve == nullptr)
        return kResultOk;
    const AcGeInterval interval = GetInterval();
    const double lower = interval.lowerBound();
    const double upper = interval.upperBound();
    const bool closed = IsClosed();
    out.insert(lower);
    if (!closed)
        out.insert(upper);
    if (m_Length > length)
    {
        const double step = (upper - lower) * length / m_Length;
        if (IsUsableStep(step))
        {
            const double limit = upper - 0.9 * step;
            for (double t = lower + step; t < limit; t += step)
                out.insert(t);
        }
    }
    if (out.size() == 1 && m_Type == kNurbs)
    {
        if (closed)
        {
            const double curveLength =
                m_Curve->length(lower, upper, AcGeContext::gTol.equalPoint());
            OutputDebugString(
                FormatText(L"\nInputDivLength: %f, m_Length: %f, RLength: %f\nLowerBound: %f, "
                           L"UpperBound: %f",
                           length, m_Length, curveLength, lower, upper)
                    .c_str());
            OutputDebugString(L"\nClosed");
        }
        else
            OutputDebugString(L"\nNot Closed");
    }
    return kResultOk;
}

int CQndElement::GetDivisionPoints(double length, std::map<double, AcGePoint3d>& out) const
{
    out.clear();
    std::set<double> params;
    GetDivisionParams(length, params);
    for (double param : params)
    {
        const AcGePoint2d p = GetPointAtParam(param);
        out.insert(std::make_pair(param, AcGePoint3d(p.x, p.y, 0.0)));
    }
    return kResultOk;
}

int GetCircleDivisionPoints(const CQndElement& element, std::map<int, AcGePoint3d>& out)
{
    if (element.m_Curve == nullptr)
        return kResultOk;
    std::unique_ptr<CQndElement> temporary;
    const CQndElement* circle = nullptr;
    if (element.m_Type == kArc)
    {
        const AcGeCircArc2d* arc = static_cast<const AcGeCircArc2d*>(element.m_Curve);
        temporary.reset(new CQndElement(new AcGeCircArc2d(arc->center(), arc->radius()), kCircle));
        circle = temporary.get();
    }
    else if (element.m_Type == kCircle)
        circle = &element;
    else
        return kResultOk;

    double step = CFuzzData::m_DivPolygonLength;
    if (3 * step > circle->m_Length)
        step = circle->m_Length / 3;
    std::set<double> params;
    circle->GetDivisionParams(step, params);
    int index = 0;
    for (double param : params)
    {
        const AcGePoint2d p = circle->GetPointAtParam(param);
        out.insert(std::make_pair(index++, AcGePoint3d(p.x, p.y, 0.0)));
    }
    return kResultOk;
}

int CQndElement::GetEqualStepPoints(int count, std::list<AcGePoint2d>& out) const
{
    if (m_Curve == nullptr)
        return kResultOk;
    const AcGeInterval interval = GetInterval();
    const double lower = interval.lowerBound();
    const double upper = interval.upperBound();
    out.push_back(m_Curve->evalPoint(lower));
    if (upper - lower > 0.0)
    {
        const double step = (upper - lower) / count;
        double t = lower;
        for (int k = 1; k < count; ++k)
        {
            t += step;
            out.push_back(m_Curve->evalPoint(t));
        }
    }
    out.push_back(m_Curve->evalPoint(upper));
    return kResultOk;
}

int CQndElement::GetEvenDivisionPoints(double step, std::list<AcGePoint2d>& out) const
{
    if (m_Curve == nullptr)
        return kResultOk;
    double count = std::floor(m_Length / step + 0.5);
    if (count < 1)
        count = 1;
    double pieceLength = m_Length / count;
    std::set<double> params;
    GetDivisionParams(pieceLength, params);
    for (double param : params)
        out.push_back(m_Curve->evalPoint(param));
    return kResultOk;
}

int CQndElement::RemoveCollinearParams(std::set<double>& params) const
{
    if (params.size() < 3 || m_Curve == nullptr)
        return kResultNone;
    const AcGeTol tol = CodirectionalTol();
    std::set<double>::iterator current = std::next(params.begin());
    std::set<double>::iterator next = std::next(current);
    AcGeVector2d reference = m_Curve->evalPoint(*current) - m_Curve->evalPoint(*params.begin());
    while (next != params.end())
    {
        const AcGeVector2d chord = m_Curve->evalPoint(*next) - m_Curve->evalPoint(*current);
        if (reference.isCodirectionalTo(chord, tol))
            params.erase(current);
        else
            reference = chord;
        current = next;
        ++next;
    }
    return kResultOk;
}

int RemoveCollinearPoints(PayloadPointList& points)
{
    if (points.size() < 3)
        return kResultNone;
    const AcGeTol tol = CodirectionalTol();
    PayloadPointList::iterator current = std::next(points.begin());
    PayloadPointList::iterator next = std::next(current);
    AcGeVector2d reference = current->first - points.begin()->first;
    while (next != points.end())
    {
        const AcGeVector2d chord = next->first - current->first;
        if (reference.isCodirectionalTo(chord, tol))
            points.erase(current);
        else
            reference = chord;
        current = next;
        ++next;
    }
    return kResultOk;
}

void CQndElement::BuildSamples(const std::set<double>& params)
{
    if (params.empty())
        OutputDebugString(L"\nIncorrect Set Length 1!");
    else if (params.size() == 1)
        OutputDebugString(L"\nIncorrect Set Length 2!");
    if (m_Curve == nullptr)
        return;

    SampleDeque samples;
    samples.reserve(params.size());
    for (double param : params)
        samples.push_back(ElementSample(param, boost::any()));
    std::vector<SampleValue> values;
    values.reserve(samples.size());
    for (SampleDeque::iterator sample = samples.begin(); sample != samples.end(); ++sample)
    {
        const AcGePoint2d p = m_Curve->evalPoint(sample->first);
        values.push_back(SampleValue(BoostPoint(p.x, p.y), sample));
    }
    // The range constructor packs the tree in one go (bulk loading).
    m_SampleTree = SampleTree(values.begin(), values.end());
    for (SampleTree::const_iterator value = m_SampleTree.begin(); value != m_SampleTree.end();
         ++value)
        value->second->second = value;
    // swap keeps the samples, and the iterators that name them, where they are.
    m_Samples.swap(samples);
}
