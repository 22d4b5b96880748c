// Editor functions (AcEd): selection sets, point input, coordinate systems
// and system variables. Prompts are written to the command line; answers come
// from the host program's script, one line per prompt:
//   selection  ALL | W x1,y1 x2,y2 | C x1,y1 x2,y2 | Enter (ends) | ESC
//   point      x,y | x,y,z | Enter | ESC
// A script that runs out while the host waits counts as ESC.
#pragma once
#include "db/db_object_id.h"
#include "ed/ads.h"
#include "rx/acad_error.h"

// Selection in the current space of the working database. Modes: "_I" (or
// "I") the pick-first set, without prompting (RTERROR when it holds nothing);
// ":$" with `pt1` = const ACHAR* prompts[2] {select prompt, remove prompt}:
// prompts until Enter, then RTNORM with the set, RTERROR when nothing was
// selected, RTCAN on ESC; a line that is no selection answer ends the
// selection like Enter and stays in the script. ":S" takes one answer. null
// or "" prompt like ":$" with the host's own prompt. Other modes give RTREJ.
// ALL takes every entity except those on frozen layers; a window takes the
// visible entities on visible layers whose extents lie inside it, a crossing
// those that also touch it. The set lives until acedSSFree.
int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const struct resbuf* filter,
              ads_name ss);
int acedSSFree(const ads_name sname);
int acedSSLength(const ads_name sname, Adesk::Int32* len);
// The entity name of member `i`; RTERROR outside the set.
int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres);
int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);
// The pick-first set: a copy of `pset` (null clears it); `unused` must be null.
int acedSSSetFirst(const ads_name pset, const ads_name unused);

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName);
Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId);

// A point in the current user coordinate system: RTNORM, RTNONE on Enter,
// RTCAN on ESC. A line that is no point gives "Invalid point." and RTERROR,
// and stays in the script for whoever waits next (so a command typed at the
// prompt is not lost).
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

// Host extensions for the host program's own commands.
// SETVAR: sets a variable from text (RTNORM, or RTREJ for an unknown name or
// a bad value).
int acedHostSetVarFromText(const ACHAR* sym, const ACHAR* text);
// SELECT: prompts "Select objects:" and makes the answer the pick-first set
// (RTNORM); selecting nothing empties it (RTERROR); ESC leaves it (RTCAN).
int acedHostSelectCommand();
