// What painting draws, as lists of calls on a recording context with fixed
// metrics (the unit "1" is 8 by 16 pixels; a chart box is 160 wide).

#include "FakeHostView.h"
#include "TestOutline.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

namespace {

// Checks painting and printing by running the view against contexts that record each drawing call
// as text, then comparing the texts. A spec is built into a document, OnDraw or OnPrint lays the
// outline out and draws it, and the recorded calls are read back either as one string or one by
// one. Small outlines are compared call by call; the long-row test instead compares clipped paints
// with a whole paint of the same view. The view keeps state between paints, such as the total size
// and the drag flags, so the order of paints within a test matters.
struct Painted
{
    Painted(std::string_view spec, int nLayout) : view(&doc)
    {
        BuildOutline(doc.m_bank, spec);
        view.m_layout = LayoutStyleFromOption(nLayout);
    }
    CEntity* Item(std::string_view title) const { return FindItem(doc.m_bank, title); }
    std::string Paint(bool bLeftButtonDown = false)
    {
        // A new context for each paint, so the result holds the calls of this paint alone.
        CRecordingDrawContext dc;
        view.OnDraw(dc, bLeftButtonDown);
        return dc.Calls();
    }

    CVantorelDoc doc;
    CFakeHostView view;
};

// List layout with numbers: each line's number, marker and title, the content
// below the title (its ampersand left for DrawText to treat as a prefix), and
// the selected item's frame ending one pixel above its bounds' bottom.
TEST(Paint, ListItems)
{
    Painted p("A s\n B\n", 0);
    p.doc.m_nNumberingOption = 1;
    p.Item("A")->SetContent("a&b");
    p.Item("B")->SetContent("");
    // Each column starts where the one before it ends: "1." is 16 wide and the marker 16, so the
    // title stands at 32. B starts at that x, and its longer number "1.1." moves its own title to
    // 32 + 32 + 16 = 80.
    EXPECT_EQ(p.Paint(),
        "TextOut 0 0 \"1.\"\n"
        "TextOut 16 0 \"- \"\n"
        "TextOut 32 0 \"A\"\n"
        "DrawText \"a&b\" [32 16 56 36] 0x8000\n"
        "MoveTo 0 0\n"
        "LineTo 56 0\n"
        "LineTo 56 35\n"
        "LineTo 0 35\n"
        "LineTo 0 0\n"
        "TextOut 32 36 \"1.1.\"\n"
        "TextOut 64 36 \"- \"\n"
        "TextOut 80 36 \"B\"\n"
        "DrawText \"\" [80 52 80 72] 0x8000\n");
    // B's title ends at 80 + 8 = 88 and 36 + 16 = 52; its empty content adds nothing to the
    // bounds.
    EXPECT_EQ(p.view.m_sizeTotal, (CSize{89, 53})) << "bounds plus one";
}

// Chart layout: a selected parent with three children (one folded, one a
// reference copy); every box framed, the selected one twice; the children's
// lines up to the row line, and the parent's line down to it, after all of
// its descendants.
TEST(Paint, ChartItemWithThreeChildren)
{
    Painted p("P s\n a\n b -\n  x\n @P\n", 1);
    for (CEntity* pItem : {p.Item("P"), p.Item("a"), p.Item("b")})
        pItem->SetContent("");
    // The reference copy is the fifth line of the spec and is fetched by its id, since it shows
    // the same title as P. Item x keeps its content: it is hidden under the folded b and draws
    // nothing.
    p.doc.m_bank.LookupEntity(5)->SetContent("");
    // The children stand at x 0, 200 and 400, with P centred over them at 200. The row line runs
    // at y 94, halfway down the 80-pixel gap from 54 to 134. LineTo leaves out its end pixel, so
    // the children's lines go to 93 and the parent's to 95 in order to reach it. Texts start one
    // pixel inside their frames, and the second frame of the selected P lies one pixel inside the
    // first.
    EXPECT_EQ(p.Paint(),
        "DrawText \"- \" [201 1 216 18] 0x0\n"
        "DrawText \"P\" [217 1 360 18] 0x2810\n"
        "MoveTo 200 0\n"
        "LineTo 360 0\n"
        "LineTo 360 18\n"
        "LineTo 200 18\n"
        "LineTo 200 0\n"
        "DrawText \"\" [201 19 360 54] 0x2810\n"
        "MoveTo 200 18\n"
        "LineTo 360 18\n"
        "LineTo 360 54\n"
        "LineTo 200 54\n"
        "LineTo 200 18\n"
        "MoveTo 201 1\n"
        "LineTo 359 1\n"
        "LineTo 359 53\n"
        "LineTo 201 53\n"
        "LineTo 201 1\n"
        "DrawText \"- \" [1 135 16 152] 0x0\n"
        "DrawText \"a\" [17 135 160 152] 0x2810\n"
        "MoveTo 0 134\n"
        "LineTo 160 134\n"
        "LineTo 160 152\n"
        "LineTo 0 152\n"
        "LineTo 0 134\n"
        "DrawText \"\" [1 153 160 188] 0x2810\n"
        "MoveTo 0 152\n"
        "LineTo 160 152\n"
        "LineTo 160 188\n"
        "LineTo 0 188\n"
        "LineTo 0 152\n"
        "MoveTo 80 134\n"
        "LineTo 80 93\n"
        "DrawText \"+ \" [201 135 216 152] 0x0\n"
        "DrawText \"b\" [217 135 360 152] 0x2810\n"
        "MoveTo 200 134\n"
        "LineTo 360 134\n"
        "LineTo 360 152\n"
        "LineTo 200 152\n"
        "LineTo 200 134\n"
        "DrawText \"\" [201 153 360 188] 0x2810\n"
        "MoveTo 200 152\n"
        "LineTo 360 152\n"
        "LineTo 360 188\n"
        "LineTo 200 188\n"
        "LineTo 200 152\n"
        "MoveTo 280 134\n"
        "LineTo 280 93\n"
        "DrawText \"* \" [401 135 416 152] 0x0\n"
        "DrawText \"P\" [417 135 560 152] 0x2810\n"
        "MoveTo 400 134\n"
        "LineTo 560 134\n"
        "LineTo 560 152\n"
        "LineTo 400 152\n"
        "LineTo 400 134\n"
        "DrawText \"\" [401 153 560 188] 0x2810\n"
        "MoveTo 400 152\n"
        "LineTo 560 152\n"
        "LineTo 560 188\n"
        "LineTo 400 188\n"
        "LineTo 400 152\n"
        "MoveTo 480 134\n"
        "LineTo 480 93\n"
        "MoveTo 280 54\n"
        "LineTo 280 95\n"
        "MoveTo 80 94\n"
        "LineTo 480 94\n");
    EXPECT_EQ(p.view.m_sizeTotal, (CSize{561, 189}));
}

TEST(Paint, ChartNumbersHaveAFramedBoxAboveTheTitle)
{
    Painted p("A\n", 1);
    p.doc.m_nNumberingOption = 1;
    const std::string calls = p.Paint();
    // Cut off at the marker, so only the number's part is compared: first the frame, then the text
    // in the same 160 by 18 box moved by one pixel in both directions.
    EXPECT_EQ(calls.substr(0, calls.find("DrawText \"- \"")),
              "MoveTo 0 0\nLineTo 160 0\nLineTo 160 18\nLineTo 0 18\nLineTo 0 0\n"
              "DrawText \"1.\" [1 1 161 19] 0x0\n");
}

TEST(Paint, DragFrameOnlyWhileTheButtonIsDown)
{
    Painted p("A\n", 1);
    p.view.m_rectDragFrame = {1, 2, 3, 4};
    p.view.m_rectDropFrame = {5, 6, 7, 8};
    const std::string drag = "MoveTo 1 2\nLineTo 3 2\nLineTo 3 4\nLineTo 1 4\nLineTo 1 2\n";
    const std::string drop = "MoveTo 5 6\nLineTo 7 6\nLineTo 7 8\nLineTo 5 8\nLineTo 5 6\n";
    // The reference paint, taken while both show flags are still off; the later paints must equal
    // it plus the frames.
    const std::string items = p.Paint();

    p.view.m_bShowDropFrame = true;
    EXPECT_EQ(p.Paint(true), items) << "the drop frame goes only with the drag frame";
    p.view.m_bShowDragFrame = true;
    EXPECT_EQ(p.Paint(true), items + drag + drop);
    p.view.m_bShowDropFrame = false;
    EXPECT_EQ(p.Paint(true), items + drag);
    // A paint with the button up draws no frame and also clears m_bShowDragFrame. This step has to
    // come last, because the paints above rely on that flag.
    EXPECT_EQ(p.Paint(false), items) << "button released";
    EXPECT_FALSE(p.view.m_bShowDragFrame);
}

TEST(Paint, EmptyOutlineDrawsNothing)
{
    CVantorelDoc doc;
    CFakeHostView view(&doc);
    CRecordingDrawContext dc;
    // The cursor is set during the paint even when there is no item to draw.
    view.m_nDragMode = 2;
    view.OnDraw(dc, false);
    EXPECT_EQ(dc.Calls(), "");
    // The bounds are empty, and the total size is the bounds plus one.
    EXPECT_EQ(view.m_sizeTotal, (CSize{1, 1}));
    EXPECT_EQ(view.m_nWidthCursors, 1) << "box-width drag shows the sizing cursor";
}

// A paint of part of the window draws only what meets it; the layout and the
// scroll size stay those of the whole outline.
TEST(Paint, ClipBoxLimitsDrawingNotLayout)
{
    class CClipped : public CRecordingDrawContext
    {
    public:
        CRect GetClipBox() const override { return {0, 0, 100, 60}; }
    };
    for (int nLayout : {0, 1}) {
        Painted p("A\n a\n b\nB\n c\nC\n", nLayout);
        // This whole paint gives both the call count and the total size that the clipped one is
        // held against.
        const std::string all = p.Paint();
        const CSize size = p.view.m_sizeTotal;
        CClipped clipped;
        p.view.OnDraw(clipped, false);
        // Calls() ends each call with a newline, so counting newlines counts the calls.
        EXPECT_LT(clipped.m_calls.size(), static_cast<size_t>(std::count(all.begin(), all.end(), '\n')));
        EXPECT_FALSE(clipped.m_calls.empty());
        EXPECT_EQ(p.view.m_sizeTotal, size);
    }
}

// A paint enters a long row at the first member that can reach the clip box
// and leaves it once the rest lies outside. Whatever box it paints, it draws
// every text and line of the whole paint that reaches the box, and nothing
// else: on a row with a wide branch reaching under its right neighbours, on a
// long row of children, and after edits that move both.
TEST(Paint, ClipBoxAlongLongRowsDrawsAllItReaches)
{
    class CClipped : public CRecordingDrawContext
    {
    public:
        CRect GetClipBox() const override { return m_clip; }
        CRect m_clip;
    };
    // Each text and line drawn, with its bounds.
    struct Drawn
    {
        // For a line this is the start point followed by the LineTo text, as the end point alone
        // would not tell two lines apart.
        std::string call;
        CRect bounds;
    };
    // Turns recorded calls into items that can be compared whatever the order they were drawn in.
    // It follows the pen: MoveTo only sets the position, and each LineTo yields one segment and
    // moves the pen to its end.
    auto drawn = [](const std::vector<std::string>& calls) {
        std::vector<Drawn> out;
        int x = 0, y = 0;
        for (const std::string& call : calls) {
            std::istringstream in(call);
            std::string op;
            in >> op;
            if (op == "MoveTo") {
                in >> x >> y;
            } else if (op == "LineTo") {
                int x2 = 0, y2 = 0;
                in >> x2 >> y2;
                // The added pixel gives horizontal and vertical lines an area; without it their
                // bounds would be empty and the overlap test below could miss them.
                out.push_back({std::to_string(x) + ' ' + std::to_string(y) + ' ' + call,
                               {std::min(x, x2), std::min(y, y2), std::max(x, x2) + 1, std::max(y, y2) + 1}});
                x = x2;
                y = y2;
            } else if (op == "DrawText") {
                // Searched from the end, so that a bracket inside the drawn text is not taken for
                // the start of the rectangle.
                const size_t b = call.rfind('[');
                CRect r;
                std::istringstream(call.substr(b + 1)) >> r.left >> r.top >> r.right >> r.bottom;
                out.push_back({call, r});
            } else if (op == "TextOut") {
                int tx = 0, ty = 0;
                in >> tx >> ty;
                const size_t q = call.find('"');
                // The characters between the quotes, at 8 pixels each: TextOut 0 0 "1." has 16
                // characters with the first quote at 12, which leaves 2, so 16 pixels.
                const int nWidth = 8 * static_cast<int>(call.size() - q - 2);
                out.push_back({call, {tx, ty, tx + nWidth, ty + 16}});
            }
        }
        // set_difference below needs both lists sorted by the same comparison; copy_if keeps this
        // order.
        std::sort(out.begin(), out.end(), [](const Drawn& a, const Drawn& b) { return a.call < b.call; });
        return out;
    };
    std::string spec;
    for (int i = 0; i < 300; ++i) {
        spec += "T" + std::to_string(i) + "\n";
        // Forty boxes 200 apart reach 3900 to either side of T20, so T20's children lie under
        // neighbours such as T21, which have no children of their own. A walk that judged a branch
        // by its top box alone would miss them.
        if (i == 20) {
            for (int k = 0; k < 40; ++k)
                spec += " w" + std::to_string(k) + "\n";
        }
        if (i == 150) {
            for (int k = 0; k < 200; ++k) {
                spec += " c" + std::to_string(k) + "\n";
                // One child in seven gets a child of its own, so the long row has branches of
                // differing depth.
                if (k % 7 == 0)
                    spec += "  d" + std::to_string(k) + "\n";
            }
        }
    }
    for (int nLayout : {0, 1}) {
        Painted p(spec, nLayout);
        auto check = [&](const char* pszWhen) {
            // Painted anew at each stage, so the clipped paints are compared with the tree as it
            // stands then. The size read next comes from this same paint.
            const std::vector<Drawn> all = drawn([&] {
                CRecordingDrawContext whole;
                p.view.OnDraw(whole, false);
                return whole.m_calls;
            }());
            const CSize size = p.view.m_sizeTotal;
            // The chart is wide and low and the list narrow and tall, so the coarse step follows
            // the long side. Steps longer than the 300 by 150 clip box leave gaps: the boxes are
            // samples, not a full tiling. Starting at -40 puts the first ones partly outside the
            // outline.
            const int nStepX = nLayout == 1 ? 397 : 700;
            const int nStepY = nLayout == 1 ? 61 : 1013;
            for (int y = -40; y < size.cy; y += nStepY) {
                for (int x = -40; x < size.cx; x += nStepX) {
                    SCOPED_TRACE(std::string(pszWhen) + " layout " + std::to_string(nLayout) + " at "
                                 + std::to_string(x) + "," + std::to_string(y));
                    CClipped clipped;
                    clipped.m_clip = {x, y, x + 300, y + 150};
                    p.view.OnDraw(clipped, false);
                    std::vector<Drawn> expected;
                    // Half-open overlap: bounds that only touch the clip box do not count as
                    // reaching it.
                    std::copy_if(all.begin(), all.end(), std::back_inserter(expected), [&](const Drawn& d) {
                        const CRect& c = clipped.m_clip;
                        return d.bounds.left < c.right && c.left < d.bounds.right && d.bounds.top < c.bottom
                            && c.top < d.bounds.bottom;
                    });
                    std::vector<Drawn> got = drawn(clipped.m_calls);
                    std::vector<Drawn> missing;
                    // Repeats count: a call the whole paint makes twice inside the box must also
                    // appear twice here.
                    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                                        std::back_inserter(missing),
                                        [](const Drawn& a, const Drawn& b) { return a.call < b.call; });
                    // The streamed text is evaluated only when the check fails, so missing[0] is
                    // not read from an empty list.
                    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing[0].call;
                    std::vector<Drawn> extra;
                    // Compared with the whole paint, not with the expected part: a clipped paint
                    // may draw a little outside its box, but nothing the whole paint lacks.
                    std::set_difference(got.begin(), got.end(), all.begin(), all.end(), std::back_inserter(extra),
                                        [](const Drawn& a, const Drawn& b) { return a.call < b.call; });
                    EXPECT_TRUE(extra.empty()) << extra.size() << " drawn elsewhere, first " << extra[0].call;
                    EXPECT_LT(got.size(), all.size() / 10) << "the walk skips what lies outside";
                }
            }
            // A click finds the members of the long rows as the paint does.
            for (CEntity* pRow : {p.doc.GetFirstItem(), p.Item("T150")->GetFirstVisibleChild()}) {
                int i = 0;
                for (CEntity* pItem = pRow; pItem; pItem = pItem->GetNextSibling(), ++i) {
                    if (i % 13 != 0)
                        continue;
                    // The middle of the title lies inside the item in both layouts, so no margin
                    // is needed to hit it.
                    const CRect r = p.view.FindItemRect(pItem, {0, 0}).m_rectTitle;
                    EXPECT_EQ(p.view.ItemFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, false), pItem)
                        << pszWhen << " member " << i;
                }
            }
        };
        check("built");
        // Twelve more children make the row 52 long, reaching 5100 left of T20. T0 stands only
        // 4000 left of it, so in the chart the whole outline moves right.
        CEntity* pWide = p.Item("T20");
        for (int k = 0; k < 12; ++k) {
            CEntity* pNew = p.doc.m_bank.NewInstance();
            pNew->SetTitle(CString(("x" + std::to_string(k)).c_str()));
            pNew->LinkAsLastChild(pWide);
        }
        p.Item("c60")->Unlink();
        p.Item("T100")->SetTitle(CString("a much longer title than the others"));
        p.Item("T200")->Unlink();
        // ClearLayoutCache is not called after these edits or after the fold below: changes to the
        // tree have to reach the layout by themselves.
        check("edited");
        p.Item("T150")->SetExpanded(0);
        check("folded");
    }
}

// Printing measures at the view's zoom, then prints with the font scaled to
// fit the page: zoom steps 3, 0 and -2 print alike.
TEST(Print, FitsThePageWhateverTheZoom)
{
    class CPrinter : public CRecordingDrawContext
    {
    public:
        CPrinter() { SetPrinting(true); }
        int SelectPointFont(int nTenths) override
        {
            // Notes each size before passing it on, so the test sees the measuring font and the
            // printing font in the order they were selected.
            m_fonts.push_back(nTenths);
            return CRecordingDrawContext::SelectPointFont(nTenths);
        }
        std::vector<int> m_fonts;
    };
    struct Case
    {
        int nZoom;
        int nMeasured;
    };
    // Each zoom step doubles or halves the font: 110 * 8 = 880 and 110 / 4 = 27, rounded down.
    for (Case c : {Case{3, 880}, {0, 110}, {-2, 27}}) {
        Painted p("A\nB\n", 1);
        p.view.m_nZoom = c.nZoom;
        CPrinter printer;
        // At zoom 0 the two boxes are 360 wide, so a 720-wide page allows a factor of 2 and a font
        // of 220. The height of 54 leaves plenty of room, so the width decides.
        p.view.OnPrint(printer, {0, 0, 720, 1000});
        EXPECT_EQ(printer.m_fonts, (std::vector<int>{c.nMeasured, 220})) << "zoom " << c.nZoom;
        EXPECT_EQ(printer.GetPointTenths(), 110) << "the context's font is back";
        // The first two calls are the marker and the title; the third starts the frame.
        EXPECT_EQ(printer.m_calls[2], "MoveTo 0 0") << "placed at the page's top left";
        // With units of 16 by 32 a title line is 34 high and the content 2 * 32 + 4 = 68. The
        // second box therefore spans 400 to 720, and its content frame closes at (400, 34).
        EXPECT_EQ(printer.m_calls.back(), "LineTo 400 34");
        EXPECT_NE(std::find(printer.m_calls.begin(), printer.m_calls.end(), "LineTo 720 102"), printer.m_calls.end())
            << "the last box ends at the page's right edge";
    }
}

TEST(Print, ScreenContextPaintsAsOnTheScreen)
{
    Painted p("A\n", 1);
    const std::string screen = p.Paint();
    CRecordingDrawContext dc;
    // This context is not printing, so the page rectangle is ignored; fitting to 10 by 10 pixels
    // would change the calls.
    p.view.OnPrint(dc, {0, 0, 10, 10});
    EXPECT_EQ(dc.Calls(), screen);
}

} // namespace
