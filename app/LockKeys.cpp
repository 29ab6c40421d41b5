#include "app/LockKeys.h"

#include <QGuiApplication>

#if defined(VANTOREL_HAVE_X11)
#include <X11/XKBlib.h>

namespace {

Display* X11Display()
{
    if (auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return pX11->display();
    return nullptr;
}

bool IndicatorOn(Display* pDisplay, const char* pszName)
{
    Bool bOn = False;
    const Atom atom = XInternAtom(pDisplay, pszName, True);
    if (atom == None || !XkbGetNamedIndicator(pDisplay, atom, nullptr, &bOn, nullptr, nullptr))
        return false;
    return bOn != False;
}

} // namespace

bool CanReadLockKeys()
{
    return X11Display() != nullptr;
}

CLockKeys ReadLockKeys()
{
    CLockKeys keys;
    if (Display* pDisplay = X11Display()) {
        keys.bCaps = IndicatorOn(pDisplay, "Caps Lock");
        keys.bNum = IndicatorOn(pDisplay, "Num Lock");
        keys.bScroll = IndicatorOn(pDisplay, "Scroll Lock");
    }
    return keys;
}

#else

bool CanReadLockKeys()
{
    return false;
}

CLockKeys ReadLockKeys()
{
    return {};
}

#endif
