#include "model/NodeBank.h"

#include <algorithm>
#include <atomic>

CTreeNodeRootWithBank::CTreeNodeRootWithBank()
{
    m_pBank = this;
    m_nId = kBankId;
    StartLineage();
}

void CTreeNodeRootWithBank::StartLineage()
{
    // Unique in the process, so that a snapshot of one bank never passes for
    // a snapshot of another, nor of this one before its contents were
    // replaced wholesale.
    static std::atomic<uint64_t> s_nLineages{0};
    m_nLineage = ++s_nLineages;
    m_nWriteClock = 0;
    // Sized for the items there are, so that writing them later, as undo
    // does where nothing may throw, needs no memory.
    const size_t nItems = m_nNextId > 1 ? static_cast<size_t>(m_nNextId) - 1 : 0;
    m_blockWrites.assign((nItems + kWriteBlockItems - 1) / kWriteBlockItems, 0);
    m_changes.SetEverything();
}

CTreeNodeRootWithBank::CTreeNodeRootWithBank(const CTreeNodeRootWithBank& other)
    : CTreeNodeRoot(other)
    , m_nNextId(other.m_nNextId)
    , m_mapInstances(other.m_mapInstances)
    , m_mapReferences(other.m_mapReferences)
{
    StartLineage();
    RebuildIndex();
}

CTreeNodeRootWithBank& CTreeNodeRootWithBank::operator=(const CTreeNodeRootWithBank& other)
{
    if (this != &other) {
        CTreeNodeRoot::operator=(other);
        m_nNextId = other.m_nNextId;
        m_mapInstances = other.m_mapInstances;
        m_mapReferences = other.m_mapReferences;
        // A copy keeps naming the bank it was copied from, but items held
        // here must name this bank, whichever bank they came from.
        m_pBank = this;
        for (CEntityInstance& item : m_mapInstances)
            item.m_pBank = this;
        for (CEntityReference& item : m_mapReferences)
            item.m_pBank = this;
        StartLineage();
        RebuildIndex();
        ++m_nStorageGen;
    }
    return *this;
}

void CTreeNodeRootWithBank::RebuildIndex()
{
    m_nNextSerial = 0;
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
    pItem->m_nSerial = m_nNextSerial++;
    size_t nSlot = static_cast<size_t>(pItem->m_nId) - 1;
    // A new item takes the next id: one more slot, at the amortised cost of
    // a push, rather than a resize call's at every item of a file.
    if (nSlot == m_index.size())
        m_index.push_back(pItem);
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
    NoteItemWrite(pItem->m_nId, CItemChanges::Created);
    return pItem;
}

CEntityInstance* CTreeNodeRootWithBank::NewBlankInstance()
{
    CEntityInstance* pItem = &m_mapInstances.Append(CEntityInstance(CEntityInstance::BlankTag{}));
    pItem->m_pBank = this;
    pItem->m_nId = m_nNextId++;
    Register(pItem);
    NoteItemWrite(pItem->m_nId, CItemChanges::Created);
    return pItem;
}

CEntityReference* CTreeNodeRootWithBank::NewReference(CEntity* pTarget)
{
    CEntityReference temp(this, pTarget);
    ++m_nNextId;
    CEntityReference* pItem = &m_mapReferences.Append(temp);
    Register(pItem);
    NoteItemWrite(pItem->m_nId, CItemChanges::Created);
    return pItem;
}

void CTreeNodeRootWithBank::ResetContents(NodeId nFirstChild, int nNextId)
{
    ++m_nStorageGen;
    m_mapInstances.clear();
    m_mapReferences.clear();
    m_index.assign(nNextId > 1 ? static_cast<size_t>(nNextId) - 1 : 0, nullptr);
    m_nNextSerial = 0;
    SetFirstChild(nFirstChild);
    m_nNextId = nNextId;
    StartLineage();
}

bool CTreeNodeRootWithBank::DropNewestItems(int nNextId)
{
    if (nNextId < 1 || nNextId > m_nNextId)
        return false;
    if (nNextId < m_nNextId) {
        ++m_nStorageGen;
        // The block the new end falls in holds fewer items now.
        MarkBlockWritten(nNextId);
    }
    while (!m_mapInstances.empty() && m_mapInstances.back().m_nId >= nNextId)
        m_mapInstances.pop_back();
    while (!m_mapReferences.empty() && m_mapReferences.back().m_nId >= nNextId)
        m_mapReferences.pop_back();
    m_index.resize(static_cast<size_t>(nNextId) - 1);
    m_nNextId = nNextId;
    // The serials of each map grow towards its back: the dropped items had
    // the highest, so they are free again.
    m_nNextSerial = 0;
    if (!m_mapInstances.empty())
        m_nNextSerial = m_mapInstances.back().m_nSerial + 1;
    if (!m_mapReferences.empty())
        m_nNextSerial = std::max(m_nNextSerial, m_mapReferences.back().m_nSerial + 1);
    return m_mapInstances.size() + m_mapReferences.size() == m_index.size();
}

CEntityInstance& CTreeNodeRootWithBank::AdoptInstance(CEntityInstance item)
{
    CEntityInstance& stored = m_mapInstances.Append(std::move(item));
    stored.m_pBank = this;
    Register(&stored);
    NoteItemWrite(stored.m_nId, CItemChanges::Created);
    return stored;
}

CEntityReference& CTreeNodeRootWithBank::AdoptReference(CEntityReference item)
{
    CEntityReference& stored = m_mapReferences.Append(std::move(item));
    stored.m_pBank = this;
    Register(&stored);
    NoteItemWrite(stored.m_nId, CItemChanges::Created);
    return stored;
}

CTreeNodeRootWithBank::StoreOrder CTreeNodeRootWithBank::StoreInTreeOrder()
{
    const size_t nItems = m_index.size();
    std::vector<NodeId> order;
    order.reserve(nItems);
    std::vector<bool> placed(nItems + 1, false);
    // Once tidied, an outline mostly stays in order: then nothing moves, so
    // that the pointers held and the caches built on them stay good. Each
    // item met is checked against the next place of its kind's map.
    size_t nInstance = 0;
    size_t nReference = 0;
    bool bInOrder = true;
    auto standsInOrder = [&](const CEntity* pItem) {
        if (pItem->IsInstance())
            return nInstance < m_mapInstances.size() && pItem == &m_mapInstances[nInstance++];
        return nReference < m_mapReferences.size() && pItem == &m_mapReferences[nReference++];
    };
    if (CEntity* pFirst = LookupEntity(m_nFirstChild)) {
        CPreOrderWalk walk(pFirst, nullptr, CPreOrderWalk::Scope::Whole);
        while (CEntity* pItem = walk.Next()) {
            // Met twice: the links make a cycle or a shared branch.
            const size_t nId = static_cast<size_t>(pItem->m_nId);
            if (placed[nId])
                return StoreOrder::NoTree;
            placed[nId] = true;
            order.push_back(pItem->m_nId);
            bInOrder = bInOrder && standsInOrder(pItem);
        }
    }
    for (size_t nId = 1; nId <= nItems; ++nId) {
        if (!placed[nId] && m_index[nId - 1]) {
            order.push_back(static_cast<NodeId>(nId));
            bInOrder = bInOrder && standsInOrder(m_index[nId - 1]);
        }
    }
    if (bInOrder && nInstance == m_mapInstances.size() && nReference == m_mapReferences.size())
        return StoreOrder::InOrder;

    CItemMap<CEntityInstance> instances;
    CItemMap<CEntityReference> references;
    for (NodeId id : order) {
        CEntity* pItem = m_index[static_cast<size_t>(id) - 1];
        if (pItem->IsInstance())
            instances.Append(std::move(*static_cast<CEntityInstance*>(pItem)));
        else
            references.Append(std::move(*static_cast<CEntityReference*>(pItem)));
    }
    m_mapInstances = std::move(instances);
    m_mapReferences = std::move(references);
    RebuildIndex();
    ++m_nStorageGen;
    return StoreOrder::Moved;
}
