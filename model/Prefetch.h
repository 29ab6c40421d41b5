#pragma once

// Asks the processor to start loading the cache line at p; never faults, so p
// may be stale or point anywhere.
inline void PrefetchLine(const void* p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}
