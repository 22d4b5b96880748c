#include "ed/ed_functions.h"

int acedHostSelectCommand()
{
    ads_name ss;
    const ACHAR* prompts[2] = {L"Select objects:", L"Remove objects:"};
    int rc = acedSSGet(L":$", prompts, nullptr, nullptr, ss);
    if (rc == RTNORM)
    {
        acedSSSetFirst(ss, nullptr);
        acedSSFree(ss);
    }
    else if (rc == RTERROR)
        acedSSSetFirst(nullptr, nullptr);
    return rc;
}
