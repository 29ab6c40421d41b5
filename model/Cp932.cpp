#include "model/Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
