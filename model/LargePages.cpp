#include "model/LargePages.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace LargePages {

void* Map(size_t nBytes, size_t nAlign, PageSize size)
{
    // Mapped with room to spare, then trimmed to the aligned part: the system
    // aligns mappings to 4 KB only.
    const size_t nSpan = nBytes + (nAlign > 4096 ? nAlign : 0);
    void* p = ::mmap(nullptr, nSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t nStart = reinterpret_cast<uintptr_t>(p);
    const uintptr_t nAligned = (nStart + nAlign - 1) & ~(uintptr_t{nAlign} - 1);
    if (nAligned > nStart)
        ::munmap(p, nAligned - nStart);
    if (nStart + nSpan > nAligned + nBytes)
        ::munmap(reinterpret_cast<void*>(nAligned + nBytes), nStart + nSpan - nAligned - nBytes);
    void* pAligned = reinterpret_cast<void*>(nAligned);
    // Only advice: where the system keeps no huge pages, small ones serve.
    if (size == PageSize::Huge)
        ::madvise(pAligned, nBytes, MADV_HUGEPAGE);
    return pAligned;
}

void Unmap(void* p, size_t nBytes) noexcept
{
    if (p)
        ::munmap(p, nBytes);
}

void Release(void* p, size_t nBytes) noexcept
{
    if (p && nBytes > 0)
        ::madvise(p, nBytes, MADV_DONTNEED);
}

} // namespace LargePages
