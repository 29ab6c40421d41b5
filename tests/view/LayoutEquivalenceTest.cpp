// The fast layout against the plain recursive one, on random small outlines:
// every rectangle, origin, bound, contour, hit and painted call must agree.

#include "FakeHostView.h"
#include "ReferenceLayout.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace {

// Builds a title of 0 to 6 pieces or a content of 0 to 13. Empty texts are thus part of the test,
// and only contents get line breaks. The generator's sequence is fixed by the standard, so a seed
// that fails gives the same texts again.
std::string RandomText(std::mt19937& rng, bool bContent)
{
    // Two pieces are double-byte characters in code page 932, so measuring or wrapping that splits
    // a pair would show. The index drawn below is taken modulo 8, which must stay the number of
    // pieces.
    static const char* const s_pieces[] = {"a", "bc", "\x82\xa0", "&", "1", "xyz", " ", "\x93\xfa"};
    std::string s;
    const int n = static_cast<int>(rng() % (bContent ? 14 : 7));
    for (int i = 0; i < n; ++i) {
        // About one content piece in five is a line break, and a third of those are CR LF, so both
        // kinds meet in one text.
        if (bContent && rng() % 5 == 0)
            s += rng() % 3 == 0 ? "\r\n" : "\n";
        else
            s += s_pieces[rng() % 8];
    }
    return s;
}

// Items hang under random earlier items; some folded, some reference copies
// (of visible, hidden or missing targets), some selected.
void BuildRandomOutline(CVantorelDoc& doc, unsigned nSeed, int nMaxItems = 11)
{
    std::mt19937 rng(nSeed);
    CTreeNodeRootWithBank& bank = doc.m_bank;
    std::vector<CEntity*> items;
    // At least one item, because the callers use the first item without a null check.
    const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(nMaxItems));
    for (int i = 0; i < n; ++i) {
        CEntity* pItem;
        // The first item is always an instance, as there is nothing yet to refer to. Later, one
        // item in six is a reference copy, and one in eight of those has no target.
        if (!items.empty() && rng() % 6 == 0)
            pItem = bank.NewReference(rng() % 8 == 0 ? nullptr : items[rng() % items.size()]);
        else
            pItem = bank.NewInstance();
        pItem->SetTitle(CString(RandomText(rng, false)));
        pItem->SetContent(CString(RandomText(rng, true)));
        pItem->SetSelected(rng() % 3 == 0 ? 1 : 0);
        pItem->SetExpanded(rng() % 5 == 0 ? 0 : 1);
        // The first item goes to the top level, and later ones do so one time in four. Otherwise
        // the parent is an item already made, which may be folded or a reference copy. As only
        // earlier items serve as parents, no cycle can form.
        if (items.empty() || rng() % 4 == 0)
            pItem->LinkAsLastChild(&bank);
        else
            pItem->LinkAsLastChild(items[rng() % items.size()]);
        items.push_back(pItem);
    }
}

struct Config
{
    // The option number. The reference takes it as it is, and the view gets the style that
    // LayoutStyleFromOption makes of it.
    int nLayout;
    int nNumbers;
    int bSimple;
    int nZoom;
    double dBoxWidth;
};

// Each seed runs under all twelve settings. The narrow boxes force wrapping, and the fractional
// widths 7.5 and 20.125 bring rounding into play.
const Config kConfigs[] = {
    {0, 0, 0, 0, 20.0}, {0, 1, 0, 0, 20.0}, {0, 1, 0, -1, 20.0}, {0, 0, 1, 1, 20.0},
    {1, 0, 0, 0, 20.0}, {1, 1, 0, 0, 20.0}, {1, 0, 1, 0, 20.0},  {1, 1, 1, 0, 20.0},
    {1, 0, 0, -1, 7.5}, {1, 1, 1, 1, 3.0},  {1, 0, 0, 0, 2.0},   {1, 1, 1, -1, 20.125},
};

// What a paint of the whole view draws, and what the reference draws.
std::string PaintedCalls(CFakeHostView& view)
{
    // The recorded calls come back as one string, so a single comparison covers the entire paint,
    // including the order of the calls.
    CRecordingDrawContext painted;
    view.OnDraw(painted, false);
    return painted.Calls();
}

std::string ReferenceCalls(CVantorelDoc& doc, int nZoom, int nLayout)
{
    CRecordingDrawContext expected;
    // Named so that it lives until the drawing is done: a temporary would be destroyed at the end
    // of this statement, before the reference draws with the zoomed font.
    CZoomFont zoom(expected, nZoom);
    // The last argument makes the reference draw while it lays out. The tests pass false where
    // they only want the bounds.
    CReferenceLayout(doc, expected, nLayout).All(nLayout, doc.GetFirstItem(), true);
    return expected.Calls();
}

class LayoutEquivalence : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(LayoutEquivalence, FastLayoutEqualsPlainRecursion)
{
    for (const Config& config : kConfigs) {
        SCOPED_TRACE("layout " + std::to_string(config.nLayout) + " numbers " + std::to_string(config.nNumbers)
                     + " simple " + std::to_string(config.bSimple) + " zoom " + std::to_string(config.nZoom)
                     + " box " + std::to_string(config.dBoxWidth));
        // Built anew from the same seed for each setting, so the outline is identical but neither
        // the document nor the view carries anything over from the setting before.
        CVantorelDoc doc;
        BuildRandomOutline(doc, GetParam());
        doc.m_nNumberingOption = config.nNumbers;
        doc.m_bSimpleSpacing = config.bSimple;
        doc.m_dBoxWidth = config.dBoxWidth;
        CFakeHostView view(&doc);
        view.m_layout = LayoutStyleFromOption(config.nLayout);
        view.m_nZoom = config.nZoom;
        const int nLayout = config.nLayout;
        const LayoutStyle style = LayoutStyleFromOption(nLayout);

        CFixedDrawContext dc;
        // Must outlive the calls that measure with dc. The view and the reference share this
        // context, so a difference comes from the layout and not from the font.
        CZoomFont font(dc, config.nZoom);
        CReferenceLayout ref(doc, dc, nLayout);
        CEntity* pTop = doc.GetFirstItem();

        // Fatal, because the grid of hit tests further down is laid over these bounds.
        ASSERT_EQ(view.GetOutlineBounds(), ref.All(nLayout, pTop, false));
        // The depths run past what many of these small outlines reach, so rows without items must
        // agree too.
        for (int d = 0; d < 6; ++d)
            EXPECT_EQ(view.GetRowHeight(dc, d), ref.RowHeight(d)) << "depth " << d;

        CEntityList visible;
        pTop->GetVisibleChainList(visible, nullptr);
        for (CEntity* pItem : visible) {
            SCOPED_TRACE("item " + std::to_string(pItem->m_nId));
            EXPECT_EQ(view.GetNumberText(pItem), ref.Number(pItem));
            EXPECT_EQ(view.FindItemRect(pItem, {0, 0}), ref.FindRect(pItem, {0, 0}));
            // A negative x and a positive y show an offset that is dropped, swapped or applied
            // with the wrong sign, which the zero offset above cannot.
            EXPECT_EQ(view.FindItemRect(pItem, {-7, 13}), ref.FindRect(pItem, {-7, 13}));
            // The layout methods are asked to place the item at a point that is generally not its
            // own, so they must work from the origin given and not return positions kept for the
            // real one. The different x and y show a swap.
            const CPoint o{100, 50};
            EXPECT_EQ(view.LayoutSubtree(dc, o, pItem, false, style), ref.Subtree(o, pItem, false, nLayout));
            EXPECT_EQ(view.LayoutChain(dc, o, pItem, false, style), ref.Chain(o, pItem, false, nLayout));
            EXPECT_EQ(view.GetFirstChildOrigin(dc, o.x, o.y, pItem, style),
                      ref.FirstChildOrigin(o.x, o.y, pItem, nLayout));
            EXPECT_EQ(view.GetNextSiblingOrigin(dc, o.x, o.y, pItem, style),
                      ref.NextSiblingOrigin(o.x, o.y, pItem, nLayout));
            EXPECT_EQ(view.FindItemOrigin(dc, pItem, pTop, style, 3, 4),
                      ref.FindOrigin(pItem, pTop, nLayout, 3, 4));
            // The last-child origin and the contours are compared for layout option 1 alone.
            // Levels up to 3 also ask below items whose branch ends earlier.
            if (nLayout == 1) {
                EXPECT_EQ(view.GetLastChildOrigin(dc, pItem, 30, 40), ref.LastChildOrigin(pItem, 30, 40));
                for (int nLevel = 1; nLevel <= 3; ++nLevel) {
                    EXPECT_EQ(view.GetLeftContour(dc, pItem, nLevel, 30, 40), ref.LeftContour(pItem, nLevel, 30, 40));
                    EXPECT_EQ(view.GetRightContour(dc, pItem, nLevel, 30, 40),
                              ref.RightContour(pItem, nLevel, 30, 40));
                }
            }
        }

        // Items in folded branches or under reference copies are not found:
        // both searches end at the same place.
        CNodeList all;
        pTop->GetChainList(all);
        for (CTreeNode* pNode : all) {
            auto* pItem = static_cast<CEntity*>(pNode);
            // Visible items were compared above, so only the others are left.
            if (std::find(visible.begin(), visible.end(), pItem) == visible.end()) {
                EXPECT_EQ(view.FindItemRect(pItem, {0, 0}), ref.FindRect(pItem, {0, 0})) << "hidden " << pItem->m_nId;
            }
        }

        const CRect bounds = view.GetOutlineBounds();
        const CRect client = view.GetClientRect();
        // The grid starts 30 units outside the bounds to include misses. With bounds from 0 to
        // 100, x takes -30, 1, 32, 63, 94 and 125. The steps 17 and 31 are prime, so the points
        // fall at varying places in the boxes.
        for (int y = bounds.top - 30; y < bounds.bottom + 30; y += 17) {
            for (int x = bounds.left - 30; x < bounds.right + 30; x += 31) {
                // Each point is tried with and without the margin. The reference gets the client
                // rectangle as an argument, while the view has its own.
                for (bool bMargin : {false, true})
                    ASSERT_EQ(view.ItemFromPoint({x, y}, bMargin), ref.ItemFromPoint({x, y}, bMargin, client))
                        << x << ',' << y << " margin " << bMargin;
            }
        }

        // The paint comes last, so the queries above had to give correct answers from a view that
        // had never painted.
        EXPECT_EQ(PaintedCalls(view), ReferenceCalls(doc, config.nZoom, nLayout));
    }
}

// The end of the range is exclusive: seeds 1 to 40, each with twelve settings, make 480 layouts.
INSTANTIATE_TEST_SUITE_P(RandomOutlines, LayoutEquivalence, ::testing::Range(1u, 41u));

// The view's paint, bounds, rectangles, numbers, contours and row heights
// against a fresh reference of the document as it stands.
void ExpectKeptEqualsFresh(CFakeHostView& view, CVantorelDoc& doc)
{
    CEntity* pTop = doc.GetFirstItem();
    // Read from the view and not passed in, because the edits may have switched its layout since
    // the last comparison.
    const int nLayout = LayoutOptionOf(view.m_layout);
    // The paint has to come first: it is when the view hears of changes not yet told, and the
    // queries below rely on that. The assertions here leave only this function, so callers that go
    // on must ask for a fatal failure themselves.
    ASSERT_EQ(PaintedCalls(view), ReferenceCalls(doc, view.m_nZoom, nLayout));

    CFixedDrawContext dc;
    CZoomFont font(dc, view.m_nZoom);
    CReferenceLayout ref(doc, dc, nLayout);
    ASSERT_EQ(view.GetOutlineBounds(), ref.All(nLayout, pTop, false));
    CEntityList visible;
    pTop->GetVisibleChainList(visible, nullptr);
    for (CEntity* pVisible : visible) {
        SCOPED_TRACE("item " + std::to_string(pVisible->m_nId));
        ASSERT_EQ(view.FindItemRect(pVisible, {0, 0}), ref.FindRect(pVisible, {0, 0}));
        ASSERT_EQ(view.GetNumberText(pVisible), ref.Number(pVisible));
        // One level is enough here, as the other test compares levels 1 to 3. What counts now is
        // whether contours kept from before an edit are still right.
        if (nLayout == 1) {
            ASSERT_EQ(view.GetLeftContour(dc, pVisible, 2, 30, 40), ref.LeftContour(pVisible, 2, 30, 40));
            ASSERT_EQ(view.GetRightContour(dc, pVisible, 2, 30, 40), ref.RightContour(pVisible, 2, 30, 40));
        }
    }
    if (nLayout == 1) {
        for (int d = 0; d < 8; ++d)
            ASSERT_EQ(view.GetRowHeight(dc, d), ref.RowHeight(d)) << "depth " << d;
    }
}

// The same against a new view of the document, which lays the whole outline
// out at once: the reference's cost grows with the square of a row's length
// at each item, too much for long rows.
void ExpectKeptEqualsNewView(CFakeHostView& view, CVantorelDoc& doc)
{
    // Made after the edit, so it holds nothing older. Layout and zoom belong to the view and are
    // copied, while numbering, spacing and box width come from the shared document. This finds
    // kept results that went stale, but not a mistake both views make, which is left to the
    // comparisons with the reference.
    CFakeHostView fresh(&doc);
    fresh.m_layout = view.m_layout;
    fresh.m_nZoom = view.m_nZoom;
    ASSERT_EQ(PaintedCalls(view), PaintedCalls(fresh));
    ASSERT_EQ(view.GetOutlineBounds(), fresh.GetOutlineBounds());
    CFixedDrawContext dc;
    CZoomFont font(dc, view.m_nZoom);
    CEntityList visible;
    doc.GetFirstItem()->GetVisibleChainList(visible, nullptr);
    for (CEntity* pVisible : visible) {
        SCOPED_TRACE("item " + std::to_string(pVisible->m_nId));
        ASSERT_EQ(view.FindItemRect(pVisible, {0, 0}), fresh.FindItemRect(pVisible, {0, 0}));
        ASSERT_EQ(view.GetNumberText(pVisible), fresh.GetNumberText(pVisible));
    }
    if (view.m_layout == LayoutStyle::Chart) {
        for (int d = 0; d < 8; ++d)
            ASSERT_EQ(view.GetRowHeight(dc, d), fresh.GetRowHeight(dc, d)) << "depth " << d;
    }
}

// One view lives through edits, as a window does: what it laid out before a
// change must never show after it, although it keeps what the change did not
// touch. Each step makes one to three edits, anywhere (also in folded and
// unlinked branches, which may come back), and mostly marks the document
// modified as a command's end does; then the view paints (which hears of
// every change not yet told) and its paint, bounds, rectangles, row heights
// and contours are compared with a fresh reference.
class LayoutAcrossEdits : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(LayoutAcrossEdits, KeptViewEqualsFreshLayout)
{
    std::mt19937 rng(GetParam());
    CVantorelDoc doc;
    // Even seeds allow up to 40 items and odd ones up to 11, so both small and larger outlines go
    // through the edits.
    BuildRandomOutline(doc, GetParam(), GetParam() % 2 == 0 ? 40 : 11);
    CFakeHostView view(&doc);
    // Branches taken out, to come back, with where they were: after an item,
    // or first under one.
    struct CTakenOut
    {
        // Ids and not pointers, because an undo may rebuild the bank and leave pointers behind.
        NodeId nId;
        // kNoNode when the branch was the first in its row. Its old place is then the first one
        // under nParent.
        NodeId nPrev;
        NodeId nParent;
    };
    std::vector<CTakenOut> unlinked;
    // The list is never empty: the move and the removal below both leave the first top item where
    // it is, so the outline keeps at least that one.
    auto randomItem = [&](const CNodeList& all) { return static_cast<CEntity*>(all[rng() % all.size()]); };
    for (int nStep = 0; nStep < 80; ++nStep) {
        const int nEdits = 1 + static_cast<int>(rng() % 3);
        for (int nEditNo = 0; nEditNo < nEdits; ++nEditNo) {
            // Gathered again for each edit, since the edit before may have moved items, taken them
            // out or replaced them by an undo. Folded branches are included.
            CNodeList all;
            doc.GetFirstItem()->GetChainList(all);
            CEntity* pItem = randomItem(all);
            const int nEdit = static_cast<int>(rng() % 16);
            SCOPED_TRACE("step " + std::to_string(nStep) + " edit " + std::to_string(nEdit));
            // The snapshot must come before the change for Undo to lead back to it. Edits 2 to 5,
            // 9 and 12 to 15 get one. Layout, numbering, zoom, spacing, selection, storing and the
            // undo itself do not.
            if ((nEdit >= 2 && nEdit <= 5) || nEdit == 9 || nEdit >= 12)
                doc.PushUndoSnapshot();
            switch (nEdit) {
            case 0: view.m_layout = view.m_layout == LayoutStyle::Chart ? LayoutStyle::List : LayoutStyle::Chart; break;
            case 1: doc.m_nNumberingOption ^= 1; break;
            case 2: pItem->SetTitle(CString(RandomText(rng, false))); break;
            case 3: pItem->SetContent(CString(RandomText(rng, true))); break;
            case 4: pItem->SetExpanded(pItem->m_bExpanded ? 0 : 1); break;
            case 5: {
                // To another place: first child, or after an item outside its
                // own branch.
                CEntity* pTo = randomItem(all);
                // Climbs from the target to the top. If it meets the item, the target lies in the
                // item's own branch or is the item, and linking there would close a cycle.
                CEntity* pUp = pTo;
                while (pUp && pUp != pItem)
                    pUp = pUp->GetParentEntity();
                if (pItem == doc.GetFirstItem() || pUp == pItem)
                    break;
                pItem->Unlink();
                // A reference copy gets no child here: the item goes after it instead.
                if (rng() % 2 == 0 && pTo->IsInstance())
                    pItem->LinkAsFirstChild(pTo);
                else
                    pItem->InsertAfter(pTo);
                break;
            }
            // Gives -1, 0 or 1.
            case 6: view.m_nZoom = static_cast<int>(rng() % 3) - 1; break;
            case 7: doc.m_bSimpleSpacing ^= 1; break;
            case 8:
                // Drops the items made since, or rebuilds the bank.
                if (doc.CanUndo()) {
                    doc.Undo();
                    // The ids are out of date after an undo: a listed branch may be back in the
                    // outline, or its items may be gone, and bringing it back again would link it
                    // twice or find nothing.
                    unlinked.clear();
                }
                break;
            case 9: {
                CEntity* pNew = doc.m_bank.NewInstance();
                pNew->SetTitle(CString(RandomText(rng, false)));
                pNew->SetContent(CString(RandomText(rng, true)));
                pNew->InsertAfter(pItem);
                break;
            }
            case 10: ASSERT_TRUE(doc.StoreItemsInTreeOrder()); break;
            case 11: pItem->SetSelected(pItem->m_bSelected ? 0 : 1); break;
            case 12:
                // A branch leaves the outline, as Delete takes it.
                if (pItem != doc.GetFirstItem()) {
                    // The neighbours must be read before the unlinking, which takes the item away
                    // from them.
                    CEntity* pPrev = pItem->GetPrevSiblingEntity();
                    CEntity* pParent = pItem->GetParentEntity();
                    pItem->Unlink();
                    unlinked.push_back({pItem->m_nId, pPrev ? pPrev->m_nId : kNoNode, pParent ? pParent->m_nId : kNoNode});
                }
                break;
            case 13:
            case 14:
                // Inside a branch out of the outline, which may come back.
                if (!unlinked.empty()) {
                    CNodeList inside;
                    // The bank still finds items that are out of the outline by their id. The edit
                    // changes nothing visible now, but must show if the branch returns.
                    doc.m_bank.LookupEntity(unlinked[rng() % unlinked.size()].nId)->GetSubtreeList(inside);
                    auto* pInside = static_cast<CEntity*>(inside[rng() % inside.size()]);
                    if (nEdit == 13)
                        pInside->SetContent(CString(RandomText(rng, true)));
                    else
                        pInside->SetExpanded(pInside->m_bExpanded ? 0 : 1);
                }
                break;
            case 15:
                // A branch comes back, where it was or elsewhere.
                if (!unlinked.empty()) {
                    const size_t i = rng() % unlinked.size();
                    // A copy, because the entry is erased next. It is erased so that the same
                    // branch cannot be brought back twice.
                    const CTakenOut taken = unlinked[i];
                    unlinked.erase(unlinked.begin() + static_cast<std::ptrdiff_t>(i));
                    CEntity* pBack = doc.m_bank.LookupEntity(taken.nId);
                    // The old neighbour may have left the outline since, perhaps inside another
                    // branch. Linking to it would then leave this branch outside as well.
                    auto linked = [&all](NodeId id) {
                        return std::any_of(all.begin(), all.end(), [id](CTreeNode* p) { return p->m_nId == id; });
                    };
                    // Half the time the branch returns right after its old neighbour, if that is
                    // still there. Of the rest, half goes first under the old parent under the
                    // same condition, and what remains goes after the item drawn for this edit.
                    if (rng() % 2 == 0 && taken.nPrev != kNoNode && linked(taken.nPrev))
                        pBack->InsertAfter(doc.m_bank.LookupEntity(taken.nPrev));
                    else if (rng() % 2 == 0 && taken.nParent != kNoNode && linked(taken.nParent))
                        pBack->LinkAsFirstChild(doc.m_bank.LookupEntity(taken.nParent));
                    else
                        pBack->InsertAfter(pItem);
                }
                break;
            }
        }
        // One step in three leaves the document unmarked, so the view has to find the change when
        // it paints.
        if (rng() % 3 != 0)
            doc.SetModifiedFlag(true);

        SCOPED_TRACE("step " + std::to_string(nStep));
        ExpectKeptEqualsFresh(view, doc);
        // Later steps build on the same view, so after one mismatch they would only repeat it.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Branches that leave the view (folded or taken out), change unseen, and
// come back exactly where they were.
TEST(LayoutAcrossEdits, HiddenBranchesThatComeBackShowTheirChanges)
{
    struct Case
    {
        const char* pszName;
        // Plain function pointers suffice, because the lambdas below capture nothing.
        void (*hide)(CEntity* pBranch);
        // The second argument is the item the branch stood after. Unfolding ignores it, and
        // relinking needs it to restore the exact place.
        void (*show)(CEntity* pBranch, CEntity* pPrev);
    };
    const Case cases[] = {
        {"folded", [](CEntity* p) { p->SetExpanded(0); }, [](CEntity* p, CEntity*) { p->SetExpanded(1); }},
        {"taken out", [](CEntity* p) { p->Unlink(); }, [](CEntity* p, CEntity* pPrev) { p->InsertAfter(pPrev); }},
    };
    // Two ways to hide, three changes and two layouts make twelve runs, each with a document and a
    // view of its own.
    for (const Case& c : cases) {
        for (int nChange = 0; nChange < 3; ++nChange) {
            for (LayoutStyle style : {LayoutStyle::Chart, LayoutStyle::List}) {
                SCOPED_TRACE(std::string(c.pszName) + " change " + std::to_string(nChange) + " list "
                             + std::to_string(style == LayoutStyle::List));
                CVantorelDoc doc;
                CEntity* pTop = doc.m_bank.NewInstance();
                pTop->LinkAsLastChild(&doc.m_bank);
                CEntity* pFirst = doc.m_bank.NewInstance();
                pFirst->LinkAsLastChild(pTop);
                // The branch stands after pFirst under pTop and holds pInner, which holds pLeaf.
                // The changes thus happen two or more levels below the item whose place in the
                // outline changes.
                CEntity* pBranch = doc.m_bank.NewInstance();
                pBranch->LinkAsLastChild(pTop);
                CEntity* pInner = doc.m_bank.NewInstance();
                pInner->LinkAsLastChild(pBranch);
                CEntity* pLeaf = doc.m_bank.NewInstance();
                pLeaf->LinkAsLastChild(pInner);
                CFakeHostView view(&doc);
                view.m_layout = style;
                // Makes the view lay out the branch once, so there is something old to keep.
                // Without it the later comparisons could not show a stale result.
                ExpectKeptEqualsFresh(view, doc);
                c.hide(pBranch);
                ExpectKeptEqualsFresh(view, doc);
                switch (nChange) {
                // Four lines make the leaf taller. The next case folds an inner item and the last
                // adds a wide sibling, so a change of height, of shape and of width are each
                // tried.
                case 0: pLeaf->SetContent(CString("a\nlonger\ncontent\nof four lines")); break;
                case 1: pInner->SetExpanded(0); break;
                case 2: {
                    CEntity* pNew = doc.m_bank.NewInstance();
                    pNew->SetContent(CString("wide wide wide wide wide wide wide"));
                    pNew->InsertAfter(pLeaf);
                    break;
                }
                }
                // The change is out of sight here, so the picture must stay right without it. This
                // paint also lets the view hear of the change while the branch is hidden, and it
                // must not forget it by the time the branch returns.
                ExpectKeptEqualsFresh(view, doc);
                c.show(pBranch, pFirst);
                ExpectKeptEqualsFresh(view, doc);
            }
        }
    }
}

// Long rows keep samples that a change places them again from, and that
// paints start at: edits next to those samples (the members 63 to 65 and 127
// to 129 border them), at the ends, and ones that shift every member after
// them, on a top row of 300 members with a deep branch early on and a row of
// 150 children further down.
TEST(LayoutAcrossEdits, LongRowsPlacedAgainFromWhereTheyChanged)
{
    for (LayoutStyle style : {LayoutStyle::Chart, LayoutStyle::List}) {
        SCOPED_TRACE(style == LayoutStyle::List ? "list" : "chart");
        CVantorelDoc doc;
        std::vector<CEntity*> top;
        // The parent type is the common base of the bank and the items, so the same helper adds
        // top items and children.
        auto add = [&doc](CTreeNodeRoot* pParent, const std::string& title) {
            CEntity* p = doc.m_bank.NewInstance();
            p->SetTitle(CString(title.c_str()));
            p->LinkAsLastChild(pParent);
            return p;
        };
        for (int i = 0; i < 300; ++i)
            top.push_back(add(&doc.m_bank, "T" + std::to_string(i)));
        // Four levels under member 5, near the start, so the deepest part of the outline lies far
        // from most of the edits.
        CEntity* pDeep = top[5];
        for (int d = 0; d < 4; ++d)
            pDeep = add(pDeep, "deep" + std::to_string(d));
        std::vector<CEntity*> kids;
        for (int k = 0; k < 150; ++k) {
            kids.push_back(add(top[100], "c" + std::to_string(k)));
            // Every ninth child, from 0 to 144, gets a child of its own: 17 in all, which keeps
            // the row from being uniform.
            if (k % 9 == 0)
                add(kids.back(), "g" + std::to_string(k));
        }
        CFakeHostView view(&doc);
        view.m_layout = style;
        // Lays out the whole outline once before the first edit, so the edits meet a view that has
        // something to keep.
        ExpectKeptEqualsNewView(view, doc);
        struct Edit
        {
            const char* pszName;
            std::function<void()> apply;
        };
        // The member at an index as the row stands.
        auto member = [&doc](int nIndex) {
            // Walks the row on each call, since top[i] is the item made as number i and no longer
            // stands at index i once items are inserted or moved. The row must be longer than the
            // index, as nothing checks for its end.
            CEntity* p = doc.GetFirstItem();
            while (nIndex-- > 0)
                p = p->GetNextSibling();
            return p;
        };
        // The edits build on one another, so their order is part of the test. After the insertion
        // at index 64, top[128] stands at 129, and removing it puts the members behind it back at
        // their old indexes. Moving top[250] after top[3] then shifts the members at 4 to 249 up
        // by one and leaves those from 251 on where they were.
        const std::vector<Edit> edits = {
            {"wider member 64", [&] { top[64]->SetTitle(CString("a title much wider than the others")); }},
            {"appended member", [&] { add(&doc.m_bank, "appended"); }},
            {"child under the member at 127", [&] { add(member(127), "at127"); }},
            {"member at 191 wider", [&] { member(191)->SetTitle(CString("the member before a sample, wider")); }},
            {"insert after 63",
             [&] {
                 CEntity* p = doc.m_bank.NewInstance();
                 p->SetTitle(CString("inserted"));
                 p->InsertAfter(top[63]);
             }},
            {"remove member 128", [&] { top[128]->Unlink(); }},
            {"child under leaf 127", [&] { add(top[127], "under127"); }},
            {"fold the deep branch", [&] { top[5]->SetExpanded(0); }},
            {"unfold it", [&] { top[5]->SetExpanded(1); }},
            {"move 250 after 3",
             [&] {
                 top[250]->Unlink();
                 top[250]->InsertAfter(top[3]);
             }},
            {"move 3 after 290",
             [&] {
                 top[3]->Unlink();
                 top[3]->InsertAfter(top[290]);
             }},
            {"last member deeper", [&] { add(add(top[299], "l1"), "l2"); }},
            {"first member wider", [&] { top[0]->SetTitle(CString("first, and now the widest title of all")); }},
            {"child 65 content", [&] { kids[65]->SetContent(CString("two\nlines")); }},
            {"child 129 gone", [&] { kids[129]->Unlink(); }},
            {"fold the row of children", [&] { top[100]->SetExpanded(0); }},
            {"unfold the row of children", [&] { top[100]->SetExpanded(1); }},
        };
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.pszName);
            edit.apply();
            // Marks the document modified after each edit, as the end of a command does.
            doc.SetModifiedFlag(true);
            ExpectKeptEqualsNewView(view, doc);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Seeds 1 to 20 with 80 steps each. This applies only to the TEST_P above: the two plain tests
// with the same suite name take no seed and run once.
INSTANTIATE_TEST_SUITE_P(RandomEdits, LayoutAcrossEdits, ::testing::Range(1u, 21u));

} // namespace
