#include "storage/Archive.h"

#include "model/Cp932.h"
#include "storage/FileException.h"

#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

const char* CArchiveException::what() const noexcept
{
    switch (m_cause) {
    case endOfFile:
        return "archive: end of file";
    case badSchema:
        return "archive: unknown format version";
    default:
        return "archive error";
    }
}

CArchive::CArchive(QIODevice* pDevice, Mode nMode) : m_pDevice(pDevice), m_nMode(nMode) {}

size_t CArchive::Read(void* pBuffer, size_t nMax)
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
    char* p = static_cast<char*>(pBuffer);
    size_t nDone = 0;
    while (nDone < nMax) {
        errno = 0;
        const qint64 n = m_pDevice->read(p + nDone, static_cast<qint64>(nMax - nDone));
        if (n < 0)
            CFileException::ThrowErrno(errno);
        if (n == 0)
            break;
        nDone += static_cast<size_t>(n);
    }
    return nDone;
}

void CArchive::EnsureRead(void* pBuffer, size_t nCount)
{
    if (Read(pBuffer, nCount) != nCount)
        throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::Write(const void* pBuffer, size_t nCount)
{
    if (!IsStoring())
        throw CArchiveException(CArchiveException::readOnly);
    if (nCount == 0)
        return;
    errno = 0;
    if (m_pDevice->write(static_cast<const char*>(pBuffer), static_cast<qint64>(nCount)) != static_cast<qint64>(nCount))
        CFileException::ThrowErrno(errno);
}

template <class T>
void CArchive::WriteLittleEndian(T n)
{
    unsigned char bytes[sizeof(T)];
    qToLittleEndian(n, bytes);
    Write(bytes, sizeof bytes);
}

template <class T>
T CArchive::ReadLittleEndian()
{
    unsigned char bytes[sizeof(T)];
    EnsureRead(bytes, sizeof bytes);
    return qFromLittleEndian<T>(bytes);
}

CArchive& CArchive::operator<<(uint8_t n)
{
    Write(&n, 1);
    return *this;
}

CArchive& CArchive::operator<<(uint16_t n)
{
    WriteLittleEndian(n);
    return *this;
}

CArchive& CArchive::operator<<(int32_t n)
{
    WriteLittleEndian(n);
    return *this;
}

CArchive& CArchive::operator<<(uint32_t n)
{
    WriteLittleEndian(n);
    return *this;
}

CArchive& CArchive::operator<<(uint64_t n)
{
    WriteLittleEndian(n);
    return *this;
}

CArchive& CArchive::operator<<(double d)
{
    uint64_t nBits;
    std::memcpy(&nBits, &d, sizeof nBits);
    WriteLittleEndian(nBits);
    return *this;
}

CArchive& CArchive::operator<<(const CString& str)
{
    const uint64_t nLength = str.GetLength();
    if (nLength < 0xFF) {
        *this << static_cast<uint8_t>(nLength);
    } else {
        *this << static_cast<uint8_t>(0xFF);
        // 0xFFFE would read as the mark of a wide string: it takes the next form.
        if (nLength < 0xFFFE) {
            *this << static_cast<uint16_t>(nLength);
        } else {
            *this << static_cast<uint16_t>(0xFFFF);
            if (nLength < 0xFFFFFFFF) {
                *this << static_cast<uint32_t>(nLength);
            } else {
                *this << static_cast<uint32_t>(0xFFFFFFFF);
                *this << nLength;
            }
        }
    }
    Write(str.GetString(), str.GetLength());
    return *this;
}

CArchive& CArchive::operator>>(uint8_t& n)
{
    EnsureRead(&n, 1);
    return *this;
}

CArchive& CArchive::operator>>(uint16_t& n)
{
    n = ReadLittleEndian<uint16_t>();
    return *this;
}

CArchive& CArchive::operator>>(int32_t& n)
{
    n = ReadLittleEndian<int32_t>();
    return *this;
}

CArchive& CArchive::operator>>(uint32_t& n)
{
    n = ReadLittleEndian<uint32_t>();
    return *this;
}

CArchive& CArchive::operator>>(uint64_t& n)
{
    n = ReadLittleEndian<uint64_t>();
    return *this;
}

CArchive& CArchive::operator>>(double& d)
{
    const uint64_t nBits = ReadLittleEndian<uint64_t>();
    std::memcpy(&d, &nBits, sizeof d);
    return *this;
}

CArchive& CArchive::operator>>(CString& str)
{
    bool bWide = false;
    uint64_t nLength = 0;
    uint8_t b;
    *this >> b;
    if (b != 0xFF) {
        nLength = b;
    } else {
        uint16_t w;
        *this >> w;
        bool bHaveLength = false;
        if (w == 0xFFFE) {
            // The mark of a wide string; its own length prefix follows, in
            // which a second 0xFFFE is a length like any other.
            bWide = true;
            *this >> b;
            if (b != 0xFF) {
                nLength = b;
                bHaveLength = true;
            } else {
                *this >> w;
            }
        }
        if (!bHaveLength) {
            if (w != 0xFFFF) {
                nLength = w;
            } else {
                uint32_t d;
                *this >> d;
                if (d != 0xFFFFFFFF) {
                    nLength = d;
                } else {
                    *this >> nLength;
                    if (nLength >= (uint64_t{1} << 31))
                        throw CArchiveException(CArchiveException::genericException);
                }
            }
        }
    }

    if (!bWide) {
        const QByteArray bytes = ReadRun(nLength);
        str = CString(bytes.constData(), static_cast<size_t>(bytes.size()));
        return *this;
    }
    const QByteArray bytes = ReadRun(nLength * 2);
    QString text(static_cast<qsizetype>(nLength), Qt::Uninitialized);
    QChar* pText = text.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        pText[i] = QChar(qFromLittleEndian<char16_t>(bytes.constData() + 2 * i));
    str = Cp932::FromUnicodeLossy(text);
    return *this;
}

void CArchive::CheckAvailable(uint64_t nBytes) const
{
    if (!m_pDevice->isSequential() && static_cast<uint64_t>(std::max<qint64>(m_pDevice->bytesAvailable(), 0)) < nBytes)
        throw CArchiveException(CArchiveException::endOfFile);
}

QByteArray CArchive::ReadRun(uint64_t nBytes)
{
    CheckAvailable(nBytes);
    // A device that cannot tell what it holds (a pipe) is read in pieces, so
    // the buffer grows only with the bytes that really arrive.
    const uint64_t nPieceMax = m_pDevice->isSequential() ? uint64_t{64 * 1024} : nBytes;
    QByteArray run;
    while (static_cast<uint64_t>(run.size()) < nBytes) {
        const qsizetype nDone = run.size();
        const qsizetype nPiece = static_cast<qsizetype>(std::min(nBytes - static_cast<uint64_t>(nDone), nPieceMax));
        if (run.capacity() < nDone + nPiece)
            run.reserve(std::max(run.capacity() * 2, nDone + nPiece));
        run.resize(nDone + nPiece);
        EnsureRead(run.data() + nDone, static_cast<size_t>(nPiece));
    }
    return run;
}
