#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

// Memory for a table of a large outline's records, taken straight from the
// system: pages it never touched cost nothing, and they read as zeros. A
// table made or grown for every item of a large outline therefore writes
// nothing until a record is used, which is most of what making it cost: on a
// virtual machine a page's first touch costs as much as filling it.
class CPagedBytes
{
public:
    CPagedBytes() noexcept = default;
    CPagedBytes(CPagedBytes&& other) noexcept { Swap(other); }
    CPagedBytes& operator=(CPagedBytes&& other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~CPagedBytes();

    std::byte* Data() const noexcept { return m_p; }
    size_t Capacity() const noexcept { return m_nBytes; }
    // At least nBytes, the added ones zero. The bytes keep their values but
    // may move (their pages do, not the bytes: nothing is copied). Throws
    // std::bad_alloc when the system has no room.
    void Grow(size_t nBytes);
    // [nFrom, nTo) reads as zeros again; whole pages go back to the system.
    void Zero(size_t nFrom, size_t nTo) noexcept;
    // The first nBytes will be filled: their whole 2 MB blocks are backed by
    // huge pages, which fault once each. Only the blocks that fill: a huge
    // page costs all of its 2 MB once any byte of it is touched.
    void ExpectFilled(size_t nBytes) noexcept;
    // Bytes of the mapping backed by huge pages where the system has them.
    size_t HugeBytes() const noexcept { return m_nHuge; }

private:
    void Swap(CPagedBytes& other) noexcept
    {
        std::swap(m_p, other.m_p);
        std::swap(m_nBytes, other.m_nBytes);
        std::swap(m_nHuge, other.m_nHuge);
    }

    std::byte* m_p = nullptr;
    size_t m_nBytes = 0;
    size_t m_nHuge = 0;
};

// A table of records of type T in CPagedBytes. A record nobody wrote is zero
// bytes, so T's zero bytes must be its empty state (as its default
// constructor makes it), and T must survive being moved as bytes (pointers
// to other objects are fine, pointers into itself are not). Growing may move
// the records, as a vector's growth does; callers that hold references grow
// it before they take them.
template <class T>
class CPagedTable
{
    static_assert(alignof(T) <= 4096);

public:
    CPagedTable() noexcept = default;
    CPagedTable(CPagedTable&& other) noexcept : m_bytes(std::move(other.m_bytes)), m_nSize(std::exchange(other.m_nSize, 0)) {}
    CPagedTable& operator=(CPagedTable&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_bytes = std::move(other.m_bytes);
            m_nSize = std::exchange(other.m_nSize, 0);
        }
        return *this;
    }
    ~CPagedTable() { Destroy(0, m_nSize); }

    size_t size() const noexcept { return m_nSize; }
    bool empty() const noexcept { return m_nSize == 0; }
    T* data() noexcept { return reinterpret_cast<T*>(m_bytes.Data()); }
    const T* data() const noexcept { return reinterpret_cast<const T*>(m_bytes.Data()); }
    T& operator[](size_t i) noexcept { return data()[i]; }
    const T& operator[](size_t i) const noexcept { return data()[i]; }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + m_nSize; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + m_nSize; }

    // n records; added ones are empty and cost nothing until written.
    void resize(size_t n)
    {
        if (n > m_nSize) {
            if (n > m_bytes.Capacity() / sizeof(T))
                m_bytes.Grow(n * sizeof(T));
        } else {
            Destroy(n, m_nSize);
            m_bytes.Zero(n * sizeof(T), m_nSize * sizeof(T));
        }
        m_nSize = n;
    }
    // Empties the table and gives its pages back, keeping the mapping.
    void clear() noexcept
    {
        Destroy(0, m_nSize);
        m_bytes.Zero(0, m_nSize * sizeof(T));
        m_nSize = 0;
    }
    // The first n records will be used (see CPagedBytes::ExpectFilled).
    void ExpectFilled(size_t n) noexcept { m_bytes.ExpectFilled(std::min(n, m_nSize) * sizeof(T)); }
    const CPagedBytes& Bytes() const noexcept { return m_bytes; }

private:
    void Destroy(size_t nFrom, size_t nTo) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (size_t i = nFrom; i < nTo; ++i)
                data()[i].~T();
        }
    }

    CPagedBytes m_bytes;
    size_t m_nSize = 0;
};
