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
// two, at least 4 KB), with whatever bytes it holds. Throws std::bad_alloc
// when the system has none.
void* Map(size_t nBytes, size_t nAlign, PageSize size);
// A new mapping as Map makes it, never a kept one, and with no advice: its
// bytes read as zeros, and those never touched take no memory.
void* MapZeros(size_t nBytes, size_t nAlign);
// Ends a mapping. Up to kKeptBytes of them are kept for the next Map of the
// same size, as the heap keeps the blocks it frees: reading a file again
// after closing one then fills memory already in place instead of taking
// and clearing new pages. Any thread may call it.
void Unmap(void* p, size_t nBytes) noexcept;
constexpr size_t kKeptBytes = size_t{32} << 20;
// Gives the pages of [p, p + nBytes) back (p and nBytes multiples of 4 KB);
// they read as zeros when touched again.
void Release(void* p, size_t nBytes) noexcept;

} // namespace LargePages
