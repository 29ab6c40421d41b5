#pragma once

#include <QByteArray>
#include <QString>

class CBankSnapshot;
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
// and keeps the replaced file's permissions). A file whose permission bits do
// not let this user write it is refused with the access text and left alone,
// for root too. A file with other hard links, or whose owner or group the
// new file could not take over, is written in place once the synced copy
// exists: it keeps its inode, links, owner and group; a kill while it is
// written leaves the whole new document in the copy. On failure returns false
// with "Failed to save document." or the matching file-error text.
bool WriteDocumentFile(CVantorelDoc& doc, const QString& strPath, QString& strError);

// The same on bytes in memory, for tests, tools and the fuzz harness.
// pVersion receives the format version the bytes gave, or -1 when none was
// read (no bytes at all, or too few for one).
bool ReadDocumentBytes(CVantorelDoc& doc, const QByteArray& bytes, QString& strError, int* pVersion = nullptr);
QByteArray WriteDocumentBytes(CVantorelDoc& doc);
// The bytes a save writes for a document whose bank the snapshot was taken
// from, with these options. Reads the snapshot only, so it may run on another
// thread while the UI thread keeps the snapshot alive and leaves it alone.
// pItems receives the number of items written.
QByteArray WriteSnapshotBytes(const CBankSnapshot& snap, int nLayoutOption, int nNumberingOption, double dBoxWidth,
                              qint64* pItems = nullptr);
// Writes bytes as a save writes a new file (a temporary file beside it,
// synced, renamed over it), for the program's own files. On failure returns
// false with the file-error text.
bool WriteFileAtomically(const QString& strPath, const QByteArray& bytes, QString& strError);
