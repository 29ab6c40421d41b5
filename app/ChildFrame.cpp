#include "app/ChildFrame.h"

#include "app/DocManager.h"
#include "app/VectorIcon.h"
#include "interaction/VantorelView.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CDocManager* pManager, CVantorelDoc* pDoc, QWidget* pParent)
    : QMdiSubWindow(pParent), m_pManager(pManager), m_pDoc(pDoc), m_pView(new CVantorelView(pDoc))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(DocumentIcon());
    setWidget(m_pView);
    setFocusProxy(m_pView);
}

CChildFrame::~CChildFrame()
{
    // NOTE: the view observes the document, so it goes before the manager
    // may destroy the document with its last frame.
    delete m_pView;
    m_pView = nullptr;
    m_pManager->FrameDestroyed(this);
}

void CChildFrame::closeEvent(QCloseEvent* pEvent)
{
    if (!m_pManager->CanCloseFrame(this)) {
        pEvent->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(pEvent);
    if (pEvent->isAccepted())
        m_pManager->FrameClosed(this);
}
