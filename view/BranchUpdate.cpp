#include "view/LayoutCache.h"

#include <algorithm>
#include <optional>

// A change to a laid-out outline lays out again the rows of children it
// touched, deepest first, and every row above them up to the top: each row is
// placed from what its members' subtrees kept (contours, row heights, chain
// bounds), so the cost follows the rows on the way up, not the outline.
// Branches that come into view (unfolded, moved, inserted) are laid out
// whole, once. Where a change reaches items it does not name, or moves the
// row heights every parent hangs its children by, the pass starts anew.

void CLayoutCache::Drop(const CItemChanges& changes) noexcept
{
    const unsigned nWhat = changes.GetWhat() & ~unsigned{CItemChanges::Selected};
    if (nWhat == 0)
        return;
    if (changes.IsEverything() || m_nWholePass != m_nPass
        || m_pending.size() + changes.GetItems().size() > CItemChanges::kMaxItems) {
        Clear();
        return;
    }
    for (const CItemChanges::Item& item : changes.GetItems()) {
        if ((item.nWhat & ~unsigned{CItemChanges::Selected}) != 0)
            m_pending.push_back(item);
    }
}

void CLayoutCache::UpdateBranches(IDrawContext& dc)
{
    // Queries made while rows are laid out again come back through Use.
    m_working.swap(m_pending);
    m_pending.clear();
    bool bKept = false;
    try {
        bKept = m_nWholePass == m_nPass && m_nOtherStylePass != m_nPass && m_nMetricsPass == m_nPass
            && UpdateRows(dc, m_view.m_layout);
    } catch (...) {
        // Half brought up to date is out of date.
        m_working.clear();
        Clear();
        throw;
    }
    m_working.clear();
    if (!bKept)
        Clear();
}

bool CLayoutCache::UpdateRows(IDrawContext& dc, LayoutStyle style)
{
    CVantorelDoc& doc = Doc();
    CTreeNodeRootWithBank& bank = doc.m_bank;
    const bool bChart = style == LayoutStyle::Chart;
    unsigned nWhat = 0;
    for (const CItemChanges::Item& item : m_working)
        nWhat |= item.nWhat;
    if (!bChart) {
        // A list shows numbers and titles, which a change alters on items it
        // does not name: a new shape renumbers the items after it, and a
        // reference copy shows its target's title.
        if (m_metrics.bNumbers && (nWhat & ~CItemChanges::kTexts) != 0)
            return false;
        if ((nWhat & CItemChanges::Title) != 0 && !bank.m_mapReferences.empty())
            return false;
    }
    if (!doc.GetFirstItem() || (bChart && m_rowHeights.size() > kMaxKeptLevels))
        return false;
    Reserve(bank.GetSerialCount());
    CSlotTable& table = Slots(style);
    // The places of dropped items must not pass to new items of their keys.
    const size_t nKeys = size_t{bank.GetSerialCount()} + 1;
    for (size_t nKey = nKeys; nKey < std::min(m_nKeyBound, m_places.size()); ++nKey)
        m_places[nKey].nPass = 0;
    m_nKeyBound = nKeys;

    m_dirty.clear();
    for (const CItemChanges::Item& change : m_working) {
        CEntity* pItem = bank.LookupEntity(change.nId);
        if (!pItem)
            return false;
        const bool bLinked = Climb(pItem);
        const bool bShown = bLinked && std::all_of(m_ancestors.begin(), m_ancestors.end(), [](const CEntity* p) {
            return p->IsExpanded();
        });
        if (!bShown) {
            ForgetHidden(pItem, bLinked);
            continue;
        }
        const int64_t nDepth = static_cast<int64_t>(m_ancestors.size());
        const size_t k = Placed(pItem);
        if ((change.nWhat & ~(CItemChanges::kTexts | CItemChanges::Selected)) == 0 && k != 0
            && table[k].nRectPass == m_nPass) {
            // New texts that measure as the old ones move nothing.
            const CRect64 bounds = ItemBounds(style, table[k]);
            const CPoint64 hang = ItemHang(style, table[k]);
            table[k].nRectPass = 0;
            const CItemSlot& slot = Rects(dc, style, pItem);
            if (ItemBounds(style, slot) == bounds && ItemHang(style, slot) == hang)
                continue;
        }
        // Each row on the way up, from the member that leads to the item.
        for (size_t i = 0; i < m_ancestors.size(); ++i) {
            const CEntity* pMember = i == 0 ? pItem : m_ancestors[i - 1];
            const int64_t nRowDepth = nDepth - 1 - static_cast<int64_t>(i);
            m_dirty.push_back({nRowDepth, m_ancestors[i], ChangedFrom(pMember, m_ancestors[i])});
        }
        m_dirty.push_back({-1, nullptr, ChangedFrom(m_ancestors.empty() ? pItem : m_ancestors.back(), nullptr)});
        ForgetPlace(pItem, false);
        if (CEntity* pChild = pItem->GetFirstVisibleChild()) {
            m_dirty.push_back({nDepth, pItem, 0});
            if ((change.nWhat & CItemChanges::Expanded) != 0) {
                // Unfolded: its branch was laid out by the row heights of
                // before the fold, which other branches may have changed.
                for (CEntity* p = pChild; p; p = p->GetNextSibling()) {
                    if (const size_t kChild = Placed(p))
                        table[kChild].nChainPass = 0;
                }
            }
        }
    }
    std::sort(m_dirty.begin(), m_dirty.end());
    size_t nRows = 0;
    for (const CDirtyRow& row : m_dirty) {
        if (nRows > 0 && m_dirty[nRows - 1].SameRow(row))
            m_dirty[nRows - 1].nFrom = std::min(m_dirty[nRows - 1].nFrom, row.nFrom);
        else
            m_dirty[nRows++] = row;
    }
    m_dirty.resize(nRows);

    for (const CDirtyRow& row : m_dirty) {
        CEntity* pParent = row.pParent;
        CEntity* pFirst = pParent ? pParent->GetFirstVisibleChild() : doc.GetFirstItem();
        if (!pFirst)
            continue;
        const int64_t nDepth = row.nDepth + 1;
        // The members before the first one changed stand as they are.
        int64_t nIndex = 0;
        CEntity* pFrom = pFirst;
        const CLongRow* pRow = KeptLongRow(style, pParent);
        if (const size_t nSample = SamplesBefore(pRow, row.nFrom)) {
            pFrom = pRow->samples[nSample - 1].pItem;
            nIndex = static_cast<int64_t>(nSample * kSampleStep);
        }
        for (CEntity* pItem = pFrom; pItem; pItem = pItem->GetNextSibling(), ++nIndex) {
            const size_t nOld = Placed(pItem);
            const bool bSamePlace = nOld != 0 && m_info[nOld].nPass == m_nPass && m_info[nOld].pParent == pParent
                && m_info[nOld].nDepth == nDepth;
            SetInfo(pItem, pParent, pFirst, nIndex, nDepth);
            const CItemSlot& slot = Rects(dc, style, pItem);
            CEntity* pChild = pItem->GetFirstVisibleChild();
            // A branch that moved here, or whose records went stale, is laid
            // out whole; the others keep what they hold.
            if (pChild && (!bSamePlace || slot.nChainPass != m_nPass || slot.nRowPass != m_nPass)) {
                SetInfo(pChild, pItem, pChild, 0, nDepth + 1);
                LayOutChain(dc, style, pChild);
            }
            if (pChild && bChart) {
                // Too deep to keep: only a whole pass places its parent.
                const std::vector<CRowRecord>& rows = m_rows[Table(style)];
                const uint32_t nRow = table[Placed(pItem)].nRow;
                if (nRow >= rows.size() || !rows[nRow].bKept)
                    return false;
            }
        }
        PlaceRow(dc, style, pParent, pFirst, nDepth, row.nFrom);
    }

    m_bWalkCurrent = false;
    m_bLastFullValid = false;
    if (!bChart) {
        // Asked for by nothing the list lays out: walked again if asked.
        m_nRowPass = 0;
        return true;
    }
    // Every parent hung its children by the height of its own row as it was:
    // each level above the deepest must have kept its height. The top row's
    // list is deepest first.
    const size_t nLevels = m_topHeights.size();
    for (size_t d = 0; d + 1 < nLevels; ++d) {
        if (d >= m_rowHeights.size() || m_topHeights[nLevels - 1 - d] != m_rowHeights[d])
            return false;
    }
    m_rowHeights.assign(m_topHeights.rbegin(), m_topHeights.rend());
    return true;
}

size_t CLayoutCache::ChangedFrom(const CEntity* pMember, const CEntity* pParent)
{
    auto placedIndex = [this, pParent](const CEntity* p) -> std::optional<size_t> {
        const size_t k = Placed(p);
        if (k == 0 || m_info[k].nPass != m_nPass || m_info[k].pParent != pParent)
            return std::nullopt;
        return static_cast<size_t>(m_info[k].nIndex);
    };
    if (const std::optional<size_t> n = placedIndex(pMember))
        return *n;
    // New to the row: the members before its previous sibling stand.
    const CEntity* pPrev = pMember->GetPrevSiblingEntity();
    const std::optional<size_t> n = pPrev ? placedIndex(pPrev) : std::nullopt;
    return n ? *n : 0;
}

void CLayoutCache::ForgetPlace(const CEntity* pItem, bool bInfo)
{
    const size_t k = Placed(pItem);
    if (k == 0)
        return;
    for (CSlotTable& table : m_slots) {
        if (k < table.size())
            table[k].nRectPass = 0;
    }
    if (bInfo)
        m_info[k].nPass = 0;
}

void CLayoutCache::ForgetHidden(CEntity* pItem, bool bLinked)
{
    // Its place among its siblings, and theirs after it, may have moved.
    ForgetPlace(pItem, true);
    for (CEntity* p = pItem->GetNextSibling(); p; p = p->GetNextSibling())
        ForgetPlace(p, true);
    // The branches it hides in must be laid out whole when they show again:
    // up to the highest folded ancestor, or all the way in an unlinked branch.
    size_t nHidden = m_ancestors.size();
    for (size_t i = m_ancestors.size(); bLinked && i-- > 0;) {
        if (!m_ancestors[i]->IsExpanded()) {
            nHidden = i;
            break;
        }
    }
    auto forgetChain = [this](const CEntity* p) {
        const size_t k = Placed(p);
        for (CSlotTable& table : m_slots) {
            if (k != 0 && k < table.size())
                table[k].nChainPass = 0;
        }
    };
    forgetChain(pItem);
    for (size_t i = 0; i < nHidden; ++i)
        forgetChain(m_ancestors[i]);
}

bool CLayoutCache::Climb(const CEntity* pItem)
{
    const CTreeNodeRootWithBank& bank = Doc().m_bank;
    m_ancestors.clear();
    // Bounded by the bank's items, in case a damaged outline links in a ring.
    size_t nSteps = bank.GetItemCount() + 1;
    const CEntity* pNode = pItem;
    for (;;) {
        const NodeId nBack = pNode->m_nBack;
        if (nBack == kBankId)
            return bank.m_nFirstChild == pNode->m_nId;
        CEntity* pBack = bank.LookupEntity(nBack);
        if (!pBack || nSteps-- == 0)
            return false;
        if (pBack->m_nFirstChild == pNode->m_nId)
            m_ancestors.push_back(pBack);
        else if (pBack->m_nNext != pNode->m_nId)
            return false;
        pNode = pBack;
    }
}
