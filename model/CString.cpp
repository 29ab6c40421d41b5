/*
 * Keeps each non-empty text in one counted block, taken from the pool when it yields one and from
 * the heap otherwise. Copying only shares the pointer and raises the count; the last Release
 * returns the block to where it came from. A null m_pRep is the empty text. Appending builds a new
 * block, so other holders keep their text.
 */
#include "model/CString.h"

#include "model/TextPool.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

CString::Rep* CString::Allocate(size_t nLength)
{
    // The length has 31 bits; a text that long is more than memory holds.
    if (nLength > INT32_MAX)
        throw std::bad_alloc();
    const size_t nBytes = offsetof(Rep, data) + nLength + 1;
    // A five-byte text needs 8 + 5 + 1 = 14 bytes; the pool is asked for 16, the next multiple of
    // eight, malloc for 14.
    void* p = CTextPool::Allocate((nBytes + 7) & ~size_t{7});
    const bool bPooled = p != nullptr;
    if (!p)
        p = std::malloc(nBytes);
    if (!p)
        throw std::bad_alloc();
    Rep* pRep = static_cast<Rep*>(p);
    pRep->nRefs = 1;
    pRep->nLength = static_cast<uint32_t>(nLength);
    pRep->bPooled = bPooled ? 1 : 0;
    pRep->data[nLength] = '\0';
    return pRep;
}

CString::CString(const char* psz) : CString(psz, psz ? std::strlen(psz) : 0) {}

CString::CString(const char* pch, size_t nLength)
{
    // Leaves m_pRep null and pch unread, so a null pointer may come with length 0.
    if (nLength == 0)
        return;
    m_pRep = Allocate(nLength);
    std::memcpy(m_pRep->data, pch, nLength);
}

CString::CString(const CString& other) noexcept : m_pRep(other.m_pRep)
{
    if (m_pRep)
        ++m_pRep->nRefs;
}

CString::CString(CString&& other) noexcept : m_pRep(other.m_pRep)
{
    other.m_pRep = nullptr;
}

CString::~CString()
{
    Release();
}

void CString::Release() noexcept
{
    if (m_pRep && --m_pRep->nRefs == 0) {
        if (m_pRep->bPooled)
            CTextPool::Release(m_pRep);
        else
            std::free(m_pRep);
    }
    m_pRep = nullptr;
}

CString& CString::operator=(const CString& other) noexcept
{
    Rep* pRep = other.m_pRep; // other may be this very string
    // Counting up before Release keeps the block on self-assignment: 1 goes to 2 and back, not to
    // 0.
    if (pRep)
        ++pRep->nRefs;
    Release();
    m_pRep = pRep;
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pRep = other.m_pRep;
        other.m_pRep = nullptr;
    }
    return *this;
}

CString& CString::operator+=(std::string_view sv)
{
    if (sv.empty())
        return *this;
    Rep* pRep = Allocate(GetLength() + sv.size());
    std::memcpy(pRep->data, GetString(), GetLength());
    std::memcpy(pRep->data + GetLength(), sv.data(), sv.size());
    // Comes after both copies because sv may point into this string's own block.
    Release();
    m_pRep = pRep;
    return *this;
}

CString CString::Format(const char* pszFormat, ...)
{
    char buf[128];
    va_list args;
    va_start(args, pszFormat);
    int n = std::vsnprintf(buf, sizeof buf, pszFormat, args);
    va_end(args);
    if (n < 0)
        return CString();
    // n leaves out the zero byte: 127 characters still fit, 128 need the second pass with args
    // started afresh.
    if (static_cast<size_t>(n) < sizeof buf)
        return CString(buf, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_start(args, pszFormat);
    std::vsnprintf(big.data(), big.size(), pszFormat, args);
    va_end(args);
    return CString(big.data(), static_cast<size_t>(n));
}

std::ostream& operator<<(std::ostream& os, const CString& str)
{
    return os << str.View();
}
