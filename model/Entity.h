#pragma once

#include "model/CString.h"
#include "model/TreeNode.h"

class CEntity;
class CEntityInstance;
using CEntityList = std::vector<CEntity*>;

// The title every reference copy shows whose target is not in the bank.
const CString& InvalidReferenceTitle();

// An item of the outline: a node with a selection state, a folding flag, a
// title and a content. Items live by value in the bank and are made only by
// its NewInstance and NewReference.
class CEntity : public CTreeNode
{
public:
    ~CEntity() override = default;

    // 0 not selected, 1 selected, 2 or 3 while the title or the content is
    // open in the in-place editor; every nonzero value counts as selected.
    // A byte, so that with the flag below it fills the space before the
    // serial and an item takes 56 bytes rather than 64.
    CItemField<uint8_t> m_bSelected = 1;
    CItemField<char> m_bExpanded = 1;
    // The item's place in the bank's storage: tree order after the bank's
    // StoreInTreeOrder, creation order for the items made since. Unique in
    // the bank, below GetSerialCount(); set by the bank. Tables of the items
    // indexed by it lie in memory the way the items do.
    uint32_t m_nSerial = 0;

    void SetSelected(int nSelected);
    void SetExpanded(char bExpanded);

    virtual bool IsExpanded() const { return m_bExpanded != 0; }
    virtual bool IsInstanceExpanded() const { return IsExpanded(); }
    virtual void CopyAttributes(const CEntity* pSource);
    virtual CEntityInstance* GetInstance() { return nullptr; }
    virtual void SetTitle(const CString& text) = 0;
    virtual const CString& GetTitle() const = 0;
    virtual void SetContent(const CString& text) = 0;
    virtual const CString& GetContent() const = 0;
    // A new unlinked copy; an instance brings its whole subtree along.
    virtual CEntity* Duplicate() const = 0;
    virtual bool IsInstance() const = 0;

    // Visible order: the pre-order that skips the children of folded items.
    CEntity* GetFirstVisibleChild() const;
    CEntity* GetParentEntity() const;
    CEntity* GetNextSibling() const;
    CEntity* GetPrevSiblingEntity() const;
    CEntity* GetFirstSibling();
    CEntity* GetPrevSiblingUpward() const;
    CEntity* GetNextSiblingUpward() const;
    CEntity* GetLastVisibleDescendant(int nLevels);
    CEntity* GetNextVisible() const;
    CEntity* GetPrevVisible();
    // A command that only looks for something in the visible order walks it
    // with CPreOrderWalk instead: a list of a whole large outline costs more
    // to allocate than to fill.
    void GetVisibleSubtreeList(CEntityList& list);
    void GetVisibleChainList(CEntityList& list, const CEntity* pStop);
    void InsertVisiblyAfter(CEntity* pAnchor);

protected:
    CEntity() = default;
    CEntity(const CEntity&) = default;

    CEntity* ResolveEntity(NodeId id) const;
};

// Steps through an item and its following siblings up to pStop (null: to the
// last), each with its subtree, in pre-order: the visible order, or every
// linked item with Scope::Whole. It holds only the siblings still to come of
// the levels above the current item, so it allocates nothing per item.
class CPreOrderWalk
{
public:
    enum class Scope { Visible, Whole };

    CPreOrderWalk(CEntity* pFirst, const CEntity* pStop, Scope scope = Scope::Visible)
        : m_pTop(pFirst == pStop ? nullptr : pFirst), m_pStop(pStop), m_scope(scope)
    {
    }
    // The subtree of pRoot alone.
    static CPreOrderWalk Subtree(CEntity* pRoot, Scope scope = Scope::Visible);

    // The next item, or null when the walk is over.
    CEntity* Next();

private:
    CEntity* FirstChild(const CEntity* pItem) const;

    CEntity* m_pTop; // the item of the starting chain whose subtree is walked
    const CEntity* m_pStop;
    Scope m_scope;
    bool m_bStarted = false;
    std::vector<CEntity*> m_pending; // items to visit, the next one last
};

class CEntityInstance : public CEntity
{
public:
    // With a bank the item takes the bank's next id and the default texts.
    explicit CEntityInstance(CTreeNodeRootWithBank* pBank);
    // An item without the default texts, filled in by the caller (restoring
    // a snapshot formats no texts).
    struct BlankTag {};
    explicit CEntityInstance(BlankTag) {}

    CItemField<CString> m_strTitle;
    CItemField<CString> m_strContent;

    void CopyAttributes(const CEntity* pSource) override;
    CEntityInstance* GetInstance() override { return this; }
    void SetTitle(const CString& text) override;
    const CString& GetTitle() const override { return m_strTitle; }
    void SetContent(const CString& text) override;
    const CString& GetContent() const override { return m_strContent; }
    CEntity* Duplicate() const override;
    bool IsInstance() const override { return true; }
};

// Shows and edits its target's title; keeps a content of its own.
// NOTE: targets normally name instances, but files can make a chain of
// reference copies, or a cycle. Chains are followed for at most as many steps
// as the bank has items; a cycle then counts as a missing target.
class CEntityReference : public CEntity
{
public:
    CEntityReference(CTreeNodeRootWithBank* pBank, CEntity* pTarget);

    CItemField<NodeId> m_nTarget = kNoNode;
    CItemField<CString> m_strContent;

    CEntity* GetTarget() const;
    void SetTarget(NodeId id);

    bool IsExpanded() const override { return false; }
    bool IsInstanceExpanded() const override;
    void CopyAttributes(const CEntity* pSource) override;
    CEntityInstance* GetInstance() override;
    void SetTitle(const CString& text) override;
    const CString& GetTitle() const override;
    void SetContent(const CString& text) override;
    const CString& GetContent() const override { return m_strContent; }
    CEntity* Duplicate() const override;
    bool IsInstance() const override { return false; }

private:
    // The instance at the end of the chain of targets, or null.
    CEntityInstance* FindChainInstance() const;
};
