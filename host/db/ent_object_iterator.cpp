#include "db/ent_object_iterator.h"

AcDbObjectIterator::AcDbObjectIterator(std::vector<AcDbEntity*> entities)
    : m_Entities(std::move(entities))
{
}
AcDbObjectIterator::~AcDbObjectIterator() = default;

void AcDbObjectIterator::start(bool atEnd)
{
    m_Index = atEnd ? static_cast<int>(m_Entities.size()) - 1 : 0;
}

bool AcDbObjectIterator::done() const
{
    return m_Index < 0 || m_Index >= static_cast<int>(m_Entities.size());
}

void AcDbObjectIterator::step(bool backwards, bool)
{
    if (!done())
        m_Index += backwards ? -1 : 1;
}

AcDbEntity* AcDbObjectIterator::entity()
{
    return done() ? nullptr : m_Entities[m_Index];
}

AcDbObjectId AcDbObjectIterator::objectId()
{
    AcDbEntity* e = entity();
    return e != nullptr ? e->objectId() : AcDbObjectId();
}

bool AcDbObjectIterator::seek(const AcDbEntity* entity)
{
    for (size_t i = 0; i < m_Entities.size(); ++i)
        if (m_Entities[i] == entity)
        {
            m_Index = static_cast<int>(i);
            return true;
        }
    return false;
}
