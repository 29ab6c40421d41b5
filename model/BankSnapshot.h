#pragma once

#include "model/NodeBank.h"

#include <array>
#include <memory>

// An immutable copy of a whole bank, for the undo and redo lists.
// Restoring a snapshot gives back exactly the bank it was taken from: every
// item with its id, links, flags and texts, the first-child link and the id
// counter. Items are kept in blocks of consecutive ids; a snapshot taken with
// a base shares every block that did not change since the base, and the texts
// are shared buffers, so twenty snapshots of a large outline cost little more
// than the items that the commands between them touched.
class CBankSnapshot
{
public:
    CBankSnapshot() = default;

    static CBankSnapshot Take(const CTreeNodeRootWithBank& bank, const CBankSnapshot* pBase = nullptr);
    void RestoreInto(CTreeNodeRootWithBank& bank) const;

    int GetNextId() const { return m_nNextId; }
    NodeId GetFirstChild() const { return m_nFirstChild; }
    // Blocks this snapshot shares with another (a measure of the sharing).
    size_t CountSharedBlocks(const CBankSnapshot& other) const;
    size_t GetBlockCount() const { return m_blocks.size(); }

private:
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

        bool SameAs(const CEntity& item) const;
        void CopyFrom(const CEntity& item);
    };
    static constexpr size_t kBlockSize = 256;
    struct Block
    {
        size_t nCount = 0;
        std::array<Record, kBlockSize> records;
    };

    NodeId m_nFirstChild = kNoNode;
    int m_nNextId = 1;
    std::vector<std::shared_ptr<const Block>> m_blocks;
};
