// Run-time classes of the host (AcRx): class descriptors with names and
// parents, the root object with its class queries, and the host heap that
// every AcRx object is allocated on.
#pragma once
#include <cstddef>
#include <new>

#include "rx/acad_error.h"
#include "rx/adesk.h"

class AcHeap;

// The host's heap. Objects that go to the database are allocated here (the
// AcRx classes do it through their operator new). A null heap is the default
// heap; acHeapFree takes null pointers.
void* acHeapAlloc(AcHeap* pHeap, size_t size);
void acHeapFree(AcHeap* pHeap, void* p);

// Frees a text buffer that a host function allocated for the caller (names of
// layers and records) and sets the pointer to null.
void acutDelBuffer(ACHAR*& buffer);

class AcRxClass;

class AcRxObject
{
public:
    virtual ~AcRxObject();

    static AcRxClass* desc();
    static AcRxObject* cast(const AcRxObject* inPtr) { return const_cast<AcRxObject*>(inPtr); }
    virtual AcRxClass* isA() const;

    // The object's class or a class derived from it; false for a null class.
    bool isKindOf(const AcRxClass* aClass) const;

    // A new object of the same class with the same content, owned by the caller;
    // null when the class cannot copy itself. Classes override it (a copy
    // constructor is enough) or implement copyFrom.
    virtual AcRxObject* clone() const;
    virtual Acad::ErrorStatus copyFrom(const AcRxObject* other);
    virtual bool isEqualTo(const AcRxObject* other) const;

    static void* operator new(size_t size);
    static void* operator new[](size_t size);
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* p);
    static void operator delete[](void* p);
    static void operator delete(void*, void*) noexcept {}

protected:
    AcRxObject() = default;
    AcRxObject(const AcRxObject&) = default;
    AcRxObject& operator=(const AcRxObject&) = default;
};

// A class descriptor. Built-in classes get theirs through the macros below;
// a descriptor can also be made at run time for a class the host does not
// know (objects of add-on products), with any registered parent.
class AcRxClass : public AcRxObject
{
public:
    typedef AcRxObject* (*AcRxConsProc)();

    AcRxClass(const ACHAR* name, AcRxClass* parent, AcRxConsProc create = nullptr,
              const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr);
    ~AcRxClass() override;
    AcRxClass(const AcRxClass&) = delete;
    AcRxClass& operator=(const AcRxClass&) = delete;

    static AcRxClass* desc();
    static AcRxClass* cast(const AcRxObject* inPtr);
    AcRxClass* isA() const override;

    const ACHAR* name() const { return m_Name; }
    const ACHAR* dxfName() const { return m_DxfName; }
    const ACHAR* appName() const { return m_AppName; }
    AcRxClass* myParent() const { return m_Parent; }
    // True for this class and every class derived from it; false for null.
    bool isDerivedFrom(const AcRxClass* other) const;
    // A new default object of the class, or null for a class without constructor.
    AcRxObject* create() const;

private:
    ACHAR* m_Name;
    ACHAR* m_DxfName;
    ACHAR* m_AppName;
    AcRxClass* m_Parent;
    AcRxConsProc m_Create;
};

// The registered class of that name (exact, case-sensitive), or null.
AcRxClass* acrxFindAcRxClass(const ACHAR* name);

// In the class body:  ACRX_DECLARE_MEMBERS(AcDbLine);
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                                           \
    static AcRxClass* desc();                                                                      \
    static CLASS_NAME* cast(const AcRxObject* inPtr)                                               \
    {                                                                                              \
        return (inPtr != nullptr && inPtr->isKindOf(CLASS_NAME::desc()))                           \
                   ? const_cast<CLASS_NAME*>(static_cast<const CLASS_NAME*>(inPtr))                \
                   : nullptr;                                                                      \
    }                                                                                              \
    static void rxInit()                                                                           \
    {                                                                                              \
        desc();                                                                                    \
    }                                                                                              \
    AcRxClass* isA() const override

#define ACRX_DEFINE_MEMBERS_IMPL_(CLASS_NAME, PARENT_CLASS, CREATE, DXF_NAME)                      \
    AcRxClass* CLASS_NAME::desc()                                                                  \
    {                                                                                              \
        static AcRxClass* const s_Class =                                                          \
            new AcRxClass(ACRX_T(#CLASS_NAME), PARENT_CLASS::desc(), CREATE, DXF_NAME);            \
        return s_Class;                                                                            \
    }                                                                                              \
    AcRxClass* CLASS_NAME::isA() const                                                             \
    {                                                                                              \
        return CLASS_NAME::desc();                                                                 \
    }

// In one .cpp, for a class without a default constructor (abstract classes).
#define ACRX_NO_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS)                                      \
    ACRX_DEFINE_MEMBERS_IMPL_(CLASS_NAME, PARENT_CLASS, nullptr, nullptr)

// In one .cpp, for a class whose descriptor can create objects.
#define ACRX_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, VERNO)                                  \
    ACRX_DEFINE_MEMBERS_IMPL_(                                                                     \
        CLASS_NAME, PARENT_CLASS, []() -> AcRxObject* { return new CLASS_NAME(); }, nullptr)

// As ACRX_CONS_DEFINE_MEMBERS, with the class's DXF record name (LINE, ARC, ...).
#define ACRX_DXF_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, DWG_VERSION, MAINTENANCE_VERSION,        \
                                PROXY_FLAGS, DXF_NAME, APP)                                        \
    ACRX_DEFINE_MEMBERS_IMPL_(                                                                     \
        CLASS_NAME, PARENT_CLASS, []() -> AcRxObject* { return new CLASS_NAME(); },                \
        ACRX_T(#DXF_NAME))
