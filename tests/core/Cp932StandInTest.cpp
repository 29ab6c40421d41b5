/*
 * Checks how text is made storable in code page 932: a character without a form there gives way to
 * an equivalent that has one, or else to a question mark, and the rest stays as it is. The
 * characters that cannot be stored must also be listed for the caller.
 */
#include "model/Cp932.h"

#include <gtest/gtest.h>

namespace {

struct StandInCase
{
    const char* name;
    const char* text;     // UTF-8
    const char* replaced; // UTF-8
};

class Cp932StandIn : public testing::TestWithParam<StandInCase>
{
};

TEST_P(Cp932StandIn, ReplacesOnlyWhatCannotBeStored)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const QString replaced = Cp932::ReplaceUnstorable(text);
    EXPECT_EQ(replaced, QString::fromUtf8(GetParam().replaced));
    EXPECT_TRUE(Cp932::CanEncode(replaced));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp932StandIn,
    testing::Values(StandInCase{"storable", "日本語 abc ～①ｱ?", "日本語 abc ～①ｱ?"},
                    // The full-width form of the same character.
                    StandInCase{"yen", "¥100", "￥100"},
                    // The code page's own code point for these JIS characters.
                    StandInCase{"em_dash", "こころ — 夏目", "こころ ― 夏目"},
                    StandInCase{"wave_dash", "1〜2", "1～2"},
                    // No form at all: one "?" per character, also outside the
                    // basic plane.
                    StandInCase{"accents", "café ñ ß", "caf? ? ?"},
                    StandInCase{"euro_and_emoji", "€😀x", "??x"}),
    [](const testing::TestParamInfo<StandInCase>& info) { return std::string(info.param.name); });

TEST(Cp932, ListsEachUnstorableCharacterOnceInOrder)
{
    // 日 can be stored and is left out; the second é and the second 😀 are repeats, so six
    // characters give three.
    const QList<char32_t> chars = Cp932::UnstorableCharacters(QString::fromUtf8("é日😀é€😀"));
    EXPECT_EQ(chars, (QList<char32_t>{U'é', U'😀', U'€'}));
    EXPECT_TRUE(Cp932::UnstorableCharacters(QString::fromUtf8("日本 abc")).isEmpty());
}

TEST(Cp932, ALoneSurrogateIsOneUnstorableCharacter)
{
    // U+D800 is half of a surrogate pair without its other half; it must neither swallow the "b"
    // nor vanish.
    const QString text = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_EQ(Cp932::UnstorableCharacters(text), QList<char32_t>{0xD800});
    EXPECT_EQ(Cp932::ReplaceUnstorable(text), QStringLiteral("a?b"));
}

} // namespace
