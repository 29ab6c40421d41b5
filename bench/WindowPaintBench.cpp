// One paint of the outline window on Qt (offscreen): the whole outline laid
// out, and what falls in the window drawn with the real font, for flat and
// bushy outlines of 1,000 to 100,000 items in both layouts, a third of them
// with Japanese titles. "per_item" should stay flat as the outline grows.

#include "interaction/VantorelView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<CVantorelDoc> BuildOutline(bool bBushy, int nItems)
{
    auto pDoc = std::make_unique<CVantorelDoc>();
    CTreeNodeRootWithBank& bank = pDoc->m_bank;
    std::vector<CEntity*> items;
    // "日本語の見出し" (code page 932) on every third item.
    const CString japaneseTitle("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x8c\xa9\x8f\x6f\x82\xb5");
    CEntity* pLastTop = nullptr;
    std::vector<CEntity*> lastChild(static_cast<size_t>(nItems) + 1, nullptr);
    for (int i = 0; i < nItems; ++i) {
        CEntity* pItem = bank.NewInstance();
        pItem->m_bSelected = i == 0 ? 1 : 0;
        if (i % 3 == 0)
            pItem->SetTitle(japaneseTitle);
        CEntity* pParent = bBushy && i > 0 ? items[static_cast<size_t>((i - 1) / 10)] : nullptr;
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

void BM_WindowPaint(benchmark::State& state)
{
    const bool bBushy = state.range(0) != 0;
    const int nLayout = static_cast<int>(state.range(1));
    const int nItems = static_cast<int>(state.range(2));
    auto pDoc = BuildOutline(bBushy, nItems);
    pDoc->m_nLayoutOption = nLayout == 1 ? 1 : 2;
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
