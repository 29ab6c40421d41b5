// Geometry of both layouts and chart spacing with fixed metrics: the unit
// "1" is 8 by 16 pixels, so the default chart box is 160 wide and two leaf
// boxes stand 200 apart.

#include "FakeHostView.h"
#include "TestOutline.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks exact pixel geometry of the list and chart layouts: a text spec becomes a small item
// tree, and the view's answers for rectangles, sibling distances, contours, number texts and hit
// tests are compared with worked values. This fixture joins the document, the view on it and a
// measuring context. A test builds the tree first, then sets document options, then asks the view;
// one that changes an option after measuring rectangles calls ClearLayoutCache before measuring
// again. The last test builds its trees by hand, because size is what it checks.
struct Outline
{
    // A spec holds one item per line, indented by one space per level; "@A" makes a reference copy
    // of A and a trailing " -" folds the item. nLayout 0 selects the list and 1 the chart.
    explicit Outline(std::string_view spec, int nLayout = 1) : view(&doc)
    {
        BuildOutline(doc.m_bank, spec);
        view.m_layout = LayoutStyleFromOption(nLayout);
    }
    CEntity* Item(std::string_view title) const { return FindItem(doc.m_bank, title); }
    CDrawRect Rect(std::string_view title) { return view.FindItemRect(Item(title), {0, 0}); }
    // Origin x of a chart item: the centre of its title line.
    int X(std::string_view title) { return Rect(title).GetTopCentre().x; }

    // Declared before the view, which keeps a pointer to it: members are destroyed in reverse
    // order, so the view goes first.
    CVantorelDoc doc;
    CFakeHostView view;
    CFixedDrawContext dc;
};

// ---- chart sibling spacing -----------------------------------------------------

struct SpacingCase
{
    // Becomes the last part of the test's name through the lambda below, so it must be unique in
    // the suite and free of spaces and punctuation.
    const char* name;
    const char* outline;
    const char* left;
    const char* right;
    // Expected distance in pixels between the two origins with m_bSimpleSpacing set; nPacking is
    // the distance with it cleared.
    int nSimple;
    int nPacking;
};

class Spacing : public ::testing::TestWithParam<SpacingCase>
{
};

TEST_P(Spacing, DistanceBetweenNeighbours)
{
    const SpacingCase& c = GetParam();
    for (int bSimple : {1, 0}) {
        // A fresh outline for each mode, so nothing measured under one spacing carries over to the
        // other.
        Outline o(c.outline);
        o.doc.m_bSimpleSpacing = bSimple;
        EXPECT_EQ(o.X(c.right) - o.X(c.left), bSimple ? c.nSimple : c.nPacking) << (bSimple ? "simple" : "packing");
        // The items may be cousins, as c and d in RowsMeetAtTheBoxDistance are, and then there is
        // no next-sibling step to check.
        if (o.Item(c.left)->GetNextSibling() == o.Item(c.right)) {
            // Starting from origin (0, 0) makes the returned point the distance itself, with y
            // unchanged because siblings share a row.
            const CPoint next = o.view.GetNextSiblingOrigin(o.dc, 0, 0, o.Item(c.left), LayoutStyle::Chart);
            EXPECT_EQ(next, (CPoint{bSimple ? c.nSimple : c.nPacking, 0}));
        }
    }
}

// The simple distances fit half the leaves of both branches times 200: a leaf beside three
// children gives (1 + 3) / 2 * 200 = 400. Packing lets P stand 200 from Q there, because P has
// nothing on the level where Q's children spread. In the deep case a2 and b lie 100 right of P and
// d lies 300 left of Q, so level 2 needs 100 + 200 + 300 = 600.
INSTANTIATE_TEST_SUITE_P(
    Chart, Spacing,
    ::testing::Values(SpacingCase{"TwoLeaves", "A\nB\n", "A", "B", 200, 200},
                      SpacingCase{"ThreeChildrenEach", "P\n a\n b\n c\nQ\n d\n e\n f\n", "P", "Q", 600, 600},
                      SpacingCase{"RowsMeetAtTheBoxDistance", "P\n a\n b\n c\nQ\n d\n e\n f\n", "c", "d", 200, 200},
                      SpacingCase{"LeafBesideThreeChildren", "R\n P\n Q\n  a\n  b\n  c\n", "P", "Q", 400, 200},
                      // Level 1 needs Q 300 right of P, level 2 600: packing
                      // takes the level that needs most.
                      SpacingCase{"DeepNarrowBesideWideRow", "P\n a1\n a2\n  b\nQ\n c\n  d\n  e\n  f\n  g\n", "P",
                                  "Q", 600, 600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpacingEdges, ChildrenRowIsCentredUnderItsParent)
{
    Outline o("P\n a\n b\n c\n");
    EXPECT_EQ(o.X("a") - o.X("P"), -200);
    EXPECT_EQ(o.X("c") - o.X("P"), 200);
    // The child row starts below the title line (18), the content (36) and a gap of five unit
    // heights (80), so at y 134.
    EXPECT_EQ(o.view.GetLastChildOrigin(o.dc, o.Item("P"), 0, 0), (CPoint{200, 18 + 36 + 80}));
    EXPECT_EQ(o.view.GetNextSiblingOrigin(o.dc, 7, 9, o.Item("c"), LayoutStyle::Chart), (CPoint{7, 9})) << "last sibling";
    // A contour is the origin of the outermost item on the given level, counted from the parent as
    // level 0; a level the branch does not have gives back the origin passed in.
    EXPECT_EQ(o.view.GetLeftContour(o.dc, o.Item("P"), 1, 0, 0).x, -200);
    EXPECT_EQ(o.view.GetRightContour(o.dc, o.Item("P"), 1, 0, 0).x, 200);
    EXPECT_EQ(o.view.GetLeftContour(o.dc, o.Item("P"), 2, 5, 6), (CPoint{5, 6})) << "no level 2";
}

TEST(SpacingEdges, ToggleChangesChartNotList)
{
    for (int nLayout : {1, 0}) {
        Outline o("R\n P\n Q\n  a\n  b\n  c\n", nLayout);
        const CDrawRect before = o.Rect("Q");
        o.doc.m_bSimpleSpacing = 1;
        // Rect("Q") has already laid the outline out under the old spacing, so the cache must go
        // before the second measurement can differ.
        o.view.ClearLayoutCache();
        EXPECT_EQ(o.Rect("Q") == before, nLayout == 0) << "layout " << nLayout;
    }
}

// ---- item rectangles -------------------------------------------------------------

struct ContentCase
{
    const char* name;
    int nLayout;
    const char* content;
    int nHeight; // of the content rectangle
    int nWidth;
};

class ContentRect : public ::testing::TestWithParam<ContentCase>
{
};

TEST_P(ContentRect, LinesGiveTheHeight)
{
    const ContentCase& c = GetParam();
    Outline o("A\n", c.nLayout);
    // Set before the first Rect call, so the layout measures this text and not the content the
    // spec gave the item.
    o.Item("A")->SetContent(c.content);
    const CRect d = o.Rect("A").m_rectContent;
    EXPECT_EQ(d.Height(), c.nHeight);
    EXPECT_EQ(d.Width(), c.nWidth);
}

// List widths count every byte of the content, line breaks included: "a\r\nb\r\nc" is 7 bytes, so
// 56 pixels. Chart heights fit length / 20 + 1 lines for each segment, plus one more line, with 20
// characters to a 160-pixel box: ten bytes give 1 + 1 lines, while a full line of 20 gives 2 + 1.
INSTANTIATE_TEST_SUITE_P(
    Items, ContentRect,
    ::testing::Values(ContentCase{"ListThreeLines", 0, "a\nb\nc", 3 * 16 + 4, 5 * 8},
                      ContentCase{"ListCarriageReturns", 0, "a\r\nb\r\nc", 3 * 16 + 4, 7 * 8},
                      ContentCase{"ListStartsWithLineFeed", 0, "\nab\n", 3 * 16 + 4, 4 * 8},
                      ContentCase{"ListEmpty", 0, "", 20, 0},
                      ContentCase{"ChartTenBytes", 1, "Content001", 2 * 16 + 4, 160},
                      ContentCase{"ChartThreeSegments", 1, "ab\ncd\nef", 4 * 16 + 4, 160},
                      ContentCase{"ChartFullLine", 1, "12345678901234567890", 3 * 16 + 4, 160},
                      ContentCase{"ChartEmpty", 1, "", 2 * 16 + 4, 160}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemRects, ListItemIsOneLineWithContentUnderTheTitle)
{
    Outline o("A\n B\n", 0);
    o.doc.m_nNumberingOption = 1;
    // Empty content still gets a rectangle 20 high, but with no width it does not count in the
    // bounds, which end at the title's bottom, 16. That is why B starts at y 16 and not 36.
    o.Item("A")->SetContent("");
    const CDrawRect a = o.Rect("A");
    EXPECT_EQ(a.m_rectNumber, (CRect{0, 0, 16, 16})) << "\"1.\"";
    EXPECT_EQ(a.m_rectMarker, (CRect{16, 0, 32, 16}));
    EXPECT_EQ(a.m_rectTitle, (CRect{32, 0, 40, 16}));
    EXPECT_EQ(a.m_rectContent, (CRect{32, 16, 32, 36})) << "empty content adds no width";
    EXPECT_EQ(a.GetBounds(), (CRect{0, 0, 40, 16}));
    EXPECT_EQ(o.Rect("B").m_rectNumber.TopLeft(), (CPoint{32, 16})) << "child right below the title line";
}

TEST(ItemRects, ChartBoxesWithAndWithoutNumbers)
{
    Outline o("A\n");
    const CDrawRect plain = o.Rect("A");
    EXPECT_EQ(plain.m_rectNumber, (CRect{0, 0, 160, 18})) << "the title line itself";
    EXPECT_EQ(plain.m_rectMarker, (CRect{0, 0, 16, 18}));
    EXPECT_EQ(plain.m_rectTitle, (CRect{16, 0, 160, 18}));
    EXPECT_EQ(plain.m_rectContent, (CRect{0, 18, 160, 54}));
    o.doc.m_nNumberingOption = 1;
    o.view.ClearLayoutCache();
    const CDrawRect numbered = o.Rect("A");
    EXPECT_EQ(numbered.m_rectNumber, (CRect{0, 0, 160, 18}));
    EXPECT_EQ(numbered.m_rectTitle, (CRect{16, 18, 160, 36})) << "below a number box of cy1 + 2";
    EXPECT_EQ(numbered.m_rectContent, (CRect{0, 36, 160, 72}));
}

TEST(ItemRects, OddBoxWidthMakesTheContentOnePixelWider)
{
    // An odd width cannot be split evenly around the title's centre, so the rectangles differ by a
    // pixel: the content keeps all 161, the title line and the number get 160.
    Outline o("A\n");
    o.doc.m_dBoxWidth = 20.125; // 161 pixels
    EXPECT_EQ(o.view.GetBoxWidth(o.dc), 161);
    const CDrawRect r = o.Rect("A");
    EXPECT_EQ(r.m_rectContent.Width(), 161);
    EXPECT_EQ(CRect::Union(r.m_rectMarker, r.m_rectTitle).Width(), 160);
    EXPECT_EQ(r.m_rectNumber.Width(), 160);
}

TEST(ItemRects, BoxWidthFactorBelowOneCountsAsOne)
{
    // NaN and infinity belong here as well: a factor that is not finite also falls back to one
    // unit, 8 pixels.
    for (double d : {0.5, 0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        Outline o("A\n");
        o.Item("A")->SetContent("abc");
        o.doc.m_dBoxWidth = d;
        EXPECT_EQ(o.view.GetBoxWidth(o.dc), 8) << d;
        EXPECT_EQ(o.Rect("A").m_rectContent.Height(), 5 * 16 + 4) << d << ": three lines of one character, plus two";
    }
}

TEST(ItemRects, ZoomStepScalesUnits)
{
    Outline o("A\n");
    o.view.m_nZoom = -1;
    const CDrawRect r = o.Rect("A");
    EXPECT_EQ(r.m_rectContent, (CRect{0, 10, 80, 10 + 2 * 8 + 4})) << "cx1 4, cy1 8; the fixed 2 and 4 stay";
}

TEST(Numbers, PathsAndReferenceCopies)
{
    Outline o("A\nB\n @A\nC\n C1\n");
    // The copy is reached through B's child link rather than by title. The casts below need this
    // node to be a CEntityReference, which the "@A" line makes it.
    CEntity* pCopy = o.doc.m_bank.LookupEntity(o.Item("B")->m_nFirstChild);
    static_cast<CEntityReference*>(pCopy)->SetTarget(o.Item("C1")->m_nId);
    EXPECT_EQ(o.view.GetNumberText(o.Item("C")), "") << "numbers off";
    o.doc.m_nNumberingOption = 1;
    EXPECT_EQ(o.view.GetNumberText(o.Item("C")), "3.");
    EXPECT_EQ(o.view.GetNumberText(o.Item("C1")), "3.1.");
    // A copy shows its own path first, then its target's path in parentheses.
    EXPECT_EQ(o.view.GetNumberText(pCopy), "2.1. (3.1.)");
    static_cast<CEntityReference*>(pCopy)->SetTarget(kNoNode);
    o.view.ClearLayoutCache();
    EXPECT_EQ(o.view.GetNumberText(pCopy), "2.1.") << "a copy whose target is gone shows its own number";
}

// ---- the whole outline ---------------------------------------------------------------

TEST(Outline, TopLevelChartItemsShareTheTopRowFromXZero)
{
    Outline o("A\n a\nB\n");
    EXPECT_EQ(o.Rect("A").m_rectNumber.top, 0);
    EXPECT_EQ(o.Rect("B").m_rectNumber.top, 0);
    EXPECT_EQ(o.Rect("a").m_rectNumber.top, 54 + 80) << "row height plus five unit heights";
    // The two boxes span 160 + 40 + 160 = 360; the height is A's box 54, the gap 80 and a's box
    // 54, together 188.
    EXPECT_EQ(o.view.GetOutlineBounds(), (CRect{0, 0, 360, 188}));
    EXPECT_EQ(o.view.GetOutlineSize(), (CSize{360, 188}));
}

TEST(Outline, EmptyOutlineIsTheEmptyRectangleAtZero)
{
    CVantorelDoc doc;
    CFakeHostView view(&doc);
    EXPECT_EQ(view.GetOutlineBounds(), (CRect{0, 0, 0, 0}));
    EXPECT_EQ(view.ItemFromPoint({0, 0}, true), nullptr);
}

TEST(Outline, HiddenItemIsPlacedWhereTheSearchEnds)
{
    // A is folded, so a is never met on the walk; the answer is the point after the last visible
    // item, not null and not an empty rectangle at zero.
    Outline o("A -\n a\nB\n", 0);
    EXPECT_EQ(o.Rect("a").m_rectNumber.TopLeft(), (CPoint{0, o.Rect("B").GetBounds().bottom}));
}

TEST(HitTest, ListRowSpansTheWindow)
{
    Outline o("A\nB\n", 0);
    // With no content A takes only its 16-pixel title line, so y 20 below already belongs to B.
    o.Item("A")->SetContent("");
    EXPECT_EQ(o.view.ItemFromPoint({700, 3}, false), o.Item("A")) << "right of a short title";
    EXPECT_EQ(o.view.ItemFromPoint({799, 20}, false), o.Item("B"));
    EXPECT_EQ(o.view.ItemFromPoint({800, 20}, false), nullptr) << "the client rectangle ends at 800";
}

TEST(HitTest, MarginFindsAChartBoxFromTwoUnitsAway)
{
    Outline o("A\nB\n");
    const CRect b = o.Rect("B").GetBounds();
    // 16 pixels left of B and 24 right of A, inside the 40-pixel gap between the boxes, so only
    // the margin can find an item here.
    const CPoint pt{b.left - 16, b.top + 5};
    EXPECT_EQ(o.view.ItemFromPoint(pt, false), nullptr);
    EXPECT_EQ(o.view.ItemFromPoint(pt, true), o.Item("B"));
    EXPECT_EQ(o.view.ItemFromPoint({b.left + 5, b.top - 41}, true), nullptr) << "the margin is 40 high";
    EXPECT_EQ(o.view.ItemFromPoint({b.left + 5, b.top - 40}, true), o.Item("B"));
}

TEST(HitTest, WidthGripIsTheRightmostFourPixels)
{
    Outline o("A\n a\n");
    const CRect b = o.Rect("A").GetBounds();
    struct Case
    {
        int x;
        int zone;
    };
    // Zone 0 is outside, 1 the box, 2 the grip. The left edge belongs to the box and the right
    // edge does not, so the grip covers right - 4 to right - 1.
    for (Case c : {Case{b.right - 5, 1}, {b.right - 4, 2}, {b.right - 1, 2}, {b.right, 0}, {b.left, 1}, {b.left - 1, 0}})
        EXPECT_EQ(o.view.GetHitZone(o.Item("A"), {c.x, b.top + 1}), c.zone) << c.x - b.right;
}

// ---- size -------------------------------------------------------------------------------

// A million top-level items and a chain two hundred thousand levels deep lay
// out without recursion and without leaving 32 bits.
TEST(LargeOutlines, FlatAndDeep)
{
    struct Case
    {
        int nItems;
        bool bChain;
        int nLayout;
        CRect expected;
    };
    // In the list an item is 16 + 20 = 36 high and its marker and content take 16 + 80 = 96, with
    // 16 more per level. In the chart a box adds 200 to a row, less the last gap of 40, and 134 to
    // a chain, less the last gap of 80.
    const Case cases[] = {
        {1000000, false, 0, {0, 0, 96, 36 * 1000000}},
        {1000000, false, 1, {0, 0, 200 * 1000000 - 40, 54}},
        {200000, true, 1, {0, 0, 160, 134 * 200000 - 80}},
        {200000, true, 0, {0, 0, 16 * 200000 + 80, 36 * 200000}},
    };
    for (const Case& c : cases) {
        CVantorelDoc doc;
        CTreeNodeRootWithBank& bank = doc.m_bank;
        CEntity* pPrev = nullptr;
        for (int i = 0; i < c.nItems; ++i) {
            CEntity* pItem = bank.NewInstance();
            pItem->SetTitle("Title001");
            pItem->SetContent("Content001");
            // Linking to the previous item keeps each step free of a walk along the siblings. The
            // first item goes under the bank, which acts as the root.
            if (!pPrev)
                pItem->LinkAsFirstChild(&bank);
            else if (c.bChain)
                pItem->LinkAsFirstChild(pPrev);
            else
                pItem->InsertAfter(pPrev);
            pPrev = pItem;
        }
        CFakeHostView view(&doc);
        view.m_layout = LayoutStyleFromOption(c.nLayout);
        EXPECT_EQ(view.GetOutlineBounds(), c.expected) << c.nItems << (c.bChain ? " chain" : " flat");
        doc.m_nNumberingOption = 1;
        view.ClearLayoutCache();
        const CRect numbered = view.GetOutlineBounds();
        // In the numbered list chain a child starts at its parent's title, and the number grows by
        // two characters per level. The indents add up to about 16 * 200000 * 200000 / 2 = 3.2e11
        // pixels, far past 32 bits, so the right edge has to stop at a limit instead of wrapping
        // round.
        EXPECT_GE(numbered.right, c.expected.right) << "numbers only widen it, saturated if need be";
        // pPrev is now the last item made, which in all four shapes touches the bottom of the
        // outline.
        EXPECT_EQ(view.FindItemRect(pPrev, {0, 0}).m_rectContent.bottom, numbered.bottom);
    }
}

} // namespace
