#include "ed/ed_functions.h"
#include "ed/ed_prompt.h"
#include "rx/command_line.h"

int acedGetPoint(const ads_point, const ACHAR* prompt, ads_point result)
{
    if (result == nullptr)
        return RTERROR;
    std::wstring line;
    switch (edAsk(prompt, line))
    {
    case EdAnswer::Cancel:
        return RTCAN;
    case EdAnswer::Enter:
        return RTNONE;
    case EdAnswer::Text:
        break;
    }
    double p[3];
    if (!edParsePoint(line, p))
    {
        acutPrintf(L"Invalid point.\n");
        edLeaveInScript(line);
        return RTERROR;
    }
    result[0] = p[0];
    result[1] = p[1];
    result[2] = p[2];
    return RTNORM;
}

// The user coordinate system is the world system: points and vectors map to
// themselves.
int acdbUcs2Wcs(const ads_point p, ads_point q, bool)
{
    if (p == nullptr || q == nullptr)
        return RTERROR;
    for (int i = 0; i < 3; ++i)
        q[i] = p[i];
    return RTNORM;
}

int acdbWcs2Ucs(const ads_point p, ads_point q, bool vec)
{
    return acdbUcs2Wcs(p, q, vec);
}
