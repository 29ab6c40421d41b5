#pragma once

#include <QString>

#include <exception>

// A file-system fault while a document is read or written, with the cause
// numbering and the English texts of the framework's file errors.
class CFileException : public std::exception
{
public:
    enum Cause
    {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(Cause cause) : m_cause(cause) {}
    const char* what() const noexcept override;

    // The cause that an errno value stands for; genericException for values
    // without a cause of their own.
    static Cause CauseFromErrno(int nErrno);
    // Throws the fault an errno value stands for; 0 counts as an unknown fault.
    [[noreturn]] static void ThrowErrno(int nErrno);

    // The framework's text of a cause, %1 replaced by the file name
    // ("No error occurred." ... "An attempt was made to access %1 past its end.").
    static QString GetErrorMessage(Cause cause, const QString& strFileName);

    Cause m_cause;
};
