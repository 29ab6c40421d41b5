#pragma once

#include "model/CString.h"

#include <QString>
#include <QStringList>

// The pieces of text the exchange formats share between their writers and
// readers, so that what one writes the other reads back exactly.
namespace OutlineText {

// ---- Stored texts to Unicode -----------------------------------------------

enum : unsigned
{
    kOneLine = 1, // a line break becomes a space (titles of line formats)
    kXml = 2,     // a control character XML cannot hold becomes U+FFFD
};

// The Unicode form of a stored text. False when it is not exact: bytes that
// are not code page 932 (U+FFFD), or what the flags replaced.
bool ToUnicode(const CString& str, unsigned nFlags, QString& text);

// The same text with XML's forbidden characters as U+FFFD.
QString XmlSafe(const QString& text);

// ---- Unicode to stored texts -----------------------------------------------

// What EncodeCp932 could not convert.
struct CEncodeLoss
{
    qint64 nCount = 0;
    qsizetype nFirstIndex = -1; // in the text given
    char32_t chFirst = 0;
};

// Code page 932 bytes of text, "?" for each character without a form there.
CString EncodeCp932(QStringView text, CEncodeLoss& loss);

// ---- Lines -----------------------------------------------------------------

// Calls f with each line of a content (CR LF, and a lone CR or LF, end a
// line); an empty content has no lines, a content ending in a break has an
// empty last line.
template <class F>
void ForEachLine(QStringView text, F f)
{
    if (text.isEmpty())
        return;
    qsizetype nStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        f(text.mid(nStart, i - nStart));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        nStart = i + 1;
    }
    f(text.mid(nStart));
}

// Every line break as LF.
QString WithLineFeeds(QStringView text);
// Every line break as CR LF, as the outline stores them.
QString WithCrLf(QStringView text);

// Whether a line (after its indentation) opens a Markdown heading or list
// item: "#" to "######", "-", "*", "+", or a number with "." or ")", each
// followed by a space, a tab or the end of the line.
bool LooksLikeMarkdownBlock(QStringView line);

// ---- Indented text ---------------------------------------------------------

// A title as its line holds it: escaped with a leading backslash when it is
// empty or would read as something else (indentation, a content line, an
// escape, or Markdown, so that the text is never taken for Markdown).
QString EscapeTextTitle(const QString& title);

// ---- Markdown --------------------------------------------------------------

// A title after its "- ": markup characters escaped, leading and trailing
// white space as character references, an empty title as an empty comment.
QString MarkdownTitle(const QString& title);
// The lines of a content's paragraph (without their indentation): breaks as
// backslash hard breaks, leading and trailing empty lines as &#13;&#10;.
QStringList MarkdownContentLines(const QString& content);
// The empty title's marker.
inline constexpr QStringView kMarkdownEmptyTitle = u"<!---->";

// ---- HTML and XML ----------------------------------------------------------

QString EscapeHtml(const QString& text);

// Decodes a character reference or entity as Markdown gives it ("&amp;",
// "&#13;", "&#x1F600;"). Unknown names stay as they are.
QString DecodeEntity(QStringView entity);

// OPML attributes of our own: an instance that reference copies name, the
// reference copy naming it, and folding the expansion state cannot tell.
inline const QString kOpmlIdAttribute = QStringLiteral("_vantorelId");
inline const QString kOpmlTargetAttribute = QStringLiteral("_vantorelTarget");
inline const QString kOpmlExpandedAttribute = QStringLiteral("_vantorelExpanded");

} // namespace OutlineText
