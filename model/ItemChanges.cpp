#include "model/ItemChanges.h"

#include <algorithm>

void CItemChanges::Normalize()
{
    // Entries of one id are merged below, so their order does not matter, and
    // std::sort needs no buffer.
    std::sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) { return a.nId < b.nId; });
    size_t nOut = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (nOut > 0 && m_items[nOut - 1].nId == m_items[i].nId)
            m_items[nOut - 1].nWhat |= m_items[i].nWhat;
        else
            m_items[nOut++] = m_items[i];
    }
    m_items.resize(nOut);
    if (m_items.size() > kMaxItems)
        SetEverything();
}
