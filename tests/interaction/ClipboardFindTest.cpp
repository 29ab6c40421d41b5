/*
 * Drives the clipboard and find commands of a view on outlines held in memory, and checks the
 * outline's text dump and the number of undo steps they leave. Most tests build a Window from an
 * outline text, run a script of short command words on it and compare the dump. The views of a
 * Window share one document, and with it the selection and the undo list, while each view keeps a
 * clipboard of its own. What a paste gives depends on the item as it is when the paste runs, so
 * scripts often change the outline between copy and paste.
 */
#include "CommandHostView.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The commands of one window with a window that exists only in memory, in
// chart layout: an editor that is open when the test says so, and a find
// dialog that answers what the test tells it.
class CTestView : public CCommandHostView
{
public:
    explicit CTestView(CVantorelDoc* pDoc) : CCommandHostView(pDoc, 1) {}

    // Only counts, so that a test can tell whether a command reached this window.
    void InvalidateView(bool) override { ++m_nRepaints; }
    bool IsEditorOpen() const override { return m_bEditorOpen; }
    // Records the commands in the order they arrive, as plain numbers that a test can compare with
    // a list built by ToInt.
    void SendToEditor(EditorCommand command) override { m_editorCommands.push_back(static_cast<int>(command)); }
    // Counts the question even when it is cancelled. On cancel strFind stays as the caller passed
    // it, and only the return value tells the two outcomes apart.
    bool AskFindText(CString& strFind) override
    {
        ++m_nAsked;
        if (m_bConfirm)
            strFind = m_strAnswer;
        return m_bConfirm;
    }

    using Command = EditorCommand;
    static int ToInt(Command command) { return static_cast<int>(command); }

    bool m_bEditorOpen = false;
    std::vector<int> m_editorCommands;
    bool m_bConfirm = true;
    CString m_strAnswer;
    int m_nAsked = 0;
    int m_nRepaints = 0;
};

// One document with two views on it. The document is declared first because both views take its
// address when they are built, and so it also outlives them.
struct Window
{
    CVantorelDoc doc;
    CTestView view{&doc};
    CTestView other{&doc}; // a second window on the document

    explicit Window(std::string_view outline) { BuildOutline(doc.m_bank, outline); }

    std::string Dump() const { return DumpOutline(doc.m_bank); }
    CEntity* Item(std::string_view title) const { return FindItem(doc.m_bank, title); }

    // Leaves exactly the named item selected: "@X" picks a reference copy titled X, an empty title
    // picks nothing. It sets the flags directly on the items instead of running a command, so a
    // script can move the selection without adding an undo step.
    void SelectOnly(std::string_view title)
    {
        for (CEntityInstance& item : doc.m_bank.m_mapInstances)
            item.SetSelected(0);
        for (CEntityReference& item : doc.m_bank.m_mapReferences)
            item.SetSelected(0);
        if (title.starts_with('@')) {
            // A reference whose m_nBack is kNoNode is passed over. The first match wins, and if
            // there is none the test is marked as failed.
            for (CEntityReference& item : doc.m_bank.m_mapReferences)
                if (item.GetTitle() == title.substr(1) && item.m_nBack != kNoNode) {
                    item.SetSelected(1);
                    return;
                }
            ADD_FAILURE() << "no reference copy " << title;
        } else if (!title.empty()) {
            // The title has to be in the outline, as the found item is used directly.
            Item(title)->SetSelected(1);
        }
    }

    // Words of a script: copy cut paste ref (Ctrl+Shift+V) find (F3) enter
    // del undo; cut2 cuts in the other window; =X selects only X (=@X: a
    // reference copy of X; = alone: nothing); X>Y renames X to Y.
    void Run(std::string_view script)
    {
        // Words end at white space, so a title used in a script can't contain a space.
        std::istringstream in{std::string(script)};
        std::string word;
        while (in >> word) {
            // The fixed words are compared first, then the "=" and ">" forms. "B>Z" splits at the
            // first ">" and sets the title straight on the item, which adds no undo step.
            if (word == "copy")
                view.OnEditCopy();
            else if (word == "cut")
                view.OnEditCut();
            else if (word == "cut2")
                other.OnEditCut();
            else if (word == "paste")
                view.OnEditPaste();
            else if (word == "ref")
                view.OnKeyDown('V', true, true);
            else if (word == "find")
                view.OnKeyDown(VK_F3, false, false);
            else if (word == "enter")
                view.OnKeyDown(VK_RETURN, false, false);
            else if (word == "del")
                view.OnKeyDown(VK_DELETE, false, false);
            else if (word == "undo")
                view.OnEditUndo();
            else if (word[0] == '=')
                SelectOnly(std::string_view(word).substr(1));
            else if (size_t n = word.find('>'); n != std::string::npos)
                Item(word.substr(0, n))->SetTitle(CString(word.substr(n + 1).c_str()));
            else
                ADD_FAILURE() << "unknown script word " << word;
        }
    }
};

// ---- the clipboard ---------------------------------------------------------------

struct ClipboardCase
{
    const char* name;
    // One item a line, with leading spaces for its depth; " s" marks it selected, " -" folded, and
    // "@" a reference copy. " @X s" is a selected reference copy of X, one level down.
    const char* outline;
    const char* script;
    const char* expected;
    size_t nSteps; // undo steps the script leaves
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ClipboardCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClipboardTest : public testing::TestWithParam<ClipboardCase>
{
};

// The step count is compared as well as the outline, because a command can leave the outline as it
// was and still add a step, as the "ref" cases with nothing to paste do.
TEST_P(ClipboardTest, LeavesTheOutlineAndTheSteps)
{
    const ClipboardCase& c = GetParam();
    Window w(c.outline);
    w.Run(c.script);
    EXPECT_EQ(w.Dump(), c.expected);
    EXPECT_EQ(w.doc.m_listUndo.size(), c.nSteps);
}

// In DeletedItemComesBackThenCopies, "copy" adds no step, "del" takes B out, the first paste
// brings B itself back and the second adds a copy after it: three steps. In
// PasteIntoAnExpandedParent the selected B shows its children, so the pasted A becomes its first
// child; a folded or childless item gets the paste as its next sibling. The function at the end
// makes each case's name part of the test name, so names have to be unique and hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Commands, ClipboardTest,
    testing::Values(
        // Where a paste lands.
        ClipboardCase{"PasteAfterAFoldedItem", "A\nB s\n B1\nC -\n C1\n", "copy =C paste",
                      "A\nB\n B1\nC -\n C1\nB s\n B1\n", 1},
        ClipboardCase{"PasteAfterAnItemWithoutChildren", "A\nB s\n", "copy =A paste", "A\nB s\nB\n", 1},
        ClipboardCase{"PasteAfterAReferenceCopy", "X\nY\n @X\nZ s\n", "copy =@X paste", "X\nY\n @X\n Z s\nZ\n", 1},
        ClipboardCase{"PasteIntoAnExpandedParent", "A s\nB\n B1\n", "copy =B paste", "A\nB\n A s\n B1\n", 1},
        // What a paste takes: the item as it is when the paste runs.
        ClipboardCase{"CopyIsNoStepAndNoCopyYet", "A\nB s\n", "copy B>Z =A paste", "A\nZ s\nZ\n", 1},
        ClipboardCase{"DeletedItemComesBackThenCopies", "A\nB s\nC\n", "copy del paste paste", "A\nC\nB\nB s\n", 3},
        ClipboardCase{"CopyingNothingEmptiesTheClipboard", "A s\n", "copy = copy =A paste", "A s\n", 0},
        ClipboardCase{"NoSelectionPastesNothing", "A s\n", "copy = paste", "A\n", 0},
        // Cut and the item it selects.
        ClipboardCase{"CutSelectsTheNextSibling", "A\nB s\nC\n", "cut", "A\nC s\n", 1},
        ClipboardCase{"CutSelectsThePreviousSibling", "A\n A1\n A2 s\n", "cut", "A\n A1 s\n", 1},
        ClipboardCase{"CutSelectsTheParent", "A\n A1 s\n", "cut", "A s\n", 1},
        ClipboardCase{"CutOfTheOnlyTopLevelItemKeepsTheClipboard", "A\n A1 s\n", "copy =A cut =A paste",
                      "A\n A1 s\n A1\n", 1},
        ClipboardCase{"CutTakesTheSelectedNeighbourToo", "A\nB s\nC s\nD\n", "cut", "A\nD\n", 1},
        ClipboardCase{"OnlyTheFirstCutItemComesBack", "A s\nB\nC s\nD\n", "cut paste", "B\nA s\nD\n", 2},
        ClipboardCase{"CutKeepsASelectedChildInItsBranch", "A\nB s\n B1 s\nC\n", "cut =A paste",
                      "A\nB s\n B1\nC\n", 2},
        ClipboardCase{"CutTakesEachBranchOnceAtAnyDepth",
                      "A\nB s\n B1\n  B11 s\n B2 s\n  B21 s\nC\n C1 s\n C2\n  C21 s\nD\n", "cut =A paste", "A\nB s\n B1\n  B11\n B2\n  B21\nC\n C2\nD\n", 2},
        // Reference copies.
        ClipboardCase{"CopyOfAReferenceCopyPastesAnother", "X\nY\n @X s\n", "copy =Y paste", "X\nY\n @X s\n @X\n", 1},
        ClipboardCase{"PasteBringsBackTheCutTargetOfAReferenceCopy", "X\n X1\nY\n @X s\n", "copy =X cut2 =Y paste",
                      "Y\n X s\n  X1\n @X\n", 2},
        ClipboardCase{"ReferencePasteBringsBackTheCutTarget", "X\n X1\nY\n @X s\n", "copy =X cut2 =Y ref",
                      "Y\n X s\n  X1\n @X\n", 2},
        ClipboardCase{"ReferencePasteOfAnInstance", "X s\n X1\nY -\n", "copy =Y ref", "X\n X1\nY -\n@X s\n", 1},
        ClipboardCase{"ReferencePasteWithAnEmptyClipboardIsAStep", "A s\n", "ref", "A s\n", 1},
        // After Undo the id names what the restored bank holds under it.
        ClipboardCase{"IdFromBeforeAnUndoPastesNothing", "A s\n", "enter copy undo paste", "A s\n", 0},
        ClipboardCase{"IdFromBeforeAnUndoReferencePastesNothing", "A s\n", "enter copy undo ref", "A s\n", 1}),
    [](const testing::TestParamInfo<ClipboardCase>& info) { return std::string(info.param.name); });

// The dump shows titles only, so this test compares ids to tell a branch that was moved back from
// a copy of it.
TEST(Clipboard, CutThenTwoPastesMovesTheBranchBackThenCopiesIt)
{
    Window w("A\nB s\n B1\nC\n @B1\n");
    const NodeId nB = w.Item("B")->m_nId;
    const NodeId nB1 = w.Item("B1")->m_nId;

    // The selection passes to C, the next sibling. The reference copy under C still shows the
    // title B1 while its target is out of the outline.
    w.Run("cut");
    EXPECT_EQ(w.Dump(), "A\nC s\n @B1\n");
    w.Run("=A paste");
    EXPECT_EQ(w.Dump(), "A\nB s\n B1\nC\n @B1\n");
    // The first paste links the same nodes back in: B and its child have the ids they had before
    // the cut.
    CEntity* pBack = w.doc.GetFirstItem()->GetNextSibling();
    EXPECT_EQ(pBack->m_nId, nB);
    EXPECT_EQ(w.doc.GetEntity(pBack->m_nFirstChild)->m_nId, nB1);

    // B is now in the outline again, selected and expanded, so this paste makes a copy and puts it
    // in B as the first child. The copy holds B1 but not itself.
    w.Run("paste");
    EXPECT_EQ(w.Dump(), "A\nB\n B s\n  B1\n B1\nC\n @B1\n");
    CEntity* pCopy = w.doc.GetEntity(pBack->m_nFirstChild);
    // The copied branch has new ids throughout, and the reference copy under C goes on pointing at
    // the first B1.
    EXPECT_NE(pCopy->m_nId, nB);
    EXPECT_NE(w.doc.GetEntity(pCopy->m_nFirstChild)->m_nId, nB1);
    EXPECT_EQ(static_cast<CEntityReference*>(w.Item("C")->GetFirstVisibleChild())->m_nTarget, nB1);

    // One step for the cut and one for each paste; undoing all three also brings back the
    // selection on B.
    ASSERT_EQ(w.doc.m_listUndo.size(), 3u);
    w.Run("undo undo undo");
    EXPECT_EQ(w.Dump(), "A\nB s\n B1\nC\n @B1\n");
}

// Compares the two pastes on a chain: a plain paste of a reference copy repeats its target, while
// the reference paste follows the chain to the instance at its end.
TEST(Clipboard, ReferencePastePointsStraightAtTheInstance)
{
    // A reference copy of a reference copy, as an old file can hold one.
    Window w("X\nY s\n");
    // The chain is built straight in the bank: pChained points at pFirst, which points at X.
    CEntityReference* pFirst = w.doc.m_bank.NewReference(w.Item("X"));
    CEntityReference* pChained = w.doc.m_bank.NewReference(pFirst);
    pFirst->LinkAsLastChild(w.Item("Y"));
    pChained->InsertAfter(pFirst);
    w.SelectOnly("");
    // Selected through its pointer, because "=@X" takes the first reference copy with that title
    // and could stop at pFirst.
    pChained->SetSelected(1);

    w.Run("copy =X paste");
    auto* pPasted = static_cast<CEntityReference*>(w.Item("X")->GetNextSibling());
    ASSERT_FALSE(pPasted->IsInstance());
    EXPECT_EQ(pPasted->m_nTarget, pFirst->m_nId) << "a pasted reference copy keeps its target";

    // The clipboard still holds pChained. X has no children, so the new item again lands right
    // after it, ahead of the one pasted before.
    w.Run("=X ref");
    pPasted = static_cast<CEntityReference*>(w.Item("X")->GetNextSibling());
    ASSERT_FALSE(pPasted->IsInstance());
    EXPECT_EQ(pPasted->m_nTarget, w.Item("X")->m_nId);
}

TEST(Clipboard, NothingPastableLeavesHistoryAndModifiedFlagAlone)
{
    // A reference copy whose target is gone (as a file with a dangling target
    // reads) has no instance to paste or to point at.
    Window w("A s\n");
    CEntityReference* pDangling = w.doc.m_bank.NewReference(nullptr);
    pDangling->InsertAfter(w.doc.GetFirstItem());
    // Clears the selection on A first, so that the copy takes the dangling reference alone; "=A"
    // then gives the paste a place to land.
    w.Run("=");
    pDangling->SetSelected(1);
    w.Run("copy =A");
    const std::string before = w.Dump();

    // Both values are tried because a flag set by mistake shows only when it starts false, and one
    // cleared by mistake only when it starts true.
    for (bool bModified : {false, true}) {
        w.doc.SetModifiedFlag(bModified);
        w.view.OnEditPaste();
        EXPECT_EQ(w.Dump(), before);
        EXPECT_EQ(w.doc.m_listUndo.size(), 0u);
        EXPECT_EQ(w.doc.IsModified(), bModified);
    }
    w.Run("ref");
    EXPECT_EQ(w.Dump(), before);
    EXPECT_EQ(w.doc.m_listUndo.size(), 1u) << "like every key, a step of its own";
}

// C, the neighbour that would take over the selection from B, is selected and cut as well, so no
// item is left to select. The window that did not run the command has to repaint too.
TEST(Clipboard, CutThatLeavesNothingSelectedRepaintsEveryWindow)
{
    Window w("A\nB s\nC s\n");
    w.Run("cut");
    ASSERT_EQ(w.Dump(), "A\n");
    EXPECT_GT(w.view.m_nRepaints, 0);
    EXPECT_GT(w.other.m_nRepaints, 0);
}

// The selection belongs to the document, so both windows act on the same item, but what one window
// copied can't be pasted in the other.
TEST(Clipboard, EachWindowHasItsOwn)
{
    Window w("A s\nB\n");
    CTestView second(&w.doc);
    w.Run("copy");
    EXPECT_TRUE(w.view.OnUpdateEditPaste());
    EXPECT_FALSE(second.OnUpdateEditPaste());
    second.OnEditPaste();
    second.OnKeyDown('V', true, true);
    EXPECT_EQ(w.Dump(), "A s\nB\n");

    // The second window copies A and then cuts B, which replaces what it held and moves the
    // selection to A. The first window's paste still gives A.
    second.OnEditCopy();
    w.Run("=B");
    second.OnEditCut();
    EXPECT_EQ(w.Dump(), "A s\n");
    w.Run("paste");
    EXPECT_EQ(w.Dump(), "A\nA s\n") << "the first window still holds A";
}

// While an editor is open, cut, copy and paste go to it and leave the items, the item clipboard
// and the undo list alone.
TEST(Clipboard, TheOpenEditorGetsTheEditCommands)
{
    Window w("A\nB s\n");
    w.Run("copy");
    w.view.m_bEditorOpen = true;
    EXPECT_TRUE(w.view.OnUpdateEditPaste());
    // With the item clipboard emptied, only the open editor can be the reason why paste stays
    // enabled.
    w.view.m_listClipboard.clear();
    EXPECT_TRUE(w.view.OnUpdateEditPaste()) << "the editor pastes text";

    w.view.OnEditCut();
    w.view.OnEditCopy();
    w.view.OnEditPaste();
    using C = CTestView;
    EXPECT_EQ(w.view.m_editorCommands,
              (std::vector<int>{C::ToInt(C::Command::Cut), C::ToInt(C::Command::Copy), C::ToInt(C::Command::Paste)}));
    EXPECT_EQ(w.Dump(), "A\nB s\n");
    EXPECT_TRUE(w.view.m_listClipboard.empty());
    EXPECT_EQ(w.doc.m_listUndo.size(), 0u);

    // With the editor closed the item clipboard decides again, and it is empty.
    w.view.m_bEditorOpen = false;
    EXPECT_FALSE(w.view.OnUpdateEditPaste());
}

// ---- find ------------------------------------------------------------------------

struct FindCase
{
    const char* name;
    // Written in the same notation as the clipboard outlines.
    const char* outline;
    const char* find; // null: the dialog is cancelled
    const char* expected;
};

void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << c.name;
}

class FindTest : public testing::TestWithParam<FindCase>
{
};

// The search starts after the selected item and wraps past the end: with "foo1", "foo2 s", "A" it
// tries A and then foo1. The selected item itself is not tried, so a lone match that is already
// selected stays selected. One question and one undo step are expected in each case, even when
// nothing matches or the dialog is cancelled.
TEST_P(FindTest, SelectsTheNextMatch)
{
    const FindCase& c = GetParam();
    Window w(c.outline);
    w.view.m_bConfirm = c.find != nullptr;
    // A cancelled case has no text, but the answer still needs a valid string.
    w.view.m_strAnswer = c.find ? c.find : "";
    w.Run("find");
    EXPECT_EQ(w.Dump(), c.expected);
    EXPECT_EQ(w.view.m_nAsked, 1);
    EXPECT_EQ(w.doc.m_listUndo.size(), 1u);
}

// Items get ids in line order, so the third item's content is Content003.
// "ア" is 83 41: its trail byte is "A".
INSTANTIATE_TEST_SUITE_P(
    Commands, FindTest,
    testing::Values(FindCase{"NextInVisibleOrder", "A s\nfoo1\nfoo2\n", "foo", "A\nfoo1 s\nfoo2\n"},
                    FindCase{"WrapsThroughTheTop", "foo1\nfoo2 s\nA\n", "foo", "foo1 s\nfoo2\nA\n"},
                    FindCase{"TheCurrentItemIsNotTested", "foo s\nA\n", "foo", "foo s\nA\n"},
                    FindCase{"FindsTheContent", "A s\nB\nC\n", "Content003", "A\nB\nC s\n"},
                    FindCase{"NotInsideAFoldedBranch", "A s\nB -\n Bfoo\nC\n", "foo", "A s\nB -\n Bfoo\nC\n"},
                    FindCase{"InsideAnUnfoldedBranch", "A s\nB\n Bfoo\nC\n", "foo", "A\nB\n Bfoo s\nC\n"},
                    FindCase{"SkipsReferenceCopies", "Xfoo\nA s\n @Xfoo\n", "foo", "Xfoo s\nA\n @Xfoo\n"},
                    FindCase{"NotOnATrailByte", "A s\n\x83\x41\nxA\n", "A", "A\n\x83\x41\nxA s\n"},
                    FindCase{"CaseSensitive", "x s\nAB\n", "ab", "x s\nAB\n"},
                    FindCase{"EmptyTextFindsTheNextInstance", "A s\n @A\nB\n", "", "A\n @A\nB s\n"},
                    FindCase{"NoSelectionStartsAfterTheFirstItem", "foo1\nfoo2\n", "foo", "foo1\nfoo2 s\n"},
                    FindCase{"NoSelectionNeverTestsTheFirstItem", "foo\nA\n", "foo", "foo\nA\n"},
                    FindCase{"CancelChangesNothing", "A s\nfoo\n", nullptr, "A s\nfoo\n"}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// With no item to start from, find ends before it opens the dialog.
TEST(Find, AnOutlineWithoutItemsAsksNothing)
{
    Window w("");
    w.Run("find");
    EXPECT_EQ(w.view.m_nAsked, 0);
    EXPECT_EQ(w.Dump(), "");
}

} // namespace
