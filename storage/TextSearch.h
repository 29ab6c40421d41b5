#pragma once

#include "model/CString.h"

#include <cstddef>
#include <string>
#include <string_view>

// Finding a text in a text, both code page 932 bytes, as the outline's Find
// does: byte for byte and case-sensitive, each text ending at its first zero
// byte, and a match only where a character begins, never on the trail byte
// of a double-byte character. An empty search text is found at the start of
// every text.
namespace TextSearch {

constexpr size_t kNotFound = std::string::npos;

// The byte offset of the first match of find in text, or kNotFound.
size_t Find(std::string_view text, std::string_view find);

inline bool Occurs(const CString& text, const CString& find)
{
    return Find(text.View(), find.View()) != kNotFound;
}

} // namespace TextSearch
