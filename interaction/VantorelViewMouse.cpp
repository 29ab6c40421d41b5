#include "interaction/VantorelView.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimerEvent>

// The left button and the drag timer. The window follows no pointer moves:
// while the button is held, the timer polls the pointer and the button.

void CVantorelView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton) {
        // Qt hands the release to the view that had the press, wherever the
        // pointer went. The view holds no grab of its own: a button let go
        // away from its surface drops nothing, just as the timer would find.
        if (!ShowsSurfaceAt(pEvent->globalPosition().toPoint())) {
            EndDragWithoutDrop();
        } else {
            const QPoint point = pEvent->position().toPoint();
            OnLButtonUp({point.x(), point.y()});
        }
        pEvent->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(pEvent);
}

bool CVantorelView::ShowsSurfaceAt(const QPoint& ptGlobal) const
{
    return QApplication::widgetAt(ptGlobal) == viewport();
}

bool CVantorelView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Qt moves the focus to the view before the press reaches it; only the
    // press to the window, ahead of that, still meets the layout as shown.
    const QEvent::Type type = pEvent->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && pWatched->isWindowType()
        && IsEditorOpen() && static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
        return FilterPressWhileEditing(static_cast<QMouseEvent*>(pEvent));
    return QAbstractScrollArea::eventFilter(pWatched, pEvent);
}

bool CVantorelView::FilterPressWhileEditing(QMouseEvent* pEvent)
{
    const QPoint ptGlobal = pEvent->globalPosition().toPoint();
    if (QApplication::activePopupWidget() || !ShowsSurfaceAt(ptGlobal))
        return false;
    const QPoint point = viewport()->mapFromGlobal(ptGlobal);
    const CPressHit hit = HitTestPress({point.x(), point.y()});
    if (hit.nItem == kNoNode) {
        // A click on empty space leaves the edit open, so the view must not
        // take the focus: the press is handled here and goes no further.
        if (pEvent->type() == QEvent::MouseButtonPress)
            OnLButtonDownHit(hit);
        return true;
    }
    m_pendingPress = hit;
    m_nPendingPressTime = pEvent->timestamp();
    return false;
}

void CVantorelView::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_timerDrag.timerId()) {
        OnTimer();
        return;
    }
    QAbstractScrollArea::timerEvent(pEvent);
}

void CVantorelView::StartDragTimer()
{
    m_timerDrag.start(100, this);
}

void CVantorelView::StopDragTimer()
{
    m_timerDrag.stop();
}

CPoint CVantorelView::GetCursorClientPos() const
{
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    return {point.x(), point.y()};
}

bool CVantorelView::IsLeftButtonDown() const
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

void CVantorelView::ShowWidthCursor()
{
    viewport()->setCursor(Qt::SizeHorCursor);
}

void CVantorelView::ShowArrowCursor()
{
    viewport()->unsetCursor();
}
