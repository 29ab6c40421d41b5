#include "model/Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <unordered_map>
#include <unordered_set>

namespace {

constexpr const char* kCodec = "windows-31j";

// Opening a converter costs far more than converting a title, so each thread
// keeps a decoder for the screen's many conversions.
// NOTE: an encoder's error flag survives resetState(), so every encoding
// (rare: the editor storing a text) opens its own.
QStringDecoder& Decoder()
{
    thread_local QStringDecoder s_decoder(kCodec, QStringConverter::Flag::Stateless);
    s_decoder.resetState();
    return s_decoder;
}

QStringEncoder Encoder()
{
    return QStringEncoder(kCodec, QStringConverter::Flag::Stateless);
}

} // namespace

namespace Cp932 {

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
}

QString ToUnicode(std::string_view bytes)
{
    // NOTE: the converter holds back a lead byte at the very end, waiting for
    // a trail byte that never comes; it must show as a replacement instead.
    size_t i = 0;
    while (i < bytes.size())
        i += IsLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
    const bool bDanglingLead = i > bytes.size();
    const size_t nComplete = bDanglingLead ? bytes.size() - 1 : bytes.size();
    QString text = Decoder().decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(nComplete)));
    if (bDanglingLead)
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

QString ToUnicode(const CString& str)
{
    return ToUnicode(str.View());
}

bool FromUnicode(const QString& text, CString& out)
{
    QStringEncoder encoder = Encoder();
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return false;
    out = CString(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

CString FromUnicodeLossy(const QString& text)
{
    QByteArray bytes = Encoder().encode(text);
    return CString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool CanEncode(const QString& text)
{
    CString ignored;
    return FromUnicode(text, ignored);
}

} // namespace Cp932

namespace {

bool CanEncodeOne(char32_t c)
{
    return Cp932::CanEncode(QString::fromUcs4(&c, 1));
}

// Walks text by code point, so that a character outside the basic plane
// counts once.
template <class Visit>
void ForEachCodePoint(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            n = 2;
        }
        visit(c, i, n);
        i += n - 1;
    }
}

// Remembers the verdict for each character: a paste repeats few distinct
// characters many times, and each verdict opens a converter.
class CEncodableCache
{
public:
    bool operator()(char32_t c)
    {
        if (c < 0x80)
            return true;
        auto it = m_known.find(c);
        if (it == m_known.end())
            it = m_known.emplace(c, CanEncodeOne(c)).first;
        return it->second;
    }

private:
    std::unordered_map<char32_t, bool> m_known;
};

} // namespace

namespace Cp932 {

QList<char32_t> UnstorableCharacters(const QString& text)
{
    QList<char32_t> out;
    if (CanEncode(text))
        return out;
    CEncodableCache encodable;
    std::unordered_set<char32_t> seen;
    ForEachCodePoint(text, [&](char32_t c, qsizetype, qsizetype) {
        if (!encodable(c) && seen.insert(c).second)
            out.push_back(c);
    });
    return out;
}

char32_t StandIn(char32_t c)
{
    // JIS characters whose code this code page maps to another code point
    // than the JIS mapping does.
    static const std::pair<char32_t, char32_t> kJisVariants[] = {
        {0x2014, 0x2015}, // em dash -> horizontal bar
        {0x301C, 0xFF5E}, // wave dash -> full-width tilde
        {0x2016, 0x2225}, // double vertical line -> parallel to
        {0x2212, 0xFF0D}, // minus sign -> full-width hyphen-minus
        {0x00A2, 0xFFE0}, // cent sign
        {0x00A3, 0xFFE1}, // pound sign
        {0x00AC, 0xFFE2}, // not sign
        {0x00A6, 0xFFE4}, // broken bar
    };
    for (const auto& [from, to] : kJisVariants) {
        if (from == c && CanEncodeOne(to))
            return to;
    }
    // A full-width form is one whose compatibility decomposition is <wide> c.
    static const std::unordered_map<char32_t, char32_t> s_wide = [] {
        std::unordered_map<char32_t, char32_t> wide;
        for (char32_t u = 0xFF01; u <= 0xFFEE; ++u) {
            if (QChar::decompositionTag(u) != QChar::Wide)
                continue;
            const QString d = QChar::decomposition(u);
            if (d.size() == 1 && CanEncodeOne(u))
                wide.emplace(d[0].unicode(), u);
        }
        return wide;
    }();
    if (auto it = s_wide.find(c); it != s_wide.end())
        return it->second;
    return U'?';
}

QString ReplaceUnstorable(const QString& text)
{
    if (CanEncode(text))
        return text;
    CEncodableCache encodable;
    std::unordered_map<char32_t, char32_t> standIns;
    QString out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c, qsizetype i, qsizetype n) {
        if (encodable(c)) {
            out.append(QStringView(text).mid(i, n));
            return;
        }
        auto it = standIns.find(c);
        if (it == standIns.end())
            it = standIns.emplace(c, StandIn(c)).first;
        out.append(QString::fromUcs4(&it->second, 1));
    });
    return out;
}

} // namespace Cp932
