#include "view/LayoutCache.h"

#include <cstdio>
#include <string>

// Outline numbers ("1.2.3.", a reference copy's with its target's in
// parentheses) come from each item's place among its siblings, which a pass
// learns as it walks, or climbs to here for an item it has not met.

void CLayoutCache::SetInfo(CEntity* pItem, CEntity* pParent, CEntity* pFirst, int64_t nIndex, int64_t nDepth)
{
    CItemInfo& info = m_info[Index(pItem)];
    if (info.nPass != m_nPass || info.pParent != pParent || info.nIndex != nIndex)
        info.nNumberWidth = kNoWidth;
    info.nPass = m_nPass;
    info.pParent = pParent;
    info.pFirstSibling = pFirst;
    info.nIndex = static_cast<int32_t>(nIndex);
    info.nDepth = static_cast<int32_t>(nDepth);
}

int64_t CLayoutCache::NumberWidth(CEntity* pItem)
{
    // Up to the nearest ancestor whose width is known, then down adding one
    // "%u." piece a level.
    std::vector<CEntity*> path;
    CEntity* p = pItem;
    while (p) {
        const CItemInfo& info = Info(p);
        if (info.nNumberWidth != kNoWidth)
            break;
        path.push_back(p);
        p = info.pParent;
    }
    int64_t w = p ? m_info[Index(p)].nNumberWidth : 0;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        CItemInfo& info = m_info[Index(*it)];
        w += m_metrics.NumberPieceWidth(info.nIndex + 1);
        info.nNumberWidth = static_cast<int32_t>(w);
    }
    return w;
}

const CLayoutCache::CItemInfo& CLayoutCache::Info(CEntity* pItem)
{
    const size_t iItem = Index(pItem);
    if (m_info[iItem].nPass == m_nPass)
        return m_info[iItem];

    // Climb through previous siblings and parents to the nearest item already
    // known, then fill in downwards: each item is visited once per pass.
    std::vector<CEntity*> path;
    CEntity* p = pItem;
    while (p) {
        if (m_info[Index(p)].nPass == m_nPass)
            break;
        path.push_back(p);
        if (CEntity* pPrev = p->GetPrevSiblingEntity()) {
            p = pPrev;
            continue;
        }
        CTreeNodeRoot* pBack = p->m_pBank ? p->m_pBank->LookupEntity(p->m_nBack) : nullptr;
        p = pBack && pBack->m_nFirstChild == p->m_nId ? static_cast<CEntity*>(pBack) : nullptr;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        CEntity* q = *it;
        if (CEntity* pPrev = q->GetPrevSiblingEntity()) {
            const CItemInfo prev = m_info[Index(pPrev)];
            SetInfo(q, prev.pParent, prev.pFirstSibling, prev.nIndex + 1, prev.nDepth);
        } else {
            CTreeNodeRoot* pBack = q->m_pBank ? q->m_pBank->LookupEntity(q->m_nBack) : nullptr;
            CEntity* pParent = pBack && pBack->m_nFirstChild == q->m_nId ? static_cast<CEntity*>(pBack) : nullptr;
            const int64_t nDepth = pParent ? m_info[Index(pParent)].nDepth + 1 : 0;
            SetInfo(q, pParent, q, 0, nDepth);
        }
    }
    return m_info[iItem];
}

namespace {

void AppendIndexPath(CString& out, const std::vector<int64_t>& indices)
{
    std::string text;
    char buf[16];
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        const int n = std::snprintf(buf, sizeof buf, "%u.", static_cast<unsigned>(*it + 1));
        text.append(buf, static_cast<size_t>(n));
    }
    out += text;
}

} // namespace

CString CLayoutCache::NumberText(CEntity* pItem)
{
    auto pathOf = [this](CEntity* p) {
        std::vector<int64_t> indices;
        for (; p; p = Info(p).pParent)
            indices.push_back(Info(p).nIndex);
        return indices;
    };
    CString text;
    AppendIndexPath(text, pathOf(pItem));
    if (!pItem->IsInstance()) {
        // A copy whose target is gone shows its own number only.
        if (CEntity* pTarget = static_cast<CEntityReference*>(pItem)->GetTarget()) {
            text += std::string_view(" (");
            AppendIndexPath(text, pathOf(pTarget));
            text += std::string_view(")");
        }
    }
    return text;
}

CSize CLayoutCache::NumberExtent(IDrawContext& dc, const CLayoutMetrics& m, CEntity* pItem)
{
    if (!m.bNumbers)
        return m.empty;
    if (!m.bAdditive || m_nMetricsPass != m_nPass)
        return dc.GetTextExtent(NumberText(pItem).View());
    int64_t w = NumberWidth(pItem);
    if (!pItem->IsInstance()) {
        if (CEntity* pTarget = static_cast<CEntityReference*>(pItem)->GetTarget())
            w += m.nOpenWidth + NumberWidth(pTarget) + m.nCloseWidth;
    }
    return {SaturateInt(w), m.unit.cy};
}

