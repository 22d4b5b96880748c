#include "app/host_commands.h"

#include <map>

#include "rx/host_text.h"

namespace
{
std::map<std::wstring, HostCommandHandler>& Commands()
{
    static std::map<std::wstring, HostCommandHandler> commands;
    return commands;
}

HostDrawingOpener& Opener()
{
    static HostDrawingOpener opener;
    return opener;
}
} // namespace

HostCommandRegistrar::HostCommandRegistrar(const wchar_t* name, HostCommandHandler handler)
{
    Commands()[acHostUpper(name)] = std::move(handler);
}

HostDrawingOpenerRegistrar::HostDrawingOpenerRegistrar(HostDrawingOpener opener)
{
    Opener() = std::move(opener);
}

const HostCommandHandler* acHostFindCommand(const std::wstring& name)
{
    auto it = Commands().find(acHostUpper(name));
    return it == Commands().end() ? nullptr : &it->second;
}

const HostDrawingOpener* acHostDrawingOpener()
{
    return Opener() ? &Opener() : nullptr;
}
