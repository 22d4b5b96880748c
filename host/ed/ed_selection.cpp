#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/acdb.h"
#include "ed/ed_functions.h"
#include "ed/ed_prompt.h"
#include "rx/command_line.h"

namespace
{
typedef std::vector<AcDbObjectId> IdList;

// Selection sets by number; ss[1] tells set names from entity names.
const Adesk::LongPtr kSetTag = 0x5353;

struct SelectionSets
{
    std::mutex mutex;
    std::map<Adesk::LongPtr, IdList> sets;
    Adesk::LongPtr next = 1;
    IdList pickFirst;
};

SelectionSets& selectionSets()
{
    static auto* s = new SelectionSets;
    return *s;
}

void newSet(const IdList& ids, ads_name ss)
{
    SelectionSets& s = selectionSets();
    std::lock_guard<std::mutex> lock(s.mutex);
    ss[0] = s.next++;
    ss[1] = kSetTag;
    s.sets[ss[0]] = ids;
}

IdList* findSet(const ads_name ss)
{
    if (ss == nullptr || ss[1] != kSetTag)
        return nullptr;
    auto& sets = selectionSets().sets;
    auto it = sets.find(ss[0]);
    return it == sets.end() ? nullptr : &it->second;
}

struct Rect
{
    double x0, y0, x1, y1;
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Flags of a layer that decide what can be picked.
struct LayerState
{
    bool off = false, frozen = false;
};

LayerState layerState(AcDbObjectId layerId)
{
    LayerState st;
    AcDbLayerTableRecord* layer = nullptr;
    if (acdbOpenObject(layer, layerId, AcDb::kForRead) == Acad::eOk)
    {
        st.off = layer->isOff();
        st.frozen = layer->isFrozen();
        layer->close();
    }
    return st;
}

bool segmentTouches(const Rect& r, AcGePoint3d a, AcGePoint3d b)
{
    if (r.contains(a.x, a.y) || r.contains(b.x, b.y))
        return true;
    // Clip the segment against the rectangle (Liang-Barsky).
    double t0 = 0.0, t1 = 1.0, dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0.0)
        {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// A crossing takes a curve only where the curve itself reaches the
// rectangle, not merely its box: the curve is followed in small steps.
bool curveTouches(const AcDbCurve* curve, const Rect& r)
{
    double s = 0.0, e = 0.0;
    if (curve->getStartParam(s) != Acad::eOk || curve->getEndParam(e) != Acad::eOk || !(e >= s))
        return true;
    const int kSteps = 512;
    AcGePoint3d prev;
    if (curve->getPointAtParam(s, prev) != Acad::eOk)
        return true;
    for (int i = 1; i <= kSteps; ++i)
    {
        AcGePoint3d p;
        if (curve->getPointAtParam(s + (e - s) * i / kSteps, p) != Acad::eOk)
            return true;
        if (segmentTouches(r, prev, p))
            return true;
        prev = p;
    }
    return false;
}

enum class Pick
{
    All,
    Window,
    Crossing
};

void collect(Pick kind, const Rect& r, IdList& into)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->currentSpaceId(), AcDb::kForRead) != Acad::eOk)
        return;
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it);
    space->close();
    std::map<AcDbObjectId, LayerState> layers;
    // What the set holds already, so that each entity is added once without
    // a scan of the whole set per entity.
    std::unordered_set<Adesk::IntDbId> held;
    for (AcDbObjectId id : into)
        held.insert(id.asOldId());
    for (; !it->done(); it->step())
    {
        AcDbEntity* ent = nullptr;
        if (it->getEntity(ent, AcDb::kForRead) != Acad::eOk)
            continue;
        AcDbObjectId layerId = ent->layerId();
        auto found = layers.find(layerId);
        if (found == layers.end())
            found = layers.emplace(layerId, layerState(layerId)).first;
        bool take = !found->second.frozen;
        if (take && kind != Pick::All)
        {
            AcDbExtents box;
            take = !found->second.off && ent->visibility() == AcDb::kVisible &&
                   ent->getGeomExtents(box) == Acad::eOk && !box.isEmpty();
            if (take)
            {
                AcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
                bool inside = r.contains(lo.x, lo.y) && r.contains(hi.x, hi.y);
                bool boxMeets = lo.x <= r.x1 && hi.x >= r.x0 && lo.y <= r.y1 && hi.y >= r.y0;
                if (kind == Pick::Window)
                    take = inside;
                else if (inside)
                    take = true;
                else if (!boxMeets)
                    take = false;
                else if (const AcDbCurve* curve = AcDbCurve::cast(ent))
                    take = curveTouches(curve, r);
            }
        }
        AcDbObjectId id = ent->objectId();
        ent->close();
        if (take && held.insert(id.asOldId()).second)
            into.push_back(id);
    }
    delete it;
}

std::wstring upper(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// "W x1,y1 x2,y2" or "C x1,y1 x2,y2" (a z after y is accepted and ignored).
bool parseBox(const std::wstring& rest, Rect& r)
{
    std::vector<std::wstring> words;
    size_t i = 0;
    while (i < rest.size())
    {
        while (i < rest.size() && std::iswspace(rest[i]))
            ++i;
        size_t j = i;
        while (j < rest.size() && !std::iswspace(rest[j]))
            ++j;
        if (j > i)
            words.push_back(rest.substr(i, j - i));
        i = j;
    }
    double p[2][3];
    if (words.size() != 2 || !edParsePoint(words[0], p[0]) || !edParsePoint(words[1], p[1]))
        return false;
    r = {std::min(p[0][0], p[1][0]), std::min(p[0][1], p[1][1]), std::max(p[0][0], p[1][0]),
         std::max(p[0][1], p[1][1])};
    return true;
}

// One answer at the selection prompt. Returns false when the line is no
// selection answer.
bool applyAnswer(const std::wstring& line, IdList& ids)
{
    std::wstring u = upper(line);
    if (u == L"ALL")
    {
        collect(Pick::All, Rect{}, ids);
        return true;
    }
    if (u.size() > 2 && (u[0] == L'W' || u[0] == L'C') && std::iswspace(u[1]))
    {
        Rect r{};
        if (!parseBox(u.substr(2), r))
            return false;
        collect(u[0] == L'W' ? Pick::Window : Pick::Crossing, r, ids);
        return true;
    }
    return false;
}

int promptedSelection(const ACHAR* prompt, bool single, ads_name ss)
{
    IdList ids;
    for (;;)
    {
        std::wstring line;
        EdAnswer answer = edAsk(prompt, line);
        if (answer == EdAnswer::Cancel)
            return RTCAN;
        if (answer == EdAnswer::Enter)
            break;
        size_t before = ids.size();
        if (!applyAnswer(line, ids))
        {
            edLeaveInScript(line);
            break;
        }
        acutPrintf(L"%d found\n", static_cast<int>(ids.size() - before));
        if (single)
            break;
    }
    if (ids.empty())
        return RTERROR;
    newSet(ids, ss);
    return RTNORM;
}

IdList liveOnly(const IdList& ids)
{
    IdList live;
    for (AcDbObjectId id : ids)
        if (id.isValid() && !id.isErased())
            live.push_back(id);
    return live;
}
} // namespace

int acedSSGet(const ACHAR* str, const void* pt1, const void*, const struct resbuf*, ads_name ss)
{
    if (ss == nullptr)
        return RTERROR;
    ads_name_clear(ss);
    std::wstring mode = upper(str != nullptr ? str : L"");
    if (mode == L"_I" || mode == L"I")
    {
        IdList ids;
        {
            SelectionSets& s = selectionSets();
            std::lock_guard<std::mutex> lock(s.mutex);
            ids = s.pickFirst;
        }
        ids = liveOnly(ids);
        if (ids.empty())
            return RTERROR;
        newSet(ids, ss);
        return RTNORM;
    }
    const ACHAR* const* prompts = static_cast<const ACHAR* const*>(pt1);
    const ACHAR* prompt = L"Select objects:";
    if (mode == L":$" || mode == L"_:$")
    {
        if (prompts != nullptr && prompts[0] != nullptr)
            prompt = prompts[0];
        return promptedSelection(prompt, false, ss);
    }
    if (mode.empty())
        return promptedSelection(prompt, false, ss);
    if (mode == L":S" || mode == L"_:S")
        return promptedSelection(prompt, true, ss);
    return RTREJ;
}

int acedSSFree(const ads_name sname)
{
    SelectionSets& s = selectionSets();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (findSet(sname) == nullptr)
        return RTERROR;
    s.sets.erase(sname[0]);
    return RTNORM;
}

int acedSSLength(const ads_name sname, Adesk::Int32* len)
{
    SelectionSets& s = selectionSets();
    std::lock_guard<std::mutex> lock(s.mutex);
    IdList* set = findSet(sname);
    if (set == nullptr || len == nullptr)
        return RTERROR;
    *len = static_cast<Adesk::Int32>(set->size());
    return RTNORM;
}

int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres)
{
    SelectionSets& s = selectionSets();
    std::lock_guard<std::mutex> lock(s.mutex);
    IdList* set = findSet(ss);
    if (set == nullptr || entres == nullptr || i < 0 || static_cast<size_t>(i) >= set->size())
        return RTERROR;
    entres[0] = static_cast<Adesk::LongPtr>((*set)[static_cast<size_t>(i)].asOldId());
    entres[1] = 0;
    return RTNORM;
}

int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result)
{
    if (result == nullptr)
        return RTERROR;
    AcDbObjectId id;
    if (ename != nullptr && acdbGetObjectId(id, ename) != Acad::eOk)
        return RTERROR;
    SelectionSets& s = selectionSets();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (sname == nullptr)
    {
        result[0] = s.next++;
        result[1] = kSetTag;
        IdList& set = s.sets[result[0]];
        if (!id.isNull())
            set.push_back(id);
        return RTNORM;
    }
    IdList* set = findSet(sname);
    if (set == nullptr)
        return RTERROR;
    if (!id.isNull() && std::find(set->begin(), set->end(), id) == set->end())
        set->push_back(id);
    ads_name_set(sname, result);
    return RTNORM;
}

int acedSSSetFirst(const ads_name pset, const ads_name)
{
    SelectionSets& s = selectionSets();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (pset == nullptr)
    {
        s.pickFirst.clear();
        return RTNORM;
    }
    IdList* set = findSet(pset);
    if (set == nullptr)
        return RTERROR;
    s.pickFirst = *set;
    return RTNORM;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName)
{
    objId = AcDbObjectId();
    if (objName == nullptr || objName[0] <= 0 || objName[1] != 0)
        return Acad::eInvalidAdsName;
    objId.setFromOldId(static_cast<Adesk::IntDbId>(objName[0]));
    return objId.isNull() ? Acad::eInvalidAdsName : Acad::eOk;
}

Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId)
{
    if (objId.isNull())
        return Acad::eNullObjectId;
    objName[0] = static_cast<Adesk::LongPtr>(objId.asOldId());
    objName[1] = 0;
    return Acad::eOk;
}
