#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

// The state of the lock keys for the status bar's indicators. Only an X11
// display can tell it; elsewhere every lock reads as off.
struct CLockKeys
{
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;
};

bool CanReadLockKeys();
CLockKeys ReadLockKeys();

// Calls back when the keyboard's lock indicators changed, whichever program
// had the keyboard, so that nobody needs to poll them. Asks the X server to
// report the changes; without an X11 display it never calls.
class CLockKeyWatcher : public QAbstractNativeEventFilter
{
public:
    explicit CLockKeyWatcher(std::function<void()> changed);
    ~CLockKeyWatcher() override;
    CLockKeyWatcher(const CLockKeyWatcher&) = delete;
    CLockKeyWatcher& operator=(const CLockKeyWatcher&) = delete;

    // False when the display cannot report them.
    bool IsWatching() const { return m_nXkbEventBase >= 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* pMessage, qintptr* pResult) override;

private:
    std::function<void()> m_changed;
    int m_nXkbEventBase = -1;
};
