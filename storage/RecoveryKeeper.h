#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class CRecoveryFolder;
class CVantorelDoc;

// Keeps a recovery copy of every watched document current. At the end of
// each command that leaves a document modified, the UI thread takes a
// snapshot (blocks shared with the last one, so it costs a comparison) and a
// worker thread writes it, with at most one write in flight a document;
// changes made meanwhile are written together once it ends.
// NOTE: the texts' reference counts are not atomic, so the worker only reads
// a snapshot that the UI thread owns, keeps alive and destroys.
class CRecoveryKeeper : public QObject
{
    Q_OBJECT

public:
    explicit CRecoveryKeeper(CRecoveryFolder& folder, QObject* pParent = nullptr);
    ~CRecoveryKeeper() override;

    // From the document's next change on. strEntryName names a copy this
    // program already holds for it (a recovered document).
    void Watch(CVantorelDoc* pDoc, const QString& strEntryName = QString());
    // The document goes; bRemoveCopy also removes its copy. So does a
    // document the user chose not to save, unless it changed since. Waits
    // for a write in flight.
    void Unwatch(CVantorelDoc* pDoc, bool bRemoveCopy = false);
    // The user answered No to saving it: its copy goes with the document.
    void DocumentDiscarded(CVantorelDoc* pDoc);
    // The document was saved: its copy goes, and comes back at its next change.
    void DocumentSaved(CVantorelDoc* pDoc);

    // Runs the event loop until no write is in flight or waiting.
    void WaitForWrites();
    // The copy's name for a watched document (empty before its first write).
    QString EntryNameOf(const CVantorelDoc* pDoc) const;
    // Why copies cannot be written now, or empty while they can.
    const QString& GetProblem() const { return m_strProblem; }

signals:
    void ProblemChanged(const QString& strProblem);
    // A copy was written (or failed to be); for tests and measurements.
    void WriteEnded();

private:
    class CTracker;
    friend class CTracker;
    class CWriter;
    void SetProblem(const QString& strProblem);

    CRecoveryFolder& m_folder;
    std::unique_ptr<CWriter> m_pWriter; // goes after the trackers, which wait for it
    std::map<const CVantorelDoc*, std::unique_ptr<CTracker>> m_trackers;
    QString m_strProblem;
};
