#include "model/NodeBank.h"

CTreeNodeRootWithBank::CTreeNodeRootWithBank()
{
    m_pBank = this;
    m_nId = kBankId;
}

CTreeNodeRootWithBank::CTreeNodeRootWithBank(const CTreeNodeRootWithBank& other)
    : CTreeNodeRoot(other)
    , m_nNextId(other.m_nNextId)
    , m_mapInstances(other.m_mapInstances)
    , m_mapReferences(other.m_mapReferences)
{
    RebuildIndex();
}

CTreeNodeRootWithBank& CTreeNodeRootWithBank::operator=(const CTreeNodeRootWithBank& other)
{
    if (this != &other) {
        CTreeNodeRoot::operator=(other);
        m_nNextId = other.m_nNextId;
        m_mapInstances = other.m_mapInstances;
        m_mapReferences = other.m_mapReferences;
        RebuildIndex();
    }
    return *this;
}

void CTreeNodeRootWithBank::RebuildIndex()
{
    m_index.assign(m_nNextId > 1 ? static_cast<size_t>(m_nNextId) - 1 : 0, nullptr);
    for (CEntityInstance& item : m_mapInstances)
        Register(&item);
    for (CEntityReference& item : m_mapReferences)
        Register(&item);
}

void CTreeNodeRootWithBank::Register(CEntity* pItem)
{
    if (pItem->m_nId <= 0)
        return;
    size_t nSlot = static_cast<size_t>(pItem->m_nId) - 1;
    if (nSlot >= m_index.size())
        m_index.resize(nSlot + 1, nullptr);
    m_index[nSlot] = pItem;
}

CTreeNodeRoot* CTreeNodeRootWithBank::Lookup(NodeId id) const
{
    if (id == kBankId)
        return const_cast<CTreeNodeRootWithBank*>(this);
    return LookupEntity(id);
}

CEntityInstance* CTreeNodeRootWithBank::NewInstance()
{
    CEntityInstance temp(this);
    ++m_nNextId;
    CEntityInstance* pItem = &m_mapInstances.Append(temp);
    Register(pItem);
    return pItem;
}

CEntityInstance* CTreeNodeRootWithBank::NewBlankInstance()
{
    CEntityInstance* pItem = &m_mapInstances.Append(CEntityInstance(CEntityInstance::BlankTag{}));
    pItem->m_pBank = this;
    pItem->m_nId = m_nNextId++;
    Register(pItem);
    return pItem;
}

CEntityReference* CTreeNodeRootWithBank::NewReference(CEntity* pTarget)
{
    CEntityReference temp(this, pTarget);
    ++m_nNextId;
    CEntityReference* pItem = &m_mapReferences.Append(temp);
    Register(pItem);
    return pItem;
}

void CTreeNodeRootWithBank::ResetContents(NodeId nFirstChild, int nNextId)
{
    m_mapInstances.clear();
    m_mapReferences.clear();
    m_index.assign(nNextId > 1 ? static_cast<size_t>(nNextId) - 1 : 0, nullptr);
    m_nFirstChild = nFirstChild;
    m_nNextId = nNextId;
}

bool CTreeNodeRootWithBank::DropNewestItems(int nNextId)
{
    if (nNextId < 1 || nNextId > m_nNextId)
        return false;
    while (!m_mapInstances.empty() && m_mapInstances.back().m_nId >= nNextId)
        m_mapInstances.pop_back();
    while (!m_mapReferences.empty() && m_mapReferences.back().m_nId >= nNextId)
        m_mapReferences.pop_back();
    m_index.resize(static_cast<size_t>(nNextId) - 1);
    m_nNextId = nNextId;
    return m_mapInstances.size() + m_mapReferences.size() == m_index.size();
}

CEntityInstance& CTreeNodeRootWithBank::AdoptInstance(CEntityInstance item)
{
    CEntityInstance& stored = m_mapInstances.Append(std::move(item));
    stored.m_pBank = this;
    Register(&stored);
    return stored;
}

CEntityReference& CTreeNodeRootWithBank::AdoptReference(CEntityReference item)
{
    CEntityReference& stored = m_mapReferences.Append(std::move(item));
    stored.m_pBank = this;
    Register(&stored);
    return stored;
}
