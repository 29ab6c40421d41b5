// The view's own state: selection read from the items, the zoom step and its
// guard, the refresh after a command, and the events that clear the caches.

#include "FakeHostView.h"
#include "TestOutline.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// Comparing titles instead of pointers makes a failed expectation readable.
std::vector<std::string> Titles(const CEntityList& list)
{
    std::vector<std::string> out;
    for (CEntity* pItem : list)
        out.emplace_back(pItem->GetTitle().View());
    return out;
}

// A document built from a text outline, with a view on it. In the spec the leading spaces give the
// depth and a trailing " s" selects the item. Layout 0 gives the list and 1 the chart.
struct State
{
    explicit State(std::string_view spec, int nLayout = 1) : view(&doc)
    {
        BuildOutline(doc.m_bank, spec);
        view.m_layout = LayoutStyleFromOption(nLayout);
    }
    CEntity* Item(std::string_view title) const { return FindItem(doc.m_bank, title); }
    std::vector<std::string> Selection() const
    {
        CEntityList list;
        view.GetSelection(list);
        return Titles(list);
    }

    // Must stay ahead of view, which is constructed with its address and has to be destroyed
    // first.
    CVantorelDoc doc;
    CFakeHostView view;
};

// The new document's single item is both the whole selection and the current item, and a fresh
// view starts as a chart.
TEST(Selection, NewDocumentHasItsOneItemSelected)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    CFakeHostView view(&doc);
    EXPECT_EQ(view.m_layout, LayoutStyle::Chart);
    CEntityList list;
    view.GetSelection(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], doc.GetFirstItem());
    EXPECT_EQ(view.GetCurrentItem(), doc.GetFirstItem());
}

TEST(Selection, FoldedBranchesHideTheirSelectedItems)
{
    State s("A\n B s\n  C s\nD s\n");
    EXPECT_EQ(s.Selection(), (std::vector<std::string>{"B", "C", "D"}));
    // Folding A hides B and C, so D is the first selected item still visible and becomes the
    // current one.
    s.Item("A")->SetExpanded(0);
    EXPECT_EQ(s.Selection(), (std::vector<std::string>{"D"}));
    EXPECT_EQ(s.view.GetCurrentItem(), s.Item("D"));

    // Clears the flags of visible items, here just D. B and C are under the folded A and turn up
    // selected again once it is opened.
    s.view.DeselectAll();
    EXPECT_EQ(s.view.m_nEndEdits, 1) << "the editor closes first";
    EXPECT_EQ(s.view.GetCurrentItem(), nullptr);
    EXPECT_EQ(s.Item("B")->m_bSelected, 1) << "hidden items keep their flags";

    s.Item("A")->SetExpanded(1);
    EXPECT_EQ(s.Selection(), (std::vector<std::string>{"B", "C"}));
}

TEST(Selection, EditingStatesCountAsSelected)
{
    State s("A\nB\n");
    // A selection state other than 1 must still make the item current.
    s.Item("B")->SetSelected(3);
    EXPECT_EQ(s.view.GetCurrentItem(), s.Item("B"));
}

// ---- zoom ----------------------------------------------------------------------------

TEST(Zoom, OneStepPerWheelMessage)
{
    State s("A\n");
    s.view.m_nZoom = 2;
    struct Case
    {
        int nDelta;
        int nZoom;
    };
    // The cases run on one view, each starting from the zoom the previous one left: 2, 1, 0, 1, 2,
    // 3. The size of the delta doesn't matter, and a delta of 0 counts as a step up.
    for (Case c : {Case{-120, 1}, {-240, 0}, {0, 1}, {120, 2}, {1, 3}}) {
        const int nRepaints = s.view.m_nRepaints;
        s.view.OnMouseWheel(c.nDelta);
        EXPECT_EQ(s.view.m_nZoom, c.nZoom) << c.nDelta;
        EXPECT_EQ(s.view.m_nRepaints, nRepaints + 1);
    }
    s.view.m_nZoom = 5;
    s.view.OnMButtonDown();
    EXPECT_EQ(s.view.m_nZoom, 0);
    // At the largest int a further step must leave the value alone, as adding 1 would overflow.
    s.view.m_nZoom = std::numeric_limits<int>::max();
    s.view.OnMouseWheel(120);
    EXPECT_EQ(s.view.m_nZoom, std::numeric_limits<int>::max());
}

// One call moves the zoom by at most one step. For a 1000 x 700 client -10 goes to -9 and 20 to
// 19, while -9 and 19 stay. A client with no width or no height leaves even -50 and 50 untouched.
TEST(Zoom, GuardKeepsTheScaledClientInRange)
{
    struct Case
    {
        CSize client;
        int nBefore;
        int nAfter;
    };
    const Case cases[] = {
        {{1000, 700}, -10, -9}, {{1000, 700}, -9, -9}, {{1000, 700}, 19, 19}, {{1000, 700}, 20, 19},
        {{1000, 700}, 0, 0},    {{1, 1}, -1, 0},       {{1, 1}, 29, 28},      {{0, 700}, -50, -50},
        {{1000, 0}, 50, 50},
    };
    for (const Case& c : cases) {
        State s("A\n");
        s.view.m_nZoom = c.nBefore;
        s.view.ApplyZoomGuard(c.client);
        EXPECT_EQ(s.view.m_nZoom, c.nAfter) << c.client.cx << 'x' << c.client.cy << " step " << c.nBefore;
    }
}

TEST(Zoom, PaintAppliesTheGuardOncePerPaint)
{
    State s("A\n");
    s.view.m_rectClient = {0, 0, 1000, 700};
    // Three steps below the lowest value the guard accepts for this client, so two paints bring it
    // to -10 and it is still out of range when the client becomes empty.
    s.view.m_nZoom = -12;
    CRecordingDrawContext dc;
    s.view.OnDraw(dc, false);
    EXPECT_EQ(s.view.m_nZoom, -11);
    s.view.OnDraw(dc, false);
    EXPECT_EQ(s.view.m_nZoom, -10);
    s.view.m_rectClient = {0, 0, 0, 0};
    s.view.OnDraw(dc, false);
    EXPECT_EQ(s.view.m_nZoom, -10) << "no guard while the client area is empty";
}

// ---- refresh ---------------------------------------------------------------------------

TEST(Refresh, NothingSelectedDoesNothing)
{
    // No item carries the " s" mark, so there is no current item and neither the scroll size nor
    // the window may be touched.
    State s("A\nB\n");
    s.view.RefreshLayout();
    EXPECT_EQ(s.view.m_nScrollSizeCalls, 0);
    EXPECT_EQ(s.view.m_nRepaints, 0);
}

TEST(Refresh, RevealsTheCurrentItem)
{
    // List items are 36 high; the window shows 100 pixels of 3600.
    std::string spec;
    for (int i = 0; i < 100; ++i)
        spec += "I" + std::to_string(i) + (i == 50 ? " s\n" : "\n");
    State s(spec, 0);
    s.view.m_rectClient = {0, 0, 300, 100};
    s.view.RefreshLayout();
    EXPECT_EQ(s.view.m_sizeTotal, (CSize{96, 3600}));
    // I50 covers 1800 to 1836, so a window 100 high has to scroll to 1736 to show its lower edge.
    EXPECT_EQ(s.view.m_ptScroll, (CPoint{0, 51 * 36 - 100})) << "bottom edge brought into view";
    EXPECT_EQ(s.view.m_nRepaints, 1);
    EXPECT_TRUE(s.view.m_bLastErase);

    // Now the item lies above the window, so the scroll goes back just far enough to put its top,
    // 1800, at the window's top.
    s.view.m_ptScroll = {0, 3000};
    s.view.RefreshLayout();
    EXPECT_EQ(s.view.m_ptScroll, (CPoint{0, 50 * 36})) << "top edge brought into view";
}

// When the command measured the outline, the current item's marker keeps its
// place in the window while the items above it grow.
TEST(Refresh, CurrentItemKeepsItsPlaceWhenTheCommandMeasured)
{
    for (int nLayout : {0, 1}) {
        std::string spec = "Top\n";
        for (int i = 0; i < 40; ++i)
            spec += " I" + std::to_string(i) + (i == 30 ? " s\n" : "\n");
        State s(spec, nLayout);
        s.view.m_rectClient = {0, 0, 2000, 100};
        s.view.RefreshLayout();
        const CPoint before = s.view.m_ptScroll;
        const CRect marker = s.view.FindItemRect(s.Item("I30"), {0, 0}).m_rectMarker;
        // The marker's place relative to the window, which the second refresh has to preserve. In
        // the list, I30 starts at 31 * 36 = 1116 and the scroll is 1152 - 100 = 1052, so it stands
        // 64 below the window's top.
        const CPoint onScreen{marker.left - before.x, marker.top - before.y};

        // The command measures (the bounds of the whole outline), then makes
        // the top item's content three lines longer without clearing.
        s.view.GetOutlineBounds();
        s.Item("Top")->SetContent("a\nb\nc\nd");
        // The refresh has to drop the old measurements itself, or the marker would not be found
        // further down afterwards.
        s.view.RefreshLayout();
        const CRect moved = s.view.FindItemRect(s.Item("I30"), {0, 0}).m_rectMarker;
        EXPECT_GT(moved.top, marker.top) << "layout " << nLayout;
        EXPECT_EQ((CPoint{moved.left - s.view.m_ptScroll.x, moved.top - s.view.m_ptScroll.y}), onScreen)
            << "layout " << nLayout;
    }
}

TEST(Refresh, WithoutMeasuringTheWindowOnlyReveals)
{
    std::string spec = "Top\n";
    for (int i = 0; i < 40; ++i)
        spec += " I" + std::to_string(i) + (i == 30 ? " s\n" : "\n");
    State s(spec, 0);
    s.view.m_rectClient = {0, 0, 2000, 400};
    s.view.RefreshLayout();
    const CPoint before = s.view.m_ptScroll;
    s.Item("Top")->SetContent("a\nb\nc\nd");
    // Clearing removes the earlier measurement, so there is no old place to hold on to. I30 ends
    // at 1152 at first, giving a scroll of 752; three more lines of 16 move its end to 1200 and
    // the scroll to 800.
    s.view.ClearLayoutCache();
    s.view.RefreshLayout();
    EXPECT_EQ(s.view.m_ptScroll, (CPoint{before.x, before.y + 48})) << "moved only as far as revealing needs";
}

// ---- lifecycle -----------------------------------------------------------------------------

TEST(Lifecycle, InitialUpdateTakesTheLayoutFromTheDocument)
{
    State s("A\nB\n");
    // The view was set up as a chart, so finding the list afterwards shows that the option was
    // read. Two items of 36 give the height of 72.
    s.doc.m_nLayoutOption = 2;
    s.view.OnInitialUpdate();
    EXPECT_EQ(s.view.m_layout, LayoutStyle::List);
    EXPECT_EQ(s.view.m_sizeTotal, (CSize{96, 72}));
    EXPECT_EQ(s.view.m_nEndEdits, 1);
}

// Two views share one document, which tells apart what reaches a single view from what reaches
// them all.
TEST(Lifecycle, ResizeAndModifiedFlagClearEveryViewsCaches)
{
    State s("A\n");
    CFakeHostView other(&s.doc);
    other.m_layout = LayoutStyle::List;
    s.view.m_layout = LayoutStyle::List;
    const CRect before = other.GetOutlineBounds();
    // Changing the content does not clear a view's measurements by itself; the expectations below
    // depend on that.
    s.Item("A")->SetContent("a\nb");

    EXPECT_EQ(other.GetOutlineBounds(), before) << "cached until cleared";
    s.view.OnSize();
    EXPECT_EQ(other.m_nRepaints, 1) << "every view is repainted";
    EXPECT_EQ(s.view.m_nRepaints, 1);
    EXPECT_EQ(other.GetOutlineBounds(), before) << "only the resized view's caches go";

    // The modified flag does reach the other view's caches, so the second content line, 16 high,
    // shows up in its bounds.
    s.doc.SetModifiedFlag(true);
    EXPECT_EQ(other.GetOutlineBounds().Height(), before.Height() + 16);
}

TEST(Lifecycle, PrintingClosesTheEditorAndClearsTheCaches)
{
    State s("A\n", 0);
    const CRect before = s.view.GetOutlineBounds();
    s.Item("A")->SetContent("a\nb");
    s.view.OnBeginPrinting();
    EXPECT_EQ(s.view.m_nEndEdits, 1);
    EXPECT_EQ(s.view.GetOutlineBounds().Height(), before.Height() + 16);
    // Changed again between the two calls, so that the end of printing must clear the caches as
    // well: three lines are 32 higher than one.
    s.Item("A")->SetContent("a\nb\nc");
    s.view.OnEndPrinting();
    EXPECT_EQ(s.view.GetOutlineBounds().Height(), before.Height() + 32);
}

} // namespace

namespace {

// nItems items, each made under (or after) an earlier one picked at random,
// or all in a row: made in a random or in the visible order.
void BuildMadeInOrder(CVantorelDoc& doc, int nItems, bool bRandom)
{
    // The fixed seed gives the same outline on each run.
    std::mt19937 rng(7);
    std::vector<CEntity*> made;
    for (int i = 0; i < nItems; ++i) {
        CEntity* pItem = doc.m_bank.NewInstance();
        if (made.empty())
            pItem->LinkAsFirstChild(&doc.m_bank);
        else if (!bRandom)
            pItem->InsertAfter(made.back());
        else if (rng() % 2)
            pItem->LinkAsFirstChild(made[rng() % made.size()]);
        else
            pItem->InsertAfter(made[rng() % made.size()]);
        // Every item made so far can be picked as parent or predecessor. In the ordered case the
        // last one is always used, which gives one flat row.
        made.push_back(pItem);
    }
}

} // namespace

TEST(Lifecycle, ScatteredItemsAskForTidyingOnceAndKeepTheirLayout)
{
    struct Case
    {
        int nItems;
        bool bRandom;
        bool bScattered;
    };
    // Small outlines stay in the processor's caches however they lie.
    for (const Case& c : {Case{70000, true, true}, Case{70000, false, false}, Case{3000, true, false}}) {
        for (int nLayout : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.nItems << (c.bRandom ? " random" : " in order") << ", layout "
                                            << nLayout);
            CVantorelDoc doc;
            BuildMadeInOrder(doc, c.nItems, c.bRandom);
            CFakeHostView view(&doc);
            view.m_layout = LayoutStyleFromOption(nLayout);
            // Measuring walks the outline, so it comes before the question whether the items are
            // scattered.
            const CRect bounds = view.GetOutlineBounds();
            CEntity* pLast = doc.GetFirstItem()->GetLastVisibleDescendant(std::numeric_limits<int>::max());
            // Tidying moves the items in memory and pLast can't be used after it. The id remains
            // valid, and the item is looked up through it again.
            const NodeId nLast = pLast->m_nId;
            const CDrawRect last = view.FindItemRect(pLast, {0, 0});
            ASSERT_EQ(view.ItemsScattered(), c.bScattered);
            if (!c.bScattered)
                continue;

            ASSERT_TRUE(doc.StoreItemsInTreeOrder());
            // Tidying changes where items are stored, not the tree, so the bounds and the last
            // item's rectangles must match those taken before.
            EXPECT_EQ(view.GetOutlineBounds(), bounds);
            EXPECT_EQ(view.FindItemRect(doc.GetEntity(nLast), {0, 0}), last);
            EXPECT_FALSE(view.ItemsScattered()) << "tidied once for all";
        }
    }
}
