#include "model/PagedTable.h"

#include "model/LargePages.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {

constexpr size_t kPage = 4096;

size_t RoundUp(size_t n, size_t nUnit) { return (n + nUnit - 1) / nUnit * nUnit; }

} // namespace

CPagedBytes::~CPagedBytes()
{
    if (m_p)
        ::munmap(m_p, m_nBytes);
}

void CPagedBytes::Grow(size_t nBytes)
{
    if (nBytes <= m_nBytes)
        return;
    // Untouched room costs only addresses, so a table grows by half again
    // and seldom moves; once it is large, in whole huge pages at a huge
    // page's address, which they need.
    size_t nNew = std::max(nBytes, m_nBytes + m_nBytes / 2);
    const bool bLarge = nNew >= LargePages::kHugeBytes;
    nNew = RoundUp(nNew, bLarge ? LargePages::kHugeBytes : kPage);
    auto* p = static_cast<std::byte*>(LargePages::MapZeros(nNew, bLarge ? LargePages::kHugeBytes : kPage));
    if (m_p) {
        // The old pages move to the start of the new mapping as they are,
        // in place of the fresh ones there; untouched ones stay untouched.
        if (::mremap(m_p, m_nBytes, m_nBytes, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
            ::munmap(p, nNew);
            throw std::bad_alloc();
        }
    }
    m_p = p;
    m_nBytes = nNew;
    if (m_nHuge > 0)
        ::madvise(m_p, m_nHuge, MADV_HUGEPAGE);
}

void CPagedBytes::Zero(size_t nFrom, size_t nTo) noexcept
{
    nTo = std::min(nTo, m_nBytes);
    if (nFrom >= nTo)
        return;
    const size_t nPagesFrom = RoundUp(nFrom, kPage);
    const size_t nPagesTo = nTo / kPage * kPage;
    if (nPagesFrom >= nPagesTo) {
        std::memset(m_p + nFrom, 0, nTo - nFrom);
        return;
    }
    std::memset(m_p + nFrom, 0, nPagesFrom - nFrom);
    LargePages::Release(m_p + nPagesFrom, nPagesTo - nPagesFrom);
    std::memset(m_p + nPagesTo, 0, nTo - nPagesTo);
}

void CPagedBytes::ExpectFilled(size_t nBytes) noexcept
{
    const size_t nHuge = std::min(nBytes, m_nBytes) / LargePages::kHugeBytes * LargePages::kHugeBytes;
    if (nHuge <= m_nHuge || reinterpret_cast<uintptr_t>(m_p) % LargePages::kHugeBytes != 0)
        return;
    // Only advice: where the system keeps no huge pages, small ones serve.
    ::madvise(m_p + m_nHuge, nHuge - m_nHuge, MADV_HUGEPAGE);
    m_nHuge = nHuge;
}
