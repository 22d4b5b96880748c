// Debugger traces reach stderr only when TOLVANE_TRACE is set; the geometry
// tests read them, so switch them on before anything runs.
#include <cstdlib>

namespace
{
struct TraceSwitch
{
    TraceSwitch() { setenv("TOLVANE_TRACE", "1", 1); }
} g_TraceSwitch;
} // namespace
