#include "view/WalkTrail.h"

#include "model/Entity.h"
#include "model/Prefetch.h"

void CWalkTrail::Begin(const CTreeNodeRootWithBank& bank)
{
    const uint64_t nStorage = bank.GetStorageGeneration();
    m_bRecord = Scattered();
    if (!m_bRecord) {
        // Items in order, or too few to leave the caches: memory serves the
        // walk as fast as the record would, and the record costs 32 bytes
        // an item.
        std::vector<CStep>().swap(m_now);
        std::vector<CStep>().swap(m_last);
    }
    if (!m_now.empty()) {
        m_last.swap(m_now);
        m_bLastAlive = m_nStorage == nStorage;
    } else {
        m_bLastAlive = m_bLastAlive && m_nStorage == nStorage;
    }
    m_nStorage = nStorage;
    m_now.clear();
    m_nPos = 0;
    m_nBackSteps = 0;
    m_nLastOfKind[0] = m_nLastOfKind[1] = 0;
}

bool CWalkTrail::Scattered() const
{
    // Below this the walk's records mostly stay in the processor's caches.
    constexpr size_t kMinItems = size_t{1} << 16;
    const size_t n = m_nPos;
    return n >= kMinItems && m_nBackSteps > n / 8;
}

CEntity* CWalkTrail::Meet(const CTreeNodeRootWithBank& bank, NodeId id) const
{
    const size_t i = m_nPos;
    if (m_bLastAlive && i < m_last.size() && m_last[i].nId == id)
        return m_last[i].pItem;
    return bank.LookupEntity(id);
}

const CWalkTrail::CStep* CWalkTrail::Step(CEntity* pItem, uint32_t nKey)
{
    // Far enough ahead for the requests of several items to be on their way
    // at once.
    constexpr size_t kAhead = 12;
    if (m_bRecord)
        m_now.push_back({pItem->m_nId, nKey, pItem});
    uint32_t& nLast = m_nLastOfKind[pItem->IsInstance() ? 0 : 1];
    if (pItem->m_nSerial < nLast)
        ++m_nBackSteps;
    nLast = pItem->m_nSerial;
    const size_t i = m_nPos++;
    if (!pItem->m_pBank || i + kAhead >= m_last.size())
        return nullptr;
    const CStep& ahead = m_last[i + kAhead];
    PrefetchLine(ahead.pItem);
    pItem->m_pBank->PrefetchLookup(ahead.nId);
    return &ahead;
}
