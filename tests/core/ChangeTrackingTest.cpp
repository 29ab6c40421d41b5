#include "TestOutline.h"

#include "model/BankSnapshot.h"
#include "model/VantorelDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <type_traits>

namespace {

// The fields that a snapshot copies can be read but not assigned: a write
// must go through the setters, which tell the bank, or the next snapshot
// would share a stale block and lose the write from undo.
static_assert(!std::is_assignable_v<decltype((std::declval<CEntity&>().m_bSelected)), int>);
static_assert(!std::is_assignable_v<decltype((std::declval<CEntity&>().m_bExpanded)), char>);
static_assert(!std::is_assignable_v<decltype((std::declval<CEntity&>().m_nFirstChild)), NodeId>);
static_assert(!std::is_assignable_v<decltype((std::declval<CEntity&>().m_nNext)), NodeId>);
static_assert(!std::is_assignable_v<decltype((std::declval<CEntity&>().m_nBack)), NodeId>);
static_assert(!std::is_assignable_v<decltype((std::declval<CEntityReference&>().m_nTarget)), NodeId>);
static_assert(!std::is_assignable_v<decltype((std::declval<CEntityReference&>().m_strContent)), CString>);
static_assert(!std::is_assignable_v<decltype((std::declval<CEntityInstance&>().m_strTitle)), CString>);
static_assert(!std::is_assignable_v<decltype((std::declval<CEntityInstance&>().m_strContent)), CString>);
static_assert(!std::is_copy_assignable_v<CEntityInstance> && !std::is_copy_assignable_v<CEntityReference>);

// Keeps what a document tells, in order.
struct RecordingObserver : CDocumentObserver
{
    std::vector<CItemChanges> told;
    std::vector<std::string> events;
    void DocumentModifiedFlagWritten() override { events.push_back("flag"); }
    void DocumentNeedsRepaint(bool) override {}
    void DocumentItemsMoved() override { events.push_back("moved"); }
    void DocumentChangeCompleted() override { events.push_back("completed"); }
    void DocumentItemsChanged(const CItemChanges& changes) override
    {
        told.push_back(changes);
        events.push_back("changed");
    }
};

// A document of nItems top-level items, the first selected, and an observer
// that has heard nothing yet.
struct Fixture
{
    explicit Fixture(int nItems)
    {
        doc.OnNewDocument();
        for (int i = 1; i < nItems; ++i) {
            CEntity* pItem = doc.m_bank.NewInstance();
            pItem->SetSelected(0);
            pItem->LinkAsLastChild(&doc.m_bank);
        }
        doc.AddObserver(&view);
        doc.FlushChanges();
        view.told.clear();
        view.events.clear();
    }
    ~Fixture() { doc.RemoveObserver(&view); }

    template <class Change>
    void Command(Change change)
    {
        CUndoManager scope(&doc);
        change();
        doc.SetModifiedFlag(true);
    }
    CEntity* Item(NodeId id) { return doc.GetEntity(id); }
    // Everything the observer was told since it last looked, as one list.
    std::vector<CItemChanges::Item> ToldItems()
    {
        CItemChanges all;
        for (const CItemChanges& changes : view.told) {
            EXPECT_FALSE(changes.IsEverything());
            for (const CItemChanges::Item& item : changes.GetItems())
                all.Add(item.nId, item.nWhat);
        }
        all.Normalize();
        view.told.clear();
        return all.GetItems();
    }

    CVantorelDoc doc;
    RecordingObserver view;
};

using Items = std::vector<CItemChanges::Item>;

TEST(ChangeTracking, ObserversLearnWhichItemsChangedAndHow)
{
    using C = CItemChanges;
    struct Case
    {
        const char* name;
        void (*change)(Fixture&);
        Items expected;
    };
    const Case cases[] = {
        {"selection move", [](Fixture& f) { f.Item(1)->SetSelected(0), f.Item(2)->SetSelected(1); },
         {{1, C::Selected}, {2, C::Selected}}},
        {"fold", [](Fixture& f) { f.Item(3)->SetExpanded(0); }, {{3, C::Expanded}}},
        {"title and content", [](Fixture& f) { f.Item(4)->SetTitle("t"), f.Item(4)->SetContent("c"); },
         {{4, C::Title | C::Content}}},
        // The middle item of three goes: both neighbours' links change, and
        // so do its own.
        {"unlink", [](Fixture& f) { f.Item(2)->Unlink(); }, {{1, C::Links}, {2, C::Links}, {3, C::Links}}},
        {"new child", [](Fixture& f) { f.doc.m_bank.NewInstance()->LinkAsFirstChild(f.Item(5)); },
         {{5, C::Links}, {7, C::Created | C::Title | C::Content | C::Links}}},
        {"reference copy",
         [](Fixture& f) {
             CEntityReference* pRef = f.doc.m_bank.NewReference(f.Item(6));
             pRef->InsertAfter(f.Item(6));
             pRef->SetTarget(5);
         },
         // Items 5 and 6 are folded alike, so the copy's folding is not written.
         {{6, C::Links}, {7, C::Created | C::Target | C::Selected | C::Content | C::Links}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(6);
        f.Command([&] { c.change(f); });
        EXPECT_EQ(f.ToldItems(), c.expected);
    }
}

TEST(ChangeTracking, ChangesAreToldBeforeTheFlagAndOnceEach)
{
    Fixture f(3);
    f.Command([&] {
        f.Item(1)->SetSelected(0);
        f.Item(2)->SetSelected(1);
    });
    // Opening the scope clears the flag (nothing written yet), the command
    // sets it: the changes come before that, then the command completes.
    EXPECT_EQ(f.view.events, (std::vector<std::string>{"flag", "changed", "flag", "completed"}));
    ASSERT_EQ(f.view.told.size(), 1u);
    EXPECT_EQ(f.view.told[0].GetWhat(), unsigned{CItemChanges::Selected});

    // A view in the middle of a command asks for what changed so far.
    f.view.told.clear();
    {
        CUndoManager scope(&f.doc);
        f.Item(3)->SetExpanded(0);
        f.doc.FlushChanges();
        EXPECT_EQ(f.ToldItems(), (Items{{3, CItemChanges::Expanded}}));
        f.doc.SetModifiedFlag(true);
    }
    EXPECT_TRUE(f.view.told.empty()) << "told already, nothing new since";
}

// Undo and redo write items back in place and tell those; what cannot be told
// item by item (a rollback, a reload, a bank built anew) is everything.
TEST(ChangeTracking, UndoAndRedoTellWhatTheyWroteBack)
{
    struct Case
    {
        const char* name;
        void (*act)(Fixture&);
        Items expected; // empty: everything
    };
    const Case cases[] = {
        {"undo", [](Fixture& f) { f.doc.Undo(), f.doc.SetModifiedFlag(true); }, {{2, CItemChanges::Title}}},
        {"redo", [](Fixture& f) { f.doc.Undo(), f.doc.SetModifiedFlag(true), f.view.told.clear(), f.doc.Redo(), f.doc.SetModifiedFlag(true); },
         {{2, CItemChanges::Title}}},
        {"undo of a new item",
         [](Fixture& f) {
             f.Command([&] { f.doc.m_bank.NewInstance()->InsertAfter(f.Item(1)); });
             f.view.told.clear();
             f.doc.Undo(), f.doc.SetModifiedFlag(true);
         },
         {{1, CItemChanges::Links}, {2, CItemChanges::Links}}},
        {"rollback",
         [](Fixture& f) {
             try {
                 CUndoManager scope(&f.doc);
                 f.Item(1)->SetTitle("half");
                 throw std::bad_alloc();
             } catch (const std::bad_alloc&) {
             }
         },
         {}},
        {"reload",
         [](Fixture& f) {
             CVantorelDoc other;
             other.OnNewDocument();
             f.doc.ReplaceContents(other);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(3);
        f.Command([&] { f.Item(2)->SetTitle("x"); });
        f.view.told.clear();
        c.act(f);
        ASSERT_FALSE(f.view.told.empty());
        if (c.expected.empty())
            EXPECT_TRUE(f.view.told.back().IsEverything());
        else
            EXPECT_EQ(f.ToldItems(), c.expected);
    }
}

TEST(ChangeTracking, TooManyItemsAreToldAsEverything)
{
    Fixture f(static_cast<int>(CItemChanges::kMaxItems) + 2);
    for (size_t nWritten : {CItemChanges::kMaxItems, CItemChanges::kMaxItems + 1}) {
        f.Command([&] {
            for (size_t i = 1; i <= nWritten; ++i)
                f.Item(static_cast<NodeId>(i))->SetContent(nWritten == CItemChanges::kMaxItems ? "c" : "d");
        });
        ASSERT_EQ(f.view.told.size(), 1u);
        const CItemChanges& told = f.view.told[0];
        EXPECT_EQ(told.IsEverything(), nWritten > CItemChanges::kMaxItems) << nWritten;
        if (!told.IsEverything()) {
            EXPECT_EQ(told.GetItems().size(), nWritten);
        }
        f.view.told.clear();
    }
}

// A selection move at 5,000 items (20 blocks): its snapshot copies the two
// blocks it touched and shares the other eighteen with the one before.
TEST(ChangeTracking, SnapshotCopiesOnlyTheBlocksACommandWrote)
{
    Fixture f(5000);
    f.Command([] {});
    f.Command([&] {
        // As a window moves the selection: every item deselected, one selected.
        for (NodeId id = 1; id <= 5000; ++id)
            f.Item(id)->SetSelected(0);
        f.Item(4000)->SetSelected(1);
    });
    f.Command([] {});
    const CBankSnapshot before = f.doc.m_listUndo[1];
    const CBankSnapshot after = f.doc.m_listUndo[0];
    ASSERT_EQ(after.GetBlockCount(), 20u);
    EXPECT_EQ(after.CountSharedBlocks(before), 18u);
    EXPECT_EQ(after.FindRecord(4000)->nSelected, 1);
    EXPECT_EQ(before.FindRecord(4000)->nSelected, 0);

    // Undo writes back only the blocks that differ, so a snapshot after it
    // copies only those again.
    f.doc.Undo(); // the empty command: nothing to write back
    EXPECT_EQ(CBankSnapshot::Take(f.doc.m_bank, &after).CountSharedBlocks(after), 20u);
    f.doc.Undo(); // the selection move
    const CBankSnapshot& replaced = f.doc.m_listRedo.front();
    const CBankSnapshot undone = CBankSnapshot::Take(f.doc.m_bank, &replaced);
    EXPECT_EQ(undone.CountSharedBlocks(replaced), 18u);
    EXPECT_TRUE(undone.SameContents(before));
    EXPECT_TRUE(undone.SameContents(CBankSnapshot::Take(f.doc.m_bank)));
}

// A snapshot of one bank never serves as the base of another's, even one
// with the same items, nor of the same bank after its contents were replaced.
TEST(ChangeTracking, ABaseOfAnotherBankSharesNothing)
{
    // Two banks of 600 items, the first written more often: its write clock
    // stands beyond every write of the second.
    Fixture f(600);
    Fixture other(600);
    for (int i = 0; i < 3000; ++i)
        f.Item(1)->SetContent("again");
    const CBankSnapshot base = CBankSnapshot::Take(f.doc.m_bank);
    CTreeNodeRootWithBank copy;
    copy = f.doc.m_bank;
    copy.LookupEntity(10)->SetTitle("copy");
    for (CTreeNodeRootWithBank* pBank : {&copy, &other.doc.m_bank}) {
        const CBankSnapshot snap = CBankSnapshot::Take(*pBank, &base);
        EXPECT_EQ(snap.CountSharedBlocks(base), 0u);
        EXPECT_TRUE(snap.SameContents(CBankSnapshot::Take(*pBank)));
    }
    const CBankSnapshot ownBase = CBankSnapshot::Take(copy);
    copy = other.doc.m_bank;
    EXPECT_EQ(CBankSnapshot::Take(copy, &ownBase).CountSharedBlocks(ownBase), 0u);
}

// Random commands, undos and redos over several blocks: every snapshot the
// document and a recovery keeper take against a base equals a full copy of
// the bank taken at the same moment.
class RandomSharing
{
public:
    RandomSharing(unsigned seed, int nItems) : m_rng(seed)
    {
        m_doc.OnNewDocument();
        for (int i = 1; i < nItems; ++i)
            m_doc.m_bank.NewInstance()->LinkAsLastChild(RandomParent());
    }

    void Run(int nSteps)
    {
        for (int step = 0; step < nSteps; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            const CBankSnapshot full = CBankSnapshot::Take(m_doc.m_bank);
            const size_t nPick = Pick(10);
            if (nPick == 0 && m_doc.CanUndo()) {
                m_doc.Undo();
                ASSERT_TRUE(m_doc.m_listRedo.front().SameContents(full)) << "the state undo replaced";
            } else if (nPick == 1 && m_doc.CanRedo()) {
                m_doc.Redo();
                ASSERT_TRUE(m_doc.m_listUndo.front().SameContents(full)) << "the state redo replaced";
            } else if (nPick == 2) {
                ASSERT_TRUE(m_doc.StoreItemsInTreeOrder());
            } else {
                CUndoManager scope(&m_doc);
                ASSERT_TRUE(m_doc.m_listUndo.front().SameContents(full)) << "the command's undo step";
                for (size_t n = 1 + Pick(3); n > 0; --n)
                    Mutate();
                m_doc.SetModifiedFlag(Pick(8) != 0);
            }
            // The recovery keeper takes its snapshot against its last one,
            // which may be several commands and undos old.
            if (!m_pRecovery || Pick(3) == 0) {
                auto pNext = std::make_unique<CBankSnapshot>(CBankSnapshot::Take(m_doc.m_bank, m_pRecovery.get()));
                ASSERT_TRUE(pNext->SameContents(CBankSnapshot::Take(m_doc.m_bank))) << "the recovery snapshot";
                m_pRecovery = std::move(pNext);
            }
            // Restoring the newest undo step onto a copy gives the state the
            // full copy saw before the step.
            if (m_doc.CanUndo() && Pick(4) == 0) {
                CTreeNodeRootWithBank copy;
                copy = m_doc.m_bank;
                const CBankSnapshot now = CBankSnapshot::Take(copy);
                m_doc.m_listUndo.front().RestoreInto(copy, &now);
                CTreeNodeRootWithBank rebuilt;
                m_doc.m_listUndo.front().RestoreInto(rebuilt);
                ASSERT_EQ(DumpBank(copy), DumpBank(rebuilt));
            }
        }
    }

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }
    CEntity* RandomItem() { return m_doc.GetEntity(static_cast<NodeId>(1 + Pick(m_doc.m_bank.GetItemCount()))); }
    CTreeNodeRoot* RandomParent()
    {
        CEntity* pItem = RandomItem();
        return pItem && pItem->IsInstance() && pItem->m_nBack != kNoNode && Pick(3) == 0
            ? static_cast<CTreeNodeRoot*>(pItem)
            : &m_doc.m_bank;
    }

    void Mutate()
    {
        CEntity* pItem = RandomItem();
        switch (Pick(8)) {
        case 0: pItem->SetSelected(static_cast<int>(Pick(4))); break;
        case 1: pItem->SetExpanded(static_cast<char>(Pick(2))); break;
        case 2: pItem->SetTitle(CString::Format("t%zu", Pick(100))); break;
        case 3: pItem->SetContent(CString::Format("c%zu", Pick(100))); break;
        case 4: m_doc.m_bank.NewInstance()->LinkAsLastChild(RandomParent()); break;
        case 5:
            if (pItem->IsInstance())
                m_doc.m_bank.NewReference(pItem)->LinkAsLastChild(&m_doc.m_bank);
            break;
        case 6:
            // Moves a top-level item's branch, which cannot hold the anchor.
            if (pItem->m_nBack != kNoNode && pItem->GetParent() == nullptr && m_doc.GetFirstItem() != pItem) {
                pItem->Unlink();
                pItem->LinkAsFirstChild(&m_doc.m_bank);
            }
            break;
        default:
            if (!pItem->IsInstance())
                static_cast<CEntityReference*>(pItem)->SetTarget(static_cast<NodeId>(1 + Pick(4)));
            else
                pItem->SetSelected(0);
            break;
        }
    }

    std::mt19937 m_rng;
    CVantorelDoc m_doc;
    std::unique_ptr<CBankSnapshot> m_pRecovery;
};

TEST(ChangeTracking, SnapshotsAgainstABaseEqualAFullCopy)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RandomSharing run(seed, seed % 2 ? 700 : 1100);
        run.Run(250);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
