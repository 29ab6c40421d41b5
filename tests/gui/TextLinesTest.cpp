// The lines DrawText shows, with exact widths: 8 pixels a one-byte
// character, 16 a two-byte one, 16 pixels a line.
#include "platform/TextLines.h"
#include "view/DrawContext.h"

#include <QTest>

// Each row of lines_data() runs lines() once: BreakDrawText gets the row's text, box and flags,
// and Describe turns its lines into one string to compare with the expected one.
class TextLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

namespace {

// Joins the lines with "|", each as its text, then "_" and the underline index if there is one,
// then "@" and its top. "ab_1@0" is "ab" with "b" underlined at the top of the box. An empty line
// still shows as "@16", while no lines at all give an empty string.
QString Describe(const std::vector<CTextLine>& lines)
{
    QStringList parts;
    for (const CTextLine& line : lines) {
        QString part = line.text;
        // Index 0 is a real underline under the first character; a negative value means none.
        if (line.nUnderline >= 0)
            part += QStringLiteral("_%1").arg(line.nUnderline);
        parts << part + QStringLiteral("@%1").arg(line.nTop);
    }
    return parts.join(u'|');
}

constexpr unsigned kEdit = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;

} // namespace

void TextLinesTest::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<unsigned>("format");
    QTest::addColumn<QString>("expected");

    // The index counts in the shown text, after the ampersand is gone, so "b" is 1.
    QTest::newRow("prefix underlines the next character") << "a&b" << 100 << 16 << 0u << "ab_1@0";
    QTest::newRow("no prefix shows the ampersand") << "a&b" << 100 << 16 << unsigned(DT_NOPREFIX) << "a&b@0";
    QTest::newRow("doubled ampersand shows one") << "a&&b" << 100 << 16 << 0u << "a&b@0";
    QTest::newRow("ampersand at the end shows nothing") << "ab&" << 100 << 16 << 0u << "ab@0";
    // The first two ampersands show one, the third marks "x", which then stands at index 1.
    QTest::newRow("prefix before the ampersand pair") << "&&&x" << 100 << 16 << 0u << "&x_1@0";
    // "\r\n" is one break; taken as two it would leave an empty line between "a" and "b".
    QTest::newRow("hard breaks of every kind") << "a\r\nb\nc\rd" << 100 << 64 << 0u << "a@0|b@16|c@32|d@48";
    QTest::newRow("empty line kept") << "a\n\nb" << 100 << 48 << kEdit << "a@0|@16|b@32";
    QTest::newRow("without word break a long line is one line") << "one two three" << 40 << 48 << 0u
                                                                  << "one two three@0";
    // 64 pixels hold 8 characters: "one two" takes 56, and "three" no longer fits beside it.
    QTest::newRow("word break at spaces") << "one two three" << 64 << 48 << kEdit << "one two@0|three@16";
    QTest::newRow("spaces at a break are dropped") << "aaaa    bbbb" << 48 << 48 << kEdit << "aaaa@0|bbbb@16";
    // The third line would run from 32 to 48, past the height of 40, so DT_EDITCONTROL drops it.
    // The next row has the same box without that flag and keeps the line.
    QTest::newRow("edit control drops a partly visible last line")
        << "one two three four" << 64 << 40 << kEdit << "one two@0|three@16";
    QTest::newRow("plain word break keeps a partly visible line")
        << "one two three four" << 64 << 40 << unsigned(DT_WORDBREAK | DT_NOPREFIX) << "one two@0|three@16|four@32";
    QTest::newRow("exactly fitting last line is shown") << "one two three four" << 64 << 48 << kEdit
                                                         << "one two@0|three@16|four@32";
    QTest::newRow("one text line in a one-line cell") << "one two three" << 64 << 17 << kEdit << "one two@0";
    QTest::newRow("no room for a line shows nothing") << "one" << 64 << 15 << kEdit << "";
    QTest::newRow("edit control breaks a long word") << "abcdefghij" << 32 << 48 << kEdit << "abcd@0|efgh@16|ij@32";
    QTest::newRow("plain word break leaves a long word whole")
        << "abcdefghij xy" << 32 << 48 << unsigned(DT_WORDBREAK | DT_NOPREFIX) << "abcdefghij@0|xy@16";
    QTest::newRow("two-byte characters break anywhere")
        << QStringLiteral("日本語テキスト") << 48 << 48 << kEdit
        << QStringLiteral("日本語@0|テキス@16|ト@32");
    // "abc" takes 24 pixels, and a 16 pixel character more would make 40 in a width of 32.
    QTest::newRow("break between one-byte and two-byte text")
        << QStringLiteral("abc日本") << 32 << 48 << kEdit << QStringLiteral("abc@0|日本@16");
    QTest::newRow("half-width katakana is one byte") << QStringLiteral("ｱｲｳｴｵｶ") << 40 << 48 << kEdit
                                                      << QStringLiteral("ｱｲｳｴｵ@0|ｶ@16");
    // 48 pixels hold 6 characters, so the three dots leave room for three letters.
    QTest::newRow("end ellipsis") << "abcdefghij" << 48 << 16 << unsigned(DT_END_ELLIPSIS) << "abc...@0";
    QTest::newRow("end ellipsis only when needed") << "abcdef" << 48 << 16 << unsigned(DT_END_ELLIPSIS)
                                                    << "abcdef@0";
    QTest::newRow("end ellipsis on each long line")
        << "abcdefghij\nab\nklmnopqrst" << 48 << 48 << unsigned(DT_END_ELLIPSIS) << "abc...@0|ab@16|klm...@32";
    QTest::newRow("end ellipsis keeps the mnemonic") << "a&bcdefgh" << 40 << 16 << unsigned(DT_END_ELLIPSIS)
                                                      << "ab..._1@0";
    // Only "ab" fits before the dots in 40 pixels. The marked "f" is cut off and its underline
    // goes with it, whereas the "b" of the row above stays.
    QTest::newRow("end ellipsis drops a cut mnemonic") << "abcde&fgh" << 40 << 16 << unsigned(DT_END_ELLIPSIS)
                                                        << "ab...@0";
}

void TextLinesTest::lines()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(unsigned, format);
    QFETCH(QString, expected);
    // Half-width katakana, U+FF61 to U+FF9F, count as one byte although they lie above 0x80.
    auto charWidth = [](QChar c) {
        const bool bWide = c.unicode() >= 0x80 && !(c.unicode() >= 0xff61 && c.unicode() <= 0xff9f);
        return bWide ? 16 : 8;
    };
    QCOMPARE(Describe(BreakDrawText(text, width, height, 16, format, charWidth)), expected);
}

// No application object is needed, since the widths come from the function above and not from a
// font.
QTEST_APPLESS_MAIN(TextLinesTest)
#include "TextLinesTest.moc"
