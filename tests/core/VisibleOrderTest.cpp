/*
 * Checks the order in which an outline's items are seen and walked, and where an insertion lands
 * in that order. The fixture builds one small outline, and its tests step from item to item or
 * gather a list, then compare what comes back with the expected item or a string of titles.
 * Folding an item takes its descendants out of the visible order but not out of a whole walk, and
 * a selected item under a folded one keeps its selection.
 */
#include "TestOutline.h"

#include "model/VantorelDoc.h"

#include <gtest/gtest.h>

namespace {

std::string Titles(const CEntityList& list)
{
    std::string out;
    for (CEntity* p : list)
        out += std::string(p->GetTitle().View()) + " ";
    return out;
}

class VisibleOrder : public testing::Test
{
protected:
    // Ids follow the lines of the outline, so the copy @A is item 6. It shows the title A as well,
    // and looking up A finds the first item, not the copy.
    void SetUp() override { BuildOutline(bank, "A\n A1\n A2\n  A2a\nB\n @A\n  R1\n"); }
    CEntity* I(const char* t) { return FindItem(bank, t); }
    std::string All()
    {
        CEntityList list;
        bank.LookupEntity(bank.m_nFirstChild)->GetVisibleChainList(list, nullptr);
        return Titles(list);
    }
    CTreeNodeRootWithBank bank;
};

TEST_F(VisibleOrder, FollowsExpandedFlagsAndHidesReferenceChildren)
{
    // R1 was linked under the reference copy; it is never visible.
    EXPECT_EQ(All(), "A A1 A2 A2a B A ");
    I("A")->SetExpanded(0);
    EXPECT_EQ(All(), "A B A ");
    EXPECT_EQ(I("A")->GetNextVisible(), I("B"));
    EXPECT_EQ(I("B")->GetPrevVisible(), I("A"));
    EXPECT_EQ(I("A")->GetLastVisibleDescendant(-1), I("A"));
}

TEST_F(VisibleOrder, NeighboursInVisibleOrder)
{
    CEntity* pRef = bank.LookupEntity(6);
    EXPECT_EQ(pRef->GetFirstVisibleChild(), nullptr);
    EXPECT_EQ(pRef->GetNextVisible(), I("A")) << "wraps to the first top-level item";
    EXPECT_EQ(I("A")->GetPrevVisible(), nullptr);
    EXPECT_EQ(I("B")->GetPrevVisible(), I("A2a"));
    EXPECT_EQ(I("A")->GetLastVisibleDescendant(-1), I("A2a"));
    // A limit of 1 goes one level down and ends at A2; -1 sets no limit and reaches A2a.
    EXPECT_EQ(I("A")->GetLastVisibleDescendant(1), I("A2"));
    // A2 has no sibling after it, so the search climbs to A and takes B.
    EXPECT_EQ(I("A2")->GetNextSiblingUpward(), I("B"));
    EXPECT_EQ(I("B")->GetNextSiblingUpward(), nullptr);
    EXPECT_EQ(I("A2a")->GetNextVisible(), I("B"));
    EXPECT_EQ(I("A2")->GetFirstSibling(), I("A1"));
    EXPECT_EQ(I("A1")->GetPrevSiblingUpward(), nullptr);
    EXPECT_EQ(pRef->GetPrevSiblingUpward(), I("A"));
    EXPECT_EQ(I("B")->GetParentEntity(), nullptr);
}

TEST_F(VisibleOrder, ChainListStopsBeforeTheStopItem)
{
    CEntityList list;
    I("A")->GetVisibleChainList(list, I("B"));
    EXPECT_EQ(Titles(list), "A A1 A2 A2a ");
    list.clear();
    I("A2")->GetVisibleSubtreeList(list);
    EXPECT_EQ(Titles(list), "A2 A2a ");
}

TEST_F(VisibleOrder, WholeWalkEntersFoldedItemsAndReferenceChildren)
{
    I("A")->SetExpanded(0);
    auto walk = [](CPreOrderWalk w) {
        CEntityList list;
        while (CEntity* p = w.Next())
            list.push_back(p);
        return Titles(list);
    };
    CEntity* pFirst = I("A");
    EXPECT_EQ(walk(CPreOrderWalk(pFirst, nullptr)), "A B A ");
    EXPECT_EQ(walk(CPreOrderWalk(pFirst, nullptr, CPreOrderWalk::Scope::Whole)), "A A1 A2 A2a B A R1 ");
    EXPECT_EQ(walk(CPreOrderWalk::Subtree(pFirst, CPreOrderWalk::Scope::Whole)), "A A1 A2 A2a ");
    // Start and stop are the same item, and the stop item is left out, so nothing is walked.
    EXPECT_EQ(walk(CPreOrderWalk(pFirst, pFirst)), "");
}

TEST(VisibleSelection, LeavesHiddenItemsAlone)
{
    CVantorelDoc doc;
    // The s marks a selected item and the - a folded one, so A1 is selected but out of sight.
    BuildOutline(doc.m_bank, "A s -\n A1 s\nB\n B1 s\n");
    CEntityList selection;
    doc.GetVisibleSelection(selection);
    EXPECT_EQ(Titles(selection), "A B1 ");
    doc.DeselectVisible();
    EXPECT_EQ(DumpOutline(doc.m_bank), "A -\n A1 s\nB\n B1\n");
}

TEST_F(VisibleOrder, InsertVisiblyAfter)
{
    CEntityInstance* pN = bank.NewInstance();
    pN->SetTitle("N");
    pN->InsertVisiblyAfter(I("A"));
    EXPECT_EQ(I("A")->GetFirstVisibleChild(), pN) << "expanded with children: first child";

    pN->Unlink();
    I("A")->SetExpanded(0);
    pN->InsertVisiblyAfter(I("A"));
    EXPECT_EQ(I("A")->GetNextSibling(), pN) << "folded: next sibling";

    pN->Unlink();
    pN->InsertVisiblyAfter(nullptr);
    EXPECT_EQ(pN->m_nBack, 0);
    pN->InsertVisiblyAfter(bank.LookupEntity(6));
    EXPECT_EQ(bank.LookupEntity(6)->GetNextSibling(), pN) << "a reference copy takes a sibling";
}

} // namespace
