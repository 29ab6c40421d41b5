#include "storage/RecoveryKeeper.h"

#include "model/BankSnapshot.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "storage/RecoveryFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <thread>

// One watched document: its snapshot being written, and whether a newer
// state waits for that write to end.
class CRecoveryKeeper::CTracker : public QObject, public CDocumentObserver
{
public:
    CTracker(CRecoveryKeeper& keeper, CVantorelDoc* pDoc, QString strName)
        : m_keeper(keeper), m_pDoc(pDoc), m_strName(std::move(strName))
    {
        m_pDoc->AddObserver(this);
    }
    ~CTracker() override
    {
        m_pDoc->RemoveObserver(this);
        Join();
    }

    void DocumentModifiedFlagWritten() override {}
    void DocumentNeedsRepaint(bool) override {}
    void DocumentItemsMoved() override {}
    void DocumentChangeCompleted() override
    {
        m_bDirty = true;
        if (!m_thread.joinable())
            StartWrite();
    }

    void Saved()
    {
        m_bDirty = false;
        if (m_thread.joinable())
            m_bRemoveWhenDone = true; // the write in flight holds an older state
        else
            RemoveCopy();
    }
    void RemoveCopy()
    {
        if (!m_strName.isEmpty())
            m_keeper.m_folder.RemoveEntry(m_strName);
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool IsBusy() const { return m_thread.joinable() || m_bDirty; }
    const QString& GetName() const { return m_strName; }

private:
    void StartWrite()
    {
        // A command still runs (a nested event loop): its own end comes here.
        if (CUndoManager::s_nDepth != 0) {
            QTimer::singleShot(50, this, [this] {
                if (m_bDirty && !m_thread.joinable())
                    StartWrite();
            });
            return;
        }
        QString strError;
        if (!m_keeper.m_folder.Open(strError)) {
            // Tried again at the next change.
            m_bDirty = false;
            m_keeper.SetProblem(QStringLiteral("%1: %2").arg(m_keeper.m_folder.GetDir(), strError));
            emit m_keeper.WriteEnded();
            return;
        }
        if (m_strName.isEmpty())
            m_strName = m_keeper.m_folder.NewEntryName();
        m_bDirty = false;
        const CBankSnapshot* pBase = m_pLast ? m_pLast.get()
            : m_pDoc->m_listUndo.empty()     ? nullptr
                                             : &m_pDoc->m_listUndo.front();
        auto pSnap = std::make_unique<CBankSnapshot>(CBankSnapshot::Take(m_pDoc->m_bank, pBase));
        m_pLast = std::move(pSnap);

        CRecoveryInfo info;
        info.strOriginalPath = m_pDoc->GetPathName();
        info.strTitle = m_pDoc->GetTitle();
        info.lastChange = QDateTime::currentDateTimeUtc();
        const CBankSnapshot* pWriting = m_pLast.get();
        const int nLayout = m_pDoc->m_nLayoutOption;
        const int nNumbering = m_pDoc->m_nNumberingOption;
        const double dBoxWidth = m_pDoc->m_dBoxWidth;
        const QString strDir = m_keeper.m_folder.GetDir();
        const QString strName = m_strName;
        QPointer<CTracker> self(this);
        m_thread = std::thread([=, info = std::move(info)]() mutable {
            const QByteArray bytes = WriteSnapshotBytes(*pWriting, nLayout, nNumbering, dBoxWidth, &info.nItems);
            QString strWriteError;
            const bool bOk = CRecoveryFolder::WriteEntry(strDir, strName, bytes, info, strWriteError);
            QMetaObject::invokeMethod(
                self.data(), [self, bOk, strWriteError] {
                    if (self)
                        self->WriteDone(bOk, strWriteError);
                },
                Qt::QueuedConnection);
        });
    }

    void WriteDone(bool bOk, const QString& strError)
    {
        Join();
        if (m_bRemoveWhenDone) {
            m_bRemoveWhenDone = false;
            RemoveCopy();
        }
        m_keeper.SetProblem(bOk ? QString() : strError);
        // A failed write is not repeated at once: the next change tries again.
        if (m_bDirty && bOk)
            StartWrite();
        else
            m_bDirty = false;
        emit m_keeper.WriteEnded();
    }

    CRecoveryKeeper& m_keeper;
    CVantorelDoc* m_pDoc;
    QString m_strName;
    // The state written last or being written, and the base of the next one.
    std::unique_ptr<CBankSnapshot> m_pLast;
    std::thread m_thread;
    bool m_bDirty = false;
    bool m_bRemoveWhenDone = false;
};

CRecoveryKeeper::CRecoveryKeeper(CRecoveryFolder& folder, QObject* pParent) : QObject(pParent), m_folder(folder)
{
}

CRecoveryKeeper::~CRecoveryKeeper()
{
    m_trackers.clear();
}

void CRecoveryKeeper::Watch(CVantorelDoc* pDoc, const QString& strEntryName)
{
    if (m_trackers.find(pDoc) == m_trackers.end())
        m_trackers[pDoc] = std::make_unique<CTracker>(*this, pDoc, strEntryName);
}

void CRecoveryKeeper::Unwatch(CVantorelDoc* pDoc, bool bRemoveCopy)
{
    auto it = m_trackers.find(pDoc);
    if (it == m_trackers.end())
        return;
    it->second->Join();
    if (bRemoveCopy)
        it->second->RemoveCopy();
    m_trackers.erase(it);
}

void CRecoveryKeeper::DocumentSaved(CVantorelDoc* pDoc)
{
    auto it = m_trackers.find(pDoc);
    if (it != m_trackers.end())
        it->second->Saved();
}

void CRecoveryKeeper::WaitForWrites()
{
    auto busy = [this] {
        for (const auto& [pDoc, pTracker] : m_trackers) {
            if (pTracker->IsBusy())
                return true;
        }
        return false;
    };
    while (busy()) {
        QCoreApplication::processEvents();
        if (busy())
            QThread::msleep(1);
    }
}

QString CRecoveryKeeper::EntryNameOf(const CVantorelDoc* pDoc) const
{
    auto it = m_trackers.find(pDoc);
    return it == m_trackers.end() ? QString() : it->second->GetName();
}

void CRecoveryKeeper::SetProblem(const QString& strProblem)
{
    if (strProblem == m_strProblem)
        return;
    m_strProblem = strProblem;
    emit ProblemChanged(m_strProblem);
}
