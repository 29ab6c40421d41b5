#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// A byte string in code page 932, as the outline keeps its texts. The buffer
// is immutable and shared between copies, so copying an item (and with it a
// whole bank for an undo snapshot) copies a pointer, not the text.
// NOTE: the reference count is not atomic; texts belong to the one UI thread.
class CString
{
public:
    CString() noexcept = default;
    CString(const char* psz);
    CString(const char* pch, size_t nLength);
    explicit CString(std::string_view sv) : CString(sv.data(), sv.size()) {}
    CString(const CString& other) noexcept;
    CString(CString&& other) noexcept;
    ~CString();
    CString& operator=(const CString& other) noexcept;
    CString& operator=(CString&& other) noexcept;

    // printf-style formatting into a new string.
    static CString Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

    size_t GetLength() const noexcept { return m_pRep ? m_pRep->nLength : 0; }
    bool IsEmpty() const noexcept { return GetLength() == 0; }
    // Always terminated by a zero byte (which the length does not count).
    const char* GetString() const noexcept { return m_pRep ? m_pRep->data : ""; }
    std::string_view View() const noexcept { return {GetString(), GetLength()}; }
    std::string ToStdString() const { return std::string(View()); }
    unsigned char operator[](size_t i) const noexcept { return static_cast<unsigned char>(GetString()[i]); }

    CString& operator+=(std::string_view sv);
    CString& operator+=(const CString& s) { return *this += s.View(); }

    // True when both share one buffer: a cheap test that a text did not change.
    bool SharesBufferWith(const CString& other) const noexcept { return m_pRep == other.m_pRep; }

    friend bool operator==(const CString& a, const CString& b) noexcept
    {
        return a.m_pRep == b.m_pRep || a.View() == b.View();
    }
    friend bool operator==(const CString& a, std::string_view b) noexcept { return a.View() == b; }
    friend bool operator==(const CString& a, const char* b) noexcept { return a.View() == std::string_view(b); }

private:
    // Eight bytes before the text: most texts of an outline are short, and
    // a longer header would put many of them in a larger heap block.
    struct Rep
    {
        uint32_t nRefs;
        uint32_t nLength : 31;
        uint32_t bPooled : 1; // cut from a CTextPool slab
        char data[1];
    };
    static Rep* Allocate(size_t nLength);
    void Release() noexcept;

    Rep* m_pRep = nullptr;
};

// Shows the bytes as they are (tests print texts on failure).
std::ostream& operator<<(std::ostream& os, const CString& str);
