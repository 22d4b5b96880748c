// The editor's command stack: groups of commands in registration order.
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "rx/acrx.h"
#include "rx/host_session.h"
#include "rx/host_text.h"

namespace
{
class Command : public AcEdCommand
{
public:
    Command(std::wstring group, std::wstring global, std::wstring local, std::int32_t flags,
            AcRxFunctionPtr fn)
        : m_Group(std::move(group)), m_Global(std::move(global)), m_Local(std::move(local)),
          m_Flags(flags), m_Function(fn)
    {
    }
    AcRxFunctionPtr functionAddr() const override { return m_Function; }
    std::int32_t commandFlags() const override { return m_Flags; }
    const wchar_t* globalName() const override { return m_Global.c_str(); }
    const wchar_t* localName() const override { return m_Local.c_str(); }
    const wchar_t* groupName() const override { return m_Group.c_str(); }

private:
    std::wstring m_Group, m_Global, m_Local;
    std::int32_t m_Flags;
    AcRxFunctionPtr m_Function;
};

class CommandStack : public AcEdCommandStack
{
public:
    Acad::ErrorStatus addCommand(const wchar_t* group, const wchar_t* global, const wchar_t* local,
                                 std::int32_t flags, AcRxFunctionPtr fn, AcEdUIContext*, int,
                                 const AcRxResourceInstance&, AcEdCommand** cmdPtrRet) override
    {
        if (cmdPtrRet)
            *cmdPtrRet = nullptr;
        if (!group || !global || !*global || !fn)
            return Acad::eInvalidInput;
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        for (auto& c : m_Commands)
            if (acHostEqualNoCase(c->groupName(), group) &&
                acHostEqualNoCase(c->globalName(), global))
                return Acad::eDuplicateKey;
        m_Commands.push_back(
            std::make_shared<Command>(group, global, local && *local ? local : global, flags, fn));
        if (cmdPtrRet)
            *cmdPtrRet = m_Commands.back().get();
        return Acad::eOk;
    }

    Acad::ErrorStatus removeCmd(const wchar_t* group, const wchar_t* global) override
    {
        if (!group || !global)
            return Acad::eInvalidInput;
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        const auto before = m_Commands.size();
        m_Commands.remove_if(
            [&](const std::shared_ptr<Command>& c) {
                return acHostEqualNoCase(c->groupName(), group) &&
                       acHostEqualNoCase(c->globalName(), global);
            });
        return before == m_Commands.size() ? Acad::eKeyNotFound : Acad::eOk;
    }

    Acad::ErrorStatus removeGroup(const wchar_t* group) override
    {
        if (!group)
            return Acad::eInvalidInput;
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        const auto before = m_Commands.size();
        m_Commands.remove_if([&](const std::shared_ptr<Command>& c)
                             { return acHostEqualNoCase(c->groupName(), group); });
        return before == m_Commands.size() ? Acad::eKeyNotFound : Acad::eOk;
    }

    AcEdCommand* lookupCmd(const wchar_t* name, bool globalFlag, bool, bool) override
    {
        auto c = Find(name, globalFlag);
        return c.get();
    }

    // Kept alive by the caller while it runs, even if the command removes its group.
    std::shared_ptr<Command> Find(const wchar_t* name, bool globalOnly = false)
    {
        if (!name || !*name)
            return nullptr;
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // The most recently added definition wins, as on the host.
        for (auto it = m_Commands.rbegin(); it != m_Commands.rend(); ++it)
            if (acHostEqualNoCase((*it)->globalName(), name) ||
                (!globalOnly && acHostEqualNoCase((*it)->localName(), name)))
                return *it;
        return nullptr;
    }

private:
    std::recursive_mutex m_Mutex;
    std::list<std::shared_ptr<Command>> m_Commands;
};

CommandStack& Stack()
{
    static CommandStack* stack = new CommandStack; // lives until the process ends
    return *stack;
}

std::function<void()>& PickfirstClearer()
{
    static std::function<void()> clear;
    return clear;
}
} // namespace

AcEdCommandStack* acedRegCmdsPtr()
{
    return &Stack();
}

const AcRxResourceInstance& AcRxResourceInstance::empty()
{
    static const AcRxResourceInstance none(nullptr);
    return none;
}

void acHostSetPickfirstClearer(std::function<void()> clear)
{
    PickfirstClearer() = std::move(clear);
}

bool acHostInvokeCommand(const std::wstring& name)
{
    auto cmd = Stack().Find(name.c_str());
    if (!cmd)
        return false;
    if (!(cmd->commandFlags() & ACRX_CMD_USEPICKSET) && PickfirstClearer())
        PickfirstClearer()();
    cmd->functionAddr()();
    return true;
}
