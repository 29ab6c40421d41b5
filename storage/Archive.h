#pragma once

#include "model/CString.h"

#include <QByteArray>

#include <cstdint>
#include <exception>

class QIODevice;

// A fault of the archive's own stream format. The causes keep the framework's
// numbering, so a cause names the same fault everywhere.
class CArchiveException : public std::exception
{
public:
    enum Cause
    {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };

    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    const char* what() const noexcept override;

    Cause m_cause;
};

// A binary little-endian stream over a byte device, loading or storing, with
// the framework's length-prefixed string form. Errors of the device itself
// are thrown as CFileException (storage/FileException.h).
// NOTE: a length read from the stream is never trusted for an allocation:
// text is read in bounded pieces, so a corrupt length costs at most the bytes
// that are really there.
class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
    };

    // The device must be open in the matching direction and outlive the archive.
    CArchive(QIODevice* pDevice, Mode nMode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_nMode == load; }
    bool IsStoring() const { return m_nMode == store; }

    // The format version the reader found, for the caller of Serialize;
    // -1 while none was read.
    int GetObjectSchema() const { return m_nObjectSchema; }
    void SetObjectSchema(int nSchema) { m_nObjectSchema = nSchema; }

    // Up to nMax bytes; fewer only at the end of the stream.
    size_t Read(void* pBuffer, size_t nMax);
    // Exactly nCount bytes, or CArchiveException endOfFile.
    void EnsureRead(void* pBuffer, size_t nCount);
    void Write(const void* pBuffer, size_t nCount);

    CArchive& operator<<(uint8_t n);
    CArchive& operator<<(uint16_t n);
    CArchive& operator<<(int32_t n);
    CArchive& operator<<(uint32_t n);
    CArchive& operator<<(uint64_t n);
    CArchive& operator<<(double d);
    // Length prefix (one, three, seven or fifteen bytes) and the bytes.
    CArchive& operator<<(const CString& str);

    CArchive& operator>>(uint8_t& n);
    CArchive& operator>>(uint16_t& n);
    CArchive& operator>>(int32_t& n);
    CArchive& operator>>(uint32_t& n);
    CArchive& operator>>(uint64_t& n);
    CArchive& operator>>(double& d);
    // Either form the framework writes: narrow bytes taken as they are, or
    // UTF-16LE text converted to code page 932 (a character without a code
    // page 932 form becomes the converter's replacement).
    CArchive& operator>>(CString& str);

private:
    template <class T>
    void WriteLittleEndian(T n);
    template <class T>
    T ReadLittleEndian();
    // Throws endOfFile at once when the device knows it holds fewer bytes.
    void CheckAvailable(uint64_t nBytes) const;
    // nBytes from the stream, in pieces that grow only with what was read.
    QByteArray ReadRun(uint64_t nBytes);

    QIODevice* m_pDevice;
    Mode m_nMode;
    int m_nObjectSchema = -1;
};
