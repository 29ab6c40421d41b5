#pragma once

#include "model/NodeBank.h"

#include <unordered_set>

// Deleting branches from an outline whose items reference copies may show.
// A deleted item that a copy left in the tree still shows is not lost: it
// takes the place of its first such copy, bringing its own branch along.
// Items that leave stay in the bank, unlinked, as undo expects.
class CBranchDeletion
{
public:
    // Gathers once the ids that the bank's reference copies name, for every
    // branch deleted through this object: no deletion makes or retargets a
    // copy.
    explicit CBranchDeletion(CTreeNodeRootWithBank& bank);

    // Takes pItem's branch out of the tree; each item of it that a copy in
    // the tree shows moves into that copy's place instead.
    void Delete(CEntity* pItem);

private:
    CTreeNodeRootWithBank& m_bank;
    std::unordered_set<NodeId> m_referenced;
};
