// The trail of a walk over the whole outline, walked as the layout walks it:
// it must always hand out the right items, read ahead only from a record of
// a scattered outline, and keep no record where the items stand in order.
#include "model/VantorelDoc.h"
#include "view/WalkTrail.h"

#include "../gui/ScatteredOutline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CWalkResult
{
    size_t nItems = 0;
    size_t nReadAhead = 0; // steps that named an item ahead from a record
    bool bScattered = false;
};

// Visible pre-order with a stack of the next ids, as the layout walks.
CWalkResult Walk(CWalkTrail& trail, const CTreeNodeRootWithBank& bank)
{
    CWalkResult r;
    std::vector<NodeId> stack{bank.m_nFirstChild};
    trail.Begin(bank);
    while (!stack.empty()) {
        const NodeId id = stack.back();
        CEntity* pItem = id != kNoNode ? trail.Meet(bank, id) : nullptr;
        if (!pItem) {
            stack.pop_back();
            continue;
        }
        EXPECT_EQ(pItem, bank.LookupEntity(id)) << "step " << r.nItems;
        stack.back() = pItem->m_nNext;
        if (trail.Step(pItem, pItem->m_nSerial + 1))
            ++r.nReadAhead;
        ++r.nItems;
        if (pItem->IsExpanded())
            stack.push_back(pItem->m_nFirstChild);
    }
    r.bScattered = trail.Scattered();
    return r;
}

TEST(WalkTrail, ReadsAheadOnlyFromTheRecordOfAScatteredOutline)
{
    CVantorelDoc doc;
    BuildScatteredOutline(doc, 70000);
    CWalkTrail trail;
    const CWalkResult first = Walk(trail, doc.m_bank);
    EXPECT_EQ(first.nItems, 70000u);
    EXPECT_TRUE(first.bScattered);
    EXPECT_EQ(first.nReadAhead, 0u) << "no walk came before";
    // The first walk found the items scattered: the second records itself,
    // and the third reads ahead from that record nearly all the way.
    EXPECT_EQ(Walk(trail, doc.m_bank).nReadAhead, 0u);
    EXPECT_GT(Walk(trail, doc.m_bank).nReadAhead, 69000u);
    EXPECT_GT(Walk(trail, doc.m_bank).nReadAhead, 69000u);

    // Stored in tree order: the first walk after may still read ahead from
    // the old record (its dead pointers are only ever prefetched) and finds
    // the items in order, so the walks after it keep no record.
    ASSERT_EQ(doc.m_bank.StoreInTreeOrder(), CTreeNodeRootWithBank::StoreOrder::Moved);
    const CWalkResult tidied = Walk(trail, doc.m_bank);
    EXPECT_EQ(tidied.nItems, 70000u);
    EXPECT_FALSE(tidied.bScattered);
    for (int i = 0; i < 3; ++i) {
        const CWalkResult r = Walk(trail, doc.m_bank);
        EXPECT_EQ(r.nItems, 70000u);
        EXPECT_EQ(r.nReadAhead, 0u) << i;
    }
}

TEST(WalkTrail, ASmallOutlineIsNeverRecorded)
{
    // Its records stay in the processor's caches, scattered or not.
    CVantorelDoc doc;
    BuildScatteredOutline(doc, 5000);
    CWalkTrail trail;
    for (int i = 0; i < 3; ++i) {
        const CWalkResult r = Walk(trail, doc.m_bank);
        EXPECT_EQ(r.nItems, 5000u);
        EXPECT_FALSE(r.bScattered);
        EXPECT_EQ(r.nReadAhead, 0u) << i;
    }
}

} // namespace
