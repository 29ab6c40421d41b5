// Export and import of the generated outlines of OutlineGenerator.h (random
// shape, a Japanese title and content on every third item) in each text
// format, from 1,000 to 1,000,000 items, in memory: the time of the formats'
// own work without the disk. "per_item" should stay flat as the outline grows;
// "bytes" is the size of the text.

#include "OutlineGenerator.h"
#include "storage/OutlineExchange.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <map>
#include <memory>

namespace {

CVantorelDoc& Outline(int nItems)
{
    static std::map<int, std::unique_ptr<CVantorelDoc>> s_docs;
    std::unique_ptr<CVantorelDoc>& pDoc = s_docs[nItems];
    if (!pDoc)
        pDoc = GenerateOutline(OutlineShape::Random, nItems);
    return *pDoc;
}

QByteArray ExportBytes(CVantorelDoc& doc, EOutlineFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    COutlineExportOptions options;
    options.format = format;
    COutlineExportReport report;
    QString strError;
    if (!ExportOutline(doc, buffer, options, report, strError))
        return {};
    return bytes;
}

void SetCounters(benchmark::State& state, int nItems, qsizetype nBytes)
{
    state.counters["per_item"] =
        benchmark::Counter(nItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = static_cast<double>(nBytes);
}

void BM_Export(benchmark::State& state, EOutlineFormat format)
{
    const int nItems = static_cast<int>(state.range(0));
    CVantorelDoc& doc = Outline(nItems);
    qsizetype nBytes = 0;
    for (auto _ : state) {
        const QByteArray bytes = ExportBytes(doc, format);
        nBytes = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    SetCounters(state, nItems, nBytes);
}

// Into a new document, as vantorel-tool import and File Import do; the
// document's teardown is timed too, as it is part of every import's cost.
void BM_Import(benchmark::State& state, EOutlineFormat format)
{
    const int nItems = static_cast<int>(state.range(0));
    const QByteArray bytes = ExportBytes(Outline(nItems), format);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        CVantorelDoc doc;
        COutlineImportReport report;
        QString strError;
        if (!ImportDocument(buffer, format, doc, report, strError) || doc.m_bank.GetItemCount() < size_t(nItems)) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    SetCounters(state, nItems, bytes.size());
}

void Sizes(benchmark::internal::Benchmark* pBench)
{
    pBench->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Export, text, EOutlineFormat::Text)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Export, markdown, EOutlineFormat::Markdown)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Export, opml, EOutlineFormat::Opml)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Export, html, EOutlineFormat::Html)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Import, text, EOutlineFormat::Text)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Import, markdown, EOutlineFormat::Markdown)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Import, opml, EOutlineFormat::Opml)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
