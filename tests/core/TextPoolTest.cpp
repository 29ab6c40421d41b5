#include "TestOutline.h"

#include "model/CString.h"
#include "model/TextPool.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The text a test makes as number i: lengths from 0 to 60 bytes, any byte.
std::string TextNumber(size_t i)
{
    std::string text(i * 7 % 61, '\0');
    for (size_t k = 0; k < text.size(); ++k)
        text[k] = static_cast<char>((i * 31 + k * 7) % 256);
    return text;
}

// Every linked item's depth and texts in document order.
std::string DumpTexts(const CTreeNodeRootWithBank& bank)
{
    std::string out = DumpOutline(bank);
    CPreOrderWalk walk(bank.LookupEntity(bank.m_nFirstChild), nullptr, CPreOrderWalk::Scope::Whole);
    while (CEntity* pItem = walk.Next()) {
        out += pItem->GetTitle().View();
        out += '|';
        out += pItem->GetContent().View();
        out += '\n';
    }
    return out;
}

// Enough texts to fill the small first slab and two huge ones after it.
constexpr size_t kManyTexts = 160000;

TEST(TextPool, TextsOutliveThePoolAndTheLastOneOfASlabFreesIt)
{
    const size_t nSlabsBefore = CTextPool::LiveSlabs();
    std::vector<CString> texts;
    {
        CTextPool pool;
        texts.reserve(kManyTexts);
        for (size_t i = 0; i < kManyTexts; ++i)
            texts.emplace_back(CString(std::string_view(TextNumber(i))));
        EXPECT_GE(CTextPool::LiveSlabs(), nSlabsBefore + 3);
    }
    // Dropped in an order unrelated to the slabs', so that slabs empty from
    // the middle while texts on either side live.
    std::vector<size_t> order(kManyTexts);
    for (size_t i = 0; i < kManyTexts; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (size_t n = 0; n < kManyTexts; ++n) {
        const size_t i = order[n];
        ASSERT_EQ(texts[i], std::string_view(TextNumber(i))) << "text " << i;
        ASSERT_EQ(texts[i].GetString()[texts[i].GetLength()], '\0');
        if (n == kManyTexts / 2) {
            const CString copy = texts[i];
            EXPECT_TRUE(copy.SharesBufferWith(texts[i]));
        }
        texts[i] = CString();
    }
    EXPECT_EQ(CTextPool::LiveSlabs(), nSlabsBefore);
}

TEST(TextPool, OnlyTextsMadeOnItsOwnThreadAndInItsScopeUseIt)
{
    const size_t nSlabsBefore = CTextPool::LiveSlabs();
    const CString before("made before the pool");
    CString onOtherThread;
    CString longText;
    CString inner;
    {
        CTextPool pool;
        std::thread([&onOtherThread] { onOtherThread = CString("made on another thread"); }).join();
        EXPECT_EQ(CTextPool::LiveSlabs(), nSlabsBefore) << "no text of this thread yet";
        longText = CString(std::string(CTextPool::kMaxBytes, 'x'));
        EXPECT_EQ(CTextPool::LiveSlabs(), nSlabsBefore) << "a text too long to share a slab";
        {
            CTextPool nested;
            inner = CString("inner");
        }
        EXPECT_EQ(CTextPool::LiveSlabs(), nSlabsBefore + 1) << "the nested pool's slab, held by its text";
        CString outer("outer");
        EXPECT_EQ(CTextPool::LiveSlabs(), nSlabsBefore + 2) << "the outer pool is active again";
    }
    EXPECT_EQ(CTextPool::LiveSlabs(), nSlabsBefore + 1);
    inner = CString();
    EXPECT_EQ(CTextPool::LiveSlabs(), nSlabsBefore);
    EXPECT_EQ(before, "made before the pool");
    EXPECT_EQ(onOtherThread, "made on another thread");
    EXPECT_EQ(longText.GetLength(), CTextPool::kMaxBytes);
}

TEST(TextPool, TextsAtTheEdgesOfASlabKeepTheirBytes)
{
    // Buffers of every size up to the largest a slab takes, then the first
    // one too long, so that some end exactly at a slab's end and some do not
    // fit into what a slab has left.
    std::vector<CString> texts;
    {
        CTextPool pool;
        for (size_t n = CTextPool::kMaxBytes - 64; n <= CTextPool::kMaxBytes + 1; ++n) {
            for (int k = 0; k < 40; ++k)
                texts.emplace_back(std::string(n - 8, static_cast<char>('a' + k % 26)));
        }
    }
    size_t i = 0;
    for (size_t n = CTextPool::kMaxBytes - 64; n <= CTextPool::kMaxBytes + 1; ++n) {
        for (int k = 0; k < 40; ++k, ++i) {
            ASSERT_EQ(texts[i].View(), std::string(n - 8, static_cast<char>('a' + k % 26))) << n;
            texts[i] += std::string_view("!");
            ASSERT_EQ(texts[i].GetLength(), n - 7);
        }
    }
}

TEST(CStringLength, ATextOfTwoGigabytesOrMoreIsMoreThanMemoryHolds)
{
    const char ch = 'x';
    EXPECT_THROW(CString(&ch, size_t{1} << 31), std::bad_alloc);
    EXPECT_THROW(CString(&ch, SIZE_MAX), std::bad_alloc);
}

TEST(TextPool, ALoadedOutlineReadsAsSavedAndGivesItsSlabsBackWithTheDocument)
{
    const size_t nSlabsBefore = CTextPool::LiveSlabs();
    QByteArray bytes;
    std::string dump;
    {
        CVantorelDoc doc;
        BuildOutline(doc.m_bank, "a s\n b\n  c\n @b\nd");
        // 200 rows of 200 under c, so that the dump's depths stay cheap.
        CEntity* pParent = FindItem(doc.m_bank, "c");
        for (size_t i = 0; i < 40000; ++i) {
            CEntity* pNew = doc.m_bank.NewInstance();
            pNew->SetSelected(0);
            pNew->SetTitle(CString(std::string_view(TextNumber(i))));
            pNew->SetContent(CString(std::string_view(TextNumber(i + 1))));
            pNew->LinkAsFirstChild(pParent);
            if (i % 200 == 199)
                pParent = pNew;
        }
        bytes = WriteDocumentBytes(doc);
        dump = DumpTexts(doc.m_bank);
    }
    ASSERT_EQ(CTextPool::LiveSlabs(), nSlabsBefore);
    {
        auto pDoc = std::make_unique<CVantorelDoc>();
        QString strError;
        ASSERT_TRUE(ReadDocumentBytes(*pDoc, bytes, strError)) << strError.toStdString();
        EXPECT_GT(CTextPool::LiveSlabs(), nSlabsBefore);
        // Compared whole, not diffed: a diff of 80,000 lines takes minutes.
        EXPECT_TRUE(DumpTexts(pDoc->m_bank) == dump);
        EXPECT_EQ(WriteDocumentBytes(*pDoc).size(), bytes.size());
        // A text edited after the load is made outside the pool.
        FindItem(pDoc->m_bank, "a")->SetTitle(CString("edited"));
        EXPECT_EQ(FindItem(pDoc->m_bank, "edited")->GetTitle(), "edited");
    }
    EXPECT_EQ(CTextPool::LiveSlabs(), nSlabsBefore);
}

} // namespace
