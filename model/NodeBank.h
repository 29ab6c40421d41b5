#pragma once

#include "model/Entity.h"
#include "model/Prefetch.h"

#include <deque>

// Owns the items of one kind by value. New items go to the back, so the
// newest stand last (until StoreInTreeOrder reorders them). A deque keeps
// every item at a fixed address while it is stored.
template <class T>
class CItemMap
{
public:
    using iterator = typename std::deque<T>::iterator;
    using const_iterator = typename std::deque<T>::const_iterator;

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T& back() { return m_items.back(); }
    void pop_back() { m_items.pop_back(); }

    T& Append(T item)
    {
        m_items.push_back(std::move(item));
        return m_items.back();
    }
    void clear() { m_items.clear(); }

private:
    std::deque<T> m_items;
};

// The node bank: owns every item of one document, hands out ids and resolves
// them, and is itself the root of the tree (its children are the top-level
// items).
// NOTE: items are never erased and ids only grow, so the bank holds exactly
// the ids 1 .. m_nNextId - 1, and an id indexes a table directly.
class CTreeNodeRootWithBank : public CTreeNodeRoot
{
public:
    CTreeNodeRootWithBank();
    CTreeNodeRootWithBank(const CTreeNodeRootWithBank& other);
    CTreeNodeRootWithBank& operator=(const CTreeNodeRootWithBank& other);
    ~CTreeNodeRootWithBank() override = default;

    int m_nNextId = 1;
    CItemMap<CEntityInstance> m_mapInstances;
    CItemMap<CEntityReference> m_mapReferences;

    // -1 gives the bank; 0 and unknown ids give null.
    CTreeNodeRoot* Lookup(NodeId id) const;
    // The item an id names (never the bank), or null.
    CEntity* LookupEntity(NodeId id) const
    {
        return id > 0 && static_cast<size_t>(id) <= m_index.size() ? m_index[static_cast<size_t>(id) - 1] : nullptr;
    }

    // Starts loading what LookupEntity(id) will read: a walk that knows the
    // ids it will meet asks ahead instead of waiting at each one.
    void PrefetchLookup(NodeId id) const
    {
        if (id > 0 && static_cast<size_t>(id) <= m_index.size())
            PrefetchLine(&m_index[static_cast<size_t>(id) - 1]);
    }

    CEntityInstance* NewInstance();
    // The same with empty texts, for a caller that sets them at once (the
    // file reader): formats no default texts.
    CEntityInstance* NewBlankInstance();
    CEntityReference* NewReference(CEntity* pTarget);

    size_t GetItemCount() const { return m_index.size(); }
    // Every item's m_nSerial is below this.
    uint32_t GetSerialCount() const { return m_nNextSerial; }

    // Replaces the whole contents; used when a snapshot is restored.
    void ResetContents(NodeId nFirstChild, int nNextId);
    // Forgets the items with ids from nNextId on (the newest, so the last of
    // each map) and sets the counter back to nNextId. False when that left
    // the bank inconsistent (an older item stood behind a newer one); only
    // ResetContents mends it then.
    bool DropNewestItems(int nNextId);
    // Moves the items in memory into the order of the tree: the linked ones
    // in pre-order, then the unlinked ones by id. Walks over an outline whose
    // items were made all over it then read memory front to back instead of
    // waiting on it at every item. Ids and contents stay; every item pointer
    // dies, as after an Undo. False, and nothing moved, when the links don't
    // form a tree.
    bool StoreInTreeOrder();
    // Changes whenever an item may have moved or gone from memory
    // (StoreInTreeOrder, ResetContents, DropNewestItems, assignment), so
    // that a cache of item pointers knows when they died.
    uint64_t GetStorageGeneration() const { return m_nStorageGen; }

    // Stores an item under its own m_nId; ids must arrive in ascending order.
    CEntityInstance& AdoptInstance(CEntityInstance item);
    CEntityReference& AdoptReference(CEntityReference item);

private:
    void RebuildIndex();
    void Register(CEntity* pItem);

    std::vector<CEntity*> m_index; // id - 1 -> item
    uint64_t m_nStorageGen = 0;
    uint32_t m_nNextSerial = 0;
};
