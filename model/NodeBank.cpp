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
    ClearSelectedList();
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
    // Room in the selected list first: should growing fail, the index does
    // not name an item that the list has missed.
    const size_t nIndexSize = std::max(m_index.size(), nSlot + 1);
    while (m_selectedSlot.size() < nIndexSize)
        m_selectedSlot.push_back(0);
    if (m_selected.capacity() < nIndexSize)
        m_selected.reserve(std::max(nIndexSize, 2 * m_selected.capacity()));
    pItem->m_nSerial = m_nNextSerial++;
    // A new item takes the next id: one more slot, at the amortised cost of
    // a push, rather than a resize call's at every item of a file.
    if (nSlot == m_index.size())
        m_index.push_back(pItem);
    if (nSlot >= m_index.size())
        m_index.resize(nSlot + 1, nullptr);
    m_index[nSlot] = pItem;
    ListSelection(*pItem);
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
    ClearSelectedList();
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
    ForgetSelectedAbove(m_index.size());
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

// ---- the selection ---------------------------------------------------------

void CTreeNodeRootWithBank::NoteSelectionWrite(const CEntity& item)
{
    if (item.m_nId > 0 && LookupEntity(item.m_nId) == &item)
        ListSelection(item);
}

void CTreeNodeRootWithBank::ListSelection(const CEntity& item)
{
    uint32_t& nPlace = m_selectedSlot[static_cast<size_t>(item.m_nId) - 1];
    if (item.m_bSelected != 0) {
        if (nPlace == 0) {
            m_selected.push_back(item.m_nId); // has room: see Register
            nPlace = static_cast<uint32_t>(m_selected.size());
        }
    } else if (nPlace != 0) {
        UnlistSelectedAt(nPlace - 1);
    }
}

void CTreeNodeRootWithBank::UnlistSelectedAt(size_t nPlace)
{
    const NodeId id = m_selected[nPlace];
    const NodeId last = m_selected.back();
    m_selected[nPlace] = last;
    m_selectedSlot[static_cast<size_t>(last) - 1] = static_cast<uint32_t>(nPlace + 1);
    m_selected.pop_back();
    m_selectedSlot[static_cast<size_t>(id) - 1] = 0;
}

void CTreeNodeRootWithBank::ClearSelectedList()
{
    m_selected.clear();
    m_selected.reserve(m_index.size());
    m_selectedSlot.assign(m_index.size(), 0);
}

void CTreeNodeRootWithBank::ForgetSelectedAbove(size_t nItems)
{
    for (size_t i = 0; i < m_selected.size();) {
        if (static_cast<size_t>(m_selected[i]) > nItems)
            UnlistSelectedAt(i);
        else
            ++i;
    }
    m_selectedSlot.resize(nItems);
}

namespace {

// Reads where an item stands in the visible order by following its back
// links up to the bank, one link a step, so that a caller can pace the
// reading against a walk from the top. The place is the item's index among
// its siblings at each level, the deepest first; an item has none when it
// heads or sits in an unlinked branch, or an item above it hides its
// children.
class CVisiblePlace
{
public:
    enum class Step { Going, Shown, Hidden };

    void Start(const CTreeNodeRootWithBank& bank, CEntity* pItem)
    {
        m_pBank = &bank;
        m_pItem = pItem;
        m_pNode = pItem;
        m_nIndex = 0;
        m_nSteps = 0;
        m_levels.clear();
    }

    Step Next()
    {
        const NodeId id = m_pNode->m_nId;
        if (m_pNode->m_nBack == kBankId) {
            if (m_pBank->m_nFirstChild != id)
                return Step::Hidden;
            m_levels.push_back(m_nIndex);
            return Step::Shown;
        }
        const CEntity* pBack = m_pBank->LookupEntity(m_pNode->m_nBack);
        // More steps than items: the links go round without reaching the bank.
        if (!pBack || ++m_nSteps > m_pBank->GetItemCount())
            return Step::Hidden;
        if (pBack->m_nFirstChild == id) {
            if (!pBack->IsExpanded())
                return Step::Hidden;
            m_levels.push_back(m_nIndex);
            m_nIndex = 0;
        } else if (pBack->m_nNext == id) {
            ++m_nIndex;
        } else {
            return Step::Hidden;
        }
        m_pNode = pBack;
        return Step::Going;
    }

    CEntity* Item() const { return m_pItem; }
    std::vector<size_t>& Levels() { return m_levels; }
    // Pre-order: the first index that differs decides, an ancestor comes
    // before its descendants.
    bool Precedes(const std::vector<size_t>& levels) const { return Precedes(m_levels, levels); }
    // Levels are listed from the item up.
    static bool Precedes(const std::vector<size_t>& a, const std::vector<size_t>& b)
    {
        return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    }

private:
    const CTreeNodeRootWithBank* m_pBank = nullptr;
    CEntity* m_pItem = nullptr;
    const CEntity* m_pNode = nullptr;
    size_t m_nIndex = 0;
    size_t m_nSteps = 0;
    std::vector<size_t> m_levels;
};

// Two ways over the selected items, a step of each in turn, until one ends:
// the walk of the visible order from the top tells walked() each item it
// meets (true stops it), and the reading of the places of the items ids
// names tells placed() each one that shows. The reading costs the selected
// items and their depth; the walk costs the items above the one it stops at,
// which is less when many items are selected, so both together cost at most
// twice the cheaper one. True when the walk ended or stopped first.
template <class Walked, class Placed>
bool WalkOrReadPlaces(const CTreeNodeRootWithBank& bank, const std::vector<NodeId>& ids, Walked walked,
                      Placed placed)
{
    CPreOrderWalk walk(bank.LookupEntity(bank.m_nFirstChild), nullptr);
    CVisiblePlace place;
    size_t nNext = 0;
    bool bReading = false;
    for (;;) {
        CEntity* pShown = walk.Next();
        if (!pShown || walked(pShown))
            return true;
        if (!bReading) {
            if (nNext == ids.size())
                return false;
            place.Start(bank, bank.LookupEntity(ids[nNext++]));
            bReading = true;
        }
        const CVisiblePlace::Step step = place.Next();
        if (step != CVisiblePlace::Step::Going) {
            bReading = false;
            if (step == CVisiblePlace::Step::Shown)
                placed(place);
        }
    }
}

} // namespace

CEntity* CTreeNodeRootWithBank::GetFirstVisibleSelected() const
{
    if (m_selected.empty())
        return nullptr;
    CEntity* pWalked = nullptr;
    CEntity* pFirst = nullptr;
    std::vector<size_t> firstLevels;
    const bool bWalked = WalkOrReadPlaces(
        *this, m_selected,
        [&](CEntity* pItem) {
            if (pItem->m_bSelected == 0)
                return false;
            pWalked = pItem;
            return true;
        },
        [&](CVisiblePlace& place) {
            if (!pFirst || place.Precedes(firstLevels)) {
                pFirst = place.Item();
                std::swap(firstLevels, place.Levels());
            }
        });
    return bWalked ? pWalked : pFirst;
}

void CTreeNodeRootWithBank::GetVisibleSelected(std::vector<CEntity*>& list) const
{
    if (m_selected.empty())
        return;
    const size_t nBefore = list.size();
    struct CPlaced
    {
        std::vector<size_t> levels;
        CEntity* pItem;
    };
    std::vector<CPlaced> placed;
    const bool bWalked = WalkOrReadPlaces(
        *this, m_selected,
        [&list](CEntity* pItem) {
            if (pItem->m_bSelected != 0)
                list.push_back(pItem);
            return false;
        },
        [&placed](CVisiblePlace& place) { placed.push_back({std::move(place.Levels()), place.Item()}); });
    if (bWalked)
        return;
    list.resize(nBefore);
    std::sort(placed.begin(), placed.end(),
              [](const CPlaced& a, const CPlaced& b) { return CVisiblePlace::Precedes(a.levels, b.levels); });
    for (const CPlaced& p : placed)
        list.push_back(p.pItem);
}

void CTreeNodeRootWithBank::DeselectVisible()
{
    if (m_selected.empty())
        return;
    // Clearing a flag takes its id off the list, so the reading goes by a
    // copy of it.
    const std::vector<NodeId> selected = m_selected;
    WalkOrReadPlaces(
        *this, selected,
        [](CEntity* pItem) {
            pItem->SetSelected(0);
            return false;
        },
        [](CVisiblePlace& place) { place.Item()->SetSelected(0); });
}
