// One full layout pass (what every paint and every measuring command does)
// over generated outlines: flat, a deep chain, bushy (ten children an item)
// and random, from 1,000 to 1,000,000 items, with some Japanese text; both
// layouts, numbers on and off, both chart spacings. "per_item" is the time of
// one pass divided by the items: it should stay flat as the outline grows.

#include "view/FixedDrawContext.h"
#include "view/OutlineView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

enum class Shape { Flat, Chain, Bushy, Random };

const char* const kShapeNames[] = {"flat", "chain", "bushy", "random"};

class CBenchView : public COutlineView
{
public:
    using COutlineView::COutlineView;

protected:
    CPoint GetScrollPosition() const override { return {}; }
    CRect GetClientRect() const override { return {0, 0, 1000, 700}; }
    void SetScrollSizes(CSize) override {}
    void ScrollToPosition(CPoint) override {}
    void InvalidateView(bool) override {}
    std::unique_ptr<IDrawContext> CreateMeasuringContext() override { return std::make_unique<CFixedDrawContext>(); }
};

std::unique_ptr<CVantorelDoc> BuildOutline(Shape shape, int nItems)
{
    auto pDoc = std::make_unique<CVantorelDoc>();
    CTreeNodeRootWithBank& bank = pDoc->m_bank;
    std::mt19937 rng(12345);
    std::vector<CEntity*> items;
    items.reserve(static_cast<size_t>(nItems));
    // "日本語の見出し" and a two-paragraph content in code page 932, on every
    // third item.
    const CString japaneseTitle("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x8c\xa9\x8f\x6f\x82\xb5");
    const CString japaneseContent("\x96\x7b\x95\xb6\x82\xc5\x82\xb7\x81\x42\n\x93\xf1\x8d\x73\x96\xda");
    // The last child of each item so far, by id, so that linking stays linear.
    std::vector<CEntity*> lastChild(static_cast<size_t>(nItems) + 1, nullptr);
    CEntity* pLastTop = nullptr;
    for (int i = 0; i < nItems; ++i) {
        CEntity* pItem = bank.NewInstance();
        if (i % 3 == 0) {
            pItem->SetTitle(japaneseTitle);
            pItem->SetContent(japaneseContent);
        }
        pItem->m_bSelected = 0;
        CEntity* pParent = nullptr;
        switch (shape) {
        case Shape::Flat:
            break;
        case Shape::Chain:
            pParent = items.empty() ? nullptr : items.back();
            break;
        case Shape::Bushy:
            pParent = i == 0 ? nullptr : items[static_cast<size_t>((i - 1) / 10)];
            break;
        case Shape::Random:
            pParent = i == 0 || rng() % 8 == 0 ? nullptr : items[rng() % items.size()];
            break;
        }
        if (!pParent) {
            if (pLastTop)
                pItem->InsertAfter(pLastTop);
            else
                pItem->LinkAsFirstChild(&bank);
            pLastTop = pItem;
        } else {
            CEntity*& pLast = lastChild[static_cast<size_t>(pParent->m_nId)];
            if (pLast)
                pItem->InsertAfter(pLast);
            else
                pItem->LinkAsFirstChild(pParent);
            pLast = pItem;
        }
        items.push_back(pItem);
    }
    return pDoc;
}

// The outline of the running benchmark, kept while its shape and size stay.
CVantorelDoc& Outline(Shape shape, int nItems)
{
    static std::unique_ptr<CVantorelDoc> s_pDoc;
    static Shape s_shape;
    static int s_nItems = 0;
    if (!s_pDoc || s_shape != shape || s_nItems != nItems) {
        s_pDoc.reset();
        s_pDoc = BuildOutline(shape, nItems);
        s_shape = shape;
        s_nItems = nItems;
    }
    return *s_pDoc;
}

void BM_Layout(benchmark::State& state, Shape shape, int nLayout, int nNumbers, int bSimple)
{
    const int nItems = static_cast<int>(state.range(0));
    CVantorelDoc& doc = Outline(shape, nItems);
    doc.m_nNumberingOption = nNumbers;
    doc.m_bSimpleSpacing = bSimple;
    CBenchView view(&doc);
    view.m_nLayout = nLayout;
    CFixedDrawContext dc;
    CZoomFont font(dc, 0);
    // The view's tables are allocated by its first pass and reused by every
    // later one, as paint follows paint: time the later ones.
    view.LayoutAll(nLayout, dc, doc.GetFirstItem(), false);
    for (auto _ : state) {
        view.ClearLayoutCache();
        benchmark::DoNotOptimize(view.LayoutAll(nLayout, dc, doc.GetFirstItem(), false));
    }
    state.counters["per_item"] =
        benchmark::Counter(nItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RegisterAll()
{
    struct Mode
    {
        const char* name;
        int nLayout;
        int nNumbers;
        int bSimple;
    };
    const Mode modes[] = {
        {"list", 0, 0, 0},          {"list/numbers", 0, 1, 0},          {"chart/packing", 1, 0, 0},
        {"chart/packing/numbers", 1, 1, 0}, {"chart/simple", 1, 0, 1}, {"chart/simple/numbers", 1, 1, 1},
    };
    for (Shape shape : {Shape::Flat, Shape::Chain, Shape::Bushy, Shape::Random}) {
        for (int nItems : {1000, 10000, 100000, 1000000}) {
            for (const Mode& m : modes) {
                const std::string name =
                    std::string("Layout/") + kShapeNames[static_cast<int>(shape)] + '/' + m.name;
                benchmark::RegisterBenchmark(name.c_str(), BM_Layout, shape, m.nLayout, m.nNumbers, m.bSimple)
                    ->Arg(nItems)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
