#include "model/TextPool.h"

#include "model/LargePages.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace {

// Every slab starts at a multiple of this, so a buffer finds its slab from
// its own address.
constexpr size_t kSlabAlign = LargePages::kHugeBytes;
// A pool's first slab is small, so that reading a small file takes no more
// than it did; the later ones are huge pages.
constexpr size_t kFirstSlabBytes = size_t{64} << 10;

thread_local CTextPool* t_pActive = nullptr;
std::atomic<size_t> s_nLiveSlabs{0};

} // namespace

struct CTextPool::Slab
{
    // The buffers cut from it still in use, and one more while a pool cuts.
    std::atomic<size_t> nUsers{1};
    size_t nBytes = 0;
    size_t nCut = 0; // offset of the next buffer

    static constexpr size_t kHeader = 64; // keeps the buffers on 8 bytes

    static Slab* Make(size_t nBytes, LargePages::PageSize size)
    {
        static_assert(sizeof(Slab) <= kHeader && kHeader + kMaxBytes <= kFirstSlabBytes);
        Slab* pSlab = new (LargePages::Map(nBytes, kSlabAlign, size)) Slab;
        pSlab->nBytes = nBytes;
        pSlab->nCut = kHeader;
        s_nLiveSlabs.fetch_add(1, std::memory_order_relaxed);
        return pSlab;
    }
    void Drop() noexcept
    {
        if (nUsers.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        const size_t nMapped = nBytes;
        this->~Slab();
        LargePages::Unmap(this, nMapped);
        s_nLiveSlabs.fetch_sub(1, std::memory_order_relaxed);
    }
};

CTextPool::CTextPool() : m_pOuter(t_pActive)
{
    t_pActive = this;
}

CTextPool::~CTextPool()
{
    t_pActive = m_pOuter;
    if (!m_pSlab)
        return;
    // Nothing is cut from the last slab any more: the pages it has left go
    // back, or a huge page would keep up to 2 MB that no text uses.
    const size_t nUsed = (m_pSlab->nCut + 4095) & ~size_t{4095};
    if (nUsed < m_pSlab->nBytes)
        LargePages::Release(reinterpret_cast<char*>(m_pSlab) + nUsed, m_pSlab->nBytes - nUsed);
    m_pSlab->Drop();
}

void* CTextPool::Allocate(size_t nBytes)
{
    CTextPool* pPool = t_pActive;
    if (!pPool || nBytes > kMaxBytes)
        return nullptr;
    Slab* pSlab = pPool->m_pSlab;
    if (!pSlab || pSlab->nBytes - pSlab->nCut < nBytes)
        return pPool->CutFromNewSlab(nBytes);
    void* p = reinterpret_cast<char*>(pSlab) + pSlab->nCut;
    pSlab->nCut += nBytes;
    pSlab->nUsers.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void* CTextPool::CutFromNewSlab(size_t nBytes)
{
    Slab* pSlab = m_nSlabs == 0 ? Slab::Make(kFirstSlabBytes, LargePages::PageSize::Normal)
                                : Slab::Make(kSlabAlign, LargePages::PageSize::Huge);
    ++m_nSlabs;
    if (m_pSlab)
        m_pSlab->Drop();
    m_pSlab = pSlab;
    void* p = reinterpret_cast<char*>(pSlab) + pSlab->nCut;
    pSlab->nCut += nBytes;
    pSlab->nUsers.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void CTextPool::Release(void* p) noexcept
{
    const uintptr_t nSlab = reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kSlabAlign} - 1);
    reinterpret_cast<Slab*>(nSlab)->Drop();
}

size_t CTextPool::LiveSlabs() noexcept
{
    return s_nLiveSlabs.load(std::memory_order_relaxed);
}
