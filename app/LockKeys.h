#pragma once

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
