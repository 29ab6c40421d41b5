#include "interaction/VantorelView.h"
#include "interaction/VirtualKeys.h"

#include <QKeyEvent>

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
