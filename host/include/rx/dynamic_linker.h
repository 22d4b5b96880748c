// The dynamic linker: what the host knows about loaded application modules.
#pragma once

class AcRxDynamicLinker
{
public:
    virtual ~AcRxDynamicLinker() {}
    // The application may be unloaded on request (the default is locked).
    virtual bool unlockApplication(void* appId) const = 0;
    virtual bool lockApplication(void* appId) const = 0;
    virtual bool isApplicationLocked(const wchar_t* appName) const = 0;
    // The application works with several open documents.
    virtual bool registerAppMDIAware(void* appId) const = 0;
    virtual bool registerAppNotMDIAware(void* appId) const = 0;
};

// The system-registry entry "DynamicLinker".
AcRxDynamicLinker* acrxDynamicLinkerPtr();
#define acrxDynamicLinker (acrxDynamicLinkerPtr())
