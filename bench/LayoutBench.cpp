// One full layout pass (what every paint and every measuring command does)
// over the generated outlines of OutlineGenerator.h: flat, deep, bushy and
// random, from 1,000 to 1,000,000 items, with some Japanese text; both
// layouts, numbers on and off, both chart spacings. "per_item" is the time of
// one pass divided by the items: it should stay flat as the outline grows.

#include "OutlineGenerator.h"
#include "view/FixedDrawContext.h"
#include "view/OutlineView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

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
    // No editor to close and no pointer to show a cursor for.
    void EndEdit() override {}
    void ShowWidthCursor() override {}
};

// The outline of the running benchmark, kept while its shape and size stay
// and it was not tidied (see BM_Layout) unless that is wanted.
CVantorelDoc& Outline(OutlineShape shape, int nItems, bool bTidy)
{
    static std::unique_ptr<CVantorelDoc> s_pDoc;
    static OutlineShape s_shape;
    static int s_nItems = 0;
    static bool s_bMayBeTidied = false;
    if (!s_pDoc || s_shape != shape || s_nItems != nItems || (s_bMayBeTidied && !bTidy)) {
        s_pDoc.reset();
        s_pDoc = GenerateOutline(shape, nItems);
        s_shape = shape;
        s_nItems = nItems;
    }
    s_bMayBeTidied = bTidy;
    return *s_pDoc;
}

// bTidy: the outline as the window lays it out once the user paused after
// the first paint, its items stored in tree order if that paint found them
// scattered in memory. Without it the generated random outline stays
// scattered: each item was made under a random earlier one, so items stand
// in memory in an order unrelated to the visible one.
void BM_Layout(benchmark::State& state, OutlineShape shape, LayoutStyle style, int nNumbers, int bSimple, bool bTidy)
{
    const int nItems = static_cast<int>(state.range(0));
    CVantorelDoc& doc = Outline(shape, nItems, bTidy);
    doc.m_nNumberingOption = nNumbers;
    doc.m_bSimpleSpacing = bSimple;
    CBenchView view(&doc);
    view.m_layout = style;
    CFixedDrawContext dc;
    CZoomFont font(dc, 0);
    // The view's tables are allocated by its first pass and reused by every
    // later one, as paint follows paint: time the later ones. Each follows a
    // change of one item, as after a command (an unchanged outline would
    // keep the last pass's results): the whole outline is laid out again,
    // with the texts measured before.
    view.LayoutAll(style, dc, doc.GetFirstItem(), false);
    if (bTidy && view.ItemsScattered() && doc.StoreItemsInTreeOrder()) {
        view.ClearLayoutCache();
        view.LayoutAll(style, dc, doc.GetFirstItem(), false);
    }
    CEntity* pChanged = LastLeaf(doc);
    for (auto _ : state) {
        pChanged->SetExpanded(pChanged->m_bExpanded ? 0 : 1);
        view.ClearLayoutCache();
        benchmark::DoNotOptimize(view.LayoutAll(style, dc, doc.GetFirstItem(), false));
    }
    state.counters["per_item"] =
        benchmark::Counter(nItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The pause a tidy costs: storing a generated random outline, whose items
// stand in memory in the order they were made, in tree order.
void BM_Tidy(benchmark::State& state)
{
    const int nItems = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CVantorelDoc> pDoc = GenerateOutline(OutlineShape::Random, nItems);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pDoc->StoreItemsInTreeOrder());
        state.PauseTiming();
        pDoc.reset();
        state.ResumeTiming();
    }
    state.counters["per_item"] =
        benchmark::Counter(nItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RegisterAll()
{
    for (int nItems : {10000, 100000, 1000000})
        benchmark::RegisterBenchmark("Tidy/random", BM_Tidy)->Arg(nItems)->Iterations(3)->Unit(benchmark::kMillisecond);
    struct Mode
    {
        const char* name;
        LayoutStyle style;
        int nNumbers;
        int bSimple;
    };
    const Mode modes[] = {
        {"list", LayoutStyle::List, 0, 0},          {"list/numbers", LayoutStyle::List, 1, 0},          {"chart/packing", LayoutStyle::Chart, 0, 0},
        {"chart/packing/numbers", LayoutStyle::Chart, 1, 0}, {"chart/simple", LayoutStyle::Chart, 0, 1}, {"chart/simple/numbers", LayoutStyle::Chart, 1, 1},
    };
    for (OutlineShape shape : {OutlineShape::Flat, OutlineShape::Deep, OutlineShape::Bushy, OutlineShape::Random}) {
        for (int nItems : {1000, 10000, 100000, 1000000}) {
            for (const Mode& m : modes) {
                const std::string name =
                    std::string("Layout/") + OutlineShapeName(shape) + '/' + m.name;
                benchmark::RegisterBenchmark(name.c_str(), BM_Layout, shape, m.style, m.nNumbers, m.bSimple, true)
                    ->Arg(nItems)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    // The cost of a scattered outline before the first pause.
    for (int nItems : {10000, 100000, 1000000}) {
        for (const Mode& m : {modes[0], modes[2]}) {
            const std::string name = std::string("Layout/random-scattered/") + m.name;
            benchmark::RegisterBenchmark(name.c_str(), BM_Layout, OutlineShape::Random, m.style, m.nNumbers,
                                         m.bSimple, false)
                ->Arg(nItems)
                ->Unit(benchmark::kMillisecond);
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
