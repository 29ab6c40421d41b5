#pragma once

#include <Qt>

// The key codes the key maps are indexed by, with the values of the platform
// the bindings were designed on, so that a binding names a physical key.
enum : unsigned {
    VK_RETURN = 0x0D,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
    VK_MULTIPLY = 0x6A, // keypad *
    VK_ADD = 0x6B,      // keypad +
    VK_SUBTRACT = 0x6D, // keypad -
    VK_F2 = 0x71,
    VK_F3 = 0x72,
};

// The code of a key as Qt reports it, or 0 for keys no binding can name
// (modifiers pressed alone, the main keyboard's * + -, and the like).
// Both Enter keys are VK_RETURN; *, + and - count only from the keypad.
unsigned VirtualKeyFromQt(int nQtKey, Qt::KeyboardModifiers modifiers);
