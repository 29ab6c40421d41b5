/*
 * Turns a key as Qt reports it into the code the key maps are looked up by: letters are computed,
 * the others come from a fixed table.
 */
#include "interaction/VirtualKeys.h"

unsigned VirtualKeyFromQt(int nQtKey, Qt::KeyboardModifiers modifiers)
{
    const bool bKeypad = modifiers.testFlag(Qt::KeypadModifier);
    // The offset from Key_A carries over: Key_C lies 2 past Key_A and gives 'A' + 2, which is 'C'.
    if (nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z)
        return static_cast<unsigned>('A' + (nQtKey - Qt::Key_A));
    switch (nQtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F2: return VK_F2;
    case Qt::Key_F3: return VK_F3;
    case Qt::Key_Asterisk: return bKeypad ? unsigned(VK_MULTIPLY) : 0u;
    case Qt::Key_Plus: return bKeypad ? unsigned(VK_ADD) : 0u;
    case Qt::Key_Minus: return bKeypad ? unsigned(VK_SUBTRACT) : 0u;
    default: return 0;
    }
}
