#pragma once

#include "model/TreeNode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What changed in a bank since the document last told its observers: each
// written item once, by id, with what was written. Writes the bank cannot
// name item by item (undo, redo, a load, a reload, too many items at once)
// make it "everything".
// NOTE: a reference copy shows its target's title, so a title written on an
// instance also changes what every reference copy of it shows; and a target
// written on a reference copy changes its title and its folding.
class CItemChanges
{
public:
    enum What : uint8_t
    {
        Title = 1,     // an instance's title
        Content = 2,   // the content of an instance or a reference copy
        Selected = 4,  // the selection state (m_bSelected)
        Expanded = 8,  // the folding flag (m_bExpanded)
        Links = 16,    // first child, next or back link: the tree's shape
        Target = 32,   // the item a reference copy names
        Created = 64,  // made since (not yet linked, or linked as Links says)
    };
    static constexpr unsigned kTexts = Title | Content;
    static constexpr unsigned kFlags = Selected | Expanded;

    struct Item
    {
        NodeId nId;
        unsigned nWhat; // a combination of What

        bool operator==(const Item&) const = default;
    };

    // The record is allocated up front, so that writing an item during a
    // command never allocates: a failed allocation there would turn into
    // "everything" instead of failing the command that caused it.
    CItemChanges() { m_items.reserve(2 * kMaxItems); }

    bool IsEverything() const { return m_bEverything; }
    bool IsEmpty() const { return !m_bEverything && m_items.empty(); }
    // Sorted by id, one entry an item; empty when IsEverything.
    const std::vector<Item>& GetItems() const { return m_items; }
    // The union of every item's What (every bit when IsEverything).
    unsigned GetWhat() const { return m_bEverything ? 0xffu : m_nWhat; }

    // Beyond this many items a change is told as everything: an observer
    // would rebuild rather than patch, and the record stays small.
    static constexpr size_t kMaxItems = 4096;

    void Add(NodeId nId, unsigned nWhat)
    {
        if (m_bEverything)
            return;
        m_nWhat |= nWhat;
        // Commands write one item several times in a row (unlink, link):
        // folding those here keeps the record near the items touched.
        if (!m_items.empty() && m_items.back().nId == nId) {
            m_items.back().nWhat |= nWhat;
            return;
        }
        if (m_items.size() >= 2 * kMaxItems) {
            Normalize();
            if (m_bEverything)
                return;
        }
        try {
            m_items.push_back({nId, nWhat});
        } catch (...) {
            // Undo writes items where nothing may throw; a copied record has
            // not reserved its room.
            SetEverything();
        }
    }
    void SetEverything()
    {
        m_bEverything = true;
        m_items.clear();
        m_nWhat = 0;
    }
    void Clear()
    {
        m_bEverything = false;
        m_items.clear();
        m_nWhat = 0;
    }
    // Sorts by id and merges the entries of one item; beyond kMaxItems items
    // the record becomes everything.
    void Normalize();

private:
    std::vector<Item> m_items;
    unsigned m_nWhat = 0;
    bool m_bEverything = false;
};
