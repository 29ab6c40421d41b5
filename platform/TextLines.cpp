/*
 * Turns a text into positioned lines in successive passes, each working on the result of the one
 * before. Prefixes are stripped first, then the text is split at hard line ends, wrapped if asked,
 * and finally cut to the rectangle with ellipses and underlines worked out. Between passes a line
 * is only a pair of indices into the stripped text; strings are copied out at the end. Widths come
 * solely from the caller's function, summed character by character, and nothing is kept between
 * calls.
 */
#include "platform/TextLines.h"

#include "view/DrawContext.h"

namespace {

// Text after mnemonic prefixes: "&x" underlines x, "&&" shows one "&", and a
// lone "&" at the end shows nothing.
struct CPrefixed
{
    QString text;
    // One entry for each character of text, so an index into one is valid in the other.
    std::vector<bool> underline;
};

// With prefixes on, "a&&b &c" becomes "a&b c" with only index 4 marked.
CPrefixed StripPrefixes(const QString& text, bool bPrefixes)
{
    CPrefixed out;
    out.text.reserve(text.size());
    bool bMarkNext = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (bPrefixes && c == u'&' && !bMarkNext) {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out.text += c;
                out.underline.push_back(false);
                ++i;
            } else {
                bMarkNext = true;
            }
            continue;
        }
        out.text += c;
        out.underline.push_back(bMarkNext);
        bMarkNext = false;
    }
    return out;
}

bool IsWide(QChar c)
{
    // Half-width katakana is one byte in code page 932.
    return c.unicode() >= 0x80 && !(c.unicode() >= 0xff61 && c.unicode() <= 0xff9f);
}

// A half-open range of indices into the stripped text; begin equal to end is an empty line.
struct CSpan
{
    qsizetype begin;
    qsizetype end;
};

// Greedy word wrap of one hard line into spans that fit nWidth. A single
// word wider than the line is broken between characters in edit-control
// mode and left whole otherwise.
void WrapLine(const QString& s, CSpan hard, int nWidth, bool bEditControl, const CharWidthFn& charWidth,
              std::vector<CSpan>& out, size_t nMaxLines)
{
    qsizetype pos = hard.begin;
    // A blank line must still give a span, or the lines below it would move up.
    if (pos == hard.end) {
        out.push_back(hard);
        return;
    }
    // out is shared by all hard lines, so the limit counts the lines of the whole text.
    while (pos < hard.end && out.size() < nMaxLines) {
        long long w = 0;
        qsizetype i = pos;
        // The latest break seen: where this line would end and where the next would start. They
        // differ by the space at which the line breaks.
        qsizetype lastEnd = -1, lastNext = -1;
        while (i < hard.end) {
            if (s[i] == u' ') {
                if (i > pos) {
                    lastEnd = i;
                    lastNext = i + 1;
                }
                w += charWidth(s[i]);
                ++i;
                continue;
            }
            const int cw = charWidth(s[i]);
            // The first character is taken even if it is wider than nWidth, so that each pass
            // moves forward. Spaces are added without this test and may hang over the edge.
            if (w + cw > nWidth && i > pos)
                break;
            w += cw;
            ++i;
            if (i < hard.end && s[i] != u' ' && IsBreakBetween(s[i - 1], s[i])) {
                lastEnd = i;
                lastNext = i;
            }
        }
        qsizetype end, next;
        if (i >= hard.end) {
            end = next = hard.end;
        } else if (lastEnd > pos) {
            // With "ab cd", nWidth 4 and characters 1 wide, d overflows: the line ends at 2 and
            // the next starts at 3.
            end = lastEnd;
            next = lastNext;
        } else if (bEditControl) {
            end = next = i;
        } else {
            end = i;
            while (end < hard.end && s[end] != u' ' && !IsBreakBetween(s[end - 1], s[end]))
                ++end;
            next = end;
        }
        while (end > pos && s[end - 1] == u' ')
            --end;
        // Spaces at a wrap belong to neither line, and those ending the hard line start no extra
        // one.
        while (next < hard.end && s[next] == u' ')
            ++next;
        out.push_back({pos, end});
        pos = next;
    }
}

long long WidthOf(QStringView s, const CharWidthFn& charWidth)
{
    long long w = 0;
    for (QChar c : s)
        w += charWidth(c);
    return w;
}

} // namespace

bool IsBreakBetween(QChar a, QChar b)
{
    return IsWide(a) || IsWide(b);
}

std::vector<CTextLine> BreakDrawText(const QString& text, int nWidth, int nHeight, int nLineHeight,
                                     unsigned nFormat, const CharWidthFn& charWidth)
{
    const int lh = nLineHeight > 0 ? nLineHeight : 1;
    const bool bEditControl = (nFormat & DT_EDITCONTROL) != 0;
    // Lines starting at or below the bottom are never shown; stop there so a
    // long text costs only what fits.
    const size_t nMaxLines = nHeight > 0 ? static_cast<size_t>((nHeight + lh - 1) / lh) : 0;

    // Stripping comes before measuring, so removed prefixes take no width.
    const CPrefixed p = StripPrefixes(text, (nFormat & DT_NOPREFIX) == 0);
    const QString& s = p.text;

    std::vector<CSpan> hard;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            hard.push_back({start, i});
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // The rest after the last line end is a line even when empty: an empty text gives one line.
    hard.push_back({start, s.size()});

    std::vector<CSpan> spans;
    for (const CSpan& h : hard) {
        if (spans.size() >= nMaxLines)
            break;
        if (nFormat & DT_WORDBREAK)
            WrapLine(s, h, nWidth, bEditControl, charWidth, spans, nMaxLines);
        else
            spans.push_back(h);
    }

    std::vector<CTextLine> lines;
    const QString ellipsis = QStringLiteral("...");
    for (size_t k = 0; k < spans.size() && k < nMaxLines; ++k) {
        const long long top = static_cast<long long>(k) * lh;
        // With height 50 and line height 20, the third line (40 to 60) is dropped in edit-control
        // mode and kept otherwise.
        if (bEditControl && top + lh > nHeight)
            break;
        CTextLine line;
        line.nTop = static_cast<int>(top);
        qsizetype begin = spans[k].begin, end = spans[k].end;
        bool bEllipsis = false;
        if ((nFormat & DT_END_ELLIPSIS) && WidthOf(QStringView(s).mid(begin, end - begin), charWidth) > nWidth) {
            // At 10 a character, "abcdef" in width 50 leaves room for 20 and becomes "ab...".
            // Where the dots alone do not fit, room is negative and only they remain.
            const long long room = nWidth - WidthOf(ellipsis, charWidth);
            long long w = 0;
            qsizetype keep = begin;
            while (keep < end && w + charWidth(s[keep]) <= room)
                w += charWidth(s[keep++]);
            end = keep;
            bEllipsis = true;
        }
        line.text = s.mid(begin, end - begin);
        for (qsizetype i = begin; i < end; ++i) {
            // Only the first mark left in the line counts; one cut off by the ellipsis is not
            // reported.
            if (p.underline[static_cast<size_t>(i)]) {
                line.nUnderline = static_cast<int>(i - begin);
                break;
            }
        }
        if (bEllipsis)
            line.text += ellipsis;
        lines.push_back(std::move(line));
    }
    return lines;
}
