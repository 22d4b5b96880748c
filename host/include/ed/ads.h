// Types and status values of the editor functions (AcEd / ADS): result
// codes, points, entity and selection-set names, and result buffers.
#pragma once
#include "rx/adesk.h"

typedef double ads_real;
typedef ads_real ads_point[3];
// The name of an entity or a selection set; compare with ads_name_equal.
typedef Adesk::LongPtr ads_name[2];
typedef ads_real ads_matrix[4][4];

// Result codes of the editor functions.
#define RTNONE 5000 // no result (Enter at a prompt)
#define RTREAL 5001
#define RTPOINT 5002
#define RTSHORT 5003
#define RTANG 5004
#define RTSTR 5005
#define RTENAME 5006
#define RTPICKS 5007
#define RTORINT 5008
#define RT3DPOINT 5009
#define RTLONG 5010
#define RTNORM 5100     // success
#define RTERROR (-5001) // failure, or nothing selected
#define RTCAN (-5002)   // cancelled (ESC)
#define RTREJ (-5003)   // request rejected (unknown variable, bad value)
#define RTFAIL (-5004)
#define RTKWORD (-5005)
#define RTINPUTTRUNCATED (-5008)

struct ads_binary
{
    short clen;
    char* buf;
};

union ads_u_val
{
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    ACHAR* rstring;
    Adesk::LongPtr rlname[2];
    Adesk::Int32 rlong;
    Adesk::Int64 mnInt64;
    struct ads_binary rbinary;
};

struct resbuf
{
    struct resbuf* rbnext;
    short restype;
    union ads_u_val resval;
};

inline bool ads_name_equal(const ads_name a, const ads_name b)
{
    return a[0] == b[0] && a[1] == b[1];
}
inline void ads_name_set(const ads_name from, ads_name to)
{
    to[0] = from[0];
    to[1] = from[1];
}
inline void ads_name_clear(ads_name name)
{
    name[0] = name[1] = 0;
}
inline bool ads_name_nil(const ads_name name)
{
    return name[0] == 0 && name[1] == 0;
}
