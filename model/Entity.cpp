/*
 * Implements the outline's items and the pre-order walk over them. Links between items are ids
 * that the bank resolves, so an item without a bank finds no neighbours through ResolveEntity. The
 * setters pass each change to WriteField with a flag for the changed field, and a changed
 * selection is also reported to the bank. Reference copies read and write their title through the
 * instance at the end of their target chain, while their content is their own.
 */
#include "model/Entity.h"

#include "model/ItemChanges.h"
#include "model/NodeBank.h"

// GetTitle hands out references, so this text must outlive the call; the static is built on first
// use and then stays.
const CString& InvalidReferenceTitle()
{
    // "この参照コピーは不正データです。作り直してください。" in code page 932.
    static const CString s_strText(
        "\x82\xb1\x82\xcc\x8e\x51\x8f\xc6\x83\x52\x83\x73\x81\x5b\x82\xcd\x95\x73\x90\xb3\x83\x66"
        "\x81\x5b\x83\x5e\x82\xc5\x82\xb7\x81\x42\x8d\xec\x82\xe8\x92\xbc\x82\xb5\x82\xc4\x82\xad"
        "\x82\xbe\x82\xb3\x82\xa2\x81\x42");
    return s_strText;
}

// ---- CEntity ---------------------------------------------------------------

CEntity* CEntity::ResolveEntity(NodeId id) const
{
    return m_pBank ? m_pBank->LookupEntity(id) : nullptr;
}

void CEntity::SetSelected(int nSelected)
{
    if (m_bSelected == nSelected)
        return;
    // The flag is written before the bank is told, so the bank finds the new value in the item.
    WriteField(m_bSelected, static_cast<uint8_t>(nSelected), CItemChanges::Selected);
    // The bank lists the selected items; this is the one write of the flag.
    if (m_pBank)
        m_pBank->NoteSelectionWrite(*this);
}

void CEntity::SetExpanded(char bExpanded)
{
    WriteField(m_bExpanded, bExpanded, CItemChanges::Expanded);
}

void CEntity::CopyAttributes(const CEntity* pSource)
{
    SetSelected(pSource->m_bSelected);
    // A reference copy's own IsExpanded is always false, so the folding is taken from what it
    // shows: its target's state.
    SetExpanded(pSource->IsInstanceExpanded() ? 1 : 0);
}

CEntity* CEntity::GetFirstVisibleChild() const
{
    // Reference copies report themselves as not expanded, so they never have a visible child.
    return IsExpanded() ? ResolveEntity(m_nFirstChild) : nullptr;
}

CEntity* CEntity::GetParentEntity() const
{
    return static_cast<CEntity*>(GetParent());
}

CEntity* CEntity::GetNextSibling() const
{
    return ResolveEntity(m_nNext);
}

CEntity* CEntity::GetPrevSiblingEntity() const
{
    return static_cast<CEntity*>(GetPrevSibling());
}

CEntity* CEntity::GetFirstSibling()
{
    CEntity* pItem = this;
    while (CEntity* pPrev = pItem->GetPrevSiblingEntity())
        pItem = pPrev;
    return pItem;
}

CEntity* CEntity::GetPrevSiblingUpward() const
{
    if (CEntity* pPrev = GetPrevSiblingEntity())
        return pPrev;
    return static_cast<CEntity*>(GetAncestorPrevSibling());
}

CEntity* CEntity::GetNextSiblingUpward() const
{
    if (CEntity* pNext = GetNextSibling())
        return pNext;
    return static_cast<CEntity*>(GetAncestorNextSibling());
}

CEntity* CEntity::GetLastVisibleDescendant(int nLevels)
{
    CEntity* pItem = this;
    // Zero returns the item itself and 1 the last of its visible children. A negative count such
    // as -1 does not reach zero in practice, so the descent ends only at an item with no visible
    // child.
    while (nLevels != 0) {
        CEntity* pChild = pItem->GetFirstVisibleChild();
        if (!pChild)
            break;
        pItem = static_cast<CEntity*>(pChild->GetLastSibling());
        --nLevels;
    }
    return pItem;
}

CEntity* CEntity::GetNextVisible() const
{
    if (CEntity* pChild = GetFirstVisibleChild())
        return pChild;
    if (CEntity* pNext = GetNextSiblingUpward())
        return pNext;
    // After the last visible item the search wraps to the bank's first item, so a loop over
    // GetNextVisible needs its own stopping test.
    return m_pBank ? ResolveEntity(m_pBank->m_nFirstChild) : nullptr;
}

// The item shown just above is the lowest visible descendant of the previous sibling, or the
// parent when this is a first child.
CEntity* CEntity::GetPrevVisible()
{
    if (CEntity* pPrev = GetPrevSiblingEntity())
        return pPrev->GetLastVisibleDescendant(-1);
    return GetParentEntity();
}

void CEntity::GetVisibleSubtreeList(CEntityList& list)
{
    CPreOrderWalk walk = CPreOrderWalk::Subtree(this);
    while (CEntity* pItem = walk.Next())
        list.push_back(pItem);
}

void CEntity::GetVisibleChainList(CEntityList& list, const CEntity* pStop)
{
    CPreOrderWalk walk(this, pStop);
    while (CEntity* pItem = walk.Next())
        list.push_back(pItem);
}

void CEntity::InsertVisiblyAfter(CEntity* pAnchor)
{
    if (!pAnchor)
        return;
    // The new item must appear directly below the anchor. Below an open anchor with children that
    // place is its first child; a folded or childless anchor gets a next sibling instead, so the
    // item is not hidden inside it.
    if (pAnchor->GetFirstVisibleChild())
        LinkAsFirstChild(pAnchor);
    else
        InsertAfter(pAnchor);
}

// ---- CPreOrderWalk ---------------------------------------------------------

CPreOrderWalk CPreOrderWalk::Subtree(CEntity* pRoot, Scope scope)
{
    // Stopping at the next sibling keeps the walk inside pRoot's subtree; a
    // last sibling has none, and the chain ends after it anyway.
    return CPreOrderWalk(pRoot, pRoot ? pRoot->GetNextSibling() : nullptr, scope);
}

CEntity* CPreOrderWalk::FirstChild(const CEntity* pItem) const
{
    if (m_scope == Scope::Visible)
        return pItem->GetFirstVisibleChild();
    // The whole scope reads the child link directly, past IsExpanded, and so also enters folded
    // items.
    return pItem->m_pBank ? pItem->m_pBank->LookupEntity(pItem->m_nFirstChild) : nullptr;
}

// The sibling is pushed before the child, so the child's subtree comes out first. With A holding B
// and C, and B holding D, the stack goes from B to C, D and the order is A, B, D, C. An item's
// child is looked up before the item is returned, but the sibling of a starting-chain item only on
// a later call, so the caller must not unlink such an item while walking on.
CEntity* CPreOrderWalk::Next()
{
    CEntity* pItem = nullptr;
    if (!m_pending.empty()) {
        pItem = m_pending.back();
        m_pending.pop_back();
        if (CEntity* pNext = pItem->GetNextSibling())
            m_pending.push_back(pNext);
    } else {
        // Once m_pTop is null it stays null, so further calls keep returning null. If pStop is not
        // among the following siblings, the walk runs to the last one.
        if (m_bStarted && m_pTop) {
            m_pTop = m_pTop->GetNextSibling();
            if (m_pTop == m_pStop)
                m_pTop = nullptr;
        }
        m_bStarted = true;
        pItem = m_pTop;
        if (!pItem)
            return nullptr;
    }
    if (CEntity* pChild = FirstChild(pItem))
        m_pending.push_back(pChild);
    return pItem;
}

// ---- CEntityInstance -------------------------------------------------------

CEntityInstance::CEntityInstance(CTreeNodeRootWithBank* pBank)
{
    m_pBank = pBank;
    // The next id is only read here, not advanced; two items built without an advance between them
    // would share it. Id 7 gives the texts "Title007" and "Content007".
    m_nId = pBank ? pBank->m_nNextId : -1;
    SetTitle(CString::Format("Title%03u", static_cast<unsigned>(m_nId)));
    SetContent(CString::Format("Content%03u", static_cast<unsigned>(m_nId)));
}

void CEntityInstance::SetTitle(const CString& text)
{
    WriteField(m_strTitle, text, CItemChanges::Title);
}

void CEntityInstance::SetContent(const CString& text)
{
    WriteField(m_strContent, text, CItemChanges::Content);
}

void CEntityInstance::CopyAttributes(const CEntity* pSource)
{
    CEntity::CopyAttributes(pSource);
    // A reference copy as source yields the title of its chain's instance. When a deleted item
    // replaces a copy of itself, that is its own title, so the title stays and the content becomes
    // the copy's.
    SetTitle(pSource->GetTitle());
    SetContent(pSource->GetContent());
}

CEntity* CEntityInstance::Duplicate() const
{
    CTreeNodeRootWithBank* pBank = m_pBank;
    // A copied reference is made for the source's target, so it names the original even when that
    // target lies in the same branch and gets a copy too.
    auto duplicateOne = [pBank](const CEntity* pSource) -> CEntity* {
        CEntity* pCopy;
        if (pSource->IsInstance())
            pCopy = pBank->NewInstance();
        else
            pCopy = pBank->NewReference(static_cast<const CEntityReference*>(pSource)->GetTarget());
        pCopy->CopyAttributes(pSource);
        return pCopy;
    };

    CEntity* pRoot = duplicateOne(this);
    // Depth-first over the source, one frame per level on the heap: ids are
    // handed out in pre-order of the copied subtree, as a recursive copy would.
    struct Frame
    {
        NodeId nNextSource; // next source child to copy
        CEntity* pDest;     // its copy's parent
        CEntity* pLast;     // the copy's last child so far
    };
    std::vector<Frame> stack{{m_nFirstChild, pRoot, nullptr}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        CEntity* pSource = pBank->LookupEntity(frame.nNextSource);
        if (!pSource) {
            stack.pop_back();
            continue;
        }
        // Moved on before any child frame is pushed, so the loop resumes at the next sibling when
        // that frame is popped.
        frame.nNextSource = pSource->m_nNext;
        CEntity* pCopy = duplicateOne(pSource);
        if (frame.pLast)
            pCopy->InsertAfter(frame.pLast);
        else
            pCopy->LinkAsFirstChild(frame.pDest);
        frame.pLast = pCopy;
        // The push may move the stack's storage and leave frame dangling, so frame must not be
        // used after this point.
        if (pSource->IsInstance() && pSource->m_nFirstChild != kNoNode)
            stack.push_back({pSource->m_nFirstChild, pCopy, nullptr});
    }
    return pRoot;
}

// ---- CEntityReference ------------------------------------------------------

CEntityReference::CEntityReference(CTreeNodeRootWithBank* pBank, CEntity* pTarget)
{
    m_pBank = pBank;
    m_nId = pBank ? pBank->m_nNextId : -1;
    if (pTarget) {
        SetTarget(pTarget->m_nId);
        // Selection, folding and content are taken from the target once; later changes to the
        // target's content do not reach this copy.
        SetSelected(pTarget->m_bSelected);
        SetExpanded(pTarget->IsInstanceExpanded() ? 1 : 0);
        SetContent(pTarget->GetContent());
    }
}

CEntity* CEntityReference::GetTarget() const
{
    return ResolveEntity(m_nTarget);
}

void CEntityReference::SetTarget(NodeId id)
{
    WriteField(m_nTarget, id, CItemChanges::Target);
}

void CEntityReference::SetContent(const CString& text)
{
    WriteField(m_strContent, text, CItemChanges::Content);
}

CEntityInstance* CEntityReference::FindChainInstance() const
{
    if (!m_pBank)
        return nullptr;
    // A chain without repeats cannot be longer than the number of items. With three items and two
    // copies naming each other, the loop ends after three steps.
    size_t nSteps = m_pBank->GetItemCount();
    const CEntity* pItem = this;
    while (nSteps-- > 0) {
        // The cast holds because the loop continues only from items that are not instances.
        pItem = static_cast<const CEntityReference*>(pItem)->GetTarget();
        if (!pItem)
            return nullptr;
        if (pItem->IsInstance())
            return static_cast<CEntityInstance*>(const_cast<CEntity*>(pItem));
    }
    return nullptr; // the chain returns to itself
}

bool CEntityReference::IsInstanceExpanded() const
{
    CEntity* pTarget = GetTarget();
    // Looks one step only: a target that is itself a reference copy counts as folded, although the
    // title follows the whole chain.
    return pTarget && pTarget->IsExpanded();
}

void CEntityReference::CopyAttributes(const CEntity* pSource)
{
    CEntity::CopyAttributes(pSource);
    // The title is left out on purpose of the data model: SetTitle here would rename the instance
    // that this copy shows.
    SetContent(pSource->GetContent());
}

CEntityInstance* CEntityReference::GetInstance()
{
    return FindChainInstance();
}

void CEntityReference::SetTitle(const CString& text)
{
    // The new title shows in every copy whose chain ends at this instance; without an instance the
    // text is dropped.
    if (CEntityInstance* pInstance = FindChainInstance())
        pInstance->SetTitle(text);
}

const CString& CEntityReference::GetTitle() const
{
    if (CEntityInstance* pInstance = FindChainInstance())
        return pInstance->GetTitle();
    return InvalidReferenceTitle();
}

CEntity* CEntityReference::Duplicate() const
{
    CEntityReference* pCopy = m_pBank->NewReference(GetTarget());
    // A new reference starts with its target's content, so this copy's own content has to be
    // written over it.
    pCopy->CopyAttributes(this);
    return pCopy;
}
