/*
 * Maps memory through LargePages, fills it with known bytes and reads it back. One test takes and
 * gives back many huge mappings twice, the other releases the middle of a normal mapping and
 * checks both sides of the hole.
 */
#include "model/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool AllBytesAre(const unsigned char* p, size_t n, unsigned char value)
{
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != value)
            return false;
    }
    return true;
}

TEST(LargePages, MappingsComeAlignedAndWritableWhetherNewOrKept)
{
    // More than are kept, so that some are ended and some come back kept.
    const size_t nCount = LargePages::kKeptBytes / LargePages::kHugeBytes + 4;
    for (int round = 0; round < 2; ++round) {
        std::vector<unsigned char*> maps;
        for (size_t i = 0; i < nCount; ++i) {
            auto* p = static_cast<unsigned char*>(
                LargePages::Map(LargePages::kHugeBytes, LargePages::kHugeBytes, LargePages::PageSize::Huge));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % LargePages::kHugeBytes, 0u);
            std::memset(p, static_cast<int>(i), LargePages::kHugeBytes);
            maps.push_back(p);
        }
        // Reads after all mappings are written: if two overlapped, the earlier one would show the
        // later one's fill byte, which is its number cut to eight bits.
        for (size_t i = 0; i < nCount; ++i)
            ASSERT_TRUE(AllBytesAre(maps[i], LargePages::kHugeBytes, static_cast<unsigned char>(i))) << i;
        for (unsigned char* p : maps)
            LargePages::Unmap(p, LargePages::kHugeBytes);
    }
}

TEST(LargePages, ReleasedPagesReadAsZerosAndTheRestKeepTheirBytes)
{
    constexpr size_t kBytes = 64 * 4096;
    auto* p = static_cast<unsigned char*>(LargePages::Map(kBytes, 4096, LargePages::PageSize::Normal));
    std::memset(p, 0xab, kBytes);
    // Pages 16 to 23 of 64 are released, so the checks cover 16 pages before and 40 after.
    LargePages::Release(p + 16 * 4096, 8 * 4096);
    EXPECT_TRUE(AllBytesAre(p, 16 * 4096, 0xab));
    EXPECT_TRUE(AllBytesAre(p + 16 * 4096, 8 * 4096, 0));
    EXPECT_TRUE(AllBytesAre(p + 24 * 4096, kBytes - 24 * 4096, 0xab));
    LargePages::Unmap(p, kBytes);
}

} // namespace
