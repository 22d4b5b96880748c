// Not built yet: the search, the creation of all boundaries and point picking
// land with their own change, which removes this file. Until then each one
// does nothing but leave a trace, so that the plug-in links and the worker
// threads can run.
#include "engine/div_data.h"

#include "win.h"
#include "shell/result_codes.h"

int CDivData::FindBoundaries()
{
  OutputDebugStringA("\nFindBoundaries: not built yet");
  return kResultOk;
}

int CDivData::CreateAllBoundaries()
{
  OutputDebugStringA("\nCreateAllBoundaries: not built yet");
  return kResultOk;
}

int CDivData::PickInternalPoints()
{
  OutputDebugStringA("\nPickInternalPoints: not built yet");
  return kResultOk;
}
