/*
 * Hands out page-aligned memory through mmap and recycles it in one list that the whole process
 * shares under a mutex. Map searches that list before it makes a new mapping, and Unmap puts a
 * mapping there until the byte budget is full, then returns it to the system. MapZeros bypasses
 * the list because a recycled mapping still holds its old bytes.
 */
#include "model/LargePages.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace LargePages {

namespace {

struct CKept
{
    void* p;
    size_t nBytes;
};

// The mappings Unmap kept, newest last.
struct CKeptMappings
{
    std::mutex mutex;
    std::vector<CKept> kept;
    size_t nBytes = 0;
};

CKeptMappings& Kept()
{
    static CKeptMappings* s_pKept = new CKeptMappings; // never destroyed: Unmap may run at exit
    return *s_pKept;
}

void* TakeKept(size_t nBytes, size_t nAlign)
{
    CKeptMappings& kept = Kept();
    std::lock_guard lock(kept.mutex);
    for (size_t i = kept.kept.size(); i-- > 0;) {
        const CKept entry = kept.kept[i];
        // The size must match exactly, since no remainder is tracked; a mapping made for 4 KB
        // alignment may miss a 2 MB boundary.
        if (entry.nBytes == nBytes && (reinterpret_cast<uintptr_t>(entry.p) & (nAlign - 1)) == 0) {
            kept.kept.erase(kept.kept.begin() + static_cast<ptrdiff_t>(i));
            kept.nBytes -= nBytes;
            return entry.p;
        }
    }
    return nullptr;
}

bool Keep(void* p, size_t nBytes) noexcept
{
    CKeptMappings& kept = Kept();
    std::lock_guard lock(kept.mutex);
    // With 31 MB kept, a 2 MB mapping is refused and Unmap frees it.
    if (kept.nBytes + nBytes > kKeptBytes)
        return false;
    try {
        kept.kept.push_back({p, nBytes});
    } catch (...) {
        return false;
    }
    // Counted only once the entry is stored, so a failed push_back leaves the total right.
    kept.nBytes += nBytes;
    return true;
}

} // namespace

void* MapZeros(size_t nBytes, size_t nAlign)
{
    // Mapped with room to spare, then trimmed to the aligned part: the system
    // aligns mappings to 4 KB only.
    const size_t nSpan = nBytes + (nAlign > 4096 ? nAlign : 0);
    void* p = ::mmap(nullptr, nSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t nStart = reinterpret_cast<uintptr_t>(p);
    // Rounds up: 2 MB aligned to 2 MB maps 4 MB; starting at 3 MB, it keeps 4 to 6 and unmaps both
    // ends.
    const uintptr_t nAligned = (nStart + nAlign - 1) & ~(uintptr_t{nAlign} - 1);
    if (nAligned > nStart)
        ::munmap(p, nAligned - nStart);
    if (nStart + nSpan > nAligned + nBytes)
        ::munmap(reinterpret_cast<void*>(nAligned + nBytes), nStart + nSpan - nAligned - nBytes);
    return reinterpret_cast<void*>(nAligned);
}

void* Map(size_t nBytes, size_t nAlign, PageSize size)
{
    void* p = TakeKept(nBytes, nAlign);
    if (!p)
        p = MapZeros(nBytes, nAlign);
    // Only advice: where the system keeps no huge pages, small ones serve.
    if (size == PageSize::Huge)
        ::madvise(p, nBytes, MADV_HUGEPAGE);
    return p;
}

void Unmap(void* p, size_t nBytes) noexcept
{
    if (p && !Keep(p, nBytes))
        ::munmap(p, nBytes);
}

void Release(void* p, size_t nBytes) noexcept
{
    // The address range stays mapped.
    if (p && nBytes > 0)
        ::madvise(p, nBytes, MADV_DONTNEED);
}

} // namespace LargePages
