/*
 * Converts outline text between code page 932 bytes and Unicode, and escapes it for indented text,
 * Markdown, HTML and XML. Both conversions take a shortcut for plain ASCII and fall back to
 * piecewise work only when the text as a whole cannot be converted; losses go back to the caller,
 * as a false result or in a CEncodeLoss. The line functions split through ForEachLine, so they
 * agree on what ends a line. Apart from that caller-owned loss record, the functions keep no state
 * between calls.
 */
#include "storage/OutlineText.h"

#include "model/Cp932.h"

namespace OutlineText {

namespace {

// Printable ASCII, tab and line breaks read the same as bytes and as Unicode
// in code page 932; the converter maps a few other control bytes elsewhere.
bool IsPlainAscii(char16_t c)
{
    return (c >= 0x20 && c < 0x7f) || c == u'\t' || c == u'\r' || c == u'\n';
}

// Tests one UTF-16 unit, not a whole character. Surrogate halves pass, so a character beyond
// U+FFFF survives the callers' unit by unit replacement.
bool IsXmlChar(char16_t c)
{
    return c >= 0x20 ? (c != 0xfffe && c != 0xffff) : (c == u'\t' || c == u'\r' || c == u'\n');
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Characters Markdown may read as inline markup anywhere in a line.
bool IsMarkdownInlineMarkup(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
    case u'[':
    case u']':
    case u'<':
    case u'>':
    case u'!':
    case u'~':
    case u'|':
    case u'&':
        return true;
    default:
        return false;
    }
}

QString CharacterReference(QChar c)
{
    return QStringLiteral("&#%1;").arg(c.unicode());
}

// One line of Markdown text: markup escaped, and white space at either end
// (which Markdown strips, or reads as indentation or a hard break) as
// character references.
QString EscapeMarkdownLine(QStringView line)
{
    qsizetype nBegin = 0;
    qsizetype nEnd = line.size();
    while (nBegin < nEnd && IsBlank(line[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && IsBlank(line[nEnd - 1]))
        --nEnd;
    // For a line of blanks only, nBegin has reached nEnd at the line's end: the first loop below
    // writes every blank and the other two write nothing. Otherwise "  # a " becomes "&#32;&#32;\#
    // a&#32;".
    QString out;
    out.reserve(line.size() + 16);
    for (qsizetype i = 0; i < nBegin; ++i)
        out += CharacterReference(line[i]);
    // Block markup counts only at the start of the line.
    qsizetype nMarker = -1;
    if (nBegin < nEnd) {
        const QChar c = line[nBegin];
        if (c == u'#' || c == u'-' || c == u'+' || c == u'=' || c == u'*') {
            nMarker = nBegin;
        } else if (c.isDigit() && c.unicode() < 0x80) {
            // In a numbered item the delimiter is escaped, not the digit, since a backslash before
            // a digit would stay as text: "12. x" becomes "12\. x". The test for ASCII is needed
            // because isDigit also accepts other scripts' digits.
            qsizetype i = nBegin;
            while (i < nEnd && line[i].unicode() < 0x80 && line[i].isDigit())
                ++i;
            if (i < nEnd && (line[i] == u'.' || line[i] == u')'))
                nMarker = i;
        }
    }
    for (qsizetype i = nBegin; i < nEnd; ++i) {
        const QChar c = line[i];
        // One test for both reasons keeps a leading "*", which is block and inline markup at once,
        // from getting two backslashes.
        if (i == nMarker || IsMarkdownInlineMarkup(c))
            out += u'\\';
        out += c;
    }
    for (qsizetype i = nEnd; i < line.size(); ++i)
        out += CharacterReference(line[i]);
    return out;
}

bool IsSingleByteCharacter(unsigned char c)
{
    return c < 0x80 || (c >= 0xa1 && c <= 0xdf);
}

// Trail bytes overlap ASCII, 0x5C and 0x7C among them, so a byte's role is known only by walking
// the text from its start. 0x7F lies in the gap between the two ranges.
bool IsTrailByte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7e) || (c >= 0x80 && c <= 0xfc);
}

// The length of the valid character at bytes[i], 0 when none starts there.
size_t CharacterLength(std::string_view bytes, size_t i)
{
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (IsSingleByteCharacter(c))
        return 1;
    if (Cp932::IsLeadByte(c) && i + 1 < bytes.size() && IsTrailByte(static_cast<unsigned char>(bytes[i + 1])))
        return 2;
    return 0;
}

// The converter shows some bytes that are no character as U+001A, which a
// real byte 0x7F also gives: every such byte becomes U+FFFD here instead.
QString DecodeWithReplacements(std::string_view bytes)
{
    // Valid characters gather into a run from nRun to i, converted in one call when a bad byte or
    // the end is met. Bytes 41 FF 42 give "A", U+FFFD, "B". After a lead byte with a wrong trail
    // byte only the lead is replaced; the next byte is examined again and may begin a character.
    QString text;
    size_t nRun = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t nLength = CharacterLength(bytes, i);
        if (nLength > 0) {
            i += nLength;
            continue;
        }
        text += Cp932::ToUnicode(bytes.substr(nRun, i - nRun));
        text += QChar(QChar::ReplacementCharacter);
        nRun = ++i;
    }
    text += Cp932::ToUnicode(bytes.substr(nRun));
    return text;
}

} // namespace

bool ToUnicode(const CString& str, unsigned nFlags, QString& text)
{
    bool bPlain = true;
    bool bValid = true;
    const std::string_view bytes = str.View();
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (!IsPlainAscii(c))
            bPlain = false;
        const size_t nLength = CharacterLength(bytes, i);
        if (nLength == 0) {
            bValid = false;
            // Stopping early loses nothing: a byte with length 0 is at least 0x80, so bPlain is
            // already false.
            break;
        }
        i += nLength;
    }
    if (bPlain)
        text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    else
        text = bValid ? Cp932::ToUnicode(str) : DecodeWithReplacements(bytes);
    bool bExact = true;
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ReplacementCharacter) {
            bExact = false; // code page 932 has no U+FFFD: the bytes were no character
        } else if ((nFlags & kOneLine) && (u == u'\r' || u == u'\n')) {
            // Replacement is unit for unit, so the length stays the same and a CR LF turns into
            // two spaces.
            c = u' ';
            bExact = false;
        } else if ((nFlags & kXml) && !IsXmlChar(u)) {
            c = QChar(QChar::ReplacementCharacter);
            bExact = false;
        }
    }
    return bExact;
}

QString XmlSafe(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (!IsXmlChar(c.unicode()))
            c = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

// Tries the cheapest way first: ASCII copied directly, then the whole text in one conversion, then
// single characters. The loss record is added to and not reset, so one record can gather several
// texts; its first index and character then belong to the first text that lost something.
CString EncodeCp932(QStringView text, CEncodeLoss& loss)
{
    bool bPlain = true;
    for (const QChar c : text) {
        if (!IsPlainAscii(c.unicode())) {
            bPlain = false;
            break;
        }
    }
    if (bPlain) {
        const QByteArray bytes = text.toLatin1();
        return CString(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    CString out;
    const QString whole = text.toString();
    if (Cp932::FromUnicode(whole, out))
        return out;
    // Character by character, only for the rare text that holds one without
    // a form: each conversion opens a converter.
    std::string bytes;
    // Two bytes for each UTF-16 unit is enough, as a character takes at most two bytes in this
    // code page.
    bytes.reserve(static_cast<size_t>(text.size()) * 2);
    for (qsizetype i = 0; i < text.size();) {
        qsizetype nLength = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            nLength = 2;
        const QString one = whole.mid(i, nLength);
        CString converted;
        // A surrogate without its partner is no character, so it skips the converter and counts as
        // a loss.
        if (!one[0].isSurrogate() || nLength == 2) {
            if (Cp932::FromUnicode(one, converted)) {
                bytes += converted.View();
                i += nLength;
                continue;
            }
        }
        // Only the first loss sets the index and character. The index counts UTF-16 units, so a
        // surrogate pair before it counts as two.
        if (loss.nCount++ == 0) {
            loss.nFirstIndex = i;
            loss.chFirst = nLength == 2 ? QChar::surrogateToUcs4(one[0], one[1]) : one[0].unicode();
        }
        bytes += '?';
        i += nLength;
    }
    return CString(std::string_view(bytes));
}

QString WithLineFeeds(QStringView text)
{
    QString out;
    out.reserve(text.size());
    ForEachLine(text, [&out](QStringView line) {
        out += line;
        out += u'\n';
    });
    // Each line was given a break, so the last one is surplus: "a", CR LF, "b" builds "a\nb\n" and
    // ends as "a\nb". A text ending in a break keeps it, because its empty last line added
    // another. On empty text there is nothing to chop.
    out.chop(1);
    return out;
}

QString WithCrLf(QStringView text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text.toString();
    QString out;
    out.reserve(text.size() + 16);
    ForEachLine(text, [&out](QStringView line) {
        out += line;
        out += u"\r\n";
    });
    // The surplus break is two characters here, so the count must match the string appended above.
    out.chop(2);
    return out;
}

bool LooksLikeMarkdownBlock(QStringView line)
{
    auto endsMarker = [&line](qsizetype i) { return i == line.size() || IsBlank(line[i]); };
    if (line.isEmpty())
        return false;
    const QChar c = line[0];
    if (c == u'#') {
        qsizetype i = 0;
        while (i < line.size() && line[i] == u'#')
            ++i;
        // Seven or more "#" are ordinary text in Markdown, as is "#a" with no blank after the
        // marker.
        return i <= 6 && endsMarker(i);
    }
    if (c == u'-' || c == u'*' || c == u'+')
        return endsMarker(1);
    qsizetype i = 0;
    // A Markdown list number has at most nine digits. With ten, the scan stops at the tenth digit,
    // which is no delimiter, and the line counts as text. "1. a" matches, "1.5" does not.
    while (i < line.size() && i < 9 && line[i].unicode() < 0x80 && line[i].isDigit())
        ++i;
    return i > 0 && i < line.size() && (line[i] == u'.' || line[i] == u')') && endsMarker(i + 1);
}

QString EscapeTextTitle(const QString& title)
{
    if (title.isEmpty())
        return QStringLiteral("\\");
    const QChar c = title[0];
    // A title that already begins with a backslash gets another, so removing one leading backslash
    // restores any escaped title.
    if (c == u'\\' || c == u'|' || IsBlank(c) || LooksLikeMarkdownBlock(title))
        return u'\\' + title;
    return title;
}

QString MarkdownTitle(const QString& title)
{
    if (title.isEmpty())
        return kMarkdownEmptyTitle.toString();
    return EscapeMarkdownLine(title);
}

QStringList MarkdownContentLines(const QString& content)
{
    QList<QStringView> lines;
    ForEachLine(content, [&lines](QStringView line) { lines.append(line); });
    qsizetype nFirst = 0;
    while (nFirst < lines.size() && lines[nFirst].isEmpty())
        ++nFirst;
    const QString breakRef = QStringLiteral("&#13;&#10;");
    // Here all lines are empty. Two empty lines stand for one break, hence the minus one. Empty
    // content has no lines at all, and repeating a string -1 times gives an empty string, so the
    // result is still a list of one line.
    if (nFirst == lines.size())
        return {breakRef.repeated(lines.size() - 1)};
    qsizetype nLast = lines.size() - 1;
    // Needs no lower bound, since the line at nFirst is known to hold text.
    while (lines[nLast].isEmpty())
        --nLast;
    // A paragraph can neither begin nor end with an empty line, nor end with
    // a hard break: the breaks outside the first and last text go as
    // references.
    QStringList out;
    for (qsizetype i = nFirst; i <= nLast; ++i) {
        // Escaping comes before the references are added, or their "&" would be escaped too. For
        // the lines "", "", "a", "b", "" the result is two references and "a\", then "b" and one
        // reference.
        QString line = EscapeMarkdownLine(lines[i]);
        if (i == nFirst)
            line.prepend(breakRef.repeated(nFirst));
        if (i < nLast)
            line += u'\\';
        else
            line += breakRef.repeated(lines.size() - 1 - nLast);
        out.append(line);
    }
    return out;
}

// Works in one pass over the source, so the "&" of an entity just written is not escaped again.
// Apostrophes stay as they are, so an attribute holding the result must use double quotes.
QString EscapeHtml(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString DecodeEntity(QStringView entity)
{
    // Anything not shaped like "&...;" with at least one character between comes back unchanged.
    if (entity.size() < 3 || entity.front() != u'&' || entity.back() != u';')
        return entity.toString();
    const QStringView body = entity.mid(1, entity.size() - 2);
    if (body.startsWith(u'#')) {
        bool bOk = false;
        const bool bHex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const uint nCode = body.mid(bHex ? 2 : 1).toUInt(&bOk, bHex ? 16 : 10);
        // Numbers that fail to parse, lie beyond U+10FFFF or name a surrogate become U+FFFD, so
        // the result holds no broken UTF-16. "&#;" ends here as well, its digits being empty.
        if (!bOk || nCode > 0x10ffff || (nCode >= 0xd800 && nCode < 0xe000))
            return QString(QChar(QChar::ReplacementCharacter));
        if (nCode == 0)
            return QString(QChar(QChar::ReplacementCharacter));
        const char32_t ch = nCode;
        // Goes through UCS-4 because a code above U+FFFF needs two UTF-16 units.
        return QString::fromUcs4(&ch, 1);
    }
    static const struct
    {
        QStringView name;
        char16_t ch;
    } s_names[] = {
        {u"amp", u'&'},    {u"lt", u'<'},     {u"gt", u'>'},     {u"quot", u'"'},
        {u"apos", u'\''},  {u"nbsp", 0x00a0}, {u"copy", 0x00a9}, {u"reg", 0x00ae},
        {u"hellip", 0x2026}, {u"mdash", 0x2014}, {u"ndash", 0x2013},
    };
    for (const auto& entry : s_names) {
        // The comparison is case-sensitive: "&AMP;" matches no entry and is returned as written.
        if (body == entry.name)
            return QString(QChar(entry.ch));
    }
    return entity.toString();
}

} // namespace OutlineText
