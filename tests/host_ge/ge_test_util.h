// Helpers shared by the geometry tests.
#pragma once
#include "ge/acge.h"
#include <gtest/gtest.h>

// Arc length of a curve between two parameters by a fine chord sum: an estimate that does not
// use the library's own length code.
inline double chordLength(const AcGeCurve2d& c, double from, double to, int steps = 200000)
{
    double sum = 0.0;
    AcGePoint2d prev = c.evalPoint(from);
    for (int i = 1; i <= steps; ++i)
    {
        AcGePoint2d p = c.evalPoint(from + (to - from) * i / steps);
        sum += p.distanceTo(prev);
        prev = p;
    }
    return sum;
}

// The parameter of the curve's nearest sample to pnt, by brute force.
inline double bruteParamOf(const AcGeCurve2d& c, const AcGePoint2d& pnt, int steps = 200000)
{
    AcGeInterval iv;
    c.getInterval(iv);
    double best = iv.lowerBound(), bestD = 1e300;
    for (int i = 0; i <= steps; ++i)
    {
        double t = iv.lowerBound() + (iv.upperBound() - iv.lowerBound()) * i / steps;
        double d = c.evalPoint(t).distanceTo(pnt);
        if (d < bestD)
        {
            bestD = d;
            best = t;
        }
    }
    return best;
}

#define EXPECT_PT2_NEAR(a, b, tol)                                                                 \
    do                                                                                             \
    {                                                                                              \
        EXPECT_NEAR((a).x, (b).x, tol);                                                            \
        EXPECT_NEAR((a).y, (b).y, tol);                                                            \
    } while (0)
#define EXPECT_PT3_NEAR(a, b, tol)                                                                 \
    do                                                                                             \
    {                                                                                              \
        EXPECT_NEAR((a).x, (b).x, tol);                                                            \
        EXPECT_NEAR((a).y, (b).y, tol);                                                            \
        EXPECT_NEAR((a).z, (b).z, tol);                                                            \
    } while (0)
