#pragma once

#include <cstddef>

// Memory for large stores of the outline (item blocks, text slabs) taken
// straight from the system in whole pages. A store that fills memory as it
// reads a large file pays a page fault at every 4 KB it first touches, which
// on a virtual machine costs as much as the filling itself; with
// PageSize::Huge the system is asked to back the pages with 2 MB ones, which
// fault once each. Those pay only where they are filled, so callers ask for
// them once a store has grown large, not for a store that may stay small.
namespace LargePages {

constexpr size_t kHugeBytes = size_t{2} << 20;

enum class PageSize { Normal, Huge };

// nBytes (a multiple of 4 KB) at an address aligned to nAlign (a power of
// two, at least 4 KB), zero-filled as the system gives it. Throws
// std::bad_alloc when the system has none.
void* Map(size_t nBytes, size_t nAlign, PageSize size);
void Unmap(void* p, size_t nBytes) noexcept;
// Gives the pages of [p, p + nBytes) back (p and nBytes multiples of 4 KB);
// they read as zeros when touched again.
void Release(void* p, size_t nBytes) noexcept;

} // namespace LargePages
