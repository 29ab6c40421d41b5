#include "CommandHostView.h"

#include <gtest/gtest.h>

// Items linked under a reference copy (a file can hold them) belong to the
// outline but are never shown: no command reaches them through the visible
// order, and whatever moves or removes the copy takes them along.

namespace {

struct CommandCase
{
    const char* pszName;
    int nLayout; // 1 chart, 0 list
    const char* pszOutline;
    const char* pszCommands;
    const char* pszExpected;
};

class HiddenChildren : public testing::TestWithParam<CommandCase>
{
};

TEST_P(HiddenChildren, StayHiddenAndTravelWithTheirCopy)
{
    const CommandCase& c = GetParam();
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, c.pszOutline);
    CCommandHostView view(&doc, c.nLayout);
    view.Run(c.pszCommands);
    EXPECT_EQ(DumpOutline(doc.m_bank), c.pszExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HiddenChildren,
    testing::Values(
        // Navigation passes over them.
        CommandCase{"ListDownPassesOver", 0, "X\n@X s\n H\nY\n", "Down", "X\n@X\n H\nY s\n"},
        CommandCase{"ListUpPassesOver", 0, "X\n@X\n H\n  H1\nY s\n", "Up", "X\n@X s\n H\n  H1\nY\n"},
        CommandCase{"ListEndStopsAtTheCopy", 0, "X\n@X\n H\n", "End", "X\n@X s\n H\n"},
        CommandCase{"ListRightNeverEnters", 0, "X\n@X s\n H\n", "Right Right", "X\n@X s\n H\n"},
        CommandCase{"ChartDownNeverEnters", 1, "X\n@X s\n H\n", "Down", "X\n@X s\n H\n"},
        // Moves never put an item among them, and leave them in place.
        CommandCase{"ListCtrlUpGoesBeforeTheCopy", 0, "X\n@X\n H\nY s\n", "C-Up", "X\nY s\n@X\n H\n"},
        CommandCase{"ListCtrlRightDoesNotIndentUnderIt", 0, "X\n@X\n H\nY s\n", "C-Right", "X\n@X\n H\nY s\n"},
        CommandCase{"ListCtrlDownPassesOver", 0, "X\nY s\n@X\n H\n", "C-Down", "X\n@X\n H\nY s\n"},
        CommandCase{"ListEnterAddsASibling", 0, "X\n@X s\n H\n", "Enter", "X\n@X\n H\nTitle004 s\n"},
        CommandCase{"ListCtrlLeftTakesThem", 0, "X\nP\n @X s\n  H\n   H1\n", "C-Left", "X\nP\n@X s\n H\n  H1\n"},
        CommandCase{"ChartCtrlRightTakesThem", 1, "X\n@X s\n H\nY\n", "C-Right", "X\nY\n@X s\n H\n"},
        // Delete: the copy leaves with them; one of them that a copy elsewhere
        // shows takes that copy's place.
        CommandCase{"DeleteTheCopy", 0, "X\n@X s\n H\nY\n", "Delete", "X\nY s\n"},
        CommandCase{"DeleteRescuesAReferencedOne", 0, "X\n@X s\n H\n  H1\nY\n @H\n", "Delete", "X\nY s\n H\n  H1\n"},
        CommandCase{"DeleteTheCopysBranch", 0, "P s\n X\n @X\n  H\nY\n", "Delete", "Y s\n"},
        // The target deleted: it takes its copy's place, and the copy leaves
        // the outline with what was linked under it.
        CommandCase{"DeleteTheTarget", 0, "X s\n X1\n@X\n H\nY\n", "Delete", "X s\n X1\nY\n"},
        // Cut and paste: a cut branch comes back whole; a copy of a branch
        // copies a reference copy without what lies under it.
        CommandCase{"CutAndPasteABranch", 0, "X\nP s\n @X\n  H\nZ\n", "Cut Paste", "X\nZ\nP s\n @X\n  H\n"},
        CommandCase{"CopyAndPasteABranch", 0, "X\nP s -\n @X\n  H\n", "Copy Paste",
                    "X\nP -\n @X\n  H\nP -s\n @X\n"},
        CommandCase{"PasteOnTheCopyGoesAfterIt", 0, "X\n@X s\n H\n", "Copy Paste", "X\n@X\n H\n@X s\n"},
        CommandCase{"UndoBringsThemBack", 0, "X\n@X s\n H\nY\n", "Delete Undo", "X\n@X s\n H\nY\n"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.pszName); });

// They take no room: both layouts measure the outline as if they were not
// linked at all.
TEST(HiddenChildrenLayout, TakeNoRoom)
{
    for (int nLayout : {0, 1}) {
        CVantorelDoc with;
        BuildOutline(with.m_bank, "X s\n X1\n@X\n H\n  H1\n H2\nY\n");
        CCommandHostView viewWith(&with, nLayout);
        viewWith.RefreshLayout();
        CVantorelDoc without;
        BuildOutline(without.m_bank, "X s\n X1\n@X\nY\n");
        CCommandHostView viewWithout(&without, nLayout);
        viewWithout.RefreshLayout();
        EXPECT_EQ(viewWith.m_sizeTotal.cx, viewWithout.m_sizeTotal.cx) << "layout " << nLayout;
        EXPECT_EQ(viewWith.m_sizeTotal.cy, viewWithout.m_sizeTotal.cy) << "layout " << nLayout;
        // Nothing at any point of the copy's place names a hidden item.
        const CRect b = viewWith.FindItemRect(with.GetEntity(3), {0, 0}).GetBounds();
        const CEntity* pHit = viewWith.ItemFromPoint({b.left + 1, b.bottom + 4}, true);
        EXPECT_TRUE(!pHit || pHit->m_nId <= 3 || pHit->m_nId == 7) << "layout " << nLayout << ": " << pHit->m_nId;
    }
}

TEST(HiddenChildrenFind, PassesOverThem)
{
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, "X s\n@X\n Hidden\nHidden2\n");
    CCommandHostView view(&doc, 0);
    view.m_strFindAnswer = "idden";
    view.Run("F3");
    EXPECT_EQ(DumpOutline(doc.m_bank), "X\n@X\n Hidden\nHidden2 s\n");
}

} // namespace
