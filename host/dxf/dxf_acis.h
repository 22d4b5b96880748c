// A region as the solid modeller's data in drawing files keeps it: one body,
// lump, shell and planar face bounded by one loop of edges on straight,
// elliptical and exact spline curves, as text (SAT, DXF 2000 to 2010) or
// binary (SAB, DXF 2013 and later).
#pragma once
#include <string>
#include <vector>

#include "db/ent_region.h"

namespace dxf
{

class AcisRegion
{
public:
    // Empty when the region's boundary can be described; else what it lacks
    // (for messages).
    static std::string CannotDescribe(const AcDbRegion* region);
    explicit AcisRegion(const AcDbRegion* region);

    // SAT lines of ACIS 7.0, as they read before the drawing file disguises them.
    std::vector<std::string> Sat() const;
    // SAB bytes of ACIS 218.
    std::string Sab() const;

    // A SAT line as DXF stores it in groups 1 and 3.
    static std::string Disguise(const std::string& line);

private:
    struct Value
    {
        enum Kind
        {
            kPointer, // record index, -1 for none
            kReal,
            kLocation, // three reals
            kDirection,
            kWord,        // forward, reversed, double, out, forward_v, ...
            kText,        // a counted string
            kInfinite,    // an unbounded end of an interval
            kBinaryCount, // a count only the binary form has (a vertex's, a coedge's)
            kInteger,
            kIdentifier,  // a name the binary form tags as one (exactcur, nubs, nullbs, ...)
            kEnumeration, // a word the binary form writes as its number (open, closed)
            kSubtypeStart,
            kSubtypeEnd,
            kLineBreak // the text form goes on on the next line
        };
        explicit Value(Kind k) : kind(k) {}
        // A value of a kind that carries a word or a number (or both).
        Value(Kind k, const char* word, long number, bool wordFlag = false)
            : kind(k), index(number), text(word), flag(wordFlag)
        {
        }
        Kind kind;
        double x = 0, y = 0, z = 0;
        long index = -1;
        std::string text;
        // Words the binary form writes as true or false.
        bool flag = false;
    };
    struct Record
    {
        std::string name;
        std::vector<Value> values;
    };
    static Value Ptr(long index);
    static Value Real(double v);
    static Value Loc(const AcGePoint3d& p);
    static Value Dir(const AcGeVector3d& v);
    static Value Word(const char* word, bool flag);
    static Value Text(const char* text);
    static Value Unbounded();
    static Value BinaryCount();
    static Value Integer(long v);
    static Value Identifier(const char* name);
    static Value Enumeration(const char* word, long number);
    static Value Mark(Value::Kind kind);
    // The exact curve of a spline piece, or false when it has none.
    static bool SplineCurve(const AcDbCurve* curve, Record& out);

    std::vector<Record> m_Records;
};

} // namespace dxf
