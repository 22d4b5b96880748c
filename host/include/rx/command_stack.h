// The command stack of the editor: commands registered by applications in
// named groups, found by their global (underscored) or local names.
#pragma once
#include <cstdint>

typedef void (*AcRxFunctionPtr)();

#include "rx/acad_error.h"

#define ACRX_CMD_MODAL 0x00000000
#define ACRX_CMD_TRANSPARENT 0x00000001
#define ACRX_CMD_USEPICKSET 0x00000002
#define ACRX_CMD_REDRAW 0x00000004
#define ACRX_CMD_NOPERSPECTIVE 0x00000008
#define ACRX_CMD_NOMULTIPLE 0x00000010
#define ACRX_CMD_NOTILEMODE 0x00000020
#define ACRX_CMD_NOPAPERSPACE 0x00000040
#define ACRX_CMD_SESSION 0x00200000

class AcEdUIContext;

// The resource instance an application hands to addCommand: its module handle.
struct HINSTANCE__;
class AcRxResourceInstance
{
public:
    explicit AcRxResourceInstance(HINSTANCE__* hInstance) : m_hInstance(hInstance) {}
    ~AcRxResourceInstance() {}
    HINSTANCE__* instance() const { return m_hInstance; }
    static const AcRxResourceInstance& empty();

private:
    HINSTANCE__* m_hInstance;
};

// One registered command; the stand-in keeps what the editor needs to run it.
class AcEdCommand
{
public:
    virtual ~AcEdCommand() {}
    virtual AcRxFunctionPtr functionAddr() const = 0;
    virtual std::int32_t commandFlags() const = 0;
    virtual const wchar_t* globalName() const = 0;
    virtual const wchar_t* localName() const = 0;
    virtual const wchar_t* groupName() const = 0;
};

class AcEdCommandStack
{
public:
    virtual ~AcEdCommandStack() {}
    // Adds a command to a group (created when missing). The results follow the
    // host: eOk, or eDuplicateKey when the group already holds the global name.
    virtual Acad::ErrorStatus
    addCommand(const wchar_t* cmdGroupName, const wchar_t* cmdGlobalName,
               const wchar_t* cmdLocalName, std::int32_t commandFlags, AcRxFunctionPtr functionAddr,
               AcEdUIContext* UIContext = nullptr, int fcode = -1,
               const AcRxResourceInstance& hResourceHandle = AcRxResourceInstance::empty(),
               AcEdCommand** cmdPtrRet = nullptr) = 0;
    virtual Acad::ErrorStatus removeCmd(const wchar_t* cmdGroupName,
                                        const wchar_t* cmdGlobalName) = 0;
    virtual Acad::ErrorStatus removeGroup(const wchar_t* groupName) = 0;
    // A typed name: global name with its underscore, or local name, case-insensitive.
    virtual AcEdCommand* lookupCmd(const wchar_t* cmdName, bool globalFlag = false,
                                   bool allGroupsFlag = true, bool skipUndefed = false) = 0;
};

// The system-registry entry "ACAD_REGISTERED_COMMANDS".
AcEdCommandStack* acedRegCmdsPtr();
#define acedRegCmds (acedRegCmdsPtr())
