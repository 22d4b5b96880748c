// Application messages and the entry points every loadable application exports.
#pragma once

namespace AcRx
{
enum AppMsgCode
{
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12,
    kPreQuitMsg = 13,
    kInitDialogMsg = 14,
    kEndDialogMsg = 15,
    kSuspendMsg = 16
};

enum AppRetCode
{
    kRetOK = 0,
    kRetError = 3
};
} // namespace AcRx

// The interface version an application must report to be accepted: the one
// of the host release this stand-in plays (2018).
#define ACRX_API_VERSION_2018 0x16000000
#define ACRX_API_VERSION ACRX_API_VERSION_2018

// Exported by the application module with C linkage; the host looks them up by name.
#define ACRX_EXPORT extern "C" __attribute__((visibility("default")))

typedef int (*AcRxGetApiVersionFn)();
typedef AcRx::AppRetCode (*AcRxEntryPointFn)(AcRx::AppMsgCode msg, void* appId);

// The host's product locale: the language id (LCID) of the host's user interface.
unsigned long acrxProductLocale();

// The interface version export, as the SDK supplies it to every application:
// one use of this macro in the application's sources.
#define ACRX_DEFINE_API_VERSION()                                                                  \
    extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()                      \
    {                                                                                              \
        return ACRX_API_VERSION;                                                                   \
    }
