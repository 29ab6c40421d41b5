/*
 * Checks TextSearch::Find on CP932 text, where a character takes one or two bytes and a trail byte
 * can equal an ASCII character. Each table row becomes one named test that compares the returned
 * offset with the expected one.
 */
#include "storage/TextSearch.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Offsets count bytes, not characters: "あい" searched for "い" gives 2. The views can carry zero
// bytes, which some rows need.
struct SearchCase
{
    const char* name;
    std::string_view text;
    std::string_view find;
    size_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SearchCase. Failures then show the row's name.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextSearchTest : public testing::TestWithParam<SearchCase>
{
};

TEST_P(TextSearchTest, FindsAtCharacterStartsOnly)
{
    const SearchCase& c = GetParam();
    EXPECT_EQ(TextSearch::Find(c.text, c.find), c.expected);
}

// The sv suffix keeps what follows an embedded zero: "abc\0def"sv has 7 bytes, while a plain
// literal would be cut to "abc" before Find saw it.
constexpr size_t kNone = TextSearch::kNotFound;
using namespace std::string_view_literals;

// "ア" is 83 41 and "表" is 95 5C: their trail bytes are "A" and "\".
// "あい" is 82 A0 82 A2. "ｱ" (B1) is a single byte.
INSTANTIATE_TEST_SUITE_P(
    Cp932, TextSearchTest,
    testing::Values(SearchCase{"AsciiInTheMiddle", "xxabyy", "ab", 2},
                    SearchCase{"FirstOfSeveral", "abab", "ab", 0},
                    SearchCase{"CaseSensitive", "xABx", "ab", kNone},
                    SearchCase{"NoFullWidthEquivalence", "\x82\x81\x82\x82", "ab", kNone},
                    SearchCase{"TrailByteIsNoStart", "\x83\x41", "A", kNone},
                    SearchCase{"BackslashTrailByte", "\x95\x5c", "\\", kNone},
                    SearchCase{"SameByteAfterTheCharacter", "\x83\x41\x41", "A", 2},
                    SearchCase{"AcrossTwoCharacters", "\x82\xa0\x82\xa2", "\xa0\x82", kNone},
                    SearchCase{"DoubleByteAfterDoubleByte", "\x82\xa0\x82\xa2", "\x82\xa2", 2},
                    SearchCase{"LeadByteComparedAsAByte", "\x83\x41", "\x83", 0},
                    SearchCase{"DanglingLeadByteAtTheEnd", "a\x83", "\x83", 1},
                    SearchCase{"SingleByteKatakanaIsNoLead", "\xb1\x41", "A", 1},
                    SearchCase{"TextEndsAtZero", "abc\0def"sv, "def", kNone},
                    SearchCase{"FindEndsAtZero", "xbd"sv, "b\0zz"sv, 1},
                    SearchCase{"EmptyFindInText", "abc", "", 0},
                    SearchCase{"EmptyFindInEmptyText", "", "", 0},
                    SearchCase{"FindLongerThanText", "ab", "abc", kNone}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

} // namespace
