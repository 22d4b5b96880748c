// The one include point of the CAD host's programming interface (AcRx, AcGe,
// AcDb, AcCm, AcAx, AcEd, acut*, acHeap*). Swapping the stand-in for the real
// host means changing this file only.
#pragma once
#include "rx/acrx.h"
#include "ge/acge.h"
#include "db/acdb.h"
#include "ed/aced.h"
