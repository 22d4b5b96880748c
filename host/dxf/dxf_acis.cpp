#include "dxf/dxf_acis.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>

#include "db/acdb.h"
#include "db/ent_nurbs.h"
#include "dxf/dxf_fields.h"
#include "dxf/dxf_writer.h"

namespace dxf
{

namespace
{

const double kPi = 3.14159265358979323846;
const char kProduct[] = "Tolvane host";

// The boundary's pieces as the region explodes into them, in loop order.
struct Piece
{
    std::unique_ptr<AcDbCurve> curve;
    AcGePoint3d start, end; // along the curve
    bool reversed = false;  // the loop runs against the curve
};

std::vector<Piece> Pieces(const AcDbRegion* region)
{
    std::vector<Piece> out;
    AcDbVoidPtrArray parts;
    if (region->explode(parts) != Acad::eOk)
        return out;
    for (int i = 0; i < parts.length(); ++i)
    {
        Piece p;
        p.curve.reset(AcDbCurve::cast(static_cast<AcRxObject*>(parts[i])));
        if (!p.curve)
        {
            delete static_cast<AcRxObject*>(parts[i]);
            continue;
        }
        p.curve->getStartPoint(p.start);
        p.curve->getEndPoint(p.end);
        out.push_back(std::move(p));
    }
    // Each piece starts where the one before ends, the first where the last ends.
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (i == 0)
        {
            if (out.size() > 1)
            {
                const Piece& next = out[1];
                const double tol = 1e-9 * std::max(1.0, out[0].end.asVector().length());
                out[0].reversed = !(out[0].end.distanceTo(next.start) <= tol ||
                                    out[0].end.distanceTo(next.end) <= tol);
            }
            continue;
        }
        const AcGePoint3d at = out[i - 1].reversed ? out[i - 1].start : out[i - 1].end;
        out[i].reversed = out[i].start.distanceTo(at) > out[i].end.distanceTo(at);
    }
    return out;
}

// Twice the area vector of the loop, from points along it: its direction is
// the normal about which the loop runs counter-clockwise.
AcGeVector3d AreaVector(const std::vector<Piece>& pieces)
{
    std::vector<AcGePoint3d> pts;
    for (const Piece& p : pieces)
    {
        double s = 0, e = 0;
        p.curve->getStartParam(s);
        p.curve->getEndParam(e);
        const int steps = AcDbLine::cast(p.curve.get()) ? 1 : 64;
        for (int k = 0; k < steps; ++k)
        {
            const double t = p.reversed ? e - (e - s) * k / steps : s + (e - s) * k / steps;
            AcGePoint3d q;
            if (p.curve->getPointAtParam(t, q) == Acad::eOk)
                pts.push_back(q);
        }
    }
    AcGeVector3d sum;
    for (size_t i = 0; i < pts.size(); ++i)
        sum += pts[i].asVector().crossProduct(pts[(i + 1) % pts.size()].asVector());
    return sum;
}

void Append(std::string& out, const void* data, size_t n)
{
    out.append(static_cast<const char*>(data), n);
}
void Tag(std::string& out, unsigned char tag)
{
    out.push_back(static_cast<char>(tag));
}
void Int(std::string& out, unsigned char tag, int32_t v)
{
    Tag(out, tag);
    Append(out, &v, 4); // little endian on every machine the host runs on
}
void Double(std::string& out, unsigned char tag, double v)
{
    Tag(out, tag);
    Append(out, &v, 8);
}
void Short(std::string& out, unsigned char tag, const std::string& s)
{
    Tag(out, tag);
    out.push_back(static_cast<char>(std::min<size_t>(s.size(), 255)));
    out.append(s, 0, 255);
}

// Binary tags.
enum : unsigned char
{
    kInt = 0x04,
    kDouble = 0x06,
    kStr = 0x07,
    kTrue = 0x0A,
    kFalse = 0x0B,
    kPointer = 0x0C,
    kType = 0x0D,
    kTypeEx = 0x0E,
    kSubStart = 0x0F,
    kSubEnd = 0x10,
    kRecordEnd = 0x11,
    kLocation = 0x13,
    kDirection = 0x14,
    kEnum = 0x15
};

std::string Now()
{
    std::time_t t = std::time(nullptr);
    char buf[64] = "";
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &tm);
    return buf;
}

} // namespace

AcisRegion::Value AcisRegion::Ptr(long index)
{
    Value v(Value::kPointer);
    v.index = index;
    return v;
}
AcisRegion::Value AcisRegion::Real(double r)
{
    Value v(Value::kReal);
    v.x = r;
    return v;
}
AcisRegion::Value AcisRegion::BinaryCount()
{
    return Value(Value::kBinaryCount);
}
AcisRegion::Value AcisRegion::Loc(const AcGePoint3d& p)
{
    Value v(Value::kLocation);
    v.x = p.x, v.y = p.y, v.z = p.z;
    return v;
}
AcisRegion::Value AcisRegion::Dir(const AcGeVector3d& d)
{
    Value v(Value::kDirection);
    v.x = d.x, v.y = d.y, v.z = d.z;
    return v;
}
AcisRegion::Value AcisRegion::Word(const char* word, bool flag)
{
    return Value(Value::kWord, word, -1, flag);
}
AcisRegion::Value AcisRegion::Text(const char* text)
{
    return Value(Value::kText, text, -1);
}
AcisRegion::Value AcisRegion::Unbounded()
{
    return Value(Value::kInfinite);
}
AcisRegion::Value AcisRegion::Integer(long n)
{
    return Value(Value::kInteger, "", n);
}
AcisRegion::Value AcisRegion::Identifier(const char* name)
{
    return Value(Value::kIdentifier, name, -1);
}
AcisRegion::Value AcisRegion::Enumeration(const char* word, long number)
{
    return Value(Value::kEnumeration, word, number);
}
AcisRegion::Value AcisRegion::Mark(Value::Kind kind)
{
    return Value(kind);
}

// The modeller keeps a spline as its exact B-spline: clamped at both ends of
// its range, the knots listed once each with their multiplicity, the first
// and the last knot of the plain form left out (they shape nothing). A spline
// whose knots do not clamp it (a periodic one) is cut to its own range, which
// clamps it and leaves the curve as it is.
bool AcisRegion::SplineCurve(const AcDbCurve* curve, Record& out)
{
    auto* sp = AcDbSpline::cast(curve);
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    AcGePoint3dArray ctrl;
    AcGeDoubleArray knots, weights;
    double ctol = 0, ktol = 0;
    if (!sp || sp->isNull() ||
        sp->getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctol, ktol) !=
            Acad::eOk)
        return false;
    entgeom::NurbsData d;
    d.degree = degree;
    for (int i = 0; i < ctrl.length(); ++i)
        d.poles.push_back({ctrl[i].x, ctrl[i].y, ctrl[i].z});
    d.knots.assign(knots.begin(), knots.end());
    if (rational)
        d.weights.assign(weights.begin(), weights.end());
    const size_t n = d.poles.size(), p = static_cast<size_t>(std::max(degree, 0));
    if (p < 1 || d.knots.size() != n + p + 1 || (rational && d.weights.size() != n))
        return false;
    bool clamped = true;
    for (size_t i = 1; i <= p; ++i)
        clamped = clamped && d.knots[i] == d.knots[0] && d.knots[n + p - i] == d.knots[n + p];
    if (!clamped)
    {
        const std::unique_ptr<entgeom::NurbsCurve> c = entgeom::NurbsCurve::make(d);
        entgeom::NurbsData whole;
        if (!c || !c->segment(c->firstParam(), c->lastParam(), whole) ||
            whole.knots.size() != whole.poles.size() + p + 1)
            return false;
        d = whole;
    }
    std::vector<std::pair<double, long>> distinct;
    for (size_t i = 1; i + 1 < d.knots.size(); ++i)
    {
        if (!distinct.empty() && distinct.back().first == d.knots[i])
            ++distinct.back().second;
        else
            distinct.emplace_back(d.knots[i], 1);
    }
    AcGePoint3d s, e;
    sp->getStartPoint(s);
    sp->getEndPoint(e);
    const bool weighted = !d.weights.empty();
    const Value none = Ptr(-1);
    out = {"intcurve-curve",
           {none, Word("forward", false), Mark(Value::kSubtypeStart), Identifier("exactcur"),
            Identifier("full"), Identifier(weighted ? "nurbs" : "nubs"), Integer(degree),
            s.isEqualTo(e) ? Enumeration("closed", 1) : Enumeration("open", 0),
            Integer(static_cast<long>(distinct.size()))}};
    for (const auto& k : distinct)
    {
        out.values.push_back(Real(k.first));
        out.values.push_back(Integer(k.second));
    }
    for (size_t i = 0; i < d.poles.size(); ++i)
    {
        out.values.push_back(Mark(Value::kLineBreak));
        out.values.push_back(Loc(AcGePoint3d(d.poles[i].x, d.poles[i].y, d.poles[i].z)));
        if (weighted)
            out.values.push_back(Real(d.weights[i]));
    }
    // No fit tolerance (the curve is exact), on no surface, no parameter-space
    // curves, the whole range safe, no discontinuities.
    for (const Value& v :
         {Mark(Value::kLineBreak), Real(0), Identifier("null_surface"), Identifier("null_surface"),
          Identifier("nullbs"), Identifier("nullbs"), Unbounded(), Unbounded(), Integer(0),
          Integer(0), Integer(0), Mark(Value::kSubtypeEnd), Unbounded(), Unbounded()})
        out.values.push_back(v);
    return true;
}

std::string AcisRegion::CannotDescribe(const AcDbRegion* region)
{
    const std::vector<Piece> pieces = Pieces(region);
    if (pieces.empty())
        return "empty regions";
    for (const Piece& p : pieces)
    {
        Record spline;
        if (AcDbSpline::cast(p.curve.get()) && !SplineCurve(p.curve.get(), spline))
            return "regions bounded by splines without control data";
        if (!AcDbLine::cast(p.curve.get()) && !AcDbArc::cast(p.curve.get()) &&
            !AcDbCircle::cast(p.curve.get()) && !AcDbEllipse::cast(p.curve.get()) &&
            !AcDbSpline::cast(p.curve.get()))
            return "regions bounded by curves of other kinds";
    }
    if (AreaVector(pieces).length() == 0)
        return "regions without area";
    return "";
}

// Records: body, lump, shell, face, loop, plane surface, then for each piece
// its coedge, edge and curve, then the loop's vertices with their points.
// Every record but the body's header starts with its pattern (none).
AcisRegion::AcisRegion(const AcDbRegion* region)
{
    const std::vector<Piece> pieces = Pieces(region);
    const long n = static_cast<long>(pieces.size());
    if (n == 0)
        return;
    const AcGeVector3d normal = AreaVector(pieces).normal();
    const long kBody = 0, kLump = 1, kShell = 2, kFace = 3, kLoop = 4, kSurface = 5;
    auto coedge = [&](long i) { return 6 + 3 * ((i + n) % n); };
    auto edge = [&](long i) { return 7 + 3 * ((i + n) % n); };
    auto curve = [&](long i) { return 8 + 3 * ((i + n) % n); };
    // Loop vertex i is where piece i begins along the loop.
    auto vertex = [&](long i) { return 6 + 3 * n + 2 * ((i + n) % n); };
    auto point = [&](long i) { return vertex(i) + 1; };
    const Value none = Ptr(-1);

    m_Records.push_back({"body", {none, Ptr(kLump), none, none}});
    m_Records.push_back({"lump", {none, none, Ptr(kShell), Ptr(kBody)}});
    m_Records.push_back({"shell", {none, none, none, Ptr(kFace), none, Ptr(kLump)}});
    m_Records.push_back({"face",
                         {none, none, Ptr(kLoop), Ptr(kShell), none, Ptr(kSurface),
                          Word("forward", false), Word("double", true), Word("out", false)}});
    m_Records.push_back({"loop", {none, none, Ptr(coedge(0)), Ptr(kFace)}});
    const Vec ax = Ocs(Vec{normal.x, normal.y, normal.z}).ax;
    const AcGePoint3d origin = pieces[0].reversed ? pieces[0].end : pieces[0].start;
    m_Records.push_back(
        {"plane-surface",
         {none, Loc(origin), Dir(normal), Dir(AcGeVector3d(ax.x, ax.y, ax.z)),
          Word("forward_v", false), Unbounded(), Unbounded(), Unbounded(), Unbounded()}});
    for (long i = 0; i < n; ++i)
    {
        const Piece& p = pieces[static_cast<size_t>(i)];
        // A closed piece (a circle, a full ellipse) is the whole loop: one vertex.
        const long startVertex = n == 1 ? vertex(0) : p.reversed ? vertex(i + 1) : vertex(i);
        const long endVertex = n == 1 ? vertex(0) : p.reversed ? vertex(i) : vertex(i + 1);
        m_Records.push_back({"coedge",
                             {none, Ptr(coedge(i + 1)), Ptr(coedge(i - 1)), none, Ptr(edge(i)),
                              Word(p.reversed ? "reversed" : "forward", p.reversed), Ptr(kLoop),
                              BinaryCount(), none}});
        double t0 = 0, t1 = 0;
        Record c;
        if (auto* l = AcDbLine::cast(p.curve.get()))
        {
            const AcGeVector3d d = l->endPoint() - l->startPoint();
            t1 = d.length();
            c = {"straight-curve",
                 {none, Loc(l->startPoint()), Dir(d.normal()), Unbounded(), Unbounded()}};
        }
        else if (auto* el = AcDbEllipse::cast(p.curve.get()))
        {
            el->getStartParam(t0);
            el->getEndParam(t1);
            c = {"ellipse-curve",
                 {none, Loc(el->center()), Dir(el->normal()), Dir(el->majorAxis()),
                  Real(el->radiusRatio()), Unbounded(), Unbounded()}};
        }
        else if (auto* a = AcDbArc::cast(p.curve.get()))
        {
            // Parameters from the start point, counter-clockwise about the normal.
            AcGePoint3d s;
            a->getStartPoint(s);
            t1 = a->endAngle() - a->startAngle();
            while (t1 <= 0)
                t1 += 2 * kPi;
            c = {"ellipse-curve",
                 {none, Loc(a->center()), Dir(a->normal()), Dir(s - a->center()), Real(1.0),
                  Unbounded(), Unbounded()}};
        }
        else if (AcDbSpline::cast(p.curve.get()))
        {
            p.curve->getStartParam(t0);
            p.curve->getEndParam(t1);
            SplineCurve(p.curve.get(), c);
        }
        else if (auto* ci = AcDbCircle::cast(p.curve.get()))
        {
            const Vec cx = Ocs(Vec{ci->normal().x, ci->normal().y, ci->normal().z}).ax;
            t1 = 2 * kPi;
            c = {"ellipse-curve",
                 {none, Loc(ci->center()), Dir(ci->normal()),
                  Dir(AcGeVector3d(cx.x, cx.y, cx.z) * ci->radius()), Real(1.0), Unbounded(),
                  Unbounded()}};
        }
        m_Records.push_back(
            {"edge",
             {none, Ptr(startVertex), Real(t0), Ptr(endVertex), Real(t1), Ptr(coedge(i)),
              Ptr(curve(i)), Word("forward", false), Text("unknown")}});
        m_Records.push_back(std::move(c));
    }
    for (long i = 0; i < n; ++i)
    {
        // The edge of the piece the vertex begins along the loop.
        const Piece& p = pieces[static_cast<size_t>(i)];
        m_Records.push_back({"vertex", {none, Ptr(edge(i)), BinaryCount(), Ptr(point(i))}});
        m_Records.push_back({"point", {none, Loc(p.reversed ? p.end : p.start)}});
    }
}

std::vector<std::string> AcisRegion::Sat() const
{
    const std::string date = Now(), version = "ACIS 32.0 NT";
    std::vector<std::string> out = {"700 0 1 0 ",
                                    "@" + std::to_string(std::strlen(kProduct)) + " " + kProduct +
                                        " @" + std::to_string(version.size()) + " " + version +
                                        " @" + std::to_string(date.size()) + " " + date + " ",
                                    "1 9.9999999999999995e-007 1e-010 "};
    for (const Record& r : m_Records)
    {
        std::string line = r.name + " $-1 -1";
        auto put = [&](const std::string& token)
        {
            if (!line.empty())
                line += ' ';
            line += token;
        };
        for (const Value& v : r.values)
        {
            switch (v.kind)
            {
            case Value::kLineBreak:
                out.push_back(line);
                line.clear();
                break;
            case Value::kInteger:
                put(std::to_string(v.index));
                break;
            case Value::kIdentifier:
            case Value::kEnumeration:
            case Value::kWord:
                put(v.text);
                break;
            case Value::kSubtypeStart:
                put("{");
                break;
            case Value::kSubtypeEnd:
                put("}");
                break;
            case Value::kPointer:
                put("$" + std::to_string(v.index));
                break;
            case Value::kReal:
                put(FormatReal(v.x));
                break;
            case Value::kLocation:
            case Value::kDirection:
                put(FormatReal(v.x) + " " + FormatReal(v.y) + " " + FormatReal(v.z));
                break;
            case Value::kText:
                put("@" + std::to_string(v.text.size()) + " " + v.text);
                break;
            case Value::kInfinite:
                put("I");
                break;
            case Value::kBinaryCount:
                break;
            }
        }
        out.push_back(line + " #");
    }
    out.push_back("End-of-ACIS-data ");
    return out;
}

std::string AcisRegion::Sab() const
{
    std::string out = "ACIS BinaryFile";
    const int32_t head[4] = {21800, 0, 2, 12}; // version, records, entities, flags
    Append(out, head, sizeof head);
    Short(out, kStr, kProduct);
    Short(out, kStr, "ACIS 218.00 NT");
    Short(out, kStr, Now());
    Double(out, kDouble, 1.0);
    Double(out, kDouble, 9.9999999999999995e-7);
    Double(out, kDouble, 1e-10);
    auto type = [&](const std::string& name)
    {
        // "plane-surface" is written as its parts, the last one closing the name.
        size_t from = 0;
        for (size_t dash = name.find('-'); dash != std::string::npos;
             from = dash + 1, dash = name.find('-', from))
            Short(out, kTypeEx, name.substr(from, dash - from));
        Short(out, kType, name.substr(from));
    };
    // The modeller's header record comes first: every index moves up by one.
    type("asmheader");
    Int(out, kPointer, -1);
    Int(out, kInt, -1);
    Short(out, kStr, "208.0.4.7009");
    Tag(out, kRecordEnd);
    for (const Record& r : m_Records)
    {
        type(r.name);
        Int(out, kPointer, -1);
        Int(out, kInt, -1);
        for (const Value& v : r.values)
        {
            switch (v.kind)
            {
            case Value::kPointer:
                Int(out, kPointer, v.index < 0 ? -1 : static_cast<int32_t>(v.index + 1));
                break;
            case Value::kReal:
                Double(out, kDouble, v.x);
                break;
            case Value::kLocation:
            case Value::kDirection:
            {
                Tag(out, v.kind == Value::kLocation ? kLocation : kDirection);
                const double xyz[3] = {v.x, v.y, v.z};
                Append(out, xyz, sizeof xyz);
                break;
            }
            case Value::kWord:
                Tag(out, v.flag ? kTrue : kFalse);
                break;
            case Value::kText:
                Short(out, kStr, v.text);
                break;
            case Value::kInfinite:
                Tag(out, kFalse);
                break;
            case Value::kBinaryCount:
                Int(out, kInt, 0);
                break;
            case Value::kInteger:
                Int(out, kInt, static_cast<int32_t>(v.index));
                break;
            case Value::kIdentifier:
                Short(out, kType, v.text);
                break;
            case Value::kEnumeration:
                Int(out, kEnum, static_cast<int32_t>(v.index));
                break;
            case Value::kSubtypeStart:
                Tag(out, kSubStart);
                break;
            case Value::kSubtypeEnd:
                Tag(out, kSubEnd);
                break;
            case Value::kLineBreak:
                break;
            }
        }
        Tag(out, kRecordEnd);
    }
    Short(out, kTypeEx, "End");
    Short(out, kTypeEx, "of");
    Short(out, kTypeEx, "ASM");
    Short(out, kType, "data");
    return out;
}

std::string AcisRegion::Disguise(const std::string& line)
{
    std::string out;
    for (char c : line)
    {
        if (c == ' ')
        {
            out += ' ';
            continue;
        }
        out += static_cast<char>(159 - static_cast<unsigned char>(c));
        // 'A' becomes '^', which DXF would read as a control character's escape.
        if (c == 'A')
            out += ' ';
    }
    return out;
}

} // namespace dxf
