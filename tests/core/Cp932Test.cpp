/*
 * Checks conversion between Unicode text and code page 932 bytes in both directions, including
 * characters with no form there and bytes that are not valid.
 */
#include "model/Cp932.h"
#include "model/Entity.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp932, RoundTripsJapaneseText)
{
    const QString text = QString::fromUtf8("日本語テキスト～①ｱ abc");
    CString bytes;
    ASSERT_TRUE(Cp932::FromUnicode(text, bytes));
    // 日 is 93 FA in this code page; a round trip alone would also pass with another encoding.
    EXPECT_EQ(bytes.View().substr(0, 2), "\x93\xfa");
    EXPECT_EQ(Cp932::ToUnicode(bytes), text);
}

TEST(Cp932, RefusesCharactersWithoutACodePage932Form)
{
    // Filled beforehand to show that a refused conversion leaves the output as it was.
    CString bytes("kept");
    EXPECT_FALSE(Cp932::FromUnicode(QString::fromUtf8("a😀"), bytes));
    EXPECT_EQ(bytes, "kept");
    EXPECT_FALSE(Cp932::CanEncode(QString::fromUtf8("ä")));
    EXPECT_FALSE(Cp932::FromUnicodeLossy(QString::fromUtf8("a😀")).IsEmpty());
    EXPECT_TRUE(Cp932::FromUnicode(QString::fromUtf8("ok"), bytes)) << "an earlier failure does not stick";
    EXPECT_EQ(bytes, "ok");
}

TEST(Cp932, InvalidBytesAreShownNotDropped)
{
    // A lone lead byte at the end of a text must still show up.
    QString text = Cp932::ToUnicode(std::string_view("a\x82", 2));
    EXPECT_EQ(text.size(), 2);
    EXPECT_EQ(text[0], QChar('a'));
    // FF stands alone and 82 cannot pair with 20, so three bytes give three characters.
    EXPECT_EQ(Cp932::ToUnicode(std::string_view("\xff\x82\x20", 3)).size(), 3) << "invalid pairs show too";
    EXPECT_EQ(Cp932::ToUnicode(CString("\x93\xfa")), QString::fromUtf8("日")) << "a reused decoder starts clean";
}

TEST(Cp932, InvalidReferenceTitleIsStoredInCodePage932)
{
    EXPECT_EQ(Cp932::ToUnicode(InvalidReferenceTitle()),
              QString::fromUtf8("この参照コピーは不正データです。作り直してください。"));
}

} // namespace
