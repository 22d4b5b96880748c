#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "db/acdb.h"
#include "ed/ed_functions.h"

namespace
{
struct ShortVar
{
    short value;
    short min, max;
};

struct Variables
{
    std::mutex mutex;
    // AutoSnap defaults of a new drawing: snap off; endpoint, centre,
    // intersection and extension object snaps.
    std::map<std::wstring, ShortVar> shorts{{L"SNAPMODE", {0, 0, 1}},
                                            {L"OSMODE", {4133, 0, 32767}}};
};

Variables& variables()
{
    static auto* v = new Variables;
    return *v;
}

std::wstring upper(const ACHAR* s)
{
    std::wstring u = s != nullptr ? s : L"";
    for (wchar_t& c : u)
        c = static_cast<wchar_t>(std::towupper(c));
    return u;
}

bool isClayer(const std::wstring& name)
{
    return name == L"CLAYER";
}

int getClayer(struct resbuf* result)
{
    AcDbLayerTableRecord* layer = nullptr;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (acdbOpenObject(layer, db->clayer(), AcDb::kForRead) != Acad::eOk)
        return RTERROR;
    const ACHAR* name = nullptr;
    layer->getName(name);
    size_t n = std::wcslen(name) + 1;
    ACHAR* copy = static_cast<ACHAR*>(std::malloc(n * sizeof(ACHAR)));
    if (copy != nullptr)
        std::wmemcpy(copy, name, n);
    layer->close();
    if (copy == nullptr)
        return RTERROR;
    result->restype = RTSTR;
    result->resval.rstring = copy;
    return RTNORM;
}

int setClayer(const ACHAR* name)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbLayerTable* table = nullptr;
    if (name == nullptr || db->getLayerTable(table, AcDb::kForRead) != Acad::eOk)
        return RTREJ;
    AcDbObjectId id;
    Acad::ErrorStatus es = table->getAt(name, id);
    table->close();
    return es == Acad::eOk && db->setClayer(id) == Acad::eOk ? RTNORM : RTREJ;
}
} // namespace

int acedGetVar(const ACHAR* sym, struct resbuf* result)
{
    if (result == nullptr)
        return RTERROR;
    std::wstring name = upper(sym);
    if (isClayer(name))
        return getClayer(result);
    Variables& v = variables();
    std::lock_guard<std::mutex> lock(v.mutex);
    auto it = v.shorts.find(name);
    if (it == v.shorts.end())
        return RTREJ;
    result->restype = RTSHORT;
    result->resval.rint = it->second.value;
    return RTNORM;
}

int acedSetVar(const ACHAR* sym, const struct resbuf* val)
{
    if (val == nullptr)
        return RTERROR;
    std::wstring name = upper(sym);
    if (isClayer(name))
        return val->restype == RTSTR ? setClayer(val->resval.rstring) : RTREJ;
    Variables& v = variables();
    std::lock_guard<std::mutex> lock(v.mutex);
    auto it = v.shorts.find(name);
    if (it == v.shorts.end())
        return RTREJ;
    long value = 0;
    if (val->restype == RTSHORT)
        value = val->resval.rint;
    else if (val->restype == RTLONG)
        value = val->resval.rlong;
    else
        return RTREJ;
    if (value < it->second.min || value > it->second.max)
        return RTREJ;
    it->second.value = static_cast<short>(value);
    return RTNORM;
}

int acedHostSetVarFromText(const ACHAR* sym, const ACHAR* text)
{
    if (text == nullptr)
        return RTREJ;
    std::wstring name = upper(sym);
    resbuf rb{};
    if (isClayer(name))
    {
        rb.restype = RTSTR;
        rb.resval.rstring = const_cast<ACHAR*>(text);
        return acedSetVar(sym, &rb);
    }
    wchar_t* end = nullptr;
    long value = std::wcstol(text, &end, 10);
    while (end != nullptr && std::iswspace(*end))
        ++end;
    if (end == text || end == nullptr || *end != 0 || value < -32768 || value > 32767)
        return RTREJ;
    rb.restype = RTSHORT;
    rb.resval.rint = static_cast<short>(value);
    return acedSetVar(sym, &rb);
}
