/*
 * Drives a document through seeded random edits, undos and in-memory reorderings, and checks the
 * whole bank after each step. A text dump taken before a command is the expected result of undoing
 * it, so the dumps form a stack that must stay level with the document's undo list. Every step
 * ends with the invariant check and a comparison of the selection list with a plain walk. All
 * random choices come from one generator, so a seed and item count name a repeatable run.
 */
#include "TestOutline.h"

#include "model/BankInvariants.h"
#include "model/VantorelDoc.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class RandomOutline
{
public:
    // nItems beyond the first make a bank of several snapshot blocks, of
    // which a command changes only some.
    RandomOutline(unsigned seed, int nItems) : m_rng(seed)
    {
        // Setup opens no CUndoManager. Run starts with an empty history, so these links must leave
        // nothing in the undo list.
        m_doc.OnNewDocument();
        for (int i = 1; i < nItems; ++i)
            LinkSomewhere(m_doc.m_bank.NewInstance());
    }

    void Run(int nSteps)
    {
        std::vector<std::string> history; // dumps before each kept command, newest last
        for (int step = 0; step < nSteps; ++step) {
            // Without an undo step the first test short-circuits and no number is drawn for it.
            // Otherwise one step in six, on average, is an undo.
            if (m_doc.CanUndo() && Pick(6) == 0) {
                ASSERT_FALSE(history.empty());
                m_doc.Undo();
                ASSERT_EQ(DumpBank(m_doc.m_bank), history.back()) << "undo at step " << step;
                history.pop_back();
            } else if (Pick(8) == 0) {
                // Moving the items in memory changes nothing else, and later
                // undo steps still restore exactly.
                const std::string before = DumpBank(m_doc.m_bank);
                ASSERT_TRUE(m_doc.StoreItemsInTreeOrder());
                ASSERT_EQ(DumpBank(m_doc.m_bank), before);
                ExpectStoredInTreeOrder();
            } else {
                history.push_back(DumpBank(m_doc.m_bank));
                // Drops the oldest dump once the limit is passed. The document has to forget its
                // oldest step too, or the size comparison below fails.
                if (history.size() > CVantorelDoc::kMaxUndo)
                    history.erase(history.begin());
                // The scope closes at the end of this block, before the undo list is counted.
                CUndoManager scope(&m_doc);
                ASSERT_FALSE(m_doc.StoreItemsInTreeOrder()) << "a command holds item pointers";
                Mutate();
                m_doc.SetModifiedFlag(true);
            }
            // A command counts as one step even when Mutate happened to change nothing; a
            // reordering adds none.
            ASSERT_EQ(m_doc.m_listUndo.size(), history.size());
            const std::string err = CheckBankInvariants(m_doc.m_bank);
            ASSERT_EQ(err, "") << "after step " << step;
            ExpectSelectionAsWalked();
            // An ASSERT in a helper returns from that helper alone, so the loop has to look for
            // the failure itself.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }

private:
    // The bank's list of selected items gives what a walk of the visible
    // order from the top gives.
    void ExpectSelectionAsWalked()
    {
        const CTreeNodeRootWithBank& bank = m_doc.m_bank;
        ASSERT_EQ(bank.GetFirstVisibleSelected(), FirstSelectedByWalk(bank));
        // Both ways of deselecting run on copies, so the document and its undo list stay
        // untouched.
        CTreeNodeRootWithBank byList;
        CTreeNodeRootWithBank byWalk;
        byList = bank;
        byWalk = bank;
        byList.DeselectVisible();
        CPreOrderWalk walk(byWalk.LookupEntity(byWalk.m_nFirstChild), nullptr);
        while (CEntity* pItem = walk.Next())
            pItem->SetSelected(0);
        ASSERT_EQ(DumpBank(byList), DumpBank(byWalk));
        ASSERT_EQ(CheckBankInvariants(byList), "");
    }

    // Each kind's items stand in memory in pre-order, the unlinked ones last
    // by id.
    void ExpectStoredInTreeOrder()
    {
        const CTreeNodeRootWithBank& bank = m_doc.m_bank;
        std::vector<NodeId> order;
        // Ids run from 1 to the item count, so slot 0 stays unused.
        std::vector<bool> linked(bank.GetItemCount() + 1, false);
        if (CEntity* pFirst = m_doc.GetFirstItem()) {
            CPreOrderWalk walk(pFirst, nullptr, CPreOrderWalk::Scope::Whole);
            while (CEntity* p = walk.Next()) {
                order.push_back(p->m_nId);
                linked[static_cast<size_t>(p->m_nId)] = true;
            }
        }
        for (size_t id = 1; id < linked.size(); ++id) {
            if (!linked[id])
                order.push_back(static_cast<NodeId>(id));
        }
        std::vector<NodeId> expected[2], stored[2];
        // Instances and references are stored apart, so the one order is split in two. With tree
        // order 1, 4, 2, item 3 unlinked and 2 a reference, instances must stand as 1, 4, 3 and
        // references as 2.
        for (NodeId id : order)
            expected[m_doc.GetEntity(id)->IsInstance() ? 0 : 1].push_back(id);
        for (const CEntityInstance& item : bank.m_mapInstances)
            stored[0].push_back(item.m_nId);
        for (const CEntityReference& item : bank.m_mapReferences)
            stored[1].push_back(item.m_nId);
        EXPECT_EQ(stored[0], expected[0]);
        EXPECT_EQ(stored[1], expected[1]);
    }

    // Gives 0 to n - 1. n must be at least 1, since 0 - 1 wraps to the largest size_t.
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }
    // May return an unlinked item, as those keep their ids and still count.
    CEntity* RandomItem() { return m_doc.GetEntity(static_cast<NodeId>(1 + Pick(m_doc.m_bank.GetItemCount()))); }

    std::vector<CEntity*> LinkedItems()
    {
        CNodeList nodes;
        if (CEntity* pFirst = m_doc.GetFirstItem())
            pFirst->GetChainList(nodes);
        std::vector<CEntity*> items;
        for (CTreeNode* p : nodes)
            items.push_back(static_cast<CEntity*>(p));
        return items;
    }

    // Links an unlinked node at a random valid place of the tree.
    void LinkSomewhere(CEntity* pItem)
    {
        std::vector<CEntity*> linked = LinkedItems();
        CNodeList subtree;
        pItem->GetSubtreeList(subtree);
        // An anchor inside the item's own subtree would tie the tree into a loop.
        auto inSubtree = [&](CEntity* p) { return std::find(subtree.begin(), subtree.end(), p) != subtree.end(); };
        for (int attempt = 0; attempt < 8 && !linked.empty(); ++attempt) {
            CEntity* pAnchor = linked[Pick(linked.size())];
            if (inSubtree(pAnchor))
                continue;
            // Draws 2 and 3 need an instance as parent; with a reference as anchor they use up the
            // attempt.
            switch (Pick(4)) {
            case 0: pItem->InsertAfter(pAnchor); return;
            case 1: pItem->InsertBefore(pAnchor); return;
            case 2:
                if (pAnchor->IsInstance()) {
                    pItem->LinkAsFirstChild(pAnchor);
                    return;
                }
                break;
            default:
                if (pAnchor->IsInstance()) {
                    pItem->LinkAsLastChild(pAnchor);
                    return;
                }
            }
        }
        // Reached when the tree is empty or eight attempts found no place: the item goes last at
        // the top level.
        pItem->LinkAsLastChild(&m_doc.m_bank);
    }

    void Mutate()
    {
        switch (Pick(7)) {
        case 0: LinkSomewhere(m_doc.m_bank.NewInstance()); break;
        case 1: {
            CEntity* pTarget = RandomItem();
            // A reference is made to instances alone; for another target the command changes
            // nothing.
            if (pTarget->IsInstance())
                LinkSomewhere(m_doc.m_bank.NewReference(pTarget));
            break;
        }
        case 2: {
            std::vector<CEntity*> linked = LinkedItems();
            // A lone linked item is left in place.
            if (linked.size() > 1)
                linked[Pick(linked.size())]->Unlink();
            break;
        }
        case 3: {
            CEntity* pItem = RandomItem();
            pItem->Unlink();
            LinkSomewhere(pItem);
            break;
        }
        case 4: LinkSomewhere(RandomItem()->Duplicate()); break;
        case 5: {
            CEntity* pItem = RandomItem();
            // Either flag may be set to the value it already has. Expanding or collapsing also
            // changes which items the visible walk meets.
            pItem->SetSelected(static_cast<int>(Pick(2)));
            pItem->SetExpanded(static_cast<char>(Pick(2)));
            break;
        }
        default: RandomItem()->SetContent(CString::Format("c%zu", Pick(1000))); break;
        }
    }

    std::mt19937 m_rng;
    CVantorelDoc m_doc;
};

TEST(RandomModel, InvariantsHoldAndUndoRestoresExactly)
{
    struct Run
    {
        unsigned nSeeds;
        int nItems;
        int nSteps;
    };
    // Seeds run on across both rows: 1 to 12 start from one item, 13 to 16 from 900.
    unsigned seed = 0;
    for (const Run& run : {Run{12, 1, 400}, Run{4, 900, 300}}) {
        for (unsigned i = 0; i < run.nSeeds; ++i) {
            ++seed;
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << run.nItems << " items");
            RandomOutline outline(seed, run.nItems);
            outline.Run(run.nSteps);
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
