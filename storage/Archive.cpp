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

namespace {

// How much one read ahead asks for. Small enough to stay in the cache while
// the fields are taken from it; a run of this or more (a long text) goes
// from the device to its own buffer instead.
constexpr qsizetype kPiece = 64 * 1024;

} // namespace

CArchive::CArchive(QIODevice* pDevice, Mode nMode, Reading nReading)
    : m_pDevice(pDevice), m_nMode(nMode), m_nReading(nReading)
{
}

CArchive::CArchive(const char* pData, size_t nSize)
    : m_pDevice(nullptr), m_nMode(load), m_nReading(asAsked), m_pNext(pData), m_pEnd(pData + nSize)
{
}

size_t CArchive::TakeFromWindow(char* p, size_t nMax)
{
    const size_t n = std::min(nMax, WindowSize());
    if (n != 0) {
        std::memcpy(p, m_pNext, n);
        m_pNext += n;
    }
    return n;
}

void CArchive::FillWindow(size_t nNeed)
{
    if (m_window.isEmpty())
        m_window.resize(kPiece);
    char* p = m_window.data();
    m_pNext = m_pEnd = p;
    size_t nHave = 0;
    // One read asks for the whole piece; another only while the bytes asked
    // for are not there, so that an error of the device beyond them is met
    // only when they are needed.
    while (nHave < nNeed) {
        errno = 0;
        const qint64 n = m_pDevice->read(p + nHave, static_cast<qint64>(m_window.size()) - static_cast<qint64>(nHave));
        if (n < 0)
            CFileException::ThrowErrno(errno);
        if (n == 0)
            break;
        nHave += static_cast<size_t>(n);
        m_pEnd = p + nHave;
    }
}

size_t CArchive::Read(void* pBuffer, size_t nMax)
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
    char* p = static_cast<char*>(pBuffer);
    size_t nDone = TakeFromWindow(p, nMax);
    if (!m_pDevice)
        return nDone;
    if (m_nReading == readAhead && nMax - nDone < static_cast<size_t>(kPiece)) {
        if (nDone < nMax) {
            FillWindow(nMax - nDone);
            nDone += TakeFromWindow(p + nDone, nMax - nDone);
        }
        return nDone;
    }
    // Larger runs go from the device straight to the caller.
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
    if (IsLoading() && WindowSize() >= nCount) {
        TakeFromWindow(static_cast<char*>(pBuffer), nCount);
        return;
    }
    if (Read(pBuffer, nCount) != nCount)
        throw CArchiveException(CArchiveException::endOfFile);
}

uint64_t CArchive::GetBytesLeft() const
{
    const qint64 nInDevice = m_pDevice ? m_pDevice->bytesAvailable() : 0;
    return WindowSize() + static_cast<uint64_t>(std::max<qint64>(nInDevice, 0));
}

bool CArchive::IsAtEnd()
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
    if (WindowSize() != 0 || !m_pDevice)
        return WindowSize() == 0;
    if (m_nReading == readAhead) {
        FillWindow(1);
        return WindowSize() == 0;
    }
    char c;
    errno = 0;
    const qint64 nPeeked = m_pDevice->peek(&c, 1);
    if (nPeeked < 0)
        CFileException::ThrowErrno(errno);
    return nPeeked == 0;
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
    n = ReadLittleEndian<uint8_t>();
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

    // The text is taken from the window where it lies whole in it (the
    // window holds the bytes, so nothing needs checking), else read as a run.
    if (!bWide) {
        if (nLength <= WindowSize()) {
            str = CString(m_pNext, static_cast<size_t>(nLength));
            m_pNext += nLength;
            return *this;
        }
        const QByteArray bytes = ReadRun(nLength);
        str = CString(bytes.constData(), static_cast<size_t>(bytes.size()));
        return *this;
    }
    QByteArray run;
    const char* pUnits;
    if (nLength * 2 <= WindowSize()) {
        pUnits = m_pNext;
        m_pNext += nLength * 2;
    } else {
        run = ReadRun(nLength * 2);
        pUnits = run.constData();
    }
    QString text(static_cast<qsizetype>(nLength), Qt::Uninitialized);
    QChar* pText = text.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        pText[i] = QChar(qFromLittleEndian<char16_t>(pUnits + 2 * i));
    str = Cp932::FromUnicodeLossy(text);
    return *this;
}

void CArchive::CheckAvailable(uint64_t nBytes) const
{
    if (WindowSize() >= nBytes || (m_pDevice && m_pDevice->isSequential()))
        return;
    const uint64_t nInDevice = m_pDevice ? static_cast<uint64_t>(std::max<qint64>(m_pDevice->bytesAvailable(), 0)) : 0;
    if (WindowSize() + nInDevice < nBytes)
        throw CArchiveException(CArchiveException::endOfFile);
}

QByteArray CArchive::ReadRun(uint64_t nBytes)
{
    CheckAvailable(nBytes);
    // A device that cannot tell what it holds (a pipe) is read in pieces, so
    // the buffer grows only with the bytes that really arrive.
    const uint64_t nPieceMax = m_pDevice && m_pDevice->isSequential() ? uint64_t{64 * 1024} : nBytes;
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
