/*
 * Builds outlines of a chosen shape and size in a new document and finds an item in one whose
 * folding can be toggled. Shape names and enum values convert through one table. Items are created
 * one by one, each linked under an earlier item or at the top, so a parent is in place before its
 * children.
 */
#include "OutlineGenerator.h"

#include <random>
#include <vector>

namespace {

// Indexed by the enum's value, so the order must match OutlineShape, and the loop bound in
// OutlineShapeFromName must match the length.
const char* const kShapeNames[] = {"flat", "deep", "bushy", "random"};

} // namespace

const char* OutlineShapeName(OutlineShape shape)
{
    return kShapeNames[static_cast<int>(shape)];
}

std::optional<OutlineShape> OutlineShapeFromName(std::string_view name)
{
    for (int i = 0; i < 4; ++i) {
        if (name == kShapeNames[i])
            return static_cast<OutlineShape>(i);
    }
    return std::nullopt;
}

std::unique_ptr<CVantorelDoc> GenerateOutline(OutlineShape shape, int nItems)
{
    auto pDoc = std::make_unique<CVantorelDoc>();
    CTreeNodeRootWithBank& bank = pDoc->m_bank;
    std::mt19937 rng(12345);
    std::vector<CEntity*> items;
    items.reserve(static_cast<size_t>(nItems));
    // "日本語の見出し" and a two-paragraph content in code page 932.
    const CString japaneseTitle("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x8c\xa9\x8f\x6f\x82\xb5");
    const CString japaneseContent("\x96\x7b\x95\xb6\x82\xc5\x82\xb7\x81\x42\n\x93\xf1\x8d\x73\x96\xda");
    // The last child of each item so far, by id, so that linking stays linear.
    std::vector<CEntity*> lastChild(static_cast<size_t>(nItems) + 1, nullptr);
    CEntity* pLastTop = nullptr;
    for (int i = 0; i < nItems; ++i) {
        CEntity* pItem = bank.NewInstance();
        if (i % 3 == 0) {
            pItem->SetTitle(japaneseTitle);
            pItem->SetContent(japaneseContent);
        }
        pItem->SetSelected(0);
        CEntity* pParent = nullptr;
        switch (shape) {
        case OutlineShape::Flat:
            break;
        case OutlineShape::Deep:
            pParent = items.empty() ? nullptr : items.back();
            break;
        case OutlineShape::Bushy:
            // Items 1 to 10 go under item 0, items 11 to 20 under item 1.
            pParent = i == 0 ? nullptr : items[static_cast<size_t>((i - 1) / 10)];
            break;
        case OutlineShape::Random:
            // Item 0 must be top-level, as the remainder by items.size() would divide by zero.
            // Later items have a one in eight chance of it.
            pParent = i == 0 || rng() % 8 == 0 ? nullptr : items[rng() % items.size()];
            break;
        }
        if (!pParent) {
            if (pLastTop)
                pItem->InsertAfter(pLastTop);
            else
                pItem->LinkAsFirstChild(&bank);
            pLastTop = pItem;
        } else {
            // A reference, so that the assignment below updates the table. Ids must not exceed
            // nItems.
            CEntity*& pLast = lastChild[static_cast<size_t>(pParent->m_nId)];
            if (pLast)
                pItem->InsertAfter(pLast);
            else
                pItem->LinkAsFirstChild(pParent);
            pLast = pItem;
        }
        items.push_back(pItem);
    }
    return pDoc;
}

// Goes to the last sibling, then down to its first child, until an item has no child. Null for an
// empty outline.
CEntity* LastLeaf(CVantorelDoc& doc)
{
    CEntity* pItem = doc.GetFirstItem();
    while (pItem) {
        while (CEntity* pNext = pItem->GetNextSibling())
            pItem = pNext;
        CEntity* pChild = doc.GetEntity(pItem->m_nFirstChild);
        if (!pChild)
            break;
        pItem = pChild;
    }
    return pItem;
}
