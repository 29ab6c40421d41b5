// One paint of the outline window on Qt (offscreen): the whole outline laid
// out, and what falls in the window drawn with the real font, for flat and
// bushy outlines of 1,000 to 100,000 items in both layouts, a third of them
// with Japanese texts. "per_item" should stay flat as the outline grows.

#include "OutlineGenerator.h"

#include "interaction/VantorelView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_WindowPaint(benchmark::State& state)
{
    const bool bBushy = state.range(0) != 0;
    const LayoutStyle style = LayoutStyleFromOption(static_cast<int>(state.range(1)));
    const int nItems = static_cast<int>(state.range(2));
    auto pDoc = GenerateOutline(bBushy ? OutlineShape::Bushy : OutlineShape::Flat, nItems);
    pDoc->GetFirstItem()->SetSelected(1);
    pDoc->m_nLayoutOption = style == LayoutStyle::Chart ? 1 : 2;
    CVantorelView view(pDoc.get());
    view.resize(1000, 700);
    view.show();
    view.OnInitialUpdate();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.viewport()->grab());
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(nItems), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

BENCHMARK(BM_WindowPaint)
    ->ArgNames({"bushy", "chart", "items"})
    ->ArgsProduct({{0, 1}, {0, 1}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
