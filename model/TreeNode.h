#pragma once

#include <cstdint>
#include <vector>

// Names one node within one bank: 0 is no node, -1 the bank itself.
using NodeId = int32_t;
constexpr NodeId kNoNode = 0;
constexpr NodeId kBankId = -1;

class CTreeNode;
class CTreeNodeRootWithBank;
using CNodeList = std::vector<CTreeNode*>;

// Anything that can have children: an item or the bank. Nodes never point at
// each other; every link is an id resolved through the bank, so a copy of the
// bank is a complete copy of the tree.
class CTreeNodeRoot
{
public:
    virtual ~CTreeNodeRoot() = default;

    CTreeNodeRootWithBank* m_pBank = nullptr;
    NodeId m_nId = kNoNode;
    NodeId m_nFirstChild = kNoNode;

protected:
    CTreeNodeRoot() = default;
    CTreeNodeRoot(const CTreeNodeRoot&) = default;
    CTreeNodeRoot& operator=(const CTreeNodeRoot&) = default;
};

// A node with siblings. The back link names the previous sibling, or the
// parent for a first child (-1 for the first top-level item), 0 when unlinked.
// NOTE: every walk here is a loop; none recurses with the depth or the width
// of the tree.
class CTreeNode : public CTreeNodeRoot
{
public:
    NodeId m_nBack = kNoNode;
    NodeId m_nNext = kNoNode;

    CTreeNode* GetPrevSibling() const;
    CTreeNode* GetParent() const;
    CTreeNode* GetLastSibling();
    CTreeNode* GetAncestorPrevSibling() const;
    CTreeNode* GetAncestorNextSibling() const;
    int GetDepth() const;
    void GetIndexPath(std::vector<int>& list) const;
    void GetSubtreeList(CNodeList& list);
    void GetChainList(CNodeList& list);
    void GetChildList(CNodeList& list) const;

    // The linking operations move the chain from this node to its last
    // sibling; callers pass an unlinked node, so the chain is the node alone.
    void Unlink();
    void InsertAfter(CTreeNode* pAnchor);
    void InsertBefore(CTreeNode* pAnchor);
    void LinkAsFirstChild(CTreeNodeRoot* pParent);
    void LinkAsLastChild(CTreeNodeRoot* pParent);

protected:
    CTreeNode() = default;
    CTreeNode(const CTreeNode&) = default;
    CTreeNode& operator=(const CTreeNode&) = default;

    // The item an id names, or null for 0, -1 and ids not in the bank.
    CTreeNode* Resolve(NodeId id) const;
    // Lookup that also accepts -1 (the bank).
    CTreeNodeRoot* LookupAny(NodeId id) const;
};
