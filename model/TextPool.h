#pragma once

#include <cstddef>

// While a pool lives on a thread, the text buffers made on that thread are
// cut from large slabs instead of taking a heap block each: a file of a
// million items reads its two million texts into a few dozen slabs, which
// cost neither a heap block's header and rounding per text nor, once the
// slabs are large, a page fault per 4 KB. A slab goes back to the system
// when the last text cut from it goes.
// NOTE: the buffer of a text dropped while others of its slab live stays
// taken, so what a pool's texts can hold beyond the live ones is at most
// what was read in its scope; the pool is for reading a whole outline, not
// for editing one.
class CTextPool
{
public:
    CTextPool();
    ~CTextPool();
    CTextPool(const CTextPool&) = delete;
    CTextPool& operator=(const CTextPool&) = delete;

    // Room for nBytes (a multiple of 8) from the pool active on this thread,
    // or null when there is none or the text is too long to share a slab.
    static void* Allocate(size_t nBytes);
    // A buffer Allocate gave is no longer used; may run on any thread.
    static void Release(void* p) noexcept;
    // The slabs that still hold texts, in the whole process.
    static size_t LiveSlabs() noexcept;

    // Texts longer than this take a heap block of their own.
    static constexpr size_t kMaxBytes = 4096;

private:
    struct Slab;
    void* CutFromNewSlab(size_t nBytes);

    Slab* m_pSlab = nullptr;
    size_t m_nSlabs = 0; // made by this pool so far
    CTextPool* m_pOuter;
};
