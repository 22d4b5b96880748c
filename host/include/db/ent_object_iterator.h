// Iterates over the sub-entities an entity owns (the vertices of 2-D and 3-D
// polylines). The caller deletes the iterator; the entities stay the owner's.
#pragma once
#include <vector>

#include "db/db_entity.h"

class AcDbObjectIterator
{
public:
    explicit AcDbObjectIterator(std::vector<AcDbEntity*> entities);
    ~AcDbObjectIterator();
    AcDbObjectIterator(const AcDbObjectIterator&) = delete;
    AcDbObjectIterator& operator=(const AcDbObjectIterator&) = delete;

    void start(bool atEnd = false);
    bool done() const;
    void step(bool backwards = false, bool skipDeleted = true);
    AcDbEntity* entity();
    AcDbObjectId objectId();
    bool seek(const AcDbEntity* entity);

private:
    std::vector<AcDbEntity*> m_Entities;
    int m_Index = 0;
};
