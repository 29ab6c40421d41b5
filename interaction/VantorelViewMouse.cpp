#include "interaction/VantorelView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimerEvent>

// The left button and the drag timer. The window follows no pointer moves:
// while the button is held, the timer polls the pointer and the button.

void CVantorelView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton) {
        const QPoint point = pEvent->position().toPoint();
        OnLButtonUp({point.x(), point.y()});
        pEvent->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(pEvent);
}

void CVantorelView::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_timerDrag.timerId()) {
        OnTimer();
        return;
    }
    if (pEvent->timerId() == m_timerTidy.timerId()) {
        TidyItemStorage();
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
