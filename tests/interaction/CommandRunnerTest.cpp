#include "CommandHostView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

// The one way a command of a window runs: its undo step, its refresh, the
// modified flag and the news that a change is complete, and what is left
// when it changes nothing or fails.

namespace {

// A window with a scroll position kept inside the scroll range, as a scroll
// window keeps it, that counts the changes its document completes.
class CRunnerView : public CCommandHostView
{
public:
    using CCommandHostView::CCommandHostView;
    using CViewCommands::NotePlace;

    CPoint GetScrollPosition() const override { return m_ptScroll; }
    CRect GetClientRect() const override { return m_rectClient; }
    void SetScrollSizes(CSize total) override
    {
        m_sizeTotal = total;
        m_ptScroll = Clamped(m_ptScroll);
    }
    void ScrollToPosition(CPoint pt) override { m_ptScroll = Clamped(pt); }
    void DocumentChangeCompleted() override { ++m_nCompleted; }

    CPoint Clamped(CPoint pt) const
    {
        return {std::clamp(pt.x, 0, std::max(0, m_sizeTotal.cx - m_rectClient.Width())),
                std::clamp(pt.y, 0, std::max(0, m_sizeTotal.cy - m_rectClient.Height()))};
    }

    CPoint m_ptScroll;
    CRect m_rectClient{0, 0, 800, 600};
    int m_nCompleted = 0;
};

struct Window
{
    CVantorelDoc doc;
    CRunnerView view;

    explicit Window(const char* pszOutline, int nLayout = 0) : view(&doc, nLayout)
    {
        BuildOutline(doc.m_bank, pszOutline);
        view.OnInitialUpdate();
    }
    CEntity* Item(std::string_view title) { return FindItem(doc.m_bank, title); }
    std::vector<std::string> History() { return UndoHistory(doc); }
};

using Anchor = CViewCommands::RefreshAnchor;

TEST(CommandRunner, AChangeIsOneStepAndCompletesOnce)
{
    for (const bool bWasModified : {false, true}) {
        Window w("A s\nB\n");
        w.doc.SetModifiedFlag(bWasModified);
        w.view.m_nCompleted = 0;
        const std::string before = DumpBank(w.doc.m_bank);
        EXPECT_TRUE(w.view.RunCommand(Anchor::Reveal, [&] {
            w.Item("A")->SetTitle("changed");
            return true;
        }));
        EXPECT_TRUE(w.doc.IsModified());
        EXPECT_FALSE(w.doc.IsCommandRunning());
        EXPECT_EQ(w.view.m_nCompleted, 1) << "once, when the command ends";
        ASSERT_EQ(w.doc.m_listUndo.size(), 1u);
        w.doc.Undo();
        EXPECT_EQ(DumpBank(w.doc.m_bank), before);
    }
}

// A command that changed nothing leaves the document as the user had it:
// no step, the modified flag as it was, and the oldest step of a full
// history still there.
TEST(CommandRunner, NoChangeLeavesNoTrace)
{
    for (const bool bWasModified : {false, true}) {
        Window w("A s\nB\n");
        for (size_t i = 0; i < CVantorelDoc::kMaxUndo; ++i)
            w.view.Run("Down");
        w.doc.SetModifiedFlag(bWasModified);
        w.view.m_nCompleted = 0;
        Window expected("A s\nB\n");
        for (size_t i = 0; i < CVantorelDoc::kMaxUndo; ++i)
            expected.view.Run("Down");
        const std::vector<std::string> history = expected.History();

        EXPECT_FALSE(w.view.RunCommand(Anchor::Reveal, [] { return false; }));
        EXPECT_EQ(w.doc.IsModified(), bWasModified);
        EXPECT_EQ(w.view.m_nCompleted, 0);
        EXPECT_EQ(w.History(), history);
    }
}

TEST(CommandRunner, RunningOutOfMemoryPutsEverythingBack)
{
    // Failing on its own, and failing inside another command, which then
    // fails as a whole.
    for (const bool bNested : {false, true}) {
        Window w("A s\nB\n");
        w.view.Run("Down Up");
        Window expected("A s\nB\n");
        expected.view.Run("Down Up");
        const std::vector<std::string> expectedHistory = expected.History();
        w.view.m_nCompleted = 0;

        auto failing = [&] {
            w.Item("B")->SetTitle("lost");
            throw std::bad_alloc();
            return true;
        };
        const bool bChanged = bNested ? w.view.RunCommand(Anchor::Reveal,
                                                          [&] {
                                                              w.Item("A")->SetTitle("lost too");
                                                              w.view.RunCommand(Anchor::Reveal, failing);
                                                              return true;
                                                          })
                                      : w.view.RunCommand(Anchor::Reveal, failing);
        EXPECT_FALSE(bChanged);
        EXPECT_FALSE(w.doc.IsCommandRunning());
        EXPECT_TRUE(w.doc.IsModified()) << "as the two key presses left it";
        EXPECT_EQ(w.view.m_nCompleted, 0);
        ASSERT_EQ(w.view.m_messages.size(), 1u) << "told once, by the outermost command";
        EXPECT_TRUE(w.view.m_messages.front().startsWith(QStringLiteral("メモリが足りない")));
        EXPECT_EQ(w.History(), expectedHistory);
    }
}

TEST(CommandRunner, ACommandInsideAnotherIsPartOfItsStep)
{
    Window w("A s\nB\n");
    const std::string before = DumpBank(w.doc.m_bank);
    w.view.RunCommand(Anchor::Reveal, [&] {
        w.Item("A")->SetTitle("outer");
        w.view.RunCommand(Anchor::Reveal, [&] {
            w.Item("B")->SetTitle("inner");
            return true;
        });
        EXPECT_TRUE(w.doc.IsCommandRunning());
        EXPECT_EQ(w.view.m_nCompleted, 0) << "the change is not complete before the outer command ends";
        return true;
    });
    EXPECT_EQ(w.view.m_nCompleted, 1);
    ASSERT_EQ(w.doc.m_listUndo.size(), 1u);
    w.doc.Undo();
    EXPECT_EQ(DumpBank(w.doc.m_bank), before);
}

// Undo walks the history without a step of its own; the window follows the
// restored current item.
TEST(CommandRunner, UndoIsNoStepOfItsOwn)
{
    Window w("A s\nB\nC\n");
    w.view.Run("Down Down Undo");
    EXPECT_EQ(DumpOutline(w.doc.m_bank), "A\nB s\nC\n");
    EXPECT_EQ(w.doc.m_listUndo.size(), 1u);
    EXPECT_EQ(w.doc.m_listRedo.size(), 1u);
    EXPECT_TRUE(w.doc.IsModified());
}

struct AnchorCase
{
    const char* pszName;
    Anchor anchor;
    const char* pszNoted; // the item whose place the command notes, or null
    int nScreenTop;       // where the current item's marker then stands in the window
};

class RefreshAnchors : public testing::TestWithParam<AnchorCase>
{
};

// The item above grows by three lines (48 pixels) while the current item
// stands 20 pixels below the window's top: kept, it stays there; revealed,
// it moves down with the outline as far as the window still shows it.
TEST_P(RefreshAnchors, PlaceTheCurrentItemAsStated)
{
    const AnchorCase& c = GetParam();
    std::string spec = "Top\n";
    for (int i = 0; i < 40; ++i)
        spec += " I" + std::to_string(i) + (i == 30 ? " s\n" : "\n");
    Window w(spec.c_str(), 0);
    w.view.m_rectClient = {0, 0, 400, 100};
    w.view.RefreshLayout(nullptr);
    const int nTop = w.view.FindItemRect(w.Item("I30"), {0, 0}).m_rectMarker.top;
    w.view.ScrollToPosition({0, nTop - 20});
    ASSERT_EQ(w.view.m_ptScroll.y, nTop - 20);

    w.view.RunCommand(c.anchor, [&] {
        if (c.pszNoted) {
            CEntity* pNoted = w.Item(c.pszNoted);
            w.view.NotePlace(pNoted, w.view.FindItemRect(pNoted, {0, 0}));
        }
        w.Item("Top")->SetContent("a\nb\nc\nd");
        return true;
    });
    const int nNow = w.view.FindItemRect(w.Item("I30"), {0, 0}).m_rectMarker.top;
    EXPECT_EQ(nNow, nTop + 48);
    EXPECT_EQ(nNow - w.view.m_ptScroll.y, c.nScreenTop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshAnchors,
    testing::Values(AnchorCase{"KeepPlaceKeepsIt", Anchor::KeepPlace, "I30", 20},
                    // Moved down 48 pixels, its 36 pixels end 4 below the window.
                    AnchorCase{"RevealScrollsOnlyAsFarAsNeeded", Anchor::Reveal, "I30", 64},
                    AnchorCase{"KeepPlaceOfAnotherItemOnlyReveals", Anchor::KeepPlace, "I29", 64},
                    AnchorCase{"KeepPlaceWithNothingNotedOnlyReveals", Anchor::KeepPlace, nullptr, 64},
                    AnchorCase{"NoneLeavesTheWindowAlone", Anchor::None, "I30", 68}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return info.param.pszName; });

} // namespace
