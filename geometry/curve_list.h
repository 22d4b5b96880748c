// The engine's list of prepared drawing curves, in processing order. It owns
// nothing; elements keep iterators into it as their link to a drawing curve.
#pragma once
#include "arx.h"

#include <list>

typedef std::list<AcRxObject*> CurveList;
