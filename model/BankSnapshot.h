#pragma once

#include "model/NodeBank.h"

#include <array>
#include <memory>

// An immutable copy of a whole bank, for the undo and redo lists.
// Restoring a snapshot gives back exactly the bank it was taken from: every
// item with its id, links, flags and texts, the first-child link and the id
// counter. Items are kept in blocks of consecutive ids; a snapshot taken with
// a base of the same bank shares every block the bank says was not written
// since the base was taken, without looking at its items, and the texts are
// shared buffers, so a snapshot costs the blocks the commands since its base
// wrote, and twenty snapshots of a large outline little more than that.
class CBankSnapshot
{
public:
    CBankSnapshot() = default;

    // Without a base, or with a base taken of another bank or of this one
    // before its contents were replaced, every item is copied.
    static CBankSnapshot Take(const CTreeNodeRootWithBank& bank, const CBankSnapshot* pBase = nullptr);
    // pBankNow, when given, must be a snapshot of the bank as it stands: the
    // blocks it shares with this one are left alone, the items of the others
    // are written over in place and the items made since are dropped, so an
    // Undo costs the comparison and what changed. Without it, or when the
    // bank holds other kinds of items under these ids (it was emptied and
    // filled again), the bank is built anew.
    // NOTE: either way, item pointers must not be kept across a restore.
    // True when the items were written over in place: the bank then knows
    // which items were written, as after any command.
    bool RestoreInto(CTreeNodeRootWithBank& bank, const CBankSnapshot* pBankNow = nullptr) const;

    int GetNextId() const { return m_nNextId; }
    NodeId GetFirstChild() const { return m_nFirstChild; }
    // Blocks this snapshot shares with another (a measure of the sharing).
    size_t CountSharedBlocks(const CBankSnapshot& other) const;
    size_t GetBlockCount() const { return m_blocks.size(); }
    // The same outline: every record, the first-child link and the id counter.
    bool SameContents(const CBankSnapshot& other) const;

    // One item as the snapshot holds it.
    struct Record
    {
        NodeId nFirstChild = 0;
        NodeId nBack = 0;
        NodeId nNext = 0;
        NodeId nTarget = 0;
        int nSelected = 0;
        char bExpanded = 0;
        bool bReference = false;
        CString strTitle; // instances only
        CString strContent;

        bool operator==(const Record&) const = default;
        void CopyFrom(const CEntity& item);
        // Everything but the id and the bank; the item is of the record's kind.
        void WriteTo(CEntity& item) const;
    };
    // The item an id named when the snapshot was taken, or null. Only reads:
    // another thread may walk a snapshot while the UI thread keeps it alive,
    // for nothing here touches the texts' reference counts.
    const Record* FindRecord(NodeId id) const
    {
        if (id <= 0)
            return nullptr;
        const size_t nIndex = static_cast<size_t>(id) - 1;
        const size_t nBlock = nIndex / kBlockSize;
        if (nBlock >= m_blocks.size() || nIndex % kBlockSize >= m_blocks[nBlock]->nCount)
            return nullptr;
        return &m_blocks[nBlock]->records[nIndex % kBlockSize];
    }

private:
    static constexpr size_t kBlockSize = CTreeNodeRootWithBank::kWriteBlockItems;
    struct Block
    {
        size_t nCount = 0;
        std::array<Record, kBlockSize> records;
    };

    bool RestoreChangedBlocks(CTreeNodeRootWithBank& bank, const CBankSnapshot& bankNow) const;
    void Rebuild(CTreeNodeRootWithBank& bank) const;

    NodeId m_nFirstChild = kNoNode;
    int m_nNextId = 1;
    std::vector<std::shared_ptr<const Block>> m_blocks;
    // The bank as it stood: its lineage and its write clock (see the bank).
    uint64_t m_nLineage = 0;
    uint64_t m_nTakenAt = 0;
};
