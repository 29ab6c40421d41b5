#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Names one node within one bank: 0 is no node, -1 the bank itself.
using NodeId = int32_t;
constexpr NodeId kNoNode = 0;
constexpr NodeId kBankId = -1;

class CTreeNode;
class CTreeNodeRootWithBank;
using CNodeList = std::vector<CTreeNode*>;

// A field of an item that reads like its value but is written only through
// the item's setters, which tell the bank what was written: an undo snapshot
// copies only what the bank was told of, so a write it missed would be lost
// from undo.
template <class T>
class CItemField
{
public:
    CItemField() = default;
    CItemField(const T& value) : m_value(value) {}
    CItemField(const CItemField&) = default;
    CItemField(CItemField&&) = default;

    operator const T&() const { return m_value; }
    const T& Get() const { return m_value; }

private:
    friend class CTreeNodeRoot;
    CItemField& operator=(const CItemField&) = default;
    CItemField& operator=(CItemField&&) = default;

    T m_value{};
};

// Anything that can have children: an item or the bank. Nodes never point at
// each other; every link is an id resolved through the bank, so a copy of the
// bank is a complete copy of the tree.
class CTreeNodeRoot
{
public:
    virtual ~CTreeNodeRoot() = default;

    CTreeNodeRootWithBank* m_pBank = nullptr;
    NodeId m_nId = kNoNode;
    CItemField<NodeId> m_nFirstChild = kNoNode;

    void SetFirstChild(NodeId id);

protected:
    CTreeNodeRoot() = default;
    CTreeNodeRoot(const CTreeNodeRoot&) = default;
    CTreeNodeRoot& operator=(const CTreeNodeRoot&) = default;

    // The one way to write a field: the bank learns what was written to
    // which item (nWhat is a combination of CItemChanges::What).
    template <class T>
    void WriteField(CItemField<T>& field, T value, unsigned nWhat)
    {
        // A write of the value already there changes nothing: noting it would
        // make every snapshot copy what a deselect-all merely touched.
        if (field.m_value == value)
            return;
        field.m_value = std::move(value);
        NoteWrite(nWhat);
    }
    void NoteWrite(unsigned nWhat);
};

// A node with siblings. The back link names the previous sibling, or the
// parent for a first child (-1 for the first top-level item), 0 when unlinked.
// NOTE: every walk here is a loop; none recurses with the depth or the width
// of the tree.
class CTreeNode : public CTreeNodeRoot
{
public:
    CItemField<NodeId> m_nBack = kNoNode;
    CItemField<NodeId> m_nNext = kNoNode;

    void SetBack(NodeId id);
    void SetNext(NodeId id);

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

    // The item an id names, or null for 0, -1 and ids not in the bank.
    CTreeNode* Resolve(NodeId id) const;
    // Lookup that also accepts -1 (the bank).
    CTreeNodeRoot* LookupAny(NodeId id) const;
};
