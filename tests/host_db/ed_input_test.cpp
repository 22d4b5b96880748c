// Points from script answers, coordinate systems and system variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>

#include "rx/host_script.h"
#include "support/drawing_builder.h"

namespace
{
struct PointCase
{
    const wchar_t* line;
    int result;
    double x, y, z;
};

TEST(GetPoint, AnswersFromTheScript)
{
    const PointCase cases[] = {
        {L"3,4", RTNORM, 3, 4, 0},      {L" 1.5, -2 , 7 ", RTNORM, 1.5, -2, 7},
        {L"1e3,0", RTNORM, 1000, 0, 0}, {L"", RTNONE, 0, 0, 0},
        {L"ESC", RTCAN, 0, 0, 0},       {L"abc", RTERROR, 0, 0, 0},
        {L"1,2,3,4", RTERROR, 0, 0, 0}, {L"1", RTERROR, 0, 0, 0},
        {L"nan,1", RTERROR, 0, 0, 0},   {L"inf,1", RTERROR, 0, 0, 0},
        {L"1,,2", RTERROR, 0, 0, 0},
    };
    for (const PointCase& k : cases)
    {
        acHostClearScript();
        acHostAppendScriptLines({k.line});
        ads_point p = {-1, -1, -1};
        EXPECT_EQ(acedGetPoint(nullptr, L"\nPick internal point:", p), k.result) << k.line;
        if (k.result == RTNORM)
        {
            EXPECT_DOUBLE_EQ(p[0], k.x) << k.line;
            EXPECT_DOUBLE_EQ(p[1], k.y) << k.line;
            EXPECT_DOUBLE_EQ(p[2], k.z) << k.line;
        }
        // A line that is no point stays for whoever reads next.
        EXPECT_EQ(acHostPendingScriptLines(), k.result == RTERROR ? 1u : 0u) << k.line;
    }
    acHostClearScript();
    ads_point p;
    EXPECT_EQ(acedGetPoint(nullptr, L"Point:", p), RTCAN); // the script ran out
}

TEST(GetPoint, UserCoordinatesAreWorldCoordinates)
{
    ads_point ucs = {1.25, -3.5, 2.0}, wcs = {0, 0, 0};
    ASSERT_EQ(acdbUcs2Wcs(ucs, wcs, false), RTNORM);
    EXPECT_EQ(wcs[0], 1.25);
    EXPECT_EQ(wcs[1], -3.5);
    EXPECT_EQ(wcs[2], 2.0);
}

short getShort(const ACHAR* name)
{
    resbuf rb;
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM) << name;
    EXPECT_EQ(rb.restype, RTSHORT);
    return rb.resval.rint;
}

int setShort(const ACHAR* name, long value, short type = RTSHORT)
{
    resbuf rb;
    rb.rbnext = nullptr;
    rb.restype = type;
    if (type == RTLONG)
        rb.resval.rlong = static_cast<Adesk::Int32>(value);
    else
        rb.resval.rint = static_cast<short>(value);
    return acedSetVar(name, &rb);
}

TEST(SystemVariables, SnapAndObjectSnapModes)
{
    short snap = getShort(L"SNAPMODE"), osmode = getShort(L"OSMODE");
    EXPECT_EQ(setShort(L"SNAPMODE", 1), RTNORM);
    EXPECT_EQ(getShort(L"snapmode"), 1);
    EXPECT_EQ(setShort(L"SNAPMODE", 2), RTREJ);
    EXPECT_EQ(getShort(L"SNAPMODE"), 1);
    EXPECT_EQ(setShort(L"OSMODE", 0), RTNORM);
    EXPECT_EQ(getShort(L"OSMODE"), 0);
    EXPECT_EQ(setShort(L"OSMODE", 16383, RTLONG), RTNORM);
    EXPECT_EQ(getShort(L"OSMODE"), 16383);
    EXPECT_EQ(setShort(L"OSMODE", -1), RTREJ);

    resbuf text;
    text.restype = RTSTR;
    text.resval.rstring = const_cast<ACHAR*>(L"1");
    EXPECT_EQ(acedSetVar(L"OSMODE", &text), RTREJ);
    EXPECT_EQ(acedHostSetVarFromText(L"OSMODE", L"37"), RTNORM);
    EXPECT_EQ(getShort(L"OSMODE"), 37);
    EXPECT_EQ(acedHostSetVarFromText(L"OSMODE", L"37x"), RTREJ);
    EXPECT_EQ(acedHostSetVarFromText(L"SNAPMODE", L"5"), RTREJ);

    resbuf rb;
    EXPECT_EQ(acedGetVar(L"NOSUCHVAR", &rb), RTREJ);
    EXPECT_EQ(setShort(L"NOSUCHVAR", 1), RTREJ);

    setShort(L"SNAPMODE", snap);
    setShort(L"OSMODE", osmode);
}

TEST(SystemVariables, CurrentLayerOfTheWorkingDrawing)
{
    tolvane_test::DrawingBuilder d;
    AcDbObjectId walls = d.layer(L"Walls");
    EXPECT_EQ(acedHostSetVarFromText(L"CLAYER", L"walls"), RTNORM);
    EXPECT_EQ(d.db()->clayer(), walls);
    resbuf rb;
    ASSERT_EQ(acedGetVar(L"CLAYER", &rb), RTNORM);
    ASSERT_EQ(rb.restype, RTSTR);
    EXPECT_STREQ(rb.resval.rstring, L"Walls");
    std::free(rb.resval.rstring);
    EXPECT_EQ(acedHostSetVarFromText(L"CLAYER", L"NoSuchLayer"), RTREJ);
    EXPECT_EQ(d.db()->clayer(), walls);
}
} // namespace
