#include "interaction/VantorelView.h"

#include "interaction/EntityEdit.h"
#include "interaction/StorageTidy.h"
#include "platform/QtDrawContext.h"

#include "interaction/VirtualKeys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

CVantorelView::CVantorelView(CVantorelDoc* pDoc, QWidget* pParent) : QAbstractScrollArea(pParent), CViewCommands(pDoc)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    qApp->installEventFilter(this);
    if (pDoc)
        m_pTidy = CStorageTidy::For(pDoc);
}

CVantorelView::~CVantorelView()
{
    // Closing the window while editing keeps the text, as any other end does.
    EndEdit();
}

// ---- host ----------------------------------------------------------------------

CPoint CVantorelView::GetScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

CRect CVantorelView::GetClientRect() const
{
    const QSize size = viewport()->size();
    return {0, 0, size.width(), size.height()};
}

void CVantorelView::SetScrollSizes(CSize total)
{
    m_sizeTotal = {std::max(total.cx, 0), std::max(total.cy, 0)};
    UpdateScrollBars();
}

void CVantorelView::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    // The page is what the window shows; a line a tenth of it, so that the
    // arrows move by a visible amount at every zoom step.
    auto apply = [](QScrollBar* pBar, int nTotal, int nClient) {
        pBar->setRange(0, std::max(0, nTotal - nClient));
        pBar->setPageStep(std::max(1, nClient));
        pBar->setSingleStep(std::max(1, nClient / 10));
    };
    apply(horizontalScrollBar(), m_sizeTotal.cx, client.width());
    apply(verticalScrollBar(), m_sizeTotal.cy, client.height());
}

void CVantorelView::ScrollToPosition(CPoint pt)
{
    // The scroll bars keep the value inside their range.
    horizontalScrollBar()->setValue(pt.x);
    verticalScrollBar()->setValue(pt.y);
}

void CVantorelView::InvalidateView(bool)
{
    // The viewport fills its background before every paint, so a repaint
    // always erases.
    viewport()->update();
}

std::unique_ptr<IDrawContext> CVantorelView::CreateMeasuringContext()
{
    return std::make_unique<CQtDrawContext>(viewport());
}

// ---- events --------------------------------------------------------------------

void CVantorelView::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(viewport());
    const CPoint pos = GetScrollPosition();
    const QRect r = pEvent->rect();
    const CRect clip{r.left() + pos.x, r.top() + pos.y, r.left() + r.width() + pos.x, r.top() + r.height() + pos.y};
    CQtDrawContext dc(painter, CQtDrawContext::Surface::Screen, pos, clip);
    OnDraw(dc, (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0);
    if (m_pTidy)
        m_pTidy->Painted(ItemsScattered());
}

void CVantorelView::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    UpdateScrollBars();
    OnSize();
}

void CVantorelView::wheelEvent(QWheelEvent* pEvent)
{
    // The start and end of a touchpad gesture are no turn of the wheel, and a
    // sideways wheel scrolls as usual.
    if (pEvent->phase() == Qt::ScrollBegin || pEvent->phase() == Qt::ScrollEnd
        || (pEvent->angleDelta().y() == 0 && pEvent->angleDelta().x() != 0)) {
        QAbstractScrollArea::wheelEvent(pEvent);
        return;
    }
    OnMouseWheel(pEvent->angleDelta().y());
    pEvent->accept();
}

void CVantorelView::keyPressEvent(QKeyEvent* pEvent)
{
    // A key held with Alt belongs to the menus, never to the key maps. Left
    // and right Ctrl and Shift are alike; every auto-repeated press is a
    // command of its own.
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers();
    if (!modifiers.testFlag(Qt::AltModifier)) {
        const unsigned nChar = VirtualKeyFromQt(pEvent->key(), modifiers);
        if (nChar != 0
            && OnKeyDown(nChar, modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier))) {
            pEvent->accept();
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(pEvent);
}

void CVantorelView::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::MiddleButton) {
        OnMButtonDown();
        pEvent->accept();
        return;
    }
    if (pEvent->button() == Qt::LeftButton) {
        std::optional<CPressHit> pending = std::exchange(m_pendingPress, std::nullopt);
        if (pending && m_nPendingPressTime == pEvent->timestamp())
            OnLButtonDownHit(*pending);
        else
            OnLButtonDown({pEvent->position().toPoint().x(), pEvent->position().toPoint().y()});
        pEvent->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(pEvent);
}

void CVantorelView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // The second press of a middle double click does not zoom again.
    if (pEvent->button() == Qt::MiddleButton) {
        pEvent->accept();
        return;
    }
    if (pEvent->button() == Qt::LeftButton) {
        OnLButtonDblClk({pEvent->position().toPoint().x(), pEvent->position().toPoint().y()});
        pEvent->accept();
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(pEvent);
}

void CVantorelView::scrollContentsBy(int dx, int dy)
{
    // The editor is a child of the window's contents and scrolls with them.
    if (m_pEdit)
        m_pEdit->MoveBy(dx, dy);
    viewport()->update();
}

// ---- printing ------------------------------------------------------------------

bool CVantorelView::PrintOutline(QPrinter& printer)
{
    OnBeginPrinting();
    QPainter painter;
    if (!painter.begin(&printer)) {
        OnEndPrinting();
        return false;
    }
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const CRect rectDraw{0, 0, page.width(), page.height()};
    {
        CQtDrawContext dc(painter, CQtDrawContext::Surface::Printer, {0, 0}, rectDraw);
        OnPrint(dc, rectDraw);
    }
    const bool bOk = painter.end();
    OnEndPrinting();
    return bOk;
}
