#pragma once

#include <QByteArray>
#include <QString>

class CVantorelDoc;

// Reading and writing ".vtl" document files: what File Open and File Save do
// around CVantorelDoc::Serialize, with the messages the program shows.

// Reads a file into a freshly constructed document. On failure returns false
// and sets strError to the text the program shows ("Unexpected file format.",
// "Failed to open document.", or a file-error text naming the file).
bool ReadDocumentFile(CVantorelDoc& doc, const QString& strPath, QString& strError);
// The same, also giving the format version the file held, as ReadDocumentBytes does.
bool ReadDocumentFile(CVantorelDoc& doc, const QString& strPath, QString& strError, int* pVersion);

// Writes version 2 atomically (a temporary file beside the target, renamed
// over it once synced; the old file stays intact on any failure or kill, and
// the temporaries of killed saves go at the next save; follows symbolic links
// and keeps the replaced file's permissions). On failure returns false with "Failed to save document." or
// the matching file-error text.
bool WriteDocumentFile(CVantorelDoc& doc, const QString& strPath, QString& strError);

// The same on bytes in memory, for tests, tools and the fuzz harness.
// pVersion receives the format version the bytes gave, or -1 when none was
// read (no bytes at all, or too few for one).
bool ReadDocumentBytes(CVantorelDoc& doc, const QByteArray& bytes, QString& strError, int* pVersion = nullptr);
QByteArray WriteDocumentBytes(CVantorelDoc& doc);
