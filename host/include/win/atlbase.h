// The window framework's module object: the module handle and the object map
// whose entries get their object-main notifications at load and unload.
#pragma once
#include "win/wintypes.h"

struct _ATL_OBJMAP_ENTRY
{
    void (*pfnObjectMain)(bool bStarting);
};

#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY_NON_CREATEABLE_EX(fn) {fn},
#define END_OBJECT_MAP()                                                                           \
    {                                                                                              \
        nullptr                                                                                    \
    }                                                                                              \
    }                                                                                              \
    ;

// The module's instance and the one its resources come from; the framework's
// Create and DoModal use them. One per module (a function-local object, as
// C++14 has no inline variables).
class CAtlBaseModule
{
public:
    CAtlBaseModule() : m_hInst(nullptr), m_hInstResource(nullptr) {}
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInstResource; }
    HINSTANCE SetResourceInstance(HINSTANCE h)
    {
        HINSTANCE old = m_hInstResource;
        m_hInstResource = h;
        return old;
    }
    void SetModuleInstance(HINSTANCE h) { m_hInst = h; }

private:
    HINSTANCE m_hInst;
    HINSTANCE m_hInstResource;
};

inline CAtlBaseModule& AtlBaseModuleInstance()
{
    static CAtlBaseModule module;
    return module;
}
#define _AtlBaseModule (AtlBaseModuleInstance())

class CComModule
{
public:
    CComModule() : m_pObjMap(nullptr), m_hInst(nullptr) {}
    HRESULT Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h)
    {
        m_pObjMap = p;
        m_hInst = h;
        _AtlBaseModule.SetModuleInstance(h);
        _AtlBaseModule.SetResourceInstance(h);
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pfnObjectMain; ++e)
            e->pfnObjectMain(true);
        return S_OK;
    }
    void Term()
    {
        for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pfnObjectMain; ++e)
            e->pfnObjectMain(false);
        m_pObjMap = nullptr;
    }
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInst; }

private:
    _ATL_OBJMAP_ENTRY* m_pObjMap;
    HINSTANCE m_hInst;
};
