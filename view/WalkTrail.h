#pragma once

#include "model/NodeBank.h"

#include <cstdint>
#include <vector>

// In an outline whose items lie in memory out of visible order (made by edits
// all over it), a walk would wait on memory at every item. A walk over the
// whole outline mostly meets the items in the order the last such walk did,
// so the trail records that order, hands out the items from the record where
// the walks agree, and lets the walker ask for the records of the items some
// steps ahead while it works on the current one. An outline stored in tree
// order needs none of this, so a walk is recorded only after one that found
// the items scattered, and the records go once a walk finds them in order.
//
// NOTE: the recorded item pointers name items only while the bank's storage
// generation stays the same; Begin checks it, and a stale pointer is only
// ever prefetched, which never faults.
class CWalkTrail
{
public:
    struct CStep
    {
        NodeId nId;
        uint32_t nKey; // the walker's table key of the item
        CEntity* pItem;
    };

    // Starts recording a walk over the whole outline of the bank.
    void Begin(const CTreeNodeRootWithBank& bank);
    // The item of an id that the walk visits next: from the last walk's
    // record, read in order, where that walk visited the same item at this
    // step; else from the bank's table indexed by id.
    CEntity* Meet(const CTreeNodeRootWithBank& bank, NodeId id) const;
    // Records the item the walk meets, asks ahead for the item and the bank
    // entry the walk will likely meet some steps on, and returns that step so
    // that the walker can ask for its own records too (null when none).
    const CStep* Step(CEntity* pItem, uint32_t nKey);
    // Whether the walk being recorded met so many items, and so many of them
    // out of their order in memory, that storing them in tree order would
    // pay.
    bool Scattered() const;

private:
    std::vector<CStep> m_last; // the items the last whole walk met, in order
    std::vector<CStep> m_now;
    bool m_bRecord = false; // the walk is recorded in m_now
    size_t m_nPos = 0;      // steps of the walk
    // Steps to an item stored before the last item of its kind met (by
    // serial): none when the items are stored in tree order.
    size_t m_nBackSteps = 0;
    uint32_t m_nLastOfKind[2] = {};
    uint64_t m_nStorage = 0;   // the bank's storage generation of m_now
    bool m_bLastAlive = false; // m_last was recorded in this generation
};
