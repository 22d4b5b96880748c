// Editor functions (AcEd): selection sets, point input, coordinate systems
// and system variables. Prompts are written to the command line; answers come
// from the host program's script, one line per prompt:
//   selection  ALL | W x1,y1 x2,y2 | C x1,y1 x2,y2 | Enter (ends) | ESC
//   point      x,y | x,y,z | Enter | ESC
// A script that runs out while the host waits counts as ESC.
#pragma once
#include "db/db_object_id.h"
#include "ed/ads.h"

// Selection. Modes: "_I" (or "I") the pick-first set, without prompting
// (RTERROR when it holds nothing); ":$" with `prompts` = {select prompt,
// remove prompt}: prompts until Enter, then RTNORM with the set, RTERROR when
// nothing was selected, RTCAN on ESC. null or "" prompts like ":$" with the
// host's own prompt. Other modes give RTREJ. `pt1`, `pt2` and `filter` are not
// used. The set lives until acedSSFree.
int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const struct resbuf* filter, ads_name ss);
int acedSSFree(const ads_name sname);
int acedSSLength(const ads_name sname, Adesk::Int32* len);
// The entity name of member `i`; RTERROR outside the set.
int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres);
int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);
// The pick-first set: a copy of `pset` (null clears it); `unused` must be null.
int acedSSSetFirst(const ads_name pset, const ads_name unused);
// A new selection set of the pick-first set (RTERROR when empty).
int acedSSGetFirst(struct resbuf** gset, struct resbuf** pset);

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName);
Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId);

// A point in the current user coordinate system: RTNORM, RTNONE on Enter,
// RTCAN on ESC. A line that is no point is answered "Invalid point." and
// asked again.
int acedGetPoint(const ads_point pt, const ACHAR* prompt, ads_point result);
// The user coordinate system is the world system here.
int acdbUcs2Wcs(const ads_point p, ads_point q, bool vec);
int acdbWcs2Ucs(const ads_point p, ads_point q, bool vec);

// System variables: SNAPMODE (RTSHORT 0/1), OSMODE (RTSHORT 0..16383),
// CLAYER (RTSTR, the working database's current layer). Unknown names and
// values of the wrong type or range give RTREJ. acedGetVar writes one result
// buffer (a string result is a new buffer the caller frees with free()).
int acedGetVar(const ACHAR* sym, struct resbuf* result);
int acedSetVar(const ACHAR* sym, const struct resbuf* val);

// Host extension for the host program's SETVAR: sets a variable from text.
int acedHostSetVarFromText(const ACHAR* sym, const ACHAR* text);
