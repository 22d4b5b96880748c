#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "db/db_internal.h"

void* acHeapAlloc(AcHeap*, size_t size)
{
    return ::operator new(size == 0 ? 1 : size, std::nothrow);
}

void acHeapFree(AcHeap*, void* p)
{
    ::operator delete(p);
}

void acutDelBuffer(ACHAR*& buffer)
{
    acHeapFree(nullptr, buffer);
    buffer = nullptr;
}

ACHAR* acdbNewBuffer(const std::wstring& text)
{
    ACHAR* p = static_cast<ACHAR*>(acHeapAlloc(nullptr, (text.size() + 1) * sizeof(ACHAR)));
    if (p == nullptr)
        return nullptr;
    std::wmemcpy(p, text.c_str(), text.size() + 1);
    return p;
}

namespace
{
std::mutex& classRegistryMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::map<std::wstring, AcRxClass*>& classRegistry()
{
    static auto* registry = new std::map<std::wstring, AcRxClass*>;
    return *registry;
}

// Copies without a temporary string, so that it never throws: a copy that
// cannot be had is a null pointer the caller checks.
ACHAR* copyText(const ACHAR* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t count = std::wcslen(text) + 1;
    ACHAR* p = static_cast<ACHAR*>(acHeapAlloc(nullptr, count * sizeof(ACHAR)));
    if (p != nullptr)
        std::wmemcpy(p, text, count);
    return p;
}
} // namespace

AcRxObject::~AcRxObject() = default;

AcRxClass* AcRxObject::desc()
{
    static AcRxClass* const s_Class = new AcRxClass(ACRX_T("AcRxObject"), nullptr);
    return s_Class;
}

AcRxClass* AcRxObject::isA() const
{
    return AcRxObject::desc();
}

bool AcRxObject::isKindOf(const AcRxClass* aClass) const
{
    return aClass != nullptr && isA()->isDerivedFrom(aClass);
}

AcRxObject* AcRxObject::clone() const
{
    AcRxObject* copy = isA()->create();
    if (copy == nullptr)
        return nullptr;
    if (copy->copyFrom(this) != Acad::eOk)
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

Acad::ErrorStatus AcRxObject::copyFrom(const AcRxObject*)
{
    return Acad::eNotApplicable;
}

bool AcRxObject::isEqualTo(const AcRxObject* other) const
{
    return other == this;
}

void* AcRxObject::operator new(size_t size)
{
    void* p = acHeapAlloc(nullptr, size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* AcRxObject::operator new[](size_t size)
{
    return AcRxObject::operator new(size);
}

void AcRxObject::operator delete(void* p)
{
    acHeapFree(nullptr, p);
}

void AcRxObject::operator delete[](void* p)
{
    acHeapFree(nullptr, p);
}

AcRxClass::AcRxClass(const ACHAR* name, AcRxClass* parent, AcRxConsProc create,
                     const ACHAR* dxfName, const ACHAR* appName)
    : m_Name(copyText(name != nullptr ? name : ACRX_T(""))), m_DxfName(copyText(dxfName)),
      m_AppName(copyText(appName)), m_Parent(parent), m_Create(create)
{
    // The destructor does not run for a constructor that throws: the copied
    // names are given back here when a copy or the registry's node cannot be had.
    try
    {
        if (m_Name == nullptr || (dxfName != nullptr && m_DxfName == nullptr) ||
            (appName != nullptr && m_AppName == nullptr))
            throw std::bad_alloc();
        std::lock_guard<std::mutex> lock(classRegistryMutex());
        classRegistry().emplace(m_Name, this);
    }
    catch (...)
    {
        acutDelBuffer(m_Name);
        acutDelBuffer(m_DxfName);
        acutDelBuffer(m_AppName);
        throw;
    }
}

AcRxClass::~AcRxClass()
{
    {
        std::lock_guard<std::mutex> lock(classRegistryMutex());
        auto it = classRegistry().find(m_Name);
        if (it != classRegistry().end() && it->second == this)
            classRegistry().erase(it);
    }
    acutDelBuffer(m_Name);
    acutDelBuffer(m_DxfName);
    acutDelBuffer(m_AppName);
}

AcRxClass* AcRxClass::desc()
{
    static AcRxClass* const s_Class = new AcRxClass(ACRX_T("AcRxClass"), AcRxObject::desc());
    return s_Class;
}

AcRxClass* AcRxClass::cast(const AcRxObject* inPtr)
{
    return (inPtr != nullptr && inPtr->isKindOf(AcRxClass::desc()))
               ? const_cast<AcRxClass*>(static_cast<const AcRxClass*>(inPtr))
               : nullptr;
}

AcRxClass* AcRxClass::isA() const
{
    return AcRxClass::desc();
}

bool AcRxClass::isDerivedFrom(const AcRxClass* other) const
{
    if (other == nullptr)
        return false;
    for (const AcRxClass* c = this; c != nullptr; c = c->m_Parent)
        if (c == other)
            return true;
    return false;
}

AcRxObject* AcRxClass::create() const
{
    return m_Create != nullptr ? m_Create() : nullptr;
}

AcRxClass* acrxFindAcRxClass(const ACHAR* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(classRegistryMutex());
    auto it = classRegistry().find(name);
    return it == classRegistry().end() ? nullptr : it->second;
}
