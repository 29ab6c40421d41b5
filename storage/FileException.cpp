/*
 * Maps errno values to a small set of file-error causes, and causes to English messages.
 * ThrowErrno passes an errno through CauseFromErrno and throws the result. The exception carries
 * only the cause, so the full text comes from GetErrorMessage, given m_cause and a file name;
 * what() is the same fixed string for every cause.
 */
#include "storage/FileException.h"

#include <cerrno>
#include <iterator>

const char* CFileException::what() const noexcept
{
    return "file error";
}

CFileException::Cause CFileException::CauseFromErrno(int nErrno)
{
    switch (nErrno) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
        return badSeek;
    case EIO:
    case ENXIO:
        return hardIO;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case ENOLCK:
    case EDEADLK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    default:
        return genericException;
    }
}

void CFileException::ThrowErrno(int nErrno)
{
    const Cause cause = CauseFromErrno(nErrno);
    // Errno 0 maps to none, whose text is "No error occurred."; throwing genericException instead
    // keeps a fault from reading as success.
    throw CFileException(cause == none ? genericException : cause);
}

QString CFileException::GetErrorMessage(Cause cause, const QString& strFileName)
{
    // In the order of the causes (the framework's ids 61856 to 61870).
    static const char* const s_texts[] = {
        "No error occurred.",
        "An unknown error occurred while accessing %1.",
        "%1 was not found.",
        "%1 contains an invalid path.",
        "%1 could not be opened because there are too many open files.",
        "Access to %1 was denied.",
        "An invalid file handle was associated with %1.",
        "%1 could not be removed because it is the current directory.",
        "%1 could not be created because the directory is full.",
        "Seek failed on %1",
        "A hardware I/O error was reported while accessing %1.",
        "A sharing violation occurred while accessing %1.",
        "A locking violation occurred while accessing %1.",
        "Disk full while accessing %1.",
        "An attempt was made to access %1 past its end.",
    };
    // The enum value is the index into the table, so diskFull (13) picks the fourteenth text. The
    // assert checks the count alone, so a reordered enum needs its texts moved too.
    static_assert(std::size(s_texts) == endOfFile + 1);
    // A negative cause becomes a huge size_t, so it too falls back to the generic text.
    const size_t nIndex = static_cast<size_t>(cause) < std::size(s_texts) ? cause : genericException;
    // Not QString::arg: a file name holding "%2" must stay as it is.
    return QString::fromLatin1(s_texts[nIndex]).replace(QLatin1String("%1"), strFileName);
}
