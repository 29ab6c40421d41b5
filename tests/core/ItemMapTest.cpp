/*
 * Checks CItemMap with items that count themselves, so a constructor or destructor run too often
 * or not at all shows as a wrong total. Fill gives each item a value computed from its index,
 * which lets a test check any position without a second list. The sizes lie around the slab ends,
 * where storage passes from one slab to the next. The live count is shared by the tests, so each
 * relies on its maps being destroyed or cleared.
 */
#include "model/NodeBank.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// An item that counts how many of its kind live.
struct CCounted
{
    static inline int64_t s_nLive = 0;
    uint64_t nValue;

    explicit CCounted(uint64_t n) : nValue(n) { ++s_nLive; }
    CCounted(const CCounted& other) : nValue(other.nValue) { ++s_nLive; }
    // The moved-from item lives until its own destructor runs, so a move counts up like a copy.
    CCounted(CCounted&& other) noexcept : nValue(other.nValue) { ++s_nLive; }
    ~CCounted() { --s_nLive; }
};

uint64_t ValueOf(size_t i)
{
    // The + 1 gives index 0 the value 1, so zeroed memory does not pass for the first item.
    return i * 2654435761u + 1;
}

void Fill(CItemMap<CCounted>& map, size_t nItems)
{
    // Starts at the present size, so a second call just appends what is lacking.
    for (size_t i = map.size(); i < nItems; ++i)
        map.Append(CCounted(ValueOf(i)));
}

// Blocks hold 1,024 items; the map's slabs hold 1, 2, 4, 8 and 16 blocks,
// then whole huge pages (256 blocks of these 8-byte items).
constexpr size_t kBlock = 1024;
// Running totals in blocks: 1, 1 + 2 = 3, then 7, 15 and 31; each huge page adds 256, giving 287
// and 543.
constexpr size_t kSlabEnds[] = {kBlock, 3 * kBlock, 7 * kBlock, 15 * kBlock, 31 * kBlock, 287 * kBlock, 543 * kBlock};

TEST(ItemMap, ItemsKeepTheirAddressesAndValuesAcrossEverySlab)
{
    CItemMap<CCounted> map;
    Fill(map, kSlabEnds[6] + 1);
    std::vector<const CCounted*> addresses;
    for (const CCounted& item : map)
        addresses.push_back(&item);
    Fill(map, kSlabEnds[6] + 5 * kBlock);
    for (size_t i = 0; i < map.size(); ++i) {
        ASSERT_EQ(map[i].nValue, ValueOf(i)) << i;
        if (i < addresses.size()) {
            ASSERT_EQ(&map[i], addresses[i]) << i;
        }
    }
    EXPECT_EQ(CCounted::s_nLive, static_cast<int64_t>(map.size()));
    map.clear();
    EXPECT_EQ(CCounted::s_nLive, 0);
    EXPECT_TRUE(map.empty());
}

TEST(ItemMap, DroppingTheNewestAtEachSlabsEdgeAndGivingPagesBackLetsItGrowAgain)
{
    for (size_t nEnd : kSlabEnds) {
        for (size_t nKeep : {nEnd - 1, nEnd, nEnd + 1}) {
            CItemMap<CCounted> map;
            Fill(map, nEnd + kBlock + 1);
            while (map.size() > nKeep)
                map.pop_back();
            ASSERT_EQ(CCounted::s_nLive, static_cast<int64_t>(nKeep));
            // Growing again takes back the pages given back.
            map.ReleaseSpareRoom();
            Fill(map, nEnd + 2 * kBlock);
            // Starts two items before the kept end to check old and regrown items together; nKeep
            // is at least 1023, so this cannot wrap below 0.
            for (size_t i = nKeep - 2; i < map.size(); ++i)
                ASSERT_EQ(map[i].nValue, ValueOf(i)) << "kept " << nKeep << ", item " << i;
            ASSERT_EQ(map.back().nValue, ValueOf(map.size() - 1));
        }
        ASSERT_EQ(CCounted::s_nLive, 0);
    }
}

TEST(ItemMap, CopiesAndMovesHoldTheSameItems)
{
    CItemMap<CCounted> map;
    Fill(map, kSlabEnds[5] + 3);
    CItemMap<CCounted> copy(map);
    CItemMap<CCounted> moved(std::move(map));
    EXPECT_TRUE(map.empty());
    Fill(map, 10); // the moved-from map is usable again
    CItemMap<CCounted> assigned;
    Fill(assigned, 5);
    assigned = copy;
    copy = std::move(moved);
    ASSERT_EQ(copy.size(), kSlabEnds[5] + 3);
    ASSERT_EQ(assigned.size(), kSlabEnds[5] + 3);
    for (size_t i = 0; i < copy.size(); ++i) {
        ASSERT_EQ(copy[i].nValue, ValueOf(i));
        ASSERT_EQ(assigned[i].nValue, ValueOf(i));
    }
    for (size_t i = 0; i < map.size(); ++i)
        ASSERT_EQ(map[i].nValue, ValueOf(i));
    EXPECT_EQ(CCounted::s_nLive, static_cast<int64_t>(copy.size() + assigned.size() + map.size()));
}

} // namespace
