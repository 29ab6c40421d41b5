#include "model/BranchDeletion.h"

#include <unordered_map>
#include <vector>

namespace {

// The first reference copy of each deleted item in the tree, in document
// order, found by one walk of the tree for the whole branch. A deleted item
// that moves into its copy's place brings its branch into the tree; when that
// branch holds copies of items still to be deleted, they may come first now,
// and the next question walks the tree again.
class CFirstReferences
{
public:
    CFirstReferences(const CTreeNodeRootWithBank& bank, CEntity* pBranch, const std::unordered_set<NodeId>& referenced)
        : m_bank(bank)
    {
        CPreOrderWalk walk = CPreOrderWalk::Subtree(pBranch, CPreOrderWalk::Scope::Whole);
        while (CEntity* pItem = walk.Next()) {
            if (referenced.count(pItem->m_nId) != 0)
                m_wanted.insert(pItem->m_nId);
        }
    }

    CEntityReference* Find(const CEntity* pDeleted)
    {
        if (m_wanted.count(pDeleted->m_nId) == 0)
            return nullptr;
        if (!m_bWalked)
            Walk();
        auto it = m_first.find(pDeleted->m_nId);
        return it == m_first.end() ? nullptr : it->second;
    }

    // pMoved now stands in the tree with its branch.
    void Moved(CEntity* pMoved)
    {
        if (!m_bWalked)
            return;
        CPreOrderWalk walk = CPreOrderWalk::Subtree(pMoved, CPreOrderWalk::Scope::Whole);
        while (CEntity* pItem = walk.Next()) {
            if (!pItem->IsInstance() && m_wanted.count(static_cast<CEntityReference*>(pItem)->m_nTarget) != 0) {
                m_bWalked = false;
                return;
            }
        }
    }

private:
    void Walk()
    {
        m_first.clear();
        CPreOrderWalk walk(m_bank.LookupEntity(m_bank.m_nFirstChild), nullptr, CPreOrderWalk::Scope::Whole);
        while (m_first.size() < m_wanted.size()) {
            CEntity* pItem = walk.Next();
            if (!pItem)
                break;
            if (pItem->IsInstance())
                continue;
            auto* pRef = static_cast<CEntityReference*>(pItem);
            if (m_wanted.count(pRef->m_nTarget) != 0)
                m_first.emplace(pRef->m_nTarget, pRef);
        }
        m_bWalked = true;
    }

    const CTreeNodeRootWithBank& m_bank;
    std::unordered_set<NodeId> m_wanted; // deleted items that a copy names
    std::unordered_map<NodeId, CEntityReference*> m_first;
    bool m_bWalked = false;
};

} // namespace

CBranchDeletion::CBranchDeletion(CTreeNodeRootWithBank& bank) : m_bank(bank)
{
    for (const CEntityReference& ref : m_bank.m_mapReferences)
        if (ref.m_nTarget > 0)
            m_referenced.insert(ref.m_nTarget);
}

void CBranchDeletion::Delete(CEntity* pItem)
{
    // Each item of the deleted branch, in pre-order, either takes the place of
    // its first reference copy left in the tree (bringing its branch along) or
    // leaves the tree, its children then handled the same way. A stack on the
    // heap keeps that order without recursing down the branch.
    pItem->Unlink();
    CFirstReferences firstReferences(m_bank, pItem, m_referenced);
    std::vector<CEntity*> pending{pItem};
    while (!pending.empty()) {
        CEntity* pDeleted = pending.back();
        pending.pop_back();
        pDeleted->Unlink();

        if (CEntityReference* pFirstRef = firstReferences.Find(pDeleted)) {
            pDeleted->CopyAttributes(pFirstRef);
            pDeleted->InsertAfter(pFirstRef);
            pFirstRef->Unlink();
            firstReferences.Moved(pDeleted);
            continue;
        }
        CNodeList children;
        pDeleted->GetChildList(children);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(static_cast<CEntity*>(*it));
    }
}
