/*
 * Ties the recovery folder, the keeper of the copies and the document manager together for one run
 * of the program. The session opens the folder, hands its keeper to the document manager and takes
 * it back at the end. OfferRecovery claims the entries left by earlier runs, gets a choice from
 * the dialog or from the caller's function, then opens, discards or leaves them and releases the
 * claims. At quitting, the session's own files go only when no document is still open.
 */
#include "app/Recovery.h"

#include "app/DocManager.h"
#include "app/MainFrame.h"
#include "app/UserPrompts.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "storage/RecoveryKeeper.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---- CRecoveryDialog -------------------------------------------------------------

CRecoveryDialog::CRecoveryDialog(const std::vector<CRecoveryEntry>& entries, QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("ドキュメントの復元"));
    setObjectName(QStringLiteral("RecoveryDialog"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(
        QStringLiteral("前回、保存されずに終了したドキュメントがあります。復元しますか？"), this));

    auto* pList = new QTreeWidget(this);
    pList->setObjectName(QStringLiteral("RecoveryList"));
    pList->setRootIsDecorated(false);
    pList->setFocusPolicy(Qt::NoFocus); // Return goes to the default button
    pList->setHeaderLabels({QStringLiteral("ドキュメント"), QStringLiteral("元のファイル"),
                            QStringLiteral("最後の変更"), QStringLiteral("項目数")});
    for (const CRecoveryEntry& entry : entries) {
        const CRecoveryInfo& info = entry.info;
        auto* pItem = new QTreeWidgetItem(pList);
        pItem->setText(0, info.strTitle);
        pItem->setText(1, info.strOriginalPath.isEmpty() ? QStringLiteral("(未保存)") : info.strOriginalPath);
        pItem->setText(2, info.lastChange.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // Without recorded info the number of items is unknown, and a 0 would read as an empty
        // document.
        pItem->setText(3, entry.bHasInfo ? QString::number(info.nItems) : QStringLiteral("?"));
        // The row shows the original file; the tooltip tells where the copy itself lies.
        pItem->setToolTip(0, entry.strDocumentPath);
    }
    pList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pLayout->addWidget(pList);

    auto* pButtons = new QDialogButtonBox(this);
    QPushButton* pRecover = pButtons->addButton(QStringLiteral("復元"), QDialogButtonBox::AcceptRole);
    // QDialogButtonBox emits neither accepted nor rejected for a destructive button, so the
    // buttons are connected through their own clicked signals.
    QPushButton* pDiscard = pButtons->addButton(QStringLiteral("破棄"), QDialogButtonBox::DestructiveRole);
    QPushButton* pLater = pButtons->addButton(QStringLiteral("後で"), QDialogButtonBox::RejectRole);
    pRecover->setObjectName(QStringLiteral("Recover"));
    pDiscard->setObjectName(QStringLiteral("Discard"));
    pLater->setObjectName(QStringLiteral("Later"));
    pRecover->setDefault(true);
    pRecover->setFocus();
    connect(pRecover, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Recover;
        accept();
    });
    // Discard closes with accept() just as Recover does, so the result of exec() cannot tell them
    // apart; callers must read GetChoice.
    connect(pDiscard, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Discard;
        accept();
    });
    // Rejecting leaves m_choice at its initial Later, so this button, Escape and closing the
    // window all end in the choice that touches no copy.
    connect(pLater, &QPushButton::clicked, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    resize(640, 280);
}

// ---- CRecoverySession ------------------------------------------------------------

CRecoverySession::CRecoverySession(CMainFrame& frame, const QString& strDir)
    : m_frame(frame), m_folder(strDir), m_pKeeper(std::make_unique<CRecoveryKeeper>(m_folder))
{
    // The status bar is the label's parent and deletes it; the session holds a plain pointer.
    m_pProblem = new QLabel(m_frame.statusBar());
    m_pProblem->setObjectName(QStringLiteral("RecoveryProblem"));
    m_pProblem->hide();
    // Permanent: the message pane always shows a message (the idle text or a
    // menu's prompt), and a message hides the bar's normal widgets.
    m_frame.statusBar()->insertPermanentWidget(0, m_pProblem);
    connect(m_pKeeper.get(), &CRecoveryKeeper::ProblemChanged, this, &CRecoverySession::ShowProblem);
    // Our lock first, so that no program starting now takes our copies.
    QString strError;
    // A failure here is shown but does not stop the session: the keeper is still handed to the
    // document manager below.
    if (!m_folder.Open(strError))
        ShowProblem(QStringLiteral("%1: %2").arg(m_folder.GetDir(), strError));
    m_frame.GetDocManager().SetRecoveryKeeper(m_pKeeper.get());
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // Quitting with documents still open is no clean exit: their copies stay.
        if (m_frame.GetDocManager().GetDocuments().empty())
            CleanExit();
    });
}

CRecoverySession::~CRecoverySession()
{
    // The keeper dies with this session, so the document manager must let go of its pointer first.
    // The frame therefore has to outlive the session.
    m_frame.GetDocManager().SetRecoveryKeeper(nullptr);
}

// Serves both a failed Open and the keeper's ProblemChanged signal. An empty text means the
// problem is over and hides the note.
void CRecoverySession::ShowProblem(const QString& strProblem)
{
    m_pProblem->setText(strProblem.isEmpty() ? QString()
                                             : QStringLiteral("ドキュメントの復元は停止中: %1").arg(strProblem));
    m_pProblem->setToolTip(m_pProblem->text());
    m_pProblem->setVisible(!strProblem.isEmpty());
}

void CRecoverySession::CleanExit()
{
    // The order matters: a write still under way could put a copy back after the removal, and a
    // keeper still attached could be asked for a new one.
    m_pKeeper->WaitForWrites();
    m_frame.GetDocManager().SetRecoveryKeeper(nullptr);
    m_folder.RemoveOwnFiles();
}

int CRecoverySession::OfferRecovery(const Ask& ask)
{
    const std::vector<CRecoveryEntry> entries = m_folder.ClaimStaleEntries();
    if (entries.empty()) {
        m_folder.ReleaseClaims(); // and the locks of programs that left no copies
        return 0;
    }
    CRecoveryDialog::Choice choice;
    if (ask) {
        // A caller's function takes the place of the modal dialog, so the offer can run without a
        // user.
        choice = ask(entries);
    } else {
        CRecoveryDialog dialog(entries, &m_frame);
        dialog.exec();
        choice = dialog.GetChoice();
    }
    int nOpened = 0;
    QStringList failed;
    switch (choice) {
    case CRecoveryDialog::Choice::Later:
        break;
    case CRecoveryDialog::Choice::Discard:
        for (const CRecoveryEntry& entry : entries)
            m_folder.DiscardEntry(entry);
        break;
    case CRecoveryDialog::Choice::Recover: {
        // The untouched new document of a start without a file gives way.
        CDocManager& docs = m_frame.GetDocManager();
        const std::vector<CVantorelDoc*> open = docs.GetDocuments();
        // Only a single document with no path, no changes and nothing to undo counts as untouched.
        // A document that was edited and then undone back to its start may still be one the user
        // cares about, so any undo step keeps it open.
        if (open.size() == 1 && open[0]->GetPathName().isEmpty() && !open[0]->IsModified() && !open[0]->CanUndo())
            docs.OnFileClose(open[0]);
        for (const CRecoveryEntry& entry : entries) {
            auto pDoc = std::make_unique<CVantorelDoc>();
            QString strError;
            // An unreadable copy is neither adopted nor discarded, and the loop goes on with the
            // others. The failures are gathered for one message at the end.
            if (!ReadDocumentFile(*pDoc, entry.strDocumentPath, strError)) {
                failed << QStringLiteral("%1 (%2)").arg(entry.strDocumentPath, strError);
                continue;
            }
            // Under our lock before anything else can happen to it; where
            // that fails, the copy stays for the next start and ours is
            // written at once.
            QString strName;
            if (!m_folder.AdoptEntry(entry, strName))
                strName.clear();
            // The document carries the path of the file it came from, not that of the copy. A copy
            // of "/home/u/plan.vtl" is titled "plan.vtl"; one that was never saved keeps its
            // recorded title.
            pDoc->SetPathName(entry.info.strOriginalPath);
            pDoc->SetTitle(entry.info.strOriginalPath.isEmpty() ? entry.info.strTitle
                                                                : QFileInfo(entry.info.strOriginalPath).fileName());
            if (docs.OpenRecovered(std::move(pDoc), strName))
                ++nOpened;
        }
        break;
    }
    }
    // Released only after the last entry has been dealt with, so that no other program takes a
    // copy halfway through, and before the error box, which waits for the user.
    m_folder.ReleaseClaims();
    if (!failed.isEmpty())
        m_frame.GetPrompts().ShowError(
            QStringLiteral("次の復元ファイルは読めませんでした。ファイルは残してあります。\n%1").arg(failed.join(u'\n')));
    return nOpened;
}
