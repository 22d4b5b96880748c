// tolvane-e2e: a test driver that stands in for the main dialog until it
// exists. It runs the whole job of the engine on one drawing:
//
//   tolvane-e2e [--hatch] [--no-islands] [--no-groups] [--custom-tolerance T] IN.dxf OUT.dxf
//
// It loads the plug-in module into the host, opens IN as the working drawing,
// selects everything through the selection prompt, runs the search and BUILD
// ALL on the engine's worker threads with the default settings changed by the
// options, prints the number of loops and every created object, and saves
// OUT. The module exports only its entry points, so the engine that runs here
// is the same plug-in code linked into the driver; the loaded module checks
// that the deliverable loads and registers its commands beside it.
//
// Exit status: 0 done (also when nothing closed was found), 1 a drawing could
// not be opened or saved, 2 bad arguments, 3 an unexpected failure.
#include "arx.h"
#include "dxf/dxf_drawing.h"
#include "engine/div_data.h"
#include "rx/host_script.h"
#include "rx/host_session.h"
#include "rx/host_text.h"
#include "services/app_context.h"
#include "services/cancel_poll.h"
#include "services/settings_data.h"
#include "services/zero_filled.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
struct Options
{
    bool hatch = false;
    bool islands = true;
    bool groups = true;
    bool customTolerance = false;
    double tolerance = 0.0;
    std::string in, out;
};

int Usage(const std::string& why)
{
    std::fprintf(stderr, "tolvane-e2e: %s\n", why.c_str());
    std::fprintf(stderr, "usage: tolvane-e2e [--hatch] [--no-islands] [--no-groups] "
                         "[--custom-tolerance T] IN.dxf OUT.dxf\n");
    return 2;
}

bool ParseArgs(int argc, char** argv, Options& options, std::string& error)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--hatch")
            options.hatch = true;
        else if (arg == "--no-islands")
            options.islands = false;
        else if (arg == "--no-groups")
            options.groups = false;
        else if (arg == "--custom-tolerance")
        {
            if (i + 1 >= argc)
                return error = "--custom-tolerance needs a value", false;
            const std::string value = argv[++i];
            char* end = nullptr;
            options.tolerance = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(options.tolerance > 0.0))
                return error = "--custom-tolerance needs a positive number, not \"" + value + "\"",
                       false;
            options.customTolerance = true;
        }
        else if (!arg.empty() && arg[0] == '-')
            return error = "unknown option " + arg, false;
        else
            files.push_back(arg);
    }
    if (files.size() != 2)
        return error = "give one drawing to read and one to write", false;
    options.in = files[0];
    options.out = files[1];
    return true;
}

std::string ProgramFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return ".";
    const std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/'));
}

std::string LayerName(AcDbObjectId id)
{
    AcDbLayerTableRecord* layer = nullptr;
    if (acdbOpenObject(layer, id, AcDb::kForRead) != Acad::eOk)
        return "?";
    const ACHAR* name = nullptr;
    layer->getName(name);
    const std::string text = name ? acHostToUtf8(name) : "?";
    layer->close();
    return text;
}

std::string ColorText(const AcCmColor& color)
{
    char text[64];
    if (color.isByColor())
        std::snprintf(text, sizeof(text), "rgb(%d,%d,%d)", color.red(), color.green(),
                      color.blue());
    else if (color.isByLayer())
        std::snprintf(text, sizeof(text), "bylayer");
    else if (color.isByBlock())
        std::snprintf(text, sizeof(text), "byblock");
    else
        std::snprintf(text, sizeof(text), "aci(%d)", color.colorIndex());
    return text;
}

std::vector<AcDbObjectId> EntitiesOf(AcDbObjectId blockId)
{
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, blockId, AcDb::kForRead) != Acad::eOk)
        return ids;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (record->newIterator(it) == Acad::eOk)
    {
        for (; !it->done(); it->step())
        {
            AcDbObjectId id;
            it->getEntityId(id);
            ids.push_back(id);
        }
        delete it;
    }
    record->close();
    return ids;
}

// Group number (from 1, in dictionary order) of every grouped entity.
std::vector<std::pair<AcDbObjectId, int>> GroupMembers(AcDbDatabase* db, int& groupCount)
{
    std::vector<std::pair<AcDbObjectId, int>> members;
    groupCount = 0;
    AcDbDictionary* dictionary = nullptr;
    if (db->getGroupDictionary(dictionary, AcDb::kForRead) != Acad::eOk)
        return members;
    AcDbDictionaryIterator* it = dictionary->newIterator();
    for (; !it->done(); it->next())
    {
        AcDbObject* object = nullptr;
        if (it->getObject(object, AcDb::kForRead) != Acad::eOk)
            continue;
        if (AcDbGroup* group = AcDbGroup::cast(object))
        {
            ++groupCount;
            AcDbObjectIdArray ids;
            group->allEntityIds(ids);
            for (int i = 0; i < ids.length(); ++i)
                members.push_back(std::make_pair(ids[i], groupCount));
        }
        object->close();
    }
    delete it;
    dictionary->close();
    return members;
}

// The listing of the created objects, gathered in a buffer that goes to
// stdout in large pieces. Numbers are written as printf's "%.6f" writes them
// (std::to_chars with a precision is defined to), without its per-call cost.
class Listing
{
public:
    Listing() { m_Text.reserve(kFlushSize + 4096); }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    ~Listing() { Flush(); }

    Listing& operator<<(const char* text)
    {
        m_Text += text;
        return *this;
    }
    Listing& operator<<(const std::string& text)
    {
        m_Text += text;
        return *this;
    }
    Listing& operator<<(long value)
    {
        char buffer[32];
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), value);
        m_Text.append(buffer, r.ptr);
        return *this;
    }
    // printf's "%.6f".
    Listing& Fixed(double value)
    {
        // The largest double takes 309 digits before the point.
        char buffer[400];
        const std::to_chars_result r =
            std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
        m_Text.append(buffer, r.ptr);
        return *this;
    }
    // Ends a line; the text goes out once there is enough of it.
    void EndLine()
    {
        m_Text += '\n';
        if (m_Text.size() >= kFlushSize)
            Flush();
    }
    void Flush()
    {
        if (!m_Text.empty())
            std::fwrite(m_Text.data(), 1, m_Text.size(), stdout);
        m_Text.clear();
    }

private:
    static const size_t kFlushSize = 1 << 16;
    std::string m_Text;
};

// Layer names by layer, each layer opened once.
class LayerNames
{
public:
    const std::string& Of(AcDbObjectId id)
    {
        std::map<AcDbObjectId, std::string>::iterator it = m_Names.find(id);
        if (it == m_Names.end())
            it = m_Names.insert(std::make_pair(id, LayerName(id))).first;
        return it->second;
    }

private:
    std::map<AcDbObjectId, std::string> m_Names;
};

// One line per created object, then its vertices or hatch loops indented.
void PrintObject(AcDbObjectId id, int group, LayerNames& layers, Listing& out)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
        return;
    const std::string common = "layer=\"" + layers.Of(entity->layerId()) +
                               "\" color=" + ColorText(entity->color()) +
                               " group=" + std::to_string(group);
    if (AcDbPolyline* polyline = AcDbPolyline::cast(entity))
    {
        double area = 0.0, width = 0.0;
        polyline->getArea(area);
        polyline->getConstantWidth(width);
        const AcGeVector3d normal = polyline->normal();
        const unsigned int count = polyline->numVerts();
        out << "polyline " << common << " width=";
        out.Fixed(width) << " closed=" << long(polyline->isClosed() ? 1 : 0)
                         << " vertices=" << long(count) << " area=";
        out.Fixed(area) << " normal=";
        out.Fixed(normal.x) << ",";
        out.Fixed(normal.y) << ",";
        out.Fixed(normal.z).EndLine();
        for (unsigned int i = 0; i < count; ++i)
        {
            AcGePoint3d point;
            double bulge = 0.0;
            polyline->getPointAt(i, point);
            polyline->getBulgeAt(i, bulge);
            out << "  vertex ";
            out.Fixed(point.x) << ",";
            out.Fixed(point.y) << ",";
            out.Fixed(point.z) << " bulge=";
            out.Fixed(bulge).EndLine();
        }
    }
    else if (AcDbHatch* hatch = AcDbHatch::cast(entity))
    {
        double area = 0.0;
        hatch->getArea(area);
        out << "hatch " << common << " pattern=" << acHostToUtf8(hatch->patternName())
            << " loops=" << long(hatch->numLoops()) << " area=";
        out.Fixed(area).EndLine();
        for (int i = 0; i < hatch->numLoops(); ++i)
        {
            Adesk::Int32 type = 0;
            AcGePoint2dArray points;
            AcGeDoubleArray bulges;
            hatch->getLoopAt(i, type, points, bulges);
            out << "  loop " << ((type & AcDbHatch::kExternal) ? "external" : "inner")
                << " vertices=" << long(points.length());
            out.EndLine();
        }
    }
    else
    {
        out << acHostToUtf8(entity->isA()->name()) << " " << common;
        out.EndLine();
    }
    entity->close();
}
} // namespace

namespace
{
int Run(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseArgs(argc, argv, options, error))
        return Usage(error);

    std::unique_ptr<dxf::Drawing> drawing;
    try
    {
        drawing = dxf::Drawing::Open(options.in);
    }
    catch (const dxf::Error& e)
    {
        std::fprintf(stderr, "tolvane-e2e: cannot open \"%s\": %s\n", options.in.c_str(),
                     e.message.c_str());
        return 1;
    }
    for (const std::string& warning : drawing->Warnings())
        std::printf("%s\n", warning.c_str());
    // The reader's scratch memory goes back to the system: the search runs on
    // a thread of its own, whose heap takes nothing from this one.
    malloc_trim(0);
    acdbHostApplicationServices()->setWorkingDatabase(drawing->Database());
    // The drawing opens in model space, whatever the reader left current.
    {
        AcDbBlockTable* table = nullptr;
        AcDbObjectId model;
        if (drawing->Database()->getBlockTable(table, AcDb::kForRead) == Acad::eOk)
        {
            table->getAt(ACDB_MODEL_SPACE, model);
            table->close();
        }
        if (!model.isNull())
            drawing->Database()->setCurrentSpaceId(model);
    }

    const std::string module = ProgramFolder() + "/" + TOLVANE_DEFAULT_MODULE;
    if (!acHostLoadApplication(acHostFromUtf8(module)))
    {
        std::fprintf(stderr, "tolvane-e2e: the plug-in \"%s\" does not load\n", module.c_str());
        return 1;
    }

    // One command run's context; its settings are the defaults, not the
    // user's file, changed only by the options.
    CAppContext* context = NewZeroFilled<CAppContext>();
    SetGlobalSettings(CSettingsData());
    g_Settings->m_OutputKind = options.hatch ? kOutputSolidFill : kOutputPolyline;
    g_Settings->m_IslandDetection = options.islands ? 1 : 0;
    g_Settings->m_GroupPolylines = options.groups ? 1 : 0;
    if (options.customTolerance)
    {
        g_Settings->m_ToleranceMode = kToleranceCustom;
        g_Settings->m_CustomTolerance = options.tolerance;
    }

    AcDbObjectId space;
    std::vector<AcDbObjectId> before;
    size_t loops = 0;
    {
        std::unique_ptr<CDivData> engine(new CDivData);
        acHostAppendScriptLines({L"ALL", L""});
        engine->SelectObjects();
        std::printf("selected: %d\n", int(engine->m_SourceCount));
        space = engine->m_OwnerBlockId;
        before = EntitiesOf(space);
        if (engine->m_State == kDivSelected)
        {
            StartFindBoundaries();
            engine->m_FindThread.join();
            loops = engine->m_Loops.size();
            std::printf("loops: %zu\n", loops);
            if (engine->m_State == kDivFound)
            {
                StartCreateAll();
                engine->m_CreateThread.join();
            }
        }
        else
            std::printf("loops: 0\n");
    }
    // The engine's elements and loops are gone; their pages go back before
    // the listing and the saved text take memory of their own.
    malloc_trim(0);

    int groupCount = 0;
    std::vector<std::pair<AcDbObjectId, int>> members =
        GroupMembers(drawing->Database(), groupCount);
    // Sorted once, so that finding what a run created and its group costs a
    // search per entity instead of a scan.
    std::sort(before.begin(), before.end());
    std::stable_sort(members.begin(), members.end(),
                     [](const std::pair<AcDbObjectId, int>& a,
                        const std::pair<AcDbObjectId, int>& b) { return a.first < b.first; });
    std::vector<AcDbObjectId> created;
    if (!space.isNull())
        for (const AcDbObjectId& id : EntitiesOf(space))
            if (!std::binary_search(before.begin(), before.end(), id))
                created.push_back(id);
    std::printf("created: %zu\n", created.size());
    LayerNames layers;
    Listing listing;
    for (const AcDbObjectId& id : created)
    {
        // An entity in several groups shows the last of them, in dictionary order.
        auto end = std::upper_bound(members.begin(), members.end(), id,
                                    [](const AcDbObjectId& a, const std::pair<AcDbObjectId, int>& m)
                                    { return a < m.first; });
        const int group = end != members.begin() && (end - 1)->first == id ? (end - 1)->second : 0;
        PrintObject(id, group, layers, listing);
    }
    listing.Flush();
    std::printf("groups: %d\n", groupCount);

    DeleteZeroFilled(context);
    acHostUnloadAllApplications();

    // Everything the drawing has to say (what could not be read when it was
    // opened, what could not be written now) is printed; "saved:" only when the
    // whole drawing went into the file.
    const size_t opened = drawing->Warnings().size();
    try
    {
        drawing->Save(options.out);
        for (size_t i = opened; i < drawing->Warnings().size(); ++i)
            std::printf("%s\n", drawing->Warnings()[i].c_str());
    }
    catch (const dxf::Error& e)
    {
        for (size_t i = opened; i < drawing->Warnings().size(); ++i)
            std::printf("%s\n", drawing->Warnings()[i].c_str());
        std::fprintf(stderr, "tolvane-e2e: cannot save \"%s\": %s\n", options.out.c_str(),
                     e.message.c_str());
        return 1;
    }
    std::printf("saved: %s\n", options.out.c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Blocks of 16 MB and more (the search's big tables) come from the system
    // and go back to it when freed, and the heaps give free pages back above
    // the default 128 KB at their tops. Left to itself glibc raises both
    // thresholds with every such block freed, after which the tables are
    // carved from the heaps of the threads that made them, which keep the
    // pages: with eight workers the peak was some 40 to 80 MB higher. At 4 MB
    // the peak was the same, with more page faults and a slower search.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tolvane-e2e: %s\n", e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "tolvane-e2e: an unexpected failure\n");
    }
    return 3;
}
