// A drawing file and the database built from it. The drawing keeps the file's
// records so that saving writes the input unchanged and splices in only what
// the session created (entities, layers, groups) and what it erased.
#pragma once
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "db/db_database.h"
#include "dxf/dxf_document.h"

namespace dxf
{

// Where the records of one database object came from.
struct Origin
{
    Range range;         // the records (for an entity: with its followers)
    bool shared = false; // one of several objects made from the same records (array inserts)
    bool set = false;
};

// Origins by object id. Ids of one drawing's objects are dense, so a vector
// from the lowest one is all the index needed. An object may take an id made
// earlier for a reference to its handle, below the ids set before it.
class OriginTable
{
public:
    void Set(AcDbObjectId id, const Origin& o)
    {
        Adesk::IntDbId k = id.asOldId();
        if (m_Items.empty())
            m_Base = k;
        if (k < m_Base)
        {
            m_Items.insert(m_Items.begin(), static_cast<size_t>(m_Base - k), Origin{});
            m_Base = k;
        }
        size_t i = static_cast<size_t>(k - m_Base);
        if (i >= m_Items.size())
            m_Items.resize(i + 1);
        m_Items[i] = o;
        m_Items[i].set = true;
    }
    const Origin* Find(AcDbObjectId id) const
    {
        Adesk::IntDbId k = id.asOldId();
        if (m_Items.empty() || k < m_Base || static_cast<size_t>(k - m_Base) >= m_Items.size())
            return nullptr;
        const Origin& o = m_Items[static_cast<size_t>(k - m_Base)];
        return o.set ? &o : nullptr;
    }

private:
    Adesk::IntDbId m_Base = 0;
    std::vector<Origin> m_Items;
};

// What ties the database to the file: objects read from it, and where new ones go.
struct Link
{
    OriginTable origins;
    Adesk::IntDbId lastRead = 0; // ids above this one were made after opening
    // Block table record -> record index before which its new entities go,
    // and the record's handle for their owner group.
    std::map<Adesk::IntDbId, size_t> blockEnd;
    std::map<Adesk::IntDbId, std::string> blockHandle;
    std::string layerTableHandle;
    std::string groupDictHandle;
    // Objects of a database made without the file that stand for records of it
    // (an adopted database's spaces, layer "0", group dictionary), with the
    // handles those records have.
    std::map<Adesk::IntDbId, std::string> bound;
    Range groupDict;       // the ACAD_GROUP dictionary's records (empty when none)
    size_t objectsEnd = 0; // "0 ENDSEC" of OBJECTS (0 when there is none)
    // Where new blocks go: the block record table's ENDTAB and handle, and the
    // BLOCKS section's ENDSEC (0 when the file has none).
    size_t blockRecordsEnd = 0;
    std::string blockRecordTableHandle;
    size_t blocksEnd = 0;
    // acdbHostChangeCount() when reading ended: objects that changed later are
    // written from the database instead of their records.
    Adesk::UInt64 readChanges = 0;
};

// Binds a database made without `doc` to the records of `doc`, a template: its
// spaces, the layers of the template's names and the group dictionary stand
// for those records; everything else is new to it.
void BindToTemplate(const Document& doc, AcDbDatabase* db, Link& link);

class Drawing
{
public:
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // Reads a drawing into a new database; throws Error naming the file (and
    // line). External references are loaded from disk; missing ones are
    // reported through Warnings() and left empty.
    static std::unique_ptr<Drawing> Open(const std::string& path);
    // A new drawing: the host's empty template, valid DXF 2018.
    static std::unique_ptr<Drawing> New();
    // The host's own drawing (made without a file) saved on the template: its
    // spaces, layers of the template's names and group dictionary stand for the
    // template's records, everything else is written as new. The database stays
    // the caller's.
    static std::unique_ptr<Drawing> Adopt(AcDbDatabase* db);

    AcDbDatabase* Database() const { return m_Db; }
    const Document& Doc() const { return m_Doc; }
    const Link& Links() const { return m_Link; }
    const std::vector<std::string>& Warnings() const { return m_Warnings; }
    const std::string& Path() const { return m_Path; }

    // The $ACADVER of a version as SAVEAS names it ("R12", "2000", "2004",
    // "2007", "2010", "2013", "2018"; case does not matter), "" for other names.
    static std::string VersionCode(std::string name);
    // "R12", "2000", ... for an $ACADVER value.
    static std::string VersionName(const std::string& acadver);

    // The text SAVEAS writes: the input with the session's changes, in
    // `version` ($ACADVER; empty: see Save).
    std::string SaveText(const std::string& version = "") const;
    // Writes the drawing to `path` through a temporary file, so a failure
    // leaves no partial drawing behind. Without a version the drawing keeps
    // the one it was read in, unless that cannot hold what it now contains
    // (hatches, ellipses, splines or groups in an R12 drawing): then it is
    // written as DXF 2018 and a warning says so. Throws Error, writing
    // nothing, when the version asked for cannot hold the drawing's objects
    // or an object cannot be written at all.
    void Save(const std::string& path, const std::string& version = "") const;

private:
    Drawing();
    friend class Importer;
    void Write(std::ostream& out, const std::string& version, const std::string& name) const;

    Document m_Doc;
    AcDbDatabase* m_Db = nullptr;
    bool m_OwnsDb = true;
    Link m_Link;
    mutable std::vector<std::string> m_Warnings;
    std::string m_Path;
};

} // namespace dxf
