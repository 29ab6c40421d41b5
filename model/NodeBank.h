#pragma once

#include "model/Entity.h"
#include "model/ItemChanges.h"
#include "model/LargePages.h"
#include "model/Prefetch.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Owns the items of one kind by value. New items go to the back, so the
// newest stand last (until StoreInTreeOrder reorders them). Items live in
// large blocks, so that every item keeps its address while it is stored and
// items stored one after the other lie one after the other in memory. The
// blocks are cut from slabs taken from the system, growing to 2 MB of huge
// pages once the map is large, so that filling a large bank costs a page
// fault per 2 MB rather than per 4 KB.
template <class T>
class CItemMap
{
    static constexpr size_t kBlockItems = 1024;
    static constexpr size_t kBlockBytes = kBlockItems * sizeof(T); // whole pages
    static_assert(kBlockBytes % 4096 == 0 && kBlockBytes <= LargePages::kHugeBytes);
    // A map's first slabs hold 1, 2, 4, 8 and 16 blocks in small pages, so a
    // small bank takes what it uses; the later ones are huge.
    static constexpr size_t kSmallSlabs = 5;

    struct Slab
    {
        std::byte* pBytes;
        size_t nBytes;
        size_t nFirstBlock;
        size_t nBlocks; // room for
    };

    template <class Map, class Item>
    class Iterator
    {
    public:
        Iterator(Map* pMap, size_t i) : m_pMap(pMap), m_i(i) {}
        Item& operator*() const { return (*m_pMap)[m_i]; }
        Item* operator->() const { return &(*m_pMap)[m_i]; }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_i == other.m_i; }

    private:
        Map* m_pMap;
        size_t m_i;
    };

public:
    using iterator = Iterator<CItemMap, T>;
    using const_iterator = Iterator<const CItemMap, const T>;

    CItemMap() = default;
    CItemMap(const CItemMap& other)
    {
        for (const T& item : other)
            Append(item);
    }
    CItemMap(CItemMap&& other) noexcept
        : m_blocks(std::move(other.m_blocks))
        , m_slabs(std::move(other.m_slabs))
        , m_nSize(std::exchange(other.m_nSize, 0))
    {
        other.m_blocks.clear();
        other.m_slabs.clear();
    }
    CItemMap& operator=(const CItemMap& other)
    {
        if (this != &other) {
            CItemMap copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    CItemMap& operator=(CItemMap&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_blocks = std::move(other.m_blocks);
            m_slabs = std::move(other.m_slabs);
            m_nSize = std::exchange(other.m_nSize, 0);
            other.m_blocks.clear();
            other.m_slabs.clear();
        }
        return *this;
    }
    ~CItemMap() { clear(); }

    T& operator[](size_t i) { return *At(m_blocks[i / kBlockItems], i % kBlockItems); }
    const T& operator[](size_t i) const { return *At(m_blocks[i / kBlockItems], i % kBlockItems); }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_nSize}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_nSize}; }
    size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    T& back() { return (*this)[m_nSize - 1]; }

    void pop_back()
    {
        back().~T();
        if (--m_nSize % kBlockItems == 0) {
            m_blocks.pop_back();
            if (m_blocks.size() == m_slabs.back().nFirstBlock) {
                LargePages::Unmap(m_slabs.back().pBytes, m_slabs.back().nBytes);
                m_slabs.pop_back();
            }
        }
    }
    T& Append(T item)
    {
        if (m_nSize == m_blocks.size() * kBlockItems)
            AddBlock(); // left as the system gives it
        T* pItem = ::new (static_cast<void*>(m_blocks.back() + (m_nSize % kBlockItems) * sizeof(T)))
            T(std::move(item));
        ++m_nSize;
        return *pItem;
    }
    void clear()
    {
        while (m_nSize > 0)
            pop_back();
        for (const Slab& slab : m_slabs)
            LargePages::Unmap(slab.pBytes, slab.nBytes);
        m_slabs.clear();
        m_blocks.clear();
    }

    // Gives back the pages of the last slab that no item uses yet, for a map
    // that is done growing for now: a huge page is taken whole when first
    // touched, so the slab would otherwise keep up to 2 MB unused. Items
    // appended later take those pages again.
    void ReleaseSpareRoom() noexcept
    {
        if (m_slabs.empty())
            return;
        const Slab& slab = m_slabs.back();
        const size_t nFirst = slab.nFirstBlock * kBlockItems;
        const size_t nUsed = m_nSize > nFirst ? (m_nSize - nFirst) * sizeof(T) : 0;
        const size_t nKeep = (nUsed + 4095) & ~size_t{4095};
        if (nKeep < slab.nBytes)
            LargePages::Release(slab.pBytes + nKeep, slab.nBytes - nKeep);
    }

private:
    static T* At(std::byte* pBlock, size_t i) { return std::launder(reinterpret_cast<T*>(pBlock + i * sizeof(T))); }

    void AddBlock()
    {
        // Room first, so that nothing throws once the slab is taken.
        if (m_blocks.size() == m_blocks.capacity())
            m_blocks.reserve(2 * m_blocks.size() + 1);
        if (m_slabs.empty() || m_blocks.size() == m_slabs.back().nFirstBlock + m_slabs.back().nBlocks) {
            if (m_slabs.size() == m_slabs.capacity())
                m_slabs.reserve(2 * m_slabs.size() + 1);
            Slab slab{nullptr, LargePages::kHugeBytes, m_blocks.size(), LargePages::kHugeBytes / kBlockBytes};
            if (m_slabs.size() < kSmallSlabs) {
                slab.nBlocks = size_t{1} << m_slabs.size();
                slab.nBytes = slab.nBlocks * kBlockBytes;
                slab.pBytes = static_cast<std::byte*>(LargePages::Map(slab.nBytes, 4096, LargePages::PageSize::Normal));
            } else {
                slab.pBytes = static_cast<std::byte*>(
                    LargePages::Map(slab.nBytes, LargePages::kHugeBytes, LargePages::PageSize::Huge));
            }
            m_slabs.push_back(slab);
        }
        const Slab& slab = m_slabs.back();
        m_blocks.push_back(slab.pBytes + (m_blocks.size() - slab.nFirstBlock) * kBlockBytes);
    }

    std::vector<std::byte*> m_blocks;
    std::vector<Slab> m_slabs; // in the order of the blocks they hold
    size_t m_nSize = 0;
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
    // Room in the index for nItems more items, for a reader that knows about
    // how many it will make: the index then grows without copying itself.
    void ReserveItems(size_t nItems)
    {
        m_index.reserve(m_index.size() + nItems);
        m_selectedSlot.reserve(m_index.capacity());
    }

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
    enum class StoreOrder {
        Moved,   // the items moved: every item pointer died
        InOrder, // they already stood so: nothing moved, the pointers live
        NoTree,  // the links form no tree: nothing moved
    };
    // Moves the items in memory into the order of the tree: the linked ones
    // in pre-order, then the unlinked ones by id. Walks over an outline whose
    // items were made all over it then read memory front to back instead of
    // waiting on it at every item. Ids and contents stay; when anything
    // moves, every item pointer dies, as after an Undo, and the storage
    // generation changes.
    StoreOrder StoreInTreeOrder();
    // Changes whenever an item may have moved or gone from memory
    // (StoreInTreeOrder, ResetContents, DropNewestItems, assignment), so
    // that a cache of item pointers knows when they died.
    uint64_t GetStorageGeneration() const { return m_nStorageGen; }

    // Stores an item under its own m_nId; ids must arrive in ascending order.
    CEntityInstance& AdoptInstance(CEntityInstance item);
    CEntityReference& AdoptReference(CEntityReference item);

    // ---- what was written, for snapshots and observers ----------------------
    // Every write of an item's fields comes here through the item's setters.
    static constexpr size_t kWriteBlockItems = 256;
    void NoteItemWrite(NodeId id, unsigned nWhat)
    {
        if (id <= 0)
            return;
        MarkBlockWritten(id);
        m_changes.Add(id, nWhat);
    }
    // A bank's contents as a snapshot saw them are named by its lineage and
    // its write clock then: the block of ids starting at nBlock *
    // kWriteBlockItems is as it was unless this says it was written since.
    // A new lineage (a copy, an assignment, ResetContents) has every block
    // written.
    uint64_t GetLineage() const { return m_nLineage; }
    uint64_t GetWriteClock() const { return m_nWriteClock; }
    bool BlockWrittenSince(size_t nBlock, uint64_t nClock) const
    {
        return nBlock >= m_blockWrites.size() || m_blockWrites[nBlock] > nClock;
    }
    // The items written since the document last told its observers.
    CItemChanges& GetPendingChanges() { return m_changes; }

    // ---- the selection ------------------------------------------------------
    // The ids of every stored item whose m_bSelected is nonzero, in no order:
    // hidden and unlinked ones included. Kept as items are stored, dropped
    // and written, so that finding the selection costs the selected items,
    // not the outline.
    const std::vector<NodeId>& GetSelectedIds() const { return m_selected; }
    static constexpr size_t npos = static_cast<size_t>(-1);
    // Where an id stands in GetSelectedIds, or npos.
    size_t FindSelectedId(NodeId id) const
    {
        const size_t nSlot = static_cast<size_t>(id) - 1;
        if (id <= 0 || nSlot >= m_selectedSlot.size() || m_selectedSlot[nSlot] == 0)
            return npos;
        return m_selectedSlot[nSlot] - 1;
    }
    // The list takes every stored item without allocating, so that an undo,
    // which writes flags where nothing may throw, needs no memory for it.
    bool SelectedIdsHaveRoom() const { return m_selected.capacity() >= m_index.size(); }
    // Brings the list in line with the item's flag (its setter calls this).
    // An item being made is listed when the bank stores it.
    void NoteSelectionWrite(const CEntity& item);
    // The first selected item in visible order, or null: items in folded
    // branches, under reference copies and outside the tree do not count.
    CEntity* GetFirstVisibleSelected() const;
    // Appends the selected items that show, in visible order.
    void GetVisibleSelected(std::vector<CEntity*>& list) const;
    // Clears the flag of every visible item; hidden ones keep theirs.
    void DeselectVisible();

private:
    void RebuildIndex();
    void Register(CEntity* pItem);
    void StartLineage();
    // Lists or unlists a stored item as its flag says.
    void ListSelection(const CEntity& item);
    void UnlistSelectedAt(size_t nPlace);
    // Unlists the ids above nItems, which the bank no longer holds.
    void ForgetSelectedAbove(size_t nItems);
    // An empty list for the ids the index has room for.
    void ClearSelectedList();
    void MarkBlockWritten(NodeId id)
    {
        const size_t nBlock = (static_cast<size_t>(id) - 1) / kWriteBlockItems;
        if (nBlock >= m_blockWrites.size())
            m_blockWrites.resize(nBlock + 1, 0);
        m_blockWrites[nBlock] = ++m_nWriteClock;
    }

    std::vector<CEntity*> m_index; // id - 1 -> item
    uint64_t m_nStorageGen = 0;
    uint32_t m_nNextSerial = 0;
    uint64_t m_nLineage = 0;
    uint64_t m_nWriteClock = 0;
    std::vector<uint64_t> m_blockWrites; // block -> clock of its last write
    CItemChanges m_changes;
    std::vector<NodeId> m_selected;       // see GetSelectedIds
    std::vector<uint32_t> m_selectedSlot; // id - 1 -> place in m_selected + 1, or 0
};
