#include "storage/TextSearch.h"

#include "model/Cp932.h"

#include <cstring>

namespace TextSearch {

namespace {

std::string_view UpToFirstZero(std::string_view sv)
{
    const void* pZero = std::memchr(sv.data(), 0, sv.size());
    return pZero ? sv.substr(0, static_cast<size_t>(static_cast<const char*>(pZero) - sv.data())) : sv;
}

} // namespace

size_t Find(std::string_view text, std::string_view find)
{
    text = UpToFirstZero(text);
    find = UpToFirstZero(find);

    // The byte search proposes a place; the walk over character starts, which
    // only ever moves forward, says whether a character begins there. So the
    // cost stays linear in the text plus the byte search's own.
    size_t nChar = 0; // the start of the character being looked at
    size_t nFrom = 0;
    while (nFrom <= text.size()) {
        const size_t nHit = text.find(find, nFrom);
        if (nHit == std::string_view::npos)
            return kNotFound;
        while (nChar < nHit)
            nChar += Cp932::IsLeadByte(static_cast<unsigned char>(text[nChar])) ? 2 : 1;
        if (nChar == nHit)
            return nHit;
        // nHit was a trail byte; the next candidate is the next character.
        nFrom = nChar;
    }
    return kNotFound;
}

} // namespace TextSearch
