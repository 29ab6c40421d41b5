/*
 * Checks how items hold titles, contents and flags, and how reference copies show what they point
 * at. Each test makes a bank of its own, from a small outline text or by asking the bank for new
 * items, then reads items back by id or title. In the outline texts "-" folds an item, "s" selects
 * it and "@X" makes a reference copy of X; ids follow the lines from 1. A reference copy stores a
 * target id and looks the title up through it, while it keeps its content itself.
 */
#include "TestOutline.h"

#include "model/BankInvariants.h"

#include <gtest/gtest.h>

namespace {

TEST(Entity, DefaultTextsCarryTheIdWithAtLeastThreeDigits)
{
    struct Case
    {
        int id;
        const char* title;
        const char* content;
    };
    for (const Case& c : {Case{1, "Title001", "Content001"}, Case{7, "Title007", "Content007"},
                          Case{1234, "Title1234", "Content1234"}}) {
        CTreeNodeRootWithBank bank;
        // The new item takes its id from this counter, so setting it picks the number under test.
        // The padding widens but does not cut: 7 gives "Title007", 1234 gives "Title1234".
        bank.m_nNextId = c.id;
        CEntityInstance item(&bank);
        EXPECT_EQ(item.m_nId, c.id);
        EXPECT_EQ(item.GetTitle(), c.title);
        EXPECT_EQ(item.GetContent(), c.content);
        EXPECT_EQ(item.m_bSelected, 1);
        EXPECT_TRUE(item.IsExpanded());
    }
}

TEST(Entity, ReferenceCopySharesTheTitleButNotTheContent)
{
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, "X -\n @X\n Y\n @X\n");
    CEntity* pX = FindItem(bank, "X");
    // Ids by line are X 1, @X 2, Y 3 and @X 4, so 2 and 4 are the two copies of X.
    CEntity* pR1 = bank.LookupEntity(2);
    CEntity* pR2 = bank.LookupEntity(4);
    EXPECT_EQ(pR1->GetTitle(), "X");
    EXPECT_EQ(pR1->GetContent(), pX->GetContent());
    EXPECT_FALSE(pR1->IsExpanded());
    EXPECT_FALSE(pR1->IsInstanceExpanded()) << "follows the folded target";
    pX->SetExpanded(1);
    EXPECT_TRUE(pR1->IsInstanceExpanded());
    EXPECT_FALSE(pR1->IsExpanded());
    EXPECT_EQ(pR1->GetInstance(), pX);

    pR1->SetTitle("renamed");
    EXPECT_EQ(pX->GetTitle(), "renamed");
    EXPECT_EQ(pR2->GetTitle(), "renamed");

    // The copy started with the target's content; from here a write on either side must not reach
    // the other.
    pR1->SetContent("own");
    EXPECT_EQ(pX->GetContent(), "Content001");
    pX->SetContent("target's");
    EXPECT_EQ(pR1->GetContent(), "own");
}

TEST(Entity, ReferenceWithMissingTargetShowsTheFixedText)
{
    CTreeNodeRootWithBank bank;
    CEntityReference* pRef = bank.NewReference(nullptr);
    EXPECT_EQ(pRef->m_nTarget, 0);
    EXPECT_EQ(pRef->GetContent(), "");
    EXPECT_EQ(pRef->GetTitle(), InvalidReferenceTitle());
    // No item has id 99, so a target that does not resolve shows the same text as target 0.
    pRef->SetTarget(99);
    EXPECT_EQ(pRef->GetTitle(), InvalidReferenceTitle());
    EXPECT_EQ(pRef->GetInstance(), nullptr);
    pRef->SetTitle("ignored");
    CEntity* pCopy = pRef->Duplicate();
    // The source still holds 99, but its duplicate gets 0: a target that does not resolve is not
    // carried over.
    EXPECT_EQ(static_cast<CEntityReference*>(pCopy)->m_nTarget, 0);
}

TEST(Entity, CyclesOfReferenceCopiesAreHarmless)
{
    // Files can make reference copies point at each other or at themselves.
    CTreeNodeRootWithBank bank;
    CEntityReference* pA = bank.NewReference(nullptr);
    CEntityReference* pB = bank.NewReference(nullptr);
    CEntityReference* pSelf = bank.NewReference(nullptr);
    pA->SetTarget(pB->m_nId);
    pB->SetTarget(pA->m_nId);
    pSelf->SetTarget(pSelf->m_nId);
    for (CEntityReference* pRef : {pA, pB, pSelf}) {
        EXPECT_EQ(pRef->GetTitle(), InvalidReferenceTitle());
        EXPECT_EQ(pRef->GetInstance(), nullptr);
        EXPECT_FALSE(pRef->IsInstanceExpanded());
        pRef->SetTitle("nothing happens");
        CEntityInstance* pInst = bank.NewInstance();
        pInst->CopyAttributes(pRef);
        EXPECT_EQ(pInst->GetTitle(), InvalidReferenceTitle());
        CEntity* pCopy = pRef->Duplicate();
        EXPECT_FALSE(pCopy->IsInstance());
    }

    // A chain that ends at an instance is followed to its end.
    CEntityInstance* pEnd = bank.NewInstance();
    pEnd->SetTitle("end");
    // Turning B to an instance breaks the cycle, so A now resolves over two steps: A to B to the
    // end.
    pB->SetTarget(pEnd->m_nId);
    EXPECT_EQ(pA->GetTitle(), "end");
    EXPECT_EQ(pA->GetInstance(), pEnd);
}

TEST(Entity, DuplicateCopiesTheWholeSubtreeInPreOrder)
{
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, "X s\n P -\n  P1\n Q\n  @P\n");
    CEntity* pX = FindItem(bank, "X");
    const std::string before = DumpOutline(bank);
    const int nFirst = bank.m_nNextId;

    CEntity* pCopy = pX->Duplicate();
    EXPECT_EQ(pCopy->m_nId, nFirst);
    EXPECT_EQ(pCopy->m_nBack, 0);
    EXPECT_EQ(pCopy->m_nNext, 0);
    // X, P, P1, Q and @P are five items with ids 1 to 5, so the copies take 6 to 10 and the
    // counter stands at 11.
    EXPECT_EQ(bank.m_nNextId, nFirst + 5);
    EXPECT_EQ(DumpOutline(bank), before) << "the source is unchanged";

    // Ids in pre-order: X', P', P1', Q', @P'.
    EXPECT_EQ(bank.LookupEntity(nFirst + 1)->GetTitle(), "P");
    EXPECT_EQ(bank.LookupEntity(nFirst + 2)->GetTitle(), "P1");
    EXPECT_EQ(bank.LookupEntity(nFirst + 3)->GetTitle(), "Q");
    EXPECT_FALSE(bank.LookupEntity(nFirst + 4)->IsInstance());
    EXPECT_EQ(bank.LookupEntity(nFirst + 4)->GetTitle(), "P");
    EXPECT_EQ(bank.LookupEntity(nFirst + 1)->m_bExpanded, 0) << "flags copied";
    EXPECT_EQ(pCopy->m_bSelected, 1);

    // The duplicate came without links, so it shows in the dump once it is inserted, as the same
    // text a second time.
    pCopy->InsertAfter(pX);
    EXPECT_EQ(DumpOutline(bank), before + before);
    EXPECT_EQ(CheckBankInvariants(bank), "");
}

TEST(Entity, DuplicateOfAReferenceCopyKeepsItsTarget)
{
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, "X\n @X s\n");
    CEntityReference* pRef = static_cast<CEntityReference*>(bank.LookupEntity(2));
    pRef->SetContent("mine");
    auto* pCopy = static_cast<CEntityReference*>(pRef->Duplicate());
    // The target X lies outside what is duplicated, so the new copy points at the same item 1.
    EXPECT_EQ(pCopy->m_nTarget, 1);
    EXPECT_EQ(pCopy->GetContent(), "mine");
    EXPECT_EQ(pCopy->m_bSelected, 1);
    EXPECT_FALSE(pCopy->IsInstance());
    EXPECT_TRUE(bank.LookupEntity(1)->IsInstance());
}

TEST(Entity, CopyAttributesFromOwnReferenceCopyKeepsTheTitle)
{
    // The title arrives as a reference to the item's own title.
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, "X\n@X\n");
    CEntity* pX = FindItem(bank, "X");
    // An assignment that emptied the title before reading its source would lose the text here.
    pX->CopyAttributes(bank.LookupEntity(2));
    EXPECT_EQ(pX->GetTitle(), "X");
}

TEST(Entity, CopyAttributesOfAReferenceCopyLeavesTitles)
{
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, "X -\nY s\n @X\n");
    CEntity* pY = FindItem(bank, "Y");
    CEntity* pRef = bank.LookupEntity(3);
    pRef->SetContent("ref content");
    pY->CopyAttributes(pRef);
    EXPECT_EQ(pY->GetTitle(), "X") << "an instance takes the shown title";
    EXPECT_EQ(pY->GetContent(), "ref content");
    EXPECT_EQ(pY->m_bExpanded, 0) << "expanded state of the reference's target";

    pRef->CopyAttributes(pY);
    EXPECT_EQ(pRef->GetTitle(), "X");
    EXPECT_EQ(FindItem(bank, "X")->GetTitle(), "X");
}

} // namespace
