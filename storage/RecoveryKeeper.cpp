/*
 * Turns finished commands on watched documents into background writes of their recovery copies. A
 * CTracker observes one document, takes a snapshot on the UI thread and posts a job to the
 * CWriter; the job ends by queueing WriteDone back to the tracker, which starts another write if
 * changes came in the meantime. The tracker's flags are touched on the UI thread alone, while the
 * worker gets copied values and a pointer to the snapshot in m_pLast. That snapshot must not be
 * replaced or destroyed before the write has ended, which is why the tracker joins first.
 */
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

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

// The one thread that writes the copies, started once: a thread started a
// write would cost the UI thread its start, and on a busy machine the rest
// of its time slice.
class CRecoveryKeeper::CWriter
{
public:
    CWriter() : m_thread([this] { Run(); }) {}
    ~CWriter()
    {
        {
            // Set under the mutex, so the worker cannot check the condition, miss the change and
            // then sleep through the notification.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // The future serves as the sign of a write in flight. Coming from a packaged_task, it does not
    // block when destroyed, so a caller that needs the job finished has to wait explicitly.
    std::future<void> Post(std::function<void()> job)
    {
        std::packaged_task<void()> task(std::move(job));
        std::future<void> done = task.get_future();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(task));
        }
        m_wake.notify_one();
        return done;
    }

private:
    void Run()
    {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
                // Tests the queue and not the stop flag, so jobs posted before the destructor are
                // still run before the thread ends.
                if (m_jobs.empty())
                    return;
                task = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Run outside the lock, so Post on the UI thread never waits for a disk write. With a
            // single thread, jobs run in the order they were posted.
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_jobs;
    bool m_bStop = false;
    // Declared last because members are built in this order: Run uses the mutex, the queue and the
    // flag as soon as the thread starts.
    std::thread m_thread;
};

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
        // No more notifications first, so no new write can start; then the wait, because the
        // worker may still be reading m_pLast, which is destroyed right after this.
        m_pDoc->RemoveObserver(this);
        Join();
    }

    void DocumentModifiedFlagWritten() override {}
    void DocumentNeedsRepaint(bool) override {}
    void DocumentItemsMoved() override {}
    void DocumentItemsChanged(const CItemChanges&) override {}
    void DocumentChangeCompleted() override
    {
        m_bDiscarded = false;
        m_bDirty = true;
        if (!InFlight())
            StartWrite();
    }

    void Saved()
    {
        m_bDirty = false;
        if (InFlight())
            m_bRemoveWhenDone = true; // the write in flight holds an older state
        else
            RemoveCopy();
    }
    void RemoveCopy()
    {
        // The name is empty until the first write, and there is no file to remove before that.
        if (!m_strName.isEmpty())
            m_keeper.m_folder.RemoveEntry(m_strName);
    }
    // Waits for the write in flight; its result still comes as an event.
    void Join()
    {
        if (m_done.valid())
            m_done.wait();
    }
    // Stays true after Join and even after the job has finished, until WriteDone resets the
    // future. Until then a new change only sets m_bDirty.
    bool InFlight() const { return m_done.valid(); }
    bool IsBusy() const { return InFlight() || m_bDirty; }
    void Discarded() { m_bDiscarded = true; }
    bool WasDiscarded() const { return m_bDiscarded; }
    const QString& GetName() const { return m_strName; }

private:
    void StartWrite()
    {
        // A command still runs (a nested event loop): its own end comes here.
        if (m_pDoc->IsCommandRunning()) {
            // m_bDirty stays set meanwhile, so WaitForWrites keeps waiting. It is tested again
            // when the timer fires because a save may have cleared it or another write may have
            // begun. The timer dies with the tracker, its context object.
            QTimer::singleShot(50, this, [this] {
                if (m_bDirty && !InFlight())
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
        // The base is the snapshot written last, else the first one in the undo list, else none.
        const CBankSnapshot* pBase = m_pLast ? m_pLast.get()
            : m_pDoc->m_listUndo.empty()     ? nullptr
                                             : &m_pDoc->m_listUndo.front();
        auto pSnap = std::make_unique<CBankSnapshot>(CBankSnapshot::Take(m_pDoc->m_bank, pBase));
        // Assigned only after Take has returned, since pBase may point to the snapshot replaced
        // here. No write may be in flight at this point; each caller of StartWrite makes sure of
        // that.
        m_pLast = std::move(pSnap);

        CRecoveryInfo info;
        info.strOriginalPath = m_pDoc->GetPathName();
        info.strTitle = m_pDoc->GetTitle();
        info.lastChange = QDateTime::currentDateTimeUtc();
        const CBankSnapshot* pWriting = m_pLast.get();
        // Copied here because the document may change while the worker runs.
        const int nLayout = m_pDoc->m_nLayoutOption;
        const int nNumbering = m_pDoc->m_nNumberingOption;
        const double dBoxWidth = m_pDoc->m_dBoxWidth;
        const QString strDir = m_keeper.m_folder.GetDir();
        const QString strName = m_strName;
        CTracker* pSelf = this;
        // The worker uses pSelf only to address the event, and the destructor's wait keeps the
        // tracker alive that long. The QPointer is looked at later, when the event runs on the
        // tracker's thread.
        QPointer<CTracker> self(this);
        m_done = m_keeper.m_pWriter->Post([=, info = std::move(info)]() mutable {
            QString strWriteError;
            bool bOk = false;
            // An exception that escaped would be stored in the future, which nobody asks for its
            // result. WriteDone would never be queued, and the tracker would count as in flight
            // for good.
            try {
                // Takes the address of info.nItems, so it has to run before WriteEntry puts info
                // into the description.
                const QByteArray bytes = WriteSnapshotBytes(*pWriting, nLayout, nNumbering, dBoxWidth, &info.nItems);
                bOk = CRecoveryFolder::WriteEntry(strDir, strName, bytes, info, strWriteError);
            } catch (const std::exception&) {
                strWriteError = QStringLiteral("Failed to save document.");
            }
            QMetaObject::invokeMethod(
                pSelf, [self, bOk, strWriteError] {
                    if (self)
                        self->WriteDone(bOk, strWriteError);
                },
                Qt::QueuedConnection);
        });
    }

    void WriteDone(bool bOk, const QString& strError)
    {
        // The event can arrive before the job has quite returned on the worker; the wait makes
        // sure it has before the future is dropped and m_pLast may be replaced.
        Join();
        m_done = std::future<void>();
        // With a save and then a new change during one write, both flags are set: the outdated
        // copy is removed here, and the write started below brings back a current one.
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
    std::future<void> m_done; // of the write in flight
    bool m_bDirty = false;
    bool m_bRemoveWhenDone = false;
    bool m_bDiscarded = false;
};

CRecoveryKeeper::CRecoveryKeeper(CRecoveryFolder& folder, QObject* pParent)
    : QObject(pParent), m_folder(folder), m_pWriter(std::make_unique<CWriter>())
{
}

CRecoveryKeeper::~CRecoveryKeeper()
{
    // Done while the keeper's other members still exist, since each tracker waits for a job of the
    // writer. The copies stay on disk.
    m_trackers.clear();
}

void CRecoveryKeeper::Watch(CVantorelDoc* pDoc, const QString& strEntryName)
{
    // Watching a document twice keeps the first tracker and its entry name.
    if (m_trackers.find(pDoc) == m_trackers.end())
        m_trackers[pDoc] = std::make_unique<CTracker>(*this, pDoc, strEntryName);
}

void CRecoveryKeeper::Unwatch(CVantorelDoc* pDoc, bool bRemoveCopy)
{
    auto it = m_trackers.find(pDoc);
    if (it == m_trackers.end())
        return;
    // Must come before the removal, or the worker could write the files again afterwards. The
    // queued WriteDone is dropped when the tracker is erased.
    it->second->Join();
    if (bRemoveCopy || it->second->WasDiscarded())
        it->second->RemoveCopy();
    m_trackers.erase(it);
}

void CRecoveryKeeper::DocumentSaved(CVantorelDoc* pDoc)
{
    auto it = m_trackers.find(pDoc);
    if (it != m_trackers.end())
        it->second->Saved();
}

void CRecoveryKeeper::DocumentDiscarded(CVantorelDoc* pDoc)
{
    auto it = m_trackers.find(pDoc);
    // Only marks the tracker; the files are removed in Unwatch.
    if (it != m_trackers.end())
        it->second->Discarded();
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
    // Events have to be processed because only WriteDone, or the retry timer, can end the busy
    // state. The short sleep keeps the loop from spinning.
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
    // The same failure repeated at each change is thus signalled once, and the first success after
    // it once more with an empty text.
    if (strProblem == m_strProblem)
        return;
    m_strProblem = strProblem;
    emit ProblemChanged(m_strProblem);
}
