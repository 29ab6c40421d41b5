/*
 * Exercises the undo history of CVantorelDoc and what its observers are told. Undoable edits go
 * through Command: a CUndoManager scope takes a snapshot of the bank, the change runs, and the
 * modified flag decides at the end of the scope whether the step stays. Snapshots collect in
 * m_listUndo with the newest first, and Undo restores one and adds to m_listRedo. Counting
 * observers show when views hear of flag writes, moved items and completed changes, also for
 * nested commands, two documents and an exception.
 */
#include "TestOutline.h"

#include "model/BankInvariants.h"
#include "model/VantorelDoc.h"

#include <gtest/gtest.h>

#include <new>

namespace {

struct CountingObserver : CDocumentObserver
{
    int nFlagWrites = 0;
    int nRepaints = 0;
    void DocumentModifiedFlagWritten() override { ++nFlagWrites; }
    void DocumentNeedsRepaint(bool) override { ++nRepaints; }
    void DocumentItemsMoved() override { ++nMoves; }
    void DocumentItemsChanged(const CItemChanges&) override {}
    int nMoves = 0;
};

// One user command the way every command runs it.
void Command(CVantorelDoc& doc, const std::function<void()>& change, bool bMarkModified = true)
{
    // The flag has to be set while this scope is alive, because its end settles the step: ending
    // modified keeps the snapshot and empties the redo list, ending unmodified drops the snapshot
    // and leaves redo alone.
    CUndoManager scope(&doc);
    change();
    if (bMarkModified)
        doc.SetModifiedFlag(true);
}

TEST(Document, NewDocumentHoldsOneItem)
{
    CVantorelDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CEntity* pFirst = doc.GetFirstItem();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->m_nId, 1);
    EXPECT_EQ(pFirst->GetTitle(), "Title001");
    EXPECT_EQ(pFirst->GetContent(), "Content001");
    EXPECT_EQ(pFirst->m_bSelected, 1);
    // The back link of the first item names the bank itself by the id -1, an id that GetEntity
    // answers with null.
    EXPECT_EQ(pFirst->m_nBack, -1);
    EXPECT_EQ(doc.m_bank.m_nNextId, 2);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_nLayoutOption, 1);
    EXPECT_EQ(doc.m_nNumberingOption, 0);
    EXPECT_EQ(doc.m_bSimpleSpacing, 0);
    EXPECT_EQ(doc.m_dBoxWidth, 20.0);
    EXPECT_EQ(doc.GetEntity(1), pFirst);
    EXPECT_EQ(doc.GetEntity(-1), nullptr) << "the bank is not an entity";
}

TEST(Document, EveryFlagWriteReachesTheViews)
{
    CVantorelDoc doc;
    CountingObserver view;
    doc.AddObserver(&view);
    doc.OnNewDocument();
    doc.SetModifiedFlag(true);
    EXPECT_EQ(view.nFlagWrites, 2) << "both FALSE and TRUE clear the caches";
    Command(doc, [] {});
    // Two more writes for one command: one is the SetModifiedFlag call in Command, the other comes
    // from the undo scope.
    EXPECT_EQ(view.nFlagWrites, 4);
    doc.UpdateAllViews(true);
    EXPECT_EQ(view.nRepaints, 1);
    doc.RemoveObserver(&view);
    doc.SetModifiedFlag(true);
    EXPECT_EQ(view.nFlagWrites, 4);
}

TEST(Document, UndoRestoresTheBankExactlyAndCountsAsModified)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    BuildOutline(doc.m_bank, "A\n A1\nB -\n B1\n");
    const std::string before = DumpOutline(doc.m_bank);
    const int nNextId = doc.m_bank.m_nNextId;

    // Touches links, a title, the id counter and an option in one step, so the checks after Undo
    // can tell what a snapshot covers from what it leaves alone.
    Command(doc, [&] {
        CEntity* pA = FindItem(doc.m_bank, "A");
        pA->Unlink();
        pA->SetTitle("gone");
        doc.m_bank.NewInstance()->LinkAsFirstChild(&doc.m_bank);
        doc.m_nLayoutOption = 2;
    });
    EXPECT_NE(DumpOutline(doc.m_bank), before);
    ASSERT_TRUE(doc.CanUndo());
    doc.SetModifiedFlag(false);

    doc.Undo();
    doc.SetModifiedFlag(true);
    EXPECT_EQ(DumpOutline(doc.m_bank), before);
    EXPECT_EQ(doc.m_bank.m_nNextId, nNextId);
    EXPECT_EQ(doc.m_nLayoutOption, 2) << "options are not part of a snapshot";
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.m_listRedo.size(), 1u);
    EXPECT_EQ(doc.m_bank.NewInstance()->m_nId, nNextId) << "the counter came back too";
}

TEST(Document, UndoRebuildsABankEmptiedAndFilledAgain)
{
    // The ids of the snapshot name items of another kind, or no items at all.
    const std::function<void(CTreeNodeRootWithBank&)> refills[] = {
        [](CTreeNodeRootWithBank& bank) { bank.NewInstance()->LinkAsFirstChild(&bank); },
        [](CTreeNodeRootWithBank& bank) {
            // The bank held A as 2, A1 as 3, B as 4 and the copy of A as 5. Here 2 becomes a
            // reference copy and 5 an instance, so Undo has to replace items by the other kind;
            // the first refill leaves 2 to 5 without items.
            CEntity* pFirst = bank.NewInstance();
            pFirst->LinkAsFirstChild(&bank);
            bank.NewReference(pFirst)->InsertAfter(pFirst);
            for (int i = 0; i < 4; ++i)
                bank.NewInstance()->InsertAfter(pFirst);
        },
    };
    for (const auto& refill : refills) {
        CVantorelDoc doc;
        doc.OnNewDocument();
        BuildOutline(doc.m_bank, "A\n A1\nB -\n @A\n");
        const std::string before = DumpBank(doc.m_bank);
        Command(doc, [&] {
            doc.m_bank.ResetContents(kNoNode, 1);
            refill(doc.m_bank);
        });
        doc.Undo();
        EXPECT_EQ(DumpBank(doc.m_bank), before);
        EXPECT_EQ(CheckBankInvariants(doc.m_bank), "");
    }
}

TEST(Document, ScopeWithoutModificationLeavesNoStep)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    Command(doc, [] {});
    EXPECT_EQ(doc.m_listUndo.size(), 1u);
    Command(doc, [] {}, false);
    EXPECT_EQ(doc.m_listUndo.size(), 1u);
    // The first command left the flag set, so the scope of the second one must have cleared it.
    EXPECT_FALSE(doc.IsModified());
}

TEST(Document, NestedScopesTakeOneSnapshot)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    Command(doc, [&] {
        // The inner scope ends first, yet the command still counts as running, and one Undo goes
        // back to the state before the outer scope.
        Command(doc, [&] { doc.GetFirstItem()->SetTitle("inner"); });
        EXPECT_TRUE(doc.IsCommandRunning());
    });
    EXPECT_FALSE(doc.IsCommandRunning());
    EXPECT_EQ(doc.m_listUndo.size(), 1u);
    doc.Undo();
    EXPECT_EQ(doc.GetFirstItem()->GetTitle(), "Title001");
}

struct ChangeObserver : CountingObserver
{
    // Goes up once per finished change: at the end of the outermost command, or at once when the
    // flag is set while no command runs on that document.
    int nCompleted = 0;
    void DocumentChangeCompleted() override { ++nCompleted; }
};

// Views hear of a tidy only when items moved: one of an outline already in
// tree order keeps every pointer they hold and every layout they built.
TEST(Document, TidyingAnOutlineInTreeOrderTellsNoView)
{
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, "A\n B\nC\n D\n");
    CountingObserver view;
    doc.AddObserver(&view);
    CEntity* pA = doc.GetFirstItem();
    EXPECT_TRUE(doc.StoreItemsInTreeOrder());
    EXPECT_EQ(view.nMoves, 0);
    EXPECT_EQ(doc.GetFirstItem(), pA);

    // Puts C in front of A, so the stored order A, B, C, D no longer matches the tree order C, D,
    // A, B. pA can still be used because the first tidy moved nothing; after the next one it must
    // not be.
    Command(doc, [&] {
        CEntity* pC = FindItem(doc.m_bank, "C");
        pC->Unlink();
        pC->InsertBefore(pA);
    });
    EXPECT_TRUE(doc.StoreItemsInTreeOrder());
    EXPECT_EQ(view.nMoves, 1);
    EXPECT_TRUE(doc.StoreItemsInTreeOrder());
    EXPECT_EQ(view.nMoves, 1) << "tidied once for all";
    EXPECT_EQ(DumpOutline(doc.m_bank), "C\n D\nA\n B\n");
    doc.RemoveObserver(&view);
}

// A command on one document says nothing about another: that one may be
// tidied, its own changes are finished when they are made, and a command
// that changes both keeps a step, and a rollback, in each.
TEST(Document, ACommandRunsOnItsOwnDocumentOnly)
{
    CVantorelDoc a;
    CVantorelDoc b;
    a.OnNewDocument();
    b.OnNewDocument();
    ChangeObserver viewA;
    ChangeObserver viewB;
    a.AddObserver(&viewA);
    b.AddObserver(&viewB);

    Command(a, [&] {
        EXPECT_TRUE(a.IsCommandRunning());
        EXPECT_FALSE(b.IsCommandRunning());
        EXPECT_FALSE(a.StoreItemsInTreeOrder()) << "the command holds a's item pointers";
        EXPECT_TRUE(b.StoreItemsInTreeOrder());
        // Completes a change of b at once although a's command is running; the nested command on b
        // completes the second. For a nothing completes until its own scope ends.
        b.SetModifiedFlag(true);
        EXPECT_EQ(viewB.nCompleted, 1) << "b's change is finished, no command on b runs";
        Command(b, [&] { b.GetFirstItem()->SetTitle("b's step"); });
        EXPECT_EQ(viewB.nCompleted, 2);
        a.GetFirstItem()->SetTitle("a's step");
        EXPECT_EQ(viewA.nCompleted, 0);
    });
    EXPECT_EQ(viewA.nCompleted, 1);
    ASSERT_EQ(a.m_listUndo.size(), 1u);
    ASSERT_EQ(b.m_listUndo.size(), 1u);

    // Out of memory half-way through a command that changes both.
    const std::string dumpA = DumpBank(a.m_bank);
    const std::string dumpB = DumpBank(b.m_bank);
    // Makes the two flags differ before the failure: a is unmodified, b still modified from its
    // step. Both must come out that way.
    a.SetModifiedFlag(false);
    EXPECT_THROW(Command(a,
                         [&] {
                             a.GetFirstItem()->SetTitle("lost");
                             Command(b, [&] {
                                 b.GetFirstItem()->SetTitle("lost");
                                 b.SetModifiedFlag(true);
                                 // Unwinding ends b's scope first and then a's. Each rolls back
                                 // its own document and adds no step, so both histories stay at
                                 // one.
                                 throw std::bad_alloc();
                             });
                         }),
                 std::bad_alloc);
    EXPECT_FALSE(a.IsCommandRunning());
    EXPECT_FALSE(b.IsCommandRunning());
    EXPECT_EQ(DumpBank(a.m_bank), dumpA);
    EXPECT_EQ(DumpBank(b.m_bank), dumpB);
    EXPECT_EQ(a.m_listUndo.size(), 1u);
    EXPECT_EQ(b.m_listUndo.size(), 1u);
    EXPECT_FALSE(a.IsModified());
    EXPECT_TRUE(b.IsModified());
    // Neither clearing the flag nor a command that was rolled back counts as a completed change.
    EXPECT_EQ(viewA.nCompleted, 1);
    EXPECT_EQ(viewB.nCompleted, 2);
    a.RemoveObserver(&viewA);
    b.RemoveObserver(&viewB);
}

TEST(Document, HistoryKeepsTheTwentyNewestSnapshots)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    for (int i = 1; i <= 25; ++i)
        Command(doc, [&] { doc.GetFirstItem()->SetTitle(CString::Format("after %d", i)); });
    // The 25 snapshots hold the titles from before each command: Title001, then "after 1" to
    // "after 24". The oldest five go, which leaves "after 5" as the furthest point Undo can reach.
    EXPECT_EQ(doc.m_listUndo.size(), 20u);
    for (int i = 0; i < 20; ++i)
        doc.Undo();
    EXPECT_EQ(doc.GetFirstItem()->GetTitle(), "after 5");
    EXPECT_FALSE(doc.CanUndo());
}

TEST(Document, CommandEndingModifiedEmptiesTheRedoList)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    Command(doc, [] {});
    Command(doc, [] {});
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(doc.m_listRedo.size(), 2u);
    Command(doc, [] {}, false);
    EXPECT_EQ(doc.m_listRedo.size(), 2u);
    Command(doc, [] {});
    EXPECT_TRUE(doc.m_listRedo.empty());
}

TEST(Document, SnapshotsShareUnchangedBlocks)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    for (int i = 0; i < 5000; ++i)
        doc.m_bank.NewInstance()->InsertAfter(doc.GetFirstItem());
    Command(doc, [] {});
    Command(doc, [&] { doc.GetEntity(4000)->SetTitle("edit"); });
    // Both snapshots were taken before the edit of item 4000, since a snapshot shows the state at
    // the start of its command.
    const CBankSnapshot& newer = doc.m_listUndo[0];
    const CBankSnapshot& older = doc.m_listUndo[1];
    ASSERT_EQ(newer.GetBlockCount(), older.GetBlockCount());
    EXPECT_EQ(newer.CountSharedBlocks(older), newer.GetBlockCount())
        << "the first command changed nothing, so all blocks are shared";
    doc.m_listUndo.clear();
    // Now the edit lies between the two snapshots, so only the block that holds item 4000 differs.
    Command(doc, [&] { doc.GetEntity(4000)->SetTitle("edit 2"); });
    Command(doc, [] {});
    EXPECT_EQ(doc.m_listUndo[0].CountSharedBlocks(doc.m_listUndo[1]), doc.m_listUndo[0].GetBlockCount() - 1);
}

} // namespace
