/*
 * Deletes one branch from a small outline and checks which of its items survive because a copy
 * outside the branch still shows them. Each outline is built from text into a bank, the branch is
 * deleted, and the remaining tree is dumped in the same notation and compared, after which the
 * bank's invariants are checked.
 */
#include "TestOutline.h"

#include "model/BankInvariants.h"
#include "model/BranchDeletion.h"

#include <gtest/gtest.h>

namespace {

struct DeletionCase
{
    const char* pszName;
    // One item per line, one leading space per level; "@X" is a copy of X, a trailing "s" marks a
    // selected item and "-" a folded one.
    const char* pszOutline;
    const char* pszDeleted; // the title of the branch deleted
    const char* pszExpected;
};

class BranchDeletion : public testing::TestWithParam<DeletionCase>
{
};

TEST_P(BranchDeletion, RescuesWhatACopyStillShows)
{
    const DeletionCase& c = GetParam();
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, c.pszOutline);
    // Both maps are counted together before the deletion, because the copy whose place an item
    // takes must stay in the bank as well.
    const size_t nItems = bank.m_mapInstances.size() + bank.m_mapReferences.size();
    CEntity* pDeleted = FindItem(bank, c.pszDeleted);
    ASSERT_NE(pDeleted, nullptr);

    CBranchDeletion(bank).Delete(pDeleted);

    EXPECT_EQ(DumpOutline(bank), c.pszExpected);
    EXPECT_EQ(bank.m_mapInstances.size() + bank.m_mapReferences.size(), nItems)
        << "deleted items stay in the bank for undo";
    EXPECT_EQ(CheckBankInvariants(bank), "");
}

// In the last case the copy @A gives its place to A, which brings X along, so @X stays a copy: X
// must not be pulled out of A to replace it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BranchDeletion,
    testing::Values(
        DeletionCase{"NoCopyTheBranchLeaves", "A\n A1\nB\n", "A", "B\n"},
        DeletionCase{"TheFirstCopyInDocumentOrderTakesIt", "X\n X1\nY\n @X\nZ\n @X\n", "X", "Y\n X\n  X1\nZ\n @X\n"},
        DeletionCase{"TheCopysSelectionPassesToTheItem", "X\n X1\nY\n @X s\n", "X", "Y\n X s\n  X1\n"},
        DeletionCase{"ACopyInsideAFoldedBranchCounts", "X\nY -\n @X\n", "X", "Y -\n X\n"},
        DeletionCase{"AChildIsRescuedItsSiblingsLeave", "A\n A1\n A2\n  A21\nY\n @A2\n", "A", "Y\n A2\n  A21\n"},
        DeletionCase{"ACopyInsideTheDeletedBranchDoesNotCount", "A\n X\n @X\nB\n", "A", "B\n"},
        DeletionCase{"ARescuedParentKeepsItsChildren", "A\n X\n  X1\n  X2\nY\n @A\n @X\n", "A",
                     "Y\n A\n  X\n   X1\n   X2\n @X\n"}),
    [](const testing::TestParamInfo<DeletionCase>& info) { return info.param.pszName; });

// An item rescued first brings a copy of an item deleted after it into the
// tree: that one is then rescued into the copy's place.
TEST(BranchDeletionOrder, ARescuedBranchCanShowTheNextDeletedItem)
{
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, "P\n A\n B\n  B1\nQ\n @A\n");
    CEntity* pB = FindItem(bank, "B");
    // This copy of B starts inside the branch to be deleted, so it counts only once A has moved
    // under Q.
    bank.NewReference(pB)->LinkAsFirstChild(FindItem(bank, "A"));

    CBranchDeletion(bank).Delete(FindItem(bank, "P"));

    EXPECT_EQ(DumpOutline(bank), "Q\n A\n  B\n   B1\n");
    EXPECT_EQ(CheckBankInvariants(bank), "");
}

// No recursion down the branch: a chain far deeper than the stack allows
// frames for, whose deepest item a copy shows.
TEST(BranchDeletionOrder, ADeepChainLeavesAndItsDeepestItemIsRescued)
{
    constexpr int kDepth = 300000;
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, "Top\nKeep\n");
    CEntity* pParent = FindItem(bank, "Top");
    for (int i = 0; i < kDepth; ++i) {
        CEntity* pChild = bank.NewInstance();
        pChild->LinkAsFirstChild(pParent);
        pParent = pChild;
    }
    pParent->SetTitle("Deepest");
    // This copy is all that shows an item of the chain from outside, so Top and everything else
    // below it leave.
    bank.NewReference(pParent)->LinkAsFirstChild(FindItem(bank, "Keep"));

    CBranchDeletion(bank).Delete(FindItem(bank, "Top"));

    EXPECT_EQ(DumpOutline(bank), "Keep\n Deepest s\n") << "selected as the new copy was";
}

} // namespace
