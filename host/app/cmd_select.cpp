// The host program's SELECT command: prompts for objects and makes them the
// pick-first set, so that a command run next finds its implied selection.
#include "app/host_commands.h"
#include "ed/ed_functions.h"

namespace
{
// A cancelled or empty selection is an answer, not a failure of the script.
HostCommandRegistrar s_Select(L"SELECT",
                              [](const std::wstring&)
                              {
                                  acedHostSelectCommand();
                                  return 0;
                              });
} // namespace
