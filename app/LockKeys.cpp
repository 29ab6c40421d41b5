#include "app/LockKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#if defined(VANTOREL_HAVE_X11)
#include <X11/XKBlib.h>

#include <cstdint>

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
    // True means only look the name up: an indicator name unknown to the server gives None and
    // reads as off.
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

CLockKeyWatcher::CLockKeyWatcher(std::function<void()> changed) : m_changed(std::move(changed))
{
    Display* pDisplay = X11Display();
    int nOpcode = 0;
    int nEventBase = 0;
    int nErrorBase = 0;
    int nMajor = XkbMajorVersion;
    int nMinor = XkbMinorVersion;
    // Any early return leaves the event base at -1, so IsWatching() is false and the destructor
    // has no filter to remove.
    if (!pDisplay || !XkbQueryExtension(pDisplay, &nOpcode, &nEventBase, &nErrorBase, &nMajor, &nMinor))
        return;
    // Only this event's bit is affected: the toolkit's own selection on the
    // same connection stays as it is.
    if (!XkbSelectEvents(pDisplay, XkbUseCoreKbd, XkbIndicatorStateNotifyMask, XkbIndicatorStateNotifyMask))
        return;
    // Xlib buffers requests; without the flush the selection could wait there unsent.
    XFlush(pDisplay);
    m_nXkbEventBase = nEventBase;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CLockKeyWatcher::~CLockKeyWatcher()
{
    // The application object may already be gone at shutdown.
    if (IsWatching() && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CLockKeyWatcher::nativeEventFilter(const QByteArray& eventType, void* pMessage, qintptr*)
{
    // An XCB event: the type in the first byte (the top bit marks events
    // sent by another client), an extension's own event kind in the second.
    if (eventType != "xcb_generic_event_t" || !pMessage)
        return false;
    const auto* pBytes = static_cast<const std::uint8_t*>(pMessage);
    // With an event base of 85, a first byte of 213 (85 + 128) still matches after masking.
    if ((pBytes[0] & 0x7f) == m_nXkbEventBase && pBytes[1] == XkbIndicatorStateNotify)
        m_changed();
    // Never consumes the event, so the toolkit sees it too.
    return false;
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

CLockKeyWatcher::CLockKeyWatcher(std::function<void()> changed) : m_changed(std::move(changed)) {}

CLockKeyWatcher::~CLockKeyWatcher() = default;

bool CLockKeyWatcher::nativeEventFilter(const QByteArray&, void*, qintptr*)
{
    return false;
}

#endif
