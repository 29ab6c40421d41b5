#pragma once

#include "model/CString.h"

#include <QByteArray>
#include <QtEndian>

#include <cstddef>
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
// A loading archive takes its fields from a window of bytes in memory: all
// of them when it loads bytes in memory, pieces read ahead of the fields from
// a device that allows it (a regular file), none from any other device, which
// is asked for each field as it comes (a pipe, whose writer may keep it open
// after the document, so that reading ahead could wait for ever).
class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
    };
    // How a loading archive may read its device.
    enum Reading
    {
        asAsked,   // each field's bytes when the field is read
        readAhead, // pieces of 64 KB ahead of the fields
    };

    // The device must be open in the matching direction and outlive the archive.
    CArchive(QIODevice* pDevice, Mode nMode, Reading nReading = asAsked);
    // Loads the bytes at pData, which must outlive the archive.
    CArchive(const char* pData, size_t nSize);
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
    // True when a loading archive has no byte left to read (a device is
    // asked, and an error of it thrown as for a read).
    bool IsAtEnd();
    // How many bytes a loading archive has left as far as it can tell without
    // reading: those in memory and those a file holds beyond them; a pipe
    // tells only what arrived.
    uint64_t GetBytesLeft() const;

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
    T ReadLittleEndian()
    {
        if (WindowSize() >= sizeof(T)) {
            const T n = qFromLittleEndian<T>(m_pNext);
            m_pNext += sizeof(T);
            return n;
        }
        unsigned char bytes[sizeof(T)];
        EnsureRead(bytes, sizeof bytes);
        return qFromLittleEndian<T>(bytes);
    }
    size_t WindowSize() const { return static_cast<size_t>(m_pEnd - m_pNext); }
    // Moves up to nMax bytes of the window out; how many.
    size_t TakeFromWindow(char* p, size_t nMax);
    // Reads the next piece ahead into the window, which must be empty: at
    // least nNeed bytes (less than a piece) unless the device ends first.
    void FillWindow(size_t nNeed);
    // Throws endOfFile at once when the window and the device, if it knows
    // its size, hold fewer bytes.
    void CheckAvailable(uint64_t nBytes) const;
    // nBytes from the stream, in pieces that grow only with what was read.
    QByteArray ReadRun(uint64_t nBytes);

    QIODevice* m_pDevice;
    Mode m_nMode;
    Reading m_nReading;
    int m_nObjectSchema = -1;
    // The bytes loaded and not read yet: the whole input in memory, or what
    // was read ahead into m_window.
    const char* m_pNext = nullptr;
    const char* m_pEnd = nullptr;
    QByteArray m_window;
};
