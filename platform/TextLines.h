#pragma once

#include <QString>

#include <functional>
#include <vector>

// The lines DrawText shows for a text in a rectangle, worked out apart from
// any painter so that the rules are tested with exact widths: mnemonic
// prefixes, hard line breaks, word breaking (with the edit-control rules),
// the end ellipsis and which lines fit.
struct CTextLine
{
    QString text;
    int nUnderline = -1; // index in text of the character a prefix marks
    int nTop = 0;        // offset of the line from the top of the rectangle
    friend bool operator==(const CTextLine&, const CTextLine&) = default;
};

// The advance of one character in the current font.
using CharWidthFn = std::function<int(QChar)>;

// nWidth and nHeight are those of the rectangle; nLineHeight the font's.
std::vector<CTextLine> BreakDrawText(const QString& text, int nWidth, int nHeight, int nLineHeight,
                                     unsigned nFormat, const CharWidthFn& charWidth);

// Whether a line may break between a and b without a space: next to a
// character that takes two bytes in code page 932.
bool IsBreakBetween(QChar a, QChar b);
