/*
 * Walks and relinks a tree whose nodes name each other by id, with the bank turning each id into a
 * node. A node has one back link for two uses, so the walks tell a previous sibling from a parent
 * by looking at which forward link of the back node names the node they came from. That works only
 * while forward and back links agree, so the linking operations write both sides, through setters
 * that note each changed link with the bank.
 */
#include "model/TreeNode.h"

#include "model/ItemChanges.h"
#include "model/NodeBank.h"

#include <algorithm>

void CTreeNodeRoot::NoteWrite(unsigned nWhat)
{
    // The bank's own first-child link is kept with every snapshot whole; an
    // item not yet stored in a bank is noted when the bank adopts it.
    if (m_nId > 0 && m_pBank)
        m_pBank->NoteItemWrite(m_nId, nWhat);
}

void CTreeNodeRoot::SetFirstChild(NodeId id)
{
    WriteField(m_nFirstChild, id, CItemChanges::Links);
}

void CTreeNode::SetBack(NodeId id)
{
    WriteField(m_nBack, id, CItemChanges::Links);
}

void CTreeNode::SetNext(NodeId id)
{
    WriteField(m_nNext, id, CItemChanges::Links);
}

CTreeNode* CTreeNode::Resolve(NodeId id) const
{
    return m_pBank ? m_pBank->LookupEntity(id) : nullptr;
}

CTreeNodeRoot* CTreeNode::LookupAny(NodeId id) const
{
    return m_pBank ? m_pBank->Lookup(id) : nullptr;
}

CTreeNode* CTreeNode::GetPrevSibling() const
{
    CTreeNode* pBack = Resolve(m_nBack);
    // A first child's back link names its parent, whose next link names some other node or none,
    // so the test fails and null comes back.
    return pBack && pBack->m_nNext == m_nId ? pBack : nullptr;
}

CTreeNode* CTreeNode::GetParent() const
{
    const CTreeNode* pNode = this;
    // Steps back over the earlier siblings until a node's first child is the one just left, so the
    // cost grows with the position among the siblings. For a top-level item the back links end at
    // the bank, which Resolve turns into null.
    for (;;) {
        CTreeNode* pBack = Resolve(pNode->m_nBack);
        if (!pBack)
            return nullptr;
        if (pBack->m_nFirstChild == pNode->m_nId)
            return pBack;
        pNode = pBack;
    }
}

CTreeNode* CTreeNode::GetLastSibling()
{
    CTreeNode* pNode = this;
    while (CTreeNode* pNext = Resolve(pNode->m_nNext))
        pNode = pNext;
    return pNode;
}

CTreeNode* CTreeNode::GetAncestorPrevSibling() const
{
    for (CTreeNode* pParent = GetParent(); pParent; pParent = pParent->GetParent()) {
        if (CTreeNode* pPrev = pParent->GetPrevSibling())
            return pPrev;
    }
    return nullptr;
}

CTreeNode* CTreeNode::GetAncestorNextSibling() const
{
    // This node's own next sibling is not looked at; callers that want it first must check it
    // themselves.
    for (CTreeNode* pParent = GetParent(); pParent; pParent = pParent->GetParent()) {
        if (CTreeNode* pNext = Resolve(pParent->m_nNext))
            return pNext;
    }
    return nullptr;
}

int CTreeNode::GetDepth() const
{
    // A top-level item has depth 0, since the bank does not count as a parent here.
    int nDepth = 0;
    for (CTreeNode* pParent = GetParent(); pParent; pParent = pParent->GetParent())
        ++nDepth;
    return nDepth;
}

void CTreeNode::GetIndexPath(std::vector<int>& list) const
{
    // Counted from this node upward, then turned around: top level first.
    list.clear();
    const CTreeNode* pNode = this;
    // Each round counts the siblings before one node, then climbs from the first of them. The
    // third child of the second top-level item gives 2, then 1, which turned around is {1, 1 + 1},
    // that is {1, 2}.
    while (pNode) {
        int nIndex = 0;
        const CTreeNode* pFirst = pNode;
        while (CTreeNode* pPrev = pFirst->GetPrevSibling()) {
            ++nIndex;
            pFirst = pPrev;
        }
        list.push_back(nIndex);
        CTreeNode* pBack = Resolve(pFirst->m_nBack);
        pNode = pBack && pBack->m_nFirstChild == pFirst->m_nId ? pBack : nullptr;
    }
    std::reverse(list.begin(), list.end());
}

namespace {

// Pre-order of the chain starting at pStart; the stack holds the next
// siblings still to visit, so its size follows the depth, on the heap.
void AppendChainPreOrder(CTreeNodeRootWithBank* pBank, CTreeNode* pStart, CNodeList& list)
{
    std::vector<CTreeNode*> stack;
    if (pStart)
        stack.push_back(pStart);
    while (!stack.empty()) {
        CTreeNode* pNode = stack.back();
        stack.pop_back();
        list.push_back(pNode);
        // The sibling goes on the stack before the child so that the child comes off first: for
        // node 1 with child 2 and next sibling 3 the order is 1, 2, 3.
        if (CTreeNode* pNext = pBank->LookupEntity(pNode->m_nNext))
            stack.push_back(pNext);
        if (CTreeNode* pChild = pBank->LookupEntity(pNode->m_nFirstChild))
            stack.push_back(pChild);
    }
}

} // namespace

void CTreeNode::GetSubtreeList(CNodeList& list)
{
    // Added by hand, because a chain walk started here would take in this node's later siblings
    // too.
    list.push_back(this);
    if (m_pBank)
        AppendChainPreOrder(m_pBank, Resolve(m_nFirstChild), list);
}

void CTreeNode::GetChainList(CNodeList& list)
{
    if (m_pBank)
        AppendChainPreOrder(m_pBank, this, list);
    else
        list.push_back(this);
}

void CTreeNode::GetChildList(CNodeList& list) const
{
    for (CTreeNode* pChild = Resolve(m_nFirstChild); pChild; pChild = Resolve(pChild->m_nNext))
        list.push_back(pChild);
}

void CTreeNode::Unlink()
{
    // Neighbours are joined first, while this node's links still name them. Taking 2 out of 1, 2,
    // 3 sets 1's next to 3 and 3's back to 1; if 2 was the first child, the parent takes both
    // places of 1.
    CTreeNode* pNext = Resolve(m_nNext);
    if (CTreeNode* pPrev = GetPrevSibling()) {
        pPrev->SetNext(pNext ? pNext->m_nId : kNoNode);
    } else if (CTreeNodeRoot* pParent = LookupAny(m_nBack)) {
        pParent->SetFirstChild(pNext ? pNext->m_nId : kNoNode);
    }
    if (pNext) {
        CTreeNodeRoot* pBack = LookupAny(m_nBack);
        pNext->SetBack(pBack ? pBack->m_nId : kNoNode);
    }
    SetNext(kNoNode);
    SetBack(kNoNode);
}

void CTreeNode::InsertAfter(CTreeNode* pAnchor)
{
    if (!pAnchor) {
        SetBack(kNoNode);
        return;
    }
    // The end of the chain and the anchor's old next sibling are found before any link changes.
    // Putting 2 after 1 in 1, 4 gives 1, 2, 4.
    CTreeNode* pLast = GetLastSibling();
    CTreeNode* pNext = Resolve(pAnchor->m_nNext);
    if (pNext)
        pNext->SetBack(pLast->m_nId);
    pLast->SetNext(pNext ? pNext->m_nId : kNoNode);
    pAnchor->SetNext(m_nId);
    SetBack(pAnchor->m_nId);
}

void CTreeNode::InsertBefore(CTreeNode* pAnchor)
{
    CTreeNode* pLast = GetLastSibling();
    if (!pAnchor) {
        pLast->SetNext(kNoNode);
        return;
    }
    // The anchor's back node, sibling or parent, becomes this node's back node as it is; it must
    // be read before the anchor's back link is overwritten.
    CTreeNodeRoot* pAnchorBack = LookupAny(pAnchor->m_nBack);
    if (CTreeNode* pPrev = pAnchor->GetPrevSibling())
        pPrev->SetNext(m_nId);
    else if (pAnchorBack)
        pAnchorBack->SetFirstChild(m_nId);
    SetBack(pAnchorBack ? pAnchorBack->m_nId : kNoNode);
    pAnchor->SetBack(pLast->m_nId);
    pLast->SetNext(pAnchor->m_nId);
}

void CTreeNode::LinkAsFirstChild(CTreeNodeRoot* pParent)
{
    if (!pParent) {
        SetBack(kNoNode);
        return;
    }
    CTreeNode* pLast = GetLastSibling();
    CTreeNode* pFirst = Resolve(pParent->m_nFirstChild);
    if (pFirst)
        pFirst->SetBack(pLast->m_nId);
    pLast->SetNext(pFirst ? pFirst->m_nId : kNoNode);
    pParent->SetFirstChild(m_nId);
    SetBack(pParent->m_nId);
}

void CTreeNode::LinkAsLastChild(CTreeNodeRoot* pParent)
{
    // Nothing is written without a parent, whereas LinkAsFirstChild then clears the back link.
    if (!pParent)
        return;
    if (CTreeNode* pFirst = Resolve(pParent->m_nFirstChild))
        InsertAfter(pFirst->GetLastSibling());
    else
        LinkAsFirstChild(pParent);
}
