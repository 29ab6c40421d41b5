/*
 * Checks the bank that owns the items and finds them by id, the links that make a tree of them,
 * and the tidy that puts their storage in tree order. Links are ids: 0 stands for no item, -1 for
 * the bank itself, and items count from 1 in the order they are made. Most tests build a tree from
 * text, change it, and compare a dump of the outcome, with CheckBankInvariants returning an empty
 * string when the links agree. The tidy tests also compare addresses and the storage generation
 * before and after.
 */
#include "TestOutline.h"

#include "model/BankInvariants.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(NodeBank, NewBankResolvesOnlyItself)
{
    CTreeNodeRootWithBank bank;
    EXPECT_EQ(bank.Lookup(-1), &bank);
    EXPECT_EQ(bank.Lookup(0), nullptr);
    EXPECT_EQ(bank.Lookup(1), nullptr);
    EXPECT_EQ(bank.m_nFirstChild, 0);
    EXPECT_EQ(bank.m_nNextId, 1);
}

TEST(NodeBank, InstancesAndReferencesShareOneCounter)
{
    CTreeNodeRootWithBank bank;
    CEntityReference* pRef = bank.NewReference(nullptr);
    CEntityInstance* pInst = bank.NewInstance();
    EXPECT_EQ(pRef->m_nId, 1);
    EXPECT_EQ(pInst->m_nId, 2);
    EXPECT_EQ(bank.m_nNextId, 3);
    EXPECT_EQ(bank.Lookup(1), pRef);
    EXPECT_EQ(bank.Lookup(2), pInst);
    // Each kind has a map of its own but ids come from one counter, so an id is no position in a
    // map: the instance has id 2 and is the first in its map.
    EXPECT_EQ(bank.m_mapInstances.size(), 1u);
    EXPECT_EQ(bank.m_mapReferences.size(), 1u);
}

TEST(NodeBank, FirstTopLevelItemLinksToTheBank)
{
    CTreeNodeRootWithBank bank;
    CEntityInstance* pA = bank.NewInstance();
    pA->LinkAsFirstChild(&bank);
    EXPECT_EQ(bank.m_nFirstChild, pA->m_nId);
    // A first child has no sibling to name in its back link, so the link names what it hangs
    // under, here the bank as -1. GetParent still gives null, as the bank is no item, and the
    // depth is 0.
    EXPECT_EQ(pA->m_nBack, -1);
    EXPECT_EQ(pA->GetParent(), nullptr);
    EXPECT_EQ(pA->GetDepth(), 0);

    CEntityInstance* pB = bank.NewInstance();
    // B takes over the head: the bank's first child and the back link -1 pass to B, and A's back
    // link now names B.
    pB->InsertBefore(pA);
    EXPECT_EQ(bank.m_nFirstChild, pB->m_nId);
    EXPECT_EQ(pB->m_nBack, -1);
    EXPECT_EQ(pA->m_nBack, pB->m_nId);
    EXPECT_EQ(CheckBankInvariants(bank), "");

    pB->Unlink();
    EXPECT_EQ(bank.m_nFirstChild, pA->m_nId);
    EXPECT_EQ(pA->m_nBack, -1);
    // Unlinking takes an item out of the tree but not out of the bank, so its id still resolves
    // and it can be linked again.
    pA->Unlink();
    EXPECT_EQ(bank.m_nFirstChild, 0);
    EXPECT_EQ(bank.Lookup(pA->m_nId), pA) << "unlinked items stay in the bank";
    EXPECT_EQ(CheckBankInvariants(bank), "");
}

const char* const kTree = "A\n"
                          " A1\n"
                          " A2\n"
                          "  A2a\n"
                          " A3\n"
                          " A4\n"
                          "B\n"
                          "C\n"
                          " C1\n"
                          " C2\n";

// One row of the link table: a change to the tree of kTree and the dump it must leave. The change
// is a plain function pointer, so the lambdas in the table cannot capture anything.
struct LinkCase
{
    const char* name;
    void (*op)(CTreeNodeRootWithBank&);
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failed case;
// without it the struct would show as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkOps : public testing::TestWithParam<LinkCase>
{};

TEST_P(LinkOps, KeepTheTreeWellFormed)
{
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, kTree);
    GetParam().op(bank);
    EXPECT_EQ(DumpOutline(bank), GetParam().expected);
    EXPECT_EQ(CheckBankInvariants(bank), "");
}

// Finds unlinked items too, which the cases need when they look up an item by title again after
// Unlink.
CTreeNode* Item(CTreeNodeRootWithBank& bank, const char* title)
{
    return FindItem(bank, title);
}

INSTANTIATE_TEST_SUITE_P(
    NodeBank, LinkOps,
    testing::Values(
        LinkCase{"UnlinkMiddleKeepsChildren",
                 [](CTreeNodeRootWithBank& b) {
                     // A1 and A3 close up around the gap while A2a stays under A2, so the later
                     // insertion after C2 carries both along.
                     Item(b, "A2")->Unlink();
                     EXPECT_EQ(Item(b, "A2a")->GetParent(), Item(b, "A2"));
                     Item(b, "A2")->InsertAfter(Item(b, "C2"));
                 },
                 "A\n A1\n A3\n A4\nB\nC\n C1\n C2\n A2\n  A2a\n"},
        LinkCase{"UnlinkFirstChild",
                 [](CTreeNodeRootWithBank& b) { Item(b, "C1")->Unlink(); }, "A\n A1\n A2\n  A2a\n A3\n A4\nB\nC\n C2\n"},
        LinkCase{"UnlinkUnlinkedChangesNothing",
                 [](CTreeNodeRootWithBank& b) {
                     // After the first call A and C are neighbours. The second must find no old
                     // links on B to act on, or it would tie the two apart again.
                     Item(b, "B")->Unlink();
                     Item(b, "B")->Unlink();
                 },
                 "A\n A1\n A2\n  A2a\n A3\n A4\nC\n C1\n C2\n"},
        LinkCase{"InsertBeforeFirstChild",
                 [](CTreeNodeRootWithBank& b) {
                     Item(b, "B")->Unlink();
                     Item(b, "B")->InsertBefore(Item(b, "C1"));
                 },
                 "A\n A1\n A2\n  A2a\n A3\n A4\nC\n B\n C1\n C2\n"},
        LinkCase{"LinkAsLastChildOfLeaf",
                 [](CTreeNodeRootWithBank& b) {
                     // A2a has no children yet, so adding at the end has to set its first-child
                     // link; B lands at depth 3.
                     Item(b, "B")->Unlink();
                     Item(b, "B")->LinkAsLastChild(Item(b, "A2a"));
                 },
                 "A\n A1\n A2\n  A2a\n   B\n A3\n A4\nC\n C1\n C2\n"},
        LinkCase{"LinkAsLastChildOfBank",
                 [](CTreeNodeRootWithBank& b) {
                     // A1 was the first child, so A's children now begin with A2. With the bank as
                     // parent the item goes behind C at the top level.
                     Item(b, "A1")->Unlink();
                     Item(b, "A1")->LinkAsLastChild(&b);
                 },
                 "A\n A2\n  A2a\n A3\n A4\nB\nC\n C1\n C2\nA1\n"},
        LinkCase{"LinkChainAsFirstChild",
                 [](CTreeNodeRootWithBank& b) {
                     // A chain (A3, A4) taken over whole: unlink A's children from A3 on.
                     CTreeNode* pA3 = Item(b, "A3");
                     // The chain is cut by hand on both sides of the gap: A2 loses its next link
                     // and A3 its back link. A4 stays tied to A3 and comes along when A3 is linked
                     // under B. Without the first cut A3 would be reachable from A2 and from B.
                     Item(b, "A2")->SetNext(0);
                     pA3->SetBack(0);
                     pA3->LinkAsFirstChild(Item(b, "B"));
                 },
                 "A\n A1\n A2\n  A2a\nB\n A3\n A4\nC\n C1\n C2\n"},
        LinkCase{"NullAnchorLeavesUnlinked",
                 [](CTreeNodeRootWithBank& b) {
                     Item(b, "B")->Unlink();
                     // With a null anchor both calls leave B out of the tree, so the dump lacks
                     // it, and they must not crash.
                     Item(b, "B")->InsertAfter(nullptr);
                     Item(b, "B")->LinkAsLastChild(nullptr);
                 },
                 "A\n A1\n A2\n  A2a\n A3\n A4\nC\n C1\n C2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeBank, StructuralQueries)
{
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, kTree);
    EXPECT_EQ(Item(bank, "A4")->GetParent(), Item(bank, "A")) << "walks back over three siblings";
    EXPECT_EQ(Item(bank, "A4")->GetPrevSibling(), Item(bank, "A3"));
    EXPECT_EQ(Item(bank, "A1")->GetPrevSibling(), nullptr);
    EXPECT_EQ(Item(bank, "A1")->GetLastSibling(), Item(bank, "A4"));
    EXPECT_EQ(Item(bank, "A2a")->GetDepth(), 2);
    // A2a has no sibling, so the search climbs to A2 and finds A3 behind it. C1 likewise reaches B
    // through C. A is the first and C the last at the top, so the other two searches end with
    // null.
    EXPECT_EQ(Item(bank, "A2a")->GetAncestorNextSibling(), Item(bank, "A3"));
    EXPECT_EQ(Item(bank, "C1")->GetAncestorPrevSibling(), Item(bank, "B"));
    EXPECT_EQ(Item(bank, "A1")->GetAncestorPrevSibling(), nullptr);
    EXPECT_EQ(Item(bank, "C2")->GetAncestorNextSibling(), nullptr);

    std::vector<int> path;
    // The path holds positions among siblings from the top down, counted from 0: C2 is the second
    // child of the third top-level item, so {2, 1}. A call replaces what the vector held before.
    Item(bank, "C2")->GetIndexPath(path);
    EXPECT_EQ(path, (std::vector<int>{2, 1}));
    Item(bank, "B")->GetIndexPath(path);
    EXPECT_EQ(path, (std::vector<int>{1}));
    Item(bank, "A2a")->GetIndexPath(path);
    EXPECT_EQ(path, (std::vector<int>{0, 1, 0}));

    static_cast<CEntity*>(Item(bank, "A2"))->SetExpanded(0);
    CNodeList list;
    Item(bank, "A")->GetSubtreeList(list);
    // A, A1, A2, A2a, A3 and A4.
    EXPECT_EQ(list.size(), 6u) << "folded children are included";
    list.clear();
    // A chain is the item and its later siblings, each with its subtree. From A3 that gives A3 and
    // A4; from A it gives all ten items, with B at index 6 behind the six of A's subtree.
    Item(bank, "A3")->GetChainList(list);
    EXPECT_EQ(list.size(), 2u);
    list.clear();
    Item(bank, "A")->GetChainList(list);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[6], Item(bank, "B"));
    list.clear();
    Item(bank, "A")->GetChildList(list);
    EXPECT_EQ(list.size(), 4u);
}

TEST(NodeBank, CopyIsDeepAndKeepsTheOriginalBankPointer)
{
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, kTree);
    CTreeNodeRootWithBank copy(bank);
    // A copied bank and its items go on naming the original bank, although the items themselves
    // are separate objects at other addresses.
    EXPECT_EQ(copy.m_pBank, &bank);
    EXPECT_NE(copy.LookupEntity(1), bank.LookupEntity(1));
    EXPECT_EQ(copy.LookupEntity(1)->m_pBank, &bank);
    copy.LookupEntity(1)->SetTitle("changed");
    EXPECT_EQ(bank.LookupEntity(1)->GetTitle(), "A");
    // Assigning the copy back brings in its changed title, and the items already name the bank
    // they return to.
    bank = copy;
    EXPECT_EQ(bank.LookupEntity(1)->GetTitle(), "changed");
    EXPECT_EQ(bank.m_pBank, &bank);
    EXPECT_EQ(CheckBankInvariants(bank), "");

    // Assigned from a bank that is no copy of it (a document reloaded from
    // its file), every item names the bank it now stands in.
    CTreeNodeRootWithBank other;
    {
        // This bank is gone when the block ends, so an item that still named it would hold a
        // dangling pointer in the checks below.
        CTreeNodeRootWithBank fresh;
        BuildOutline(fresh, "X\n Y\n");
        other = fresh;
    }
    EXPECT_EQ(CheckBankInvariants(other), "");
    EXPECT_EQ(other.LookupEntity(1)->GetFirstVisibleChild(), other.LookupEntity(2));
}

} // namespace

TEST(NodeBank, StoreInTreeOrderRefusesLinksThatMakeNoTree)
{
    CTreeNodeRootWithBank bank;
    BuildOutline(bank, "A\nB\n");
    CEntity* pA = FindItem(bank, "A");
    CEntity* pB = FindItem(bank, "B");
    // A's next link already names B, so the sibling chain now has no end and a walk along it would
    // not stop by itself.
    pB->SetNext(pA->m_nId); // round again from B to A
    const std::string before = DumpBank(bank);
    const uint64_t nGen = bank.GetStorageGeneration();
    // The refusal has to come before the first item moves; the dump, the address and the
    // generation below show that nothing was touched.
    EXPECT_EQ(bank.StoreInTreeOrder(), CTreeNodeRootWithBank::StoreOrder::NoTree);
    EXPECT_EQ(DumpBank(bank), before);
    EXPECT_EQ(bank.LookupEntity(pA->m_nId), pA) << "nothing moved";
    EXPECT_EQ(bank.GetStorageGeneration(), nGen);
}

// A tidy finds out before it moves anything whether the items already stand
// in tree order, each kind in its own map; then every item keeps its address
// and the storage generation stays, so pointers and caches built on them stay
// good. Once it moved them, a second tidy finds them in order.
TEST(NodeBank, StoreInTreeOrderMovesNothingWhenTheItemsStandInOrder)
{
    using StoreOrder = CTreeNodeRootWithBank::StoreOrder;
    using Change = std::function<void(CTreeNodeRootWithBank&)>;
    // Ids follow the lines of the outline text.
    auto moveBefore = [](NodeId nItem, NodeId nAnchor) -> Change {
        return [nItem, nAnchor](CTreeNodeRootWithBank& bank) {
            CEntity* pItem = bank.LookupEntity(nItem);
            pItem->Unlink();
            pItem->InsertBefore(bank.LookupEntity(nAnchor));
        };
    };
    struct Case
    {
        const char* pszName;
        const char* pszSpec;
        Change change;
        StoreOrder first;
    };
    // Order is judged by storage against pre-order. In "a branch moved up" C and D go before A, so
    // the tree reads 3, 4, 1, 2 while storage holds 1, 2, 3, 4. A null change leaves the bank as
    // the text built it.
    const Case cases[] = {
        {"empty", "", nullptr, StoreOrder::InOrder},
        {"made in tree order", "A\n B\n  C\n D -\n  E\nF\n", nullptr, StoreOrder::InOrder},
        {"reference copies in tree order", "A\n B\n@A\n @B\nE\n @E\n", nullptr, StoreOrder::InOrder},
        {"unlinked items after the linked ones", "A\n B\n",
         [](CTreeNodeRootWithBank& bank) {
             // Unlinked items have no place in the tree, and standing behind the linked ones
             // counts as in order.
             bank.NewInstance();
             bank.NewReference(bank.LookupEntity(1));
         },
         StoreOrder::InOrder},
        {"a branch moved up", "A\n B\nC\n D\n", moveBefore(3, 1), StoreOrder::Moved},
        {"the newest item first in the tree", "A\n B\nC\n",
         [](CTreeNodeRootWithBank& bank) { bank.NewInstance()->InsertBefore(bank.LookupEntity(1)); },
         StoreOrder::Moved},
        {"reference copies out of order, instances in order", "A\nB\n@A\n@B\n", moveBefore(4, 3),
         StoreOrder::Moved},
        {"an unlinked item stored before the tree", "",
         [](CTreeNodeRootWithBank& bank) {
             // Here the unlinked item is stored first and the linked one second, so the two must
             // change places.
             bank.NewInstance();
             bank.NewInstance()->LinkAsFirstChild(&bank);
         },
         StoreOrder::Moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTreeNodeRootWithBank bank;
        BuildOutline(bank, c.pszSpec);
        if (c.change)
            c.change(bank);
        const std::string before = DumpBank(bank);
        // Looks the items up by id each time, so entry n belongs to id n + 1 in both lists,
        // whatever the storage order is. Pointers taken before a tidy that moved items must not be
        // used after it.
        auto addresses = [&bank] {
            std::vector<const void*> list;
            for (NodeId id = 1; id < bank.m_nNextId; ++id)
                list.push_back(bank.LookupEntity(id));
            return list;
        };
        const std::vector<const void*> was = addresses();
        const uint64_t nGen = bank.GetStorageGeneration();

        ASSERT_EQ(bank.StoreInTreeOrder(), c.first);
        // Ids and links stay as they were; a move changes where items are stored and nothing that
        // the dump shows.
        EXPECT_EQ(DumpBank(bank), before);
        EXPECT_EQ(CheckBankInvariants(bank), "");
        if (c.first == StoreOrder::InOrder) {
            EXPECT_EQ(bank.GetStorageGeneration(), nGen);
            EXPECT_EQ(addresses(), was);
            continue;
        }
        // The changed generation is what tells holders of pointers and caches that theirs are out
        // of date.
        EXPECT_NE(bank.GetStorageGeneration(), nGen);
        const std::vector<const void*> moved = addresses();
        const uint64_t nMovedGen = bank.GetStorageGeneration();
        EXPECT_EQ(bank.StoreInTreeOrder(), StoreOrder::InOrder) << "tidied once for all";
        EXPECT_EQ(bank.GetStorageGeneration(), nMovedGen);
        EXPECT_EQ(addresses(), moved);
    }
}
