#include "model/LargePages.h"
#include "model/PagedTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

struct CRecord
{
    uint32_t nStamp = 0;
    int64_t nValue = 0;
};

// A field of the mapping that holds p, from the system's own account.
size_t MappingField(const void* p, const std::string& field)
{
    std::ifstream smaps("/proc/self/smaps");
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    std::string line;
    bool bIn = false;
    while (std::getline(smaps, line)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find('-') < line.find(' ')) {
            bIn = a >= from && a < to;
            continue;
        }
        if (bIn && line.rfind(field + ":", 0) == 0)
            return std::stoul(line.substr(field.size() + 1));
    }
    return 0;
}

bool HugePagesOffered()
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string s;
    std::getline(f, s);
    return !s.empty() && s.find("[never]") == std::string::npos;
}

bool AllZero(const void* p, size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != 0)
            return false;
    }
    return true;
}

TEST(PagedTable, GrowingKeepsRecordsAndAddsEmptyOnes)
{
    CPagedTable<CRecord> table;
    EXPECT_TRUE(table.empty());
    // From one page to several huge pages, so that growth moves the table
    // more than once, across the point where it turns to huge pages.
    size_t nSize = 1;
    for (int round = 0; round < 10; ++round) {
        const size_t nOld = nSize;
        nSize = nSize * 4 + 3;
        table.resize(nSize);
        ASSERT_EQ(table.size(), nSize);
        for (size_t i = 0; i < nOld; i += 97)
            ASSERT_EQ(table[i].nValue, static_cast<int64_t>(i) * 3) << i;
        for (size_t i = nOld; i < nSize; ++i)
            ASSERT_EQ(table[i].nStamp, 0u) << i;
        for (size_t i = 0; i < nSize; i += 97)
            table[i] = {1, static_cast<int64_t>(i) * 3};
    }
    EXPECT_GT(table.size() * sizeof(CRecord), 8 * LargePages::kHugeBytes);
}

TEST(PagedTable, ShrinkingAndClearingLeaveZerosBehind)
{
    // Sizes that end mid-page and span whole pages between.
    for (size_t nKeep : {size_t{0}, size_t{1}, size_t{300}, size_t{5000}}) {
        CPagedTable<CRecord> table;
        table.resize(20000);
        std::memset(static_cast<void*>(table.data()), 0xab, table.size() * sizeof(CRecord));
        table.resize(nKeep);
        EXPECT_EQ(table.size(), nKeep);
        table.resize(20000);
        for (size_t i = 0; i < nKeep; ++i)
            ASSERT_EQ(table[i].nStamp, 0xababababu) << nKeep << " " << i;
        EXPECT_TRUE(AllZero(table.data() + nKeep, (20000 - nKeep) * sizeof(CRecord))) << nKeep;
        table.clear();
        EXPECT_TRUE(table.empty());
        table.resize(20000);
        EXPECT_TRUE(AllZero(table.data(), 20000 * sizeof(CRecord))) << nKeep;
    }
}

TEST(PagedTable, UntouchedRecordsCostNoMemoryAndFilledOnesComeInHugePages)
{
    constexpr size_t kCount = (size_t{64} << 20) / sizeof(CRecord); // 64 MB of records
    CPagedTable<CRecord> table;
    table.resize(kCount);
    // Only the whole huge pages of the part that will fill.
    table.ExpectFilled(kCount / 2 + 100);
    EXPECT_EQ(table.Bytes().HugeBytes(), size_t{32} << 20);
    table.ExpectFilled(kCount / 4);
    EXPECT_EQ(table.Bytes().HugeBytes(), size_t{32} << 20);
    if (HugePagesOffered()) {
        EXPECT_EQ(MappingField(&table[0], "THPeligible"), 1u);
        EXPECT_EQ(MappingField(&table[kCount - 1], "THPeligible"), 0u);
    }
    // A few records written past the huge part: the rest takes no memory
    // (the system may take pages for records read, so none are).
    table[kCount - 1].nValue = 7;
    table[kCount / 2 + 1].nValue = 7;
    EXPECT_LT(MappingField(&table[kCount - 1], "Rss") * 1024, size_t{1} << 20);
    // Grown, it still holds what was written, its pages moved, not copied.
    table.resize(kCount * 2);
    EXPECT_EQ(table[kCount - 1].nValue, 7);
    EXPECT_EQ(table[kCount / 2 + 1].nValue, 7);
    EXPECT_EQ(table.Bytes().HugeBytes(), size_t{32} << 20);
    if (HugePagesOffered()) {
        EXPECT_EQ(MappingField(&table[0], "THPeligible"), 1u);
    }
    EXPECT_LT(MappingField(&table[kCount - 1], "Rss") * 1024, size_t{1} << 20);
    table[kCount * 2 - 1].nValue = 9;
    EXPECT_EQ(table[kCount * 2 - 1].nValue, 9);
}

// Records that own something are ended once each, at shrinking or at the end.
struct COwner
{
    int* pCount = nullptr;
    ~COwner()
    {
        if (pCount)
            ++*pCount;
    }
};

TEST(PagedTable, RecordsThatOwnSomethingAreEndedOnceEach)
{
    int nEnded = 0;
    {
        CPagedTable<COwner> table;
        table.resize(1000);
        for (size_t i = 0; i < 1000; i += 10)
            table[i].pCount = &nEnded;
        table.resize(500);
        EXPECT_EQ(nEnded, 50);
        EXPECT_EQ(table[500 - 10].pCount, &nEnded);
        CPagedTable<COwner> moved(std::move(table));
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(moved.size(), 500u);
        EXPECT_EQ(nEnded, 50);
    }
    EXPECT_EQ(nEnded, 100);
}

} // namespace
