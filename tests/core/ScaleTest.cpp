/*
 * Builds two extreme outlines, one flat and one a single chain, and runs the item walks over them.
 * Both start from the item OnNewDocument supplies and keep a pointer to the newest item, so the
 * next one is linked without a search. Each test then changes the structure, by undo or by
 * duplication, and checks the bank's invariants last.
 */
#include "model/BankInvariants.h"
#include "model/VantorelDoc.h"

#include <gtest/gtest.h>

namespace {

// Walks whose depth follows the number of items or levels must not use the
// call stack: a wide and a deep outline exercise every one of them.

TEST(Scale, MillionTopLevelItems)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    CEntity* pLast = doc.GetFirstItem();
    // Starts at 1 because the first item already exists.
    for (int i = 1; i < 1000000; ++i) {
        CEntity* pItem = doc.m_bank.NewInstance();
        pItem->InsertAfter(pLast);
        pLast = pItem;
    }
    CEntityList visible;
    doc.GetFirstItem()->GetVisibleChainList(visible, nullptr);
    EXPECT_EQ(visible.size(), 1000000u);
    EXPECT_EQ(doc.GetFirstItem()->GetLastSibling(), pLast);
    std::vector<int> path;
    pLast->GetIndexPath(path);
    // Indexes count from zero, and a top-level item has just one.
    EXPECT_EQ(path, std::vector<int>{999999});
    EXPECT_EQ(pLast->GetParent(), nullptr);
    EXPECT_EQ(pLast->GetPrevVisible()->m_nId, pLast->m_nId - 1);

    doc.PushUndoSnapshot();
    pLast->Unlink();
    doc.Undo();
    // Compared by id, so Undo need not bring back the same object.
    EXPECT_EQ(doc.GetFirstItem()->GetLastSibling()->m_nId, 1000000);
    EXPECT_EQ(CheckBankInvariants(doc.m_bank), "");
}

TEST(Scale, ChainTwoHundredThousandLevelsDeep)
{
    constexpr int kDepth = 200000;
    CVantorelDoc doc;
    doc.OnNewDocument();
    CEntity* pDeepest = doc.GetFirstItem();
    for (int i = 1; i < kDepth; ++i) {
        CEntity* pItem = doc.m_bank.NewInstance();
        pItem->LinkAsFirstChild(pDeepest);
        pDeepest = pItem;
    }
    EXPECT_EQ(pDeepest->GetDepth(), kDepth - 1);
    std::vector<int> path;
    pDeepest->GetIndexPath(path);
    EXPECT_EQ(path.size(), static_cast<size_t>(kDepth));
    EXPECT_EQ(doc.GetFirstItem()->GetLastVisibleDescendant(-1), pDeepest);
    // No item has a sibling, so the search climbs all 200000 levels before giving up.
    EXPECT_EQ(pDeepest->GetNextSiblingUpward(), nullptr);
    EXPECT_EQ(pDeepest->GetAncestorPrevSibling(), nullptr);

    CNodeList subtree;
    doc.GetFirstItem()->GetSubtreeList(subtree);
    EXPECT_EQ(subtree.size(), static_cast<size_t>(kDepth));

    CEntity* pCopy = doc.GetFirstItem()->Duplicate();
    pCopy->InsertAfter(doc.GetFirstItem());
    CEntityList visible;
    doc.GetFirstItem()->GetVisibleChainList(visible, nullptr);
    // The copy is the first item's next sibling: 200000 levels down, then 200000 more, gives
    // 400000.
    EXPECT_EQ(visible.size(), 2u * kDepth);
    EXPECT_EQ(CheckBankInvariants(doc.m_bank), "");
}

} // namespace
