/*
 * Checks that the bank's list of selected items agrees with the selection flags, whichever
 * operation changed them. The parameterised suite builds an outline, runs one operation on it,
 * then compares what the document reports with a walk that reads the flags directly. The remaining
 * tests fix the expected answers for folded branches, reference copies, unlinked items and large
 * outlines. Outlines are written in BuildOutline's notation, and items are reached by title.
 */
#include "TestFiles.h"
#include "TestOutline.h"

#include "model/BankInvariants.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The title of the first selected item in visible order, or "none".
std::string FirstSelectedTitle(const CTreeNodeRootWithBank& bank)
{
    // A reference copy answers with its target's title, so a title here does not tell the copy and
    // the target apart.
    const CEntity* pItem = bank.GetFirstVisibleSelected();
    return pItem ? std::string(pItem->GetTitle().View()) : std::string("none");
}

// Searches instances only, linked or not, so a test can still reach an item it has unlinked. A
// reference copy is not found this way, although it shows its target's title.
CEntity* Item(CVantorelDoc& doc, const char* pszTitle)
{
    CEntity* pItem = FindItem(doc.m_bank, pszTitle);
    EXPECT_NE(pItem, nullptr) << pszTitle;
    return pItem;
}

// One user command the way every command runs it.
void Command(CVantorelDoc& doc, const std::function<void()>& change)
{
    // The scope has to be open before the change runs and closes when the function returns, so the
    // change and the modified flag fall into one undo step.
    CUndoManager scope(&doc);
    change();
    doc.SetModifiedFlag(true);
}

void SelectOnly(CVantorelDoc& doc, const char* pszTitle)
{
    // Hidden items keep their flags: with kOutline, A2a stays selected under the folded A2, and
    // only the visible selection shrinks to the one title.
    doc.DeselectVisible();
    Item(doc, pszTitle)->SetSelected(1);
}

// The titles of the selected items that show, as the document lists them
// and as a walk from the top meets them.
std::pair<std::string, std::string> VisibleSelection(CVantorelDoc& doc)
{
    // Each title is followed by a space, so both halves spell out order and count, as in "B C C1
    // ". An item listed twice or out of place makes them differ.
    std::pair<std::string, std::string> titles;
    CEntityList listed;
    doc.GetVisibleSelection(listed);
    for (const CEntity* pItem : listed)
        titles.first += std::string(pItem->GetTitle().View()) + " ";
    // Without Scope::Whole the walk does not enter folded branches, which is what makes it
    // comparable to the visible selection.
    CPreOrderWalk walk(doc.GetFirstItem(), nullptr);
    while (const CEntity* pItem = walk.Next()) {
        if (pItem->m_bSelected != 0)
            titles.second += std::string(pItem->GetTitle().View()) + " ";
    }
    return titles;
}

// One operation to run on a freshly built outline. The name becomes part of the test's name, so it
// has to be unique and made of characters GoogleTest accepts there.
struct SelectionPath
{
    const char* pszName;
    const char* pszOutline;
    std::function<void(CVantorelDoc&)> run;
    const char* pszFirst; // the title GetFirstVisibleSelected gives after it
};

class SelectionPaths : public testing::TestWithParam<SelectionPath>
{
};

// Every way a flag turns on or off keeps the bank's list of selected items
// whole: the invariants hold and the first selected item is the one a walk
// from the top finds.
TEST_P(SelectionPaths, KeepTheListOfSelectedItems)
{
    const SelectionPath& path = GetParam();
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, path.pszOutline);
    path.run(doc);
    EXPECT_EQ(CheckBankInvariants(doc.m_bank), "");
    // Compares pointers, which tells a reference copy from its target. The title check after it
    // pins the answer for the case where list and flags are wrong in the same way.
    EXPECT_EQ(doc.m_bank.GetFirstVisibleSelected(), FirstSelectedByWalk(doc.m_bank));
    EXPECT_EQ(FirstSelectedTitle(doc.m_bank), path.pszFirst);
    // The first item alone would not reveal a stale, missing or misplaced entry further down.
    const auto [listed, walked] = VisibleSelection(doc);
    EXPECT_EQ(listed, walked);
}

// Where reading the places of a few selected items ends before the walk from
// the top does, they still come in visible order, hidden ones left out.
TEST(SelectionPaths, FewSelectedItemsInALargeOutlineComeInVisibleOrder)
{
    // Makes 507 items with four selected. A walk passes A and its 500 children before it meets B,
    // while C2a is selected but hidden by the folded C2.
    std::string outline = "A\n";
    for (int i = 0; i < 500; ++i)
        outline += " a" + std::to_string(i) + "\n";
    outline += "B s\nC s\n C1 s\n C2 -\n  C2a s\nD\n";
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, outline);
    const auto [listed, walked] = VisibleSelection(doc);
    // The literal is needed as well, since two equally wrong lists would still match each other.
    EXPECT_EQ(listed, "B C C1 ");
    EXPECT_EQ(walked, listed);
}

// A1 is selected and visible, A2a selected but hidden. Cases that must end where they began
// therefore expect A1.
const char* const kOutline = "A\n A1 s\n A2 -\n  A2a s\nB\n B1\nC\n";

INSTANTIATE_TEST_SUITE_P(
    Paths, SelectionPaths,
    testing::Values(
        SelectionPath{"SetSelectedOnAndOff", kOutline,
                      [](CVantorelDoc& doc) {
                          // Any nonzero flag counts as selected. B1 goes from 2 to 3 after C has
                          // joined, and must still be listed once and ahead of C.
                          Item(doc, "A1")->SetSelected(0);
                          Item(doc, "B1")->SetSelected(2);
                          Item(doc, "C")->SetSelected(1);
                          Item(doc, "B1")->SetSelected(3);
                      },
                      "B1"},
        SelectionPath{"NewItemsStartSelected", kOutline,
                      [](CVantorelDoc& doc) {
                          // Clears A1, so that N can come first only through the flag it was
                          // created with.
                          doc.DeselectVisible();
                          CEntity* pNew = doc.m_bank.NewInstance();
                          pNew->SetTitle("N");
                          pNew->InsertAfter(Item(doc, "B1"));
                          CEntity* pBlank = doc.m_bank.NewBlankInstance();
                          pBlank->SetTitle("Blank");
                          pBlank->InsertAfter(Item(doc, "C"));
                      },
                      "N"},
        SelectionPath{"AReferenceCopyTakesItsTargetsFlag", kOutline,
                      [](CVantorelDoc& doc) {
                          doc.DeselectVisible();
                          Item(doc, "C")->SetSelected(1);
                          // The copy is made while C is selected and takes that flag. C itself is
                          // cleared next, so the expected title "C" is that of the copy under B.
                          doc.m_bank.NewReference(Item(doc, "C"))->LinkAsFirstChild(Item(doc, "B"));
                          Item(doc, "C")->SetSelected(0);
                      },
                      "C"},
        SelectionPath{"ADuplicateCopiesTheFlagsOfItsBranch", kOutline,
                      [](CVantorelDoc& doc) {
                          // This clears A1 but not the hidden A2a. Unfolding A2 at the end brings
                          // A2a into view, ahead of the copied branch that stands after C.
                          doc.DeselectVisible();
                          CEntity* pCopy = Item(doc, "A")->Duplicate();
                          pCopy->SetSelected(0);
                          pCopy->InsertAfter(Item(doc, "C"));
                          // The copy of A1 keeps A1's flag, cleared above.
                          Item(doc, "A2")->SetExpanded(1);
                      },
                      "A2a"},
        SelectionPath{"UndoWritesFlagsBackInPlace", kOutline,
                      [](CVantorelDoc& doc) {
                          // Deselecting and selecting share one command, so a single Undo has to
                          // clear B and set C again.
                          Command(doc, [&] { SelectOnly(doc, "C"); });
                          Command(doc, [&] { SelectOnly(doc, "B"); });
                          doc.Undo();
                      },
                      "C"},
        SelectionPath{"RedoWritesThemAgain", kOutline,
                      [](CVantorelDoc& doc) {
                          Command(doc, [&] { SelectOnly(doc, "C"); });
                          Command(doc, [&] { SelectOnly(doc, "B"); });
                          // Two undos lead back to the outline as built, with A1 selected. The one
                          // redo repeats only the first command, which selected C.
                          doc.Undo();
                          doc.Undo();
                          doc.Redo();
                      },
                      "C"},
        SelectionPath{"UndoDropsTheNewestItems", kOutline,
                      [](CVantorelDoc& doc) {
                          // The command clears A1 and adds 300 items. Undo has to take their
                          // entries off the list along with the items, and set A1 again.
                          Command(doc, [&] {
                              doc.DeselectVisible();
                              for (int i = 0; i < 300; ++i)
                                  doc.m_bank.NewInstance()->LinkAsFirstChild(&doc.m_bank);
                          });
                          doc.Undo();
                      },
                      "A1"},
        SelectionPath{"UndoRebuildsABankEmptiedAndFilledAgain", kOutline,
                      [](CVantorelDoc& doc) {
                          // By the end of the command the bank holds one instance and a reference
                          // copy of it. Undo has to replace these two with the seven earlier items
                          // and their flags.
                          Command(doc, [&] {
                              doc.m_bank.ResetContents(kNoNode, 1);
                              CEntity* pFirst = doc.m_bank.NewInstance();
                              pFirst->LinkAsFirstChild(&doc.m_bank);
                              doc.m_bank.NewReference(pFirst)->InsertAfter(pFirst);
                          });
                          doc.Undo();
                      },
                      "A1"},
        SelectionPath{"AFailedCommandIsRolledBack", kOutline,
                      [](CVantorelDoc& doc) {
                          try {
                              // Declared inside the try block, so unwinding destroys the scope
                              // before the handler is entered. No Undo call follows: the rollback
                              // happens there.
                              CUndoManager scope(&doc);
                              SelectOnly(doc, "C");
                              doc.m_bank.NewInstance()->LinkAsFirstChild(&doc.m_bank);
                              throw std::runtime_error("the command fails half-way");
                          } catch (const std::runtime_error&) {
                          }
                      },
                      "A1"},
        SelectionPath{"StoringInTreeOrderKeepsTheFlags", kOutline,
                      [](CVantorelDoc& doc) {
                          // Made last, stored first.
                          CEntity* pNew = doc.m_bank.NewInstance();
                          pNew->SetTitle("N");
                          pNew->SetSelected(0);
                          pNew->LinkAsFirstChild(&doc.m_bank);
                          // C stays in the bank after this and can still be found by title. Its
                          // flag must not count, nor that of the hidden A2a, which leaves B1 as
                          // the first.
                          Item(doc, "C")->Unlink(); // selected nowhere
                          Item(doc, "C")->SetSelected(1);
                          Item(doc, "A1")->SetSelected(0);
                          Item(doc, "B1")->SetSelected(1);
                          // A failed ASSERT leaves only this lambda; the expectations in the test
                          // body still run.
                          ASSERT_TRUE(doc.StoreItemsInTreeOrder());
                      },
                      "B1"},
        SelectionPath{"ReplacingTheContentsTakesTheOtherList", kOutline,
                      [](CVantorelDoc& doc) {
                          // This document is destroyed when the lambda returns, before anything is
                          // checked, so the contents taken over must not depend on it. X1a is
                          // hidden under the folded X1, hence Y.
                          CVantorelDoc other;
                          BuildOutline(other.m_bank, "X\n X1 -\n  X1a s\nY s\n");
                          doc.ReplaceContents(other);
                      },
                      "Y"},
        SelectionPath{"TheFileReaderSelectsTheFirstItemOnly", "",
                      [](CVantorelDoc& doc) {
                          QString strError;
                          // B is read before its parent A; every record starts selected.
                          const QByteArray file =
                              CFileBytes(2).Instance(7, 0, 0, "A").Instance(9, 0, 7, "B").Instance(8, 7, 0, "C").End();
                          // Record 7 is A, the first at the top; 8 is C, which follows it; 9 is B,
                          // the child of A.
                          ASSERT_TRUE(ReadDocumentBytes(doc, file, strError)) << strError.toStdString();
                          // The count is checked because A would come first even if B and C had
                          // stayed selected.
                          ASSERT_EQ(doc.m_bank.GetSelectedIds().size(), 1u);
                      },
                      "A"}),
    [](const testing::TestParamInfo<SelectionPath>& info) { return std::string(info.param.pszName); });

// The last field is compared as text, so it must be spelled as DumpOutline writes it.
struct SelectionCase
{
    const char* pszOutline;
    const char* pszFirst;     // the first selected item in visible order
    const char* pszDeselected; // the outline after DeselectVisible
};

// Several selected items, some hidden: folded branches, the children of a
// reference copy and unlinked items do not count and keep their flags.
TEST(SelectedItems, FirstVisibleAndDeselectVisible)
{
    // In the fifth row the folded A hides A1a, so B is first and only B loses its flag. In the
    // last row the selected item is the reference copy, which answers with the title of B.
    const SelectionCase cases[] = {
        {"A\nB\n", "none", "A\nB\n"},
        {"A s\n A1 s\n", "A", "A\n A1\n"},
        {"A\n A1\n  A1a s\n A2 s\nB s\n", "A1a", "A\n A1\n  A1a\n A2\nB\n"},
        {"A -\n A1 s\nB\n B1 s\n  B1a s\nC s\n", "B1", "A -\n A1 s\nB\n B1\n  B1a\nC\n"},
        {"A -\n A1\n  A1a s\nB s\n", "B", "A -\n A1\n  A1a s\nB\n"},
        {"A\n A1 -\n  A1a s\n A2 -\n  A2a s\n", "none", "A\n A1 -\n  A1a s\n A2 -\n  A2a s\n"},
        {"A\n A1\nB\n @A\n  R1 s\nC s\n", "C", "A\n A1\nB\n @A\n  R1 s\nC\n"},
        {"B\nA\n @B s\n", "B", "B\nA\n @B\n"},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.pszOutline);
        // BuildOutline expects a fresh bank, so each row gets its own document.
        CVantorelDoc doc;
        BuildOutline(doc.m_bank, c.pszOutline);
        // Has to be asked before DeselectVisible, which clears the very flags it looks for.
        EXPECT_EQ(FirstSelectedTitle(doc.m_bank), c.pszFirst);
        doc.DeselectVisible();
        EXPECT_EQ(DumpOutline(doc.m_bank), c.pszDeselected);
        EXPECT_EQ(CheckBankInvariants(doc.m_bank), "");
    }
}

// The first in visible order, whatever order the flags were set in and the
// ids run in.
TEST(SelectedItems, FirstGoesByVisibleOrderNotBySelectionOrIds)
{
    // The ids run A 1, A1 2, A1a 3, A2 4, B 5, B1 6. A1a is selected last yet comes first, and
    // after the move B comes first although its id is higher than that of A1a.
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, "A\n A1\n  A1a\n A2\nB\n B1\n");
    for (const char* pszTitle : {"B1", "A2", "B", "A1a"})
        Item(doc, pszTitle)->SetSelected(1);
    EXPECT_EQ(FirstSelectedTitle(doc.m_bank), "A1a");

    CEntity* pB = Item(doc, "B");
    // The branch moves as a whole: B1 stays under B and becomes the first once B is cleared.
    pB->Unlink();
    pB->InsertBefore(Item(doc, "A"));
    EXPECT_EQ(FirstSelectedTitle(doc.m_bank), "B");
    pB->SetSelected(0);
    EXPECT_EQ(FirstSelectedTitle(doc.m_bank), "B1");

    // A branch taken out of the tree counts for nothing, nor do its items.
    pB->Unlink();
    EXPECT_EQ(FirstSelectedTitle(doc.m_bank), "A1a");
    // Folding A hides A1a and A2, and B1 hangs on an unlinked branch, so three flags are set and
    // none shows.
    Item(doc, "A")->SetExpanded(0);
    EXPECT_EQ(FirstSelectedTitle(doc.m_bank), "none");
    doc.DeselectVisible();
    EXPECT_EQ(doc.m_bank.GetSelectedIds().size(), 3u) << "B1, A2 and A1a keep their flags";
    EXPECT_EQ(CheckBankInvariants(doc.m_bank), "");
}

// Many items selected, or many items above the one selected: the answer is
// the same whichever way reaches it first.
TEST(SelectedItems, ManyItemsShownOrHidden)
{
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, "A\nH -\nZ\n");
    CEntity* pH = Item(doc, "H");
    for (int i = 0; i < 2000; ++i)
        doc.m_bank.NewInstance()->LinkAsFirstChild(pH); // each starts selected
    EXPECT_EQ(doc.m_bank.GetSelectedIds().size(), 2000u);
    EXPECT_EQ(FirstSelectedTitle(doc.m_bank), "none");
    // Z is the only visible one among 2001 selected items. The following DeselectVisible may clear
    // Z alone, which leaves 2000.
    Item(doc, "Z")->SetSelected(1);
    EXPECT_EQ(FirstSelectedTitle(doc.m_bank), "Z");
    doc.DeselectVisible();
    EXPECT_EQ(doc.m_bank.GetSelectedIds().size(), 2000u);

    pH->SetExpanded(1);
    // Each item was linked as first child, so the first one visible is the one made last.
    EXPECT_EQ(doc.m_bank.GetFirstVisibleSelected(), pH->GetFirstVisibleChild());
    doc.DeselectVisible();
    EXPECT_TRUE(doc.m_bank.GetSelectedIds().empty());

    // One selected item, deep below 2000 shown ones.
    CEntity* pLast = pH->GetLastVisibleDescendant(-1);
    CEntity* pDeep = pLast;
    for (int i = 0; i < 50; ++i) {
        CEntity* pChild = doc.m_bank.NewInstance();
        // New instances start selected, so each is cleared to leave the deepest as the only
        // selected item.
        pChild->SetSelected(0);
        pChild->LinkAsFirstChild(pDeep);
        pDeep = pChild;
    }
    pDeep->SetSelected(1);
    EXPECT_EQ(doc.m_bank.GetFirstVisibleSelected(), pDeep);
    // Folding the top of the chain hides the item without clearing it, so a list of one entry must
    // still give null.
    pLast->SetExpanded(0);
    EXPECT_EQ(doc.m_bank.GetFirstVisibleSelected(), nullptr);
    pLast->SetExpanded(1);
    doc.DeselectVisible();
    EXPECT_EQ(doc.m_bank.GetFirstVisibleSelected(), nullptr);
    EXPECT_EQ(CheckBankInvariants(doc.m_bank), "");
}

} // namespace
