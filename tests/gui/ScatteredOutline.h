#pragma once

#include "model/VantorelDoc.h"

#include <random>
#include <vector>

// Each item made under or after a random earlier one: in memory the items
// stand in an order unrelated to the visible one. With enough of them, a
// window that lays the outline out asks for the tidy.
inline void BuildScatteredOutline(CVantorelDoc& doc, int nItems = 70000)
{
    std::mt19937 rng(3);
    std::vector<CEntity*> made;
    for (int i = 0; i < nItems; ++i) {
        CEntity* pItem = doc.m_bank.NewInstance();
        if (made.empty())
            pItem->LinkAsFirstChild(&doc.m_bank);
        else if (rng() % 2)
            pItem->LinkAsFirstChild(made[rng() % made.size()]);
        else
            pItem->InsertAfter(made[rng() % made.size()]);
        made.push_back(pItem);
    }
}
