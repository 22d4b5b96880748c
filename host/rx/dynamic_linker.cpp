// Loading and unloading application modules as the host does, and the
// dynamic linker the applications talk to.
#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rx/acrx.h"
#include "rx/host_session.h"
#include "rx/host_text.h"

namespace
{
typedef int (*DllMainFn)(HINSTANCE__* hInstance, std::uint32_t reason, void* reserved);
const std::uint32_t kProcessDetach = 0;
const std::uint32_t kProcessAttach = 1;

struct Application
{
    std::wstring path;
    void* handle = nullptr;
    DllMainFn dllMain = nullptr;
    AcRxEntryPointFn entryPoint = nullptr;
    bool locked = true; // until the application unlocks itself
    bool mdiAware = false;
};

std::mutex g_AppsMutex;
std::vector<std::unique_ptr<Application>> g_Apps;

Application* FindByAppId(void* appId)
{
    std::lock_guard<std::mutex> lock(g_AppsMutex);
    for (auto& a : g_Apps)
        if (a.get() == appId)
            return a.get();
    return nullptr;
}

std::wstring FileName(const std::wstring& path)
{
    const auto slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void Report(const std::wstring& text)
{
    acHostEndCommandLine();
    acHostWriteCommandLine(text + L"\n");
}

class DynamicLinker : public AcRxDynamicLinker
{
public:
    bool unlockApplication(void* appId) const override
    {
        Application* a = FindByAppId(appId);
        if (!a)
            return false;
        a->locked = false;
        return true;
    }
    bool lockApplication(void* appId) const override
    {
        Application* a = FindByAppId(appId);
        if (!a)
            return false;
        a->locked = true;
        return true;
    }
    bool isApplicationLocked(const wchar_t* appName) const override
    {
        std::lock_guard<std::mutex> lock(g_AppsMutex);
        for (auto& a : g_Apps)
            if (appName && (acHostEqualNoCase(FileName(a->path), appName) || a->path == appName))
                return a->locked;
        return false;
    }
    bool registerAppMDIAware(void* appId) const override
    {
        Application* a = FindByAppId(appId);
        if (!a)
            return false;
        a->mdiAware = true;
        return true;
    }
    bool registerAppNotMDIAware(void* appId) const override
    {
        Application* a = FindByAppId(appId);
        if (!a)
            return false;
        a->mdiAware = false;
        return true;
    }
};

void Unmap(Application& app)
{
    if (app.dllMain)
        app.dllMain(static_cast<HINSTANCE__*>(app.handle), kProcessDetach, nullptr);
    dlclose(app.handle);
}

// Unloads one application; the caller has taken it out of the list.
void Unload(std::unique_ptr<Application> app)
{
    app->entryPoint(AcRx::kUnloadAppMsg, app.get());
    Unmap(*app);
}
} // namespace

AcRxDynamicLinker* acrxDynamicLinkerPtr()
{
    static DynamicLinker linker;
    return &linker;
}

bool acHostLoadApplication(const std::wstring& path)
{
    const std::string file = acHostToUtf8(path);
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* why = dlerror();
        Report(L"Cannot load \"" + path + L"\": " + acHostFromUtf8(why ? why : "unknown error"));
        return false;
    }
    auto app = std::make_unique<Application>();
    app->path = path;
    app->handle = handle;
    app->dllMain = reinterpret_cast<DllMainFn>(dlsym(handle, "DllMain"));
    auto getVersion = reinterpret_cast<AcRxGetApiVersionFn>(dlsym(handle, "acrxGetApiVersion"));
    app->entryPoint = reinterpret_cast<AcRxEntryPointFn>(dlsym(handle, "acrxEntryPoint"));
    if (app->dllMain)
        app->dllMain(static_cast<HINSTANCE__*>(handle), kProcessAttach, nullptr);
    if (!getVersion || getVersion() != ACRX_API_VERSION)
    {
        Report(L"Cannot load \"" + path + L"\": " +
               (getVersion ? L"built for another version of the host"
                           : L"not an application (no acrxGetApiVersion)"));
        Unmap(*app);
        return false;
    }
    if (!app->entryPoint)
    {
        Report(L"Cannot load \"" + path + L"\": not an application (no acrxEntryPoint)");
        Unmap(*app);
        return false;
    }
    Application* raw = app.get();
    {
        std::lock_guard<std::mutex> lock(g_AppsMutex);
        g_Apps.push_back(std::move(app));
    }
    raw->entryPoint(AcRx::kInitAppMsg, raw);
    return true;
}

bool acHostUnloadApplication(const std::wstring& nameOrPath, bool force)
{
    std::unique_ptr<Application> app;
    {
        std::lock_guard<std::mutex> lock(g_AppsMutex);
        auto it = g_Apps.end();
        if (nameOrPath.empty())
        {
            if (!g_Apps.empty())
                it = std::prev(g_Apps.end());
        }
        else
            it = std::find_if(g_Apps.begin(), g_Apps.end(),
                              [&](const auto& a)
                              {
                                  return a->path == nameOrPath ||
                                         acHostEqualNoCase(FileName(a->path), nameOrPath) ||
                                         acHostEqualNoCase(FileName(a->path), nameOrPath + L".so");
                              });
        if (it == g_Apps.end())
        {
            Report(L"Application \"" + nameOrPath + L"\" is not loaded");
            return false;
        }
        if ((*it)->locked && !force)
        {
            Report(L"Application \"" + FileName((*it)->path) +
                   L"\" is locked and cannot be unloaded");
            return false;
        }
        app = std::move(*it);
        g_Apps.erase(it);
    }
    Unload(std::move(app));
    return true;
}

void acHostUnloadAllApplications()
{
    for (;;)
    {
        std::unique_ptr<Application> app;
        {
            std::lock_guard<std::mutex> lock(g_AppsMutex);
            if (g_Apps.empty())
                return;
            app = std::move(g_Apps.back());
            g_Apps.pop_back();
        }
        Unload(std::move(app));
    }
}
