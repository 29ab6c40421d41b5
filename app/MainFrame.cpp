#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/DocManager.h"
#include "app/ExportImport.h"
#include "app/LockKeys.h"
#include "app/Printing.h"
#include "app/StringTable.h"
#include "app/UserPrompts.h"
#include "app/VectorIcon.h"
#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

CMainFrame::CMainFrame(QWidget* pParent)
    : QMainWindow(pParent), m_pPrompts(std::make_unique<CDialogPrompts>(this)), m_pMdiArea(new QMdiArea(this)),
      m_pPrint(std::make_unique<CPrintService>())
{
    setWindowTitle(StringTable::Load(IDR_MAINFRAME));
    setWindowIcon(ProgramIcon());
    setCentralWidget(m_pMdiArea);
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pDocManager = std::make_unique<CDocManager>(m_pMdiArea, m_pPrompts.get(), &m_recentFiles);
    setAcceptDrops(true);
    resize(800, 600);

    m_pUpdateTimer = new QTimer(this);
    m_pUpdateTimer->setSingleShot(true);
    m_pUpdateTimer->setInterval(0);
    connect(m_pUpdateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::UpdateCommandUI);
    connect(m_pDocManager.get(), &CDocManager::DocumentsChanged, this, &CMainFrame::ScheduleUpdate);
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    // The frames report to the document manager as they go; they must go
    // while it still exists.
    m_pDocManager->CloseAllDocuments();
}

void CMainFrame::SetPrompts(std::unique_ptr<IUserPrompts> pPrompts)
{
    m_pPrompts = std::move(pPrompts);
    m_pDocManager = std::make_unique<CDocManager>(m_pMdiArea, m_pPrompts.get(), &m_recentFiles);
    connect(m_pDocManager.get(), &CDocManager::DocumentsChanged, this, &CMainFrame::ScheduleUpdate);
}

bool CMainFrame::OnCreate()
{
    CreateActions();
    if (!CreateToolBar() || !CreateStatusBar())
        return false;
    BuildMenus();
    qApp->installEventFilter(this);
    UpdateCommandUI();
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    QStatusBar* pBar = statusBar();
    pBar->setObjectName(QStringLiteral("StatusBar"));
    const int ids[3] = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    for (int i = 0; i < 3; ++i) {
        m_pIndicators[i] = new QLabel(StringTable::Load(ids[i]), pBar);
        m_pIndicators[i]->setObjectName(StringTable::Load(ids[i]));
        m_pIndicators[i]->setFrameShape(QFrame::Panel);
        m_pIndicators[i]->setFrameShadow(QFrame::Sunken);
        m_pIndicators[i]->setAlignment(Qt::AlignCenter);
        m_pIndicators[i]->setMinimumWidth(m_pIndicators[i]->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        pBar->addPermanentWidget(m_pIndicators[i]);
    }
    // The message pane shows the idle text whenever no prompt is shown.
    const QString idle = StringTable::Load(AFX_IDS_IDLEMESSAGE);
    connect(pBar, &QStatusBar::messageChanged, pBar, [pBar, idle](const QString& text) {
        if (text.isEmpty())
            pBar->showMessage(idle);
    });
    pBar->showMessage(idle);
    UpdateIndicators();
    // Told by the keyboard rather than polled, so an idle program sleeps.
    m_pLockKeyWatcher = std::make_unique<CLockKeyWatcher>([this] { UpdateIndicators(); });
    return true;
}

void CMainFrame::UpdateIndicators()
{
    const CLockKeys keys = ReadLockKeys();
    const bool on[3] = {keys.bCaps, keys.bNum, keys.bScroll};
    for (int i = 0; i < 3; ++i) {
        // Like an indicator of a lock that is off, the text is greyed.
        m_pIndicators[i]->setEnabled(on[i]);
    }
}

CChildFrame* CMainFrame::GetActiveFrame() const
{
    return qobject_cast<CChildFrame*>(m_pMdiArea->currentSubWindow());
}

CVantorelView* CMainFrame::GetActiveView() const
{
    CChildFrame* pFrame = GetActiveFrame();
    return pFrame ? pFrame->GetView() : nullptr;
}

CVantorelDoc* CMainFrame::GetActiveDocument() const
{
    CChildFrame* pFrame = GetActiveFrame();
    return pFrame && pFrame->GetView() ? pFrame->GetDocument() : nullptr;
}

QAction* CMainFrame::GetAction(int nId) const
{
    auto it = m_actions.find(nId);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::ScheduleUpdate()
{
    m_pUpdateTimer->start();
}

void CMainFrame::UpdateTitle()
{
    // "Vantorel - <document window>" while a document window is active.
    QString title = StringTable::Load(IDR_MAINFRAME);
    if (CChildFrame* pFrame = GetActiveFrame(); pFrame && pFrame->GetView())
        title += QStringLiteral(" - ") + pFrame->windowTitle();
    m_strCaption = title;
    setWindowTitle(title);
}

void CMainFrame::changeEvent(QEvent* pEvent)
{
    // A maximised document window writes "<caption> - [<its title>]" into
    // ours, and again whenever ours changes; the caption is only ever ours.
    if (pEvent->type() == QEvent::WindowTitleChange && !m_strCaption.isEmpty() && windowTitle() != m_strCaption)
        setWindowTitle(m_strCaption);
    QMainWindow::changeEvent(pEvent);
}

void CMainFrame::UpdateCommandUI()
{
    CVantorelView* pView = GetActiveView();
    const bool bDoc = pView != nullptr;
    ShowMenus(bDoc);
    UpdateTitle();
    for (int id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_EDIT_CUT,
                   ID_EDIT_COPY, ID_HOME_PAGE, ID_WINDOW_NEW, ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE,
                   ID_WINDOW_TILE_HORZ, ID_NEXT_PANE, ID_PREV_PANE})
        GetAction(id)->setEnabled(bDoc);
    // Paste as text is enabled without asking the clipboard, which may take
    // another program's time; with nothing to read it does nothing.
    GetAction(ID_FILE_EXPORT)->setEnabled(bDoc);
    GetAction(ID_EDIT_PASTE_TEXT)->setEnabled(bDoc);
    GetAction(ID_EDIT_UNDO)->setEnabled(bDoc && pView->OnUpdateEditUndo());
    GetAction(ID_EDIT_REDO)->setEnabled(bDoc && pView->OnUpdateEditRedo());
    UpdateOutlineMenu(pView);
    GetAction(ID_EDIT_PASTE)->setEnabled(bDoc && pView->OnUpdateEditPaste());
    GetAction(ID_VIEW_TOOLBAR)->setChecked(m_pToolBar->isVisibleTo(this));
    GetAction(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisibleTo(this));
    UpdateRecentFileMenu();
}

int CMainFrame::CommandOfKey(QKeyCombination key) const
{
    // Only the modifiers that take part; a key from the keypad counts as the
    // same key.
    const Qt::KeyboardModifiers mods = key.keyboardModifiers()
                                       & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeyCombination exact(mods, key.key());
    for (const auto& [combination, id] : m_accelerators) {
        if (combination == exact)
            return id;
    }
    return 0;
}

bool CMainFrame::RunCommand(int nId)
{
    UpdateCommandUI();
    QAction* pAction = GetAction(nId);
    if (!pAction || !pAction->isEnabled())
        return false;
    pAction->trigger();
    return true;
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        // The accelerators belong to the main window: not to dialogs, and not
        // while a popup menu has the keys.
        if (pWidget && pWidget->window() == this && !QApplication::activeModalWidget()
            && !QApplication::activePopupWidget()) {
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            if (const int id = CommandOfKey(pKey->keyCombination())) {
                if (type == QEvent::ShortcutOverride) {
                    // Keeps the focused widget's own shortcuts out of it.
                    pEvent->accept();
                    return true;
                }
                // A disabled command swallows its key, as a menu would.
                RunCommand(id);
                ScheduleUpdate();
                return true;
            }
        }
    }
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonRelease)
        ScheduleUpdate();
    // The lock keys may have changed while another program had the keyboard.
    if (type == QEvent::ApplicationActivate && pWatched == qApp)
        UpdateIndicators();
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    if (!m_pDocManager->SaveAllModified()) {
        pEvent->ignore();
        return;
    }
    m_pDocManager->CloseAllDocuments();
    pEvent->accept();
}

bool CMainFrame::event(QEvent* pEvent)
{
    // QMainWindow keeps drops for its own docking; files are ours.
    switch (pEvent->type()) {
    case QEvent::DragEnter:
        dragEnterEvent(static_cast<QDragEnterEvent*>(pEvent));
        if (pEvent->isAccepted())
            return true;
        break;
    case QEvent::DragMove:
        if (static_cast<QDragMoveEvent*>(pEvent)->mimeData()->hasUrls()) {
            static_cast<QDragMoveEvent*>(pEvent)->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::Drop:
        if (static_cast<QDropEvent*>(pEvent)->mimeData()->hasUrls()) {
            dropEvent(static_cast<QDropEvent*>(pEvent));
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(pEvent);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (pEvent->mimeData()->hasUrls())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    pEvent->acceptProposedAction();
    activateWindow();
    OpenDroppedFiles(urls);
}

void CMainFrame::OpenDroppedFiles(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        if (CExchangeCommands::IsImportFileName(url.toLocalFile()))
            GetExchange().ImportFile(url.toLocalFile());
        else
            m_pDocManager->OpenDocumentFile(url.toLocalFile());
    }
}
