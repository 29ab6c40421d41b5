/*
 * Copies a bank into blocks of records and writes them back. Take goes through the ids in order
 * and reuses a block of the base snapshot where the bank reports no write since. RestoreInto first
 * tries to overwrite just the blocks that differ from the bank's present state, and otherwise
 * builds the bank anew. A record holds no id: its position gives it, so each loop over the blocks
 * must count ids in step. Blocks are const once stored, which lets several snapshots hold the same
 * one.
 */
#include "model/BankSnapshot.h"

#include <algorithm>

void CBankSnapshot::Record::CopyFrom(const CEntity& item)
{
    nFirstChild = item.m_nFirstChild;
    nBack = item.m_nBack;
    nNext = item.m_nNext;
    nSelected = item.m_bSelected;
    bExpanded = item.m_bExpanded;
    bReference = !item.IsInstance();
    if (bReference) {
        const auto& ref = static_cast<const CEntityReference&>(item);
        nTarget = ref.m_nTarget;
        // Fields that the item's kind lacks get a fixed value, because SameContents compares whole
        // records, these fields included.
        strTitle = CString();
        strContent = ref.m_strContent;
    } else {
        const auto& inst = static_cast<const CEntityInstance&>(item);
        nTarget = kNoNode;
        strTitle = inst.m_strTitle;
        strContent = inst.m_strContent;
    }
}

CBankSnapshot CBankSnapshot::Take(const CTreeNodeRootWithBank& bank, const CBankSnapshot* pBase)
{
    CBankSnapshot snap;
    snap.m_nFirstChild = bank.m_nFirstChild;
    snap.m_nNextId = bank.m_nNextId;
    snap.m_nLineage = bank.GetLineage();
    // Lineage and clock let a later Take use this snapshot as its base: the clock is the moment
    // from which writes to a block count.
    snap.m_nTakenAt = bank.GetWriteClock();
    // A base of another lineage says nothing about this bank's blocks, so it is dropped and the
    // items are copied.
    if (pBase && pBase->m_nLineage != snap.m_nLineage)
        pBase = nullptr;
    const size_t nItems = bank.GetItemCount();
    // Rounds up so that a partly filled last block is counted: if blocks held 4 items, 9 items
    // would need (9 + 3) / 4 = 3.
    snap.m_blocks.reserve((nItems + kBlockSize - 1) / kBlockSize);
    for (size_t nStart = 0; nStart < nItems; nStart += kBlockSize) {
        const size_t nCount = std::min(kBlockSize, nItems - nStart);
        // The last block may be partly full, so besides being unwritten a block must hold the same
        // number of items to be shared.
        const size_t nBlock = nStart / kBlockSize;
        // NOTE: the base's block is the bank's block as it stood when the base
        // was taken, so unwritten since then it is the bank's block now.
        if (pBase && nBlock < pBase->m_blocks.size() && pBase->m_blocks[nBlock]->nCount == nCount
            && !bank.BlockWrittenSince(nBlock, pBase->m_nTakenAt)) {
            snap.m_blocks.push_back(pBase->m_blocks[nBlock]);
            continue;
        }
        auto pBlock = std::make_shared<Block>();
        pBlock->nCount = nCount;
        for (size_t i = 0; i < nCount; ++i) {
            // Ids start at 1, so the first record of the first block is id 1.
            if (const CEntity* pItem = bank.LookupEntity(static_cast<NodeId>(nStart + i + 1)))
                pBlock->records[i].CopyFrom(*pItem);
        }
        snap.m_blocks.push_back(std::move(pBlock));
    }
    return snap;
}

// The casts are unchecked, so the caller must pass an item of the record's kind:
// RestoreChangedBlocks tests it beforehand and Rebuild creates the item to match.
void CBankSnapshot::Record::WriteTo(CEntity& item) const
{
    item.SetFirstChild(nFirstChild);
    item.SetBack(nBack);
    item.SetNext(nNext);
    item.SetSelected(nSelected);
    item.SetExpanded(bExpanded);
    if (bReference) {
        auto& ref = static_cast<CEntityReference&>(item);
        ref.SetTarget(nTarget);
        ref.SetContent(strContent);
    } else {
        auto& inst = static_cast<CEntityInstance&>(item);
        inst.SetTitle(strTitle);
        inst.SetContent(strContent);
    }
}

bool CBankSnapshot::RestoreInto(CTreeNodeRootWithBank& bank, const CBankSnapshot* pBankNow) const
{
    // A false result comes before any record has been written, so Rebuild can take over.
    if (pBankNow && RestoreChangedBlocks(bank, *pBankNow))
        return true;
    Rebuild(bank);
    return false;
}

bool CBankSnapshot::RestoreChangedBlocks(CTreeNodeRootWithBank& bank, const CBankSnapshot& bankNow) const
{
    const size_t nItems = m_nNextId > 1 ? static_cast<size_t>(m_nNextId) - 1 : 0;
    // This way can drop items but not create them. Going from 10 items to a snapshot of 11
    // therefore ends in a rebuild.
    if (bank.GetItemCount() < nItems)
        return false;
    // The same block object at the same position means the same records, since a stored block does
    // not change.
    auto isShared = [&](size_t nBlock) {
        return nBlock < bankNow.m_blocks.size() && bankNow.m_blocks[nBlock] == m_blocks[nBlock];
    };
    // Every item to be written over must be of its record's kind; checked
    // before anything changes, so that a rebuild still starts from a whole
    // bank.
    NodeId id = 1;
    for (size_t nBlock = 0; nBlock < m_blocks.size(); ++nBlock) {
        const Block& block = *m_blocks[nBlock];
        if (isShared(nBlock)) {
            // A skipped block must still advance the id, or the records after it would be matched
            // with the wrong items.
            id += static_cast<NodeId>(block.nCount);
            continue;
        }
        for (size_t i = 0; i < block.nCount; ++i, ++id) {
            const CEntity* pItem = bank.LookupEntity(id);
            // Equality is the mismatch here: an instance under a reference record, or a reference
            // under an instance record.
            if (!pItem || pItem->IsInstance() == block.records[i].bReference)
                return false;
        }
    }
    // Dropping stands last in the condition because it changes the bank. With a next id of 8 and
    // 10 items in the bank, items 8 to 10 go.
    if (static_cast<size_t>(id) != nItems + 1 || !bank.DropNewestItems(m_nNextId))
        return false;

    bank.SetFirstChild(m_nFirstChild);
    id = 1;
    for (size_t nBlock = 0; nBlock < m_blocks.size(); ++nBlock) {
        const Block& block = *m_blocks[nBlock];
        if (isShared(nBlock)) {
            id += static_cast<NodeId>(block.nCount);
            continue;
        }
        // The first pass found an item for each of these ids, so the lookup is not tested again.
        for (size_t i = 0; i < block.nCount; ++i, ++id)
            block.records[i].WriteTo(*bank.LookupEntity(id));
    }
    return true;
}

void CBankSnapshot::Rebuild(CTreeNodeRootWithBank& bank) const
{
    bank.ResetContents(m_nFirstChild, m_nNextId);
    NodeId id = 1;
    for (const auto& pBlock : m_blocks) {
        for (size_t i = 0; i < pBlock->nCount; ++i, ++id) {
            const Record& rec = pBlock->records[i];
            if (rec.bReference) {
                CEntityReference item(nullptr, nullptr);
                // The id is set by hand because WriteTo leaves it out.
                item.m_nId = id;
                rec.WriteTo(item);
                bank.AdoptReference(std::move(item));
            } else {
                CEntityInstance item{CEntityInstance::BlankTag{}};
                item.m_nId = id;
                rec.WriteTo(item);
                bank.AdoptInstance(std::move(item));
            }
        }
    }
}

size_t CBankSnapshot::CountSharedBlocks(const CBankSnapshot& other) const
{
    size_t nShared = 0;
    // Compares block pointers, so a separate copy with equal records does not count as shared.
    for (size_t i = 0; i < m_blocks.size() && i < other.m_blocks.size(); ++i)
        nShared += m_blocks[i] == other.m_blocks[i];
    return nShared;
}

bool CBankSnapshot::SameContents(const CBankSnapshot& other) const
{
    if (m_nFirstChild != other.m_nFirstChild || m_nNextId != other.m_nNextId
        || m_blocks.size() != other.m_blocks.size())
        return false;
    for (size_t nBlock = 0; nBlock < m_blocks.size(); ++nBlock) {
        const Block& a = *m_blocks[nBlock];
        const Block& b = *other.m_blocks[nBlock];
        if (&a == &b)
            continue;
        // Equal counts are required first; then just the filled records are compared, not the
        // unused rest of the array.
        if (a.nCount != b.nCount || !std::equal(a.records.begin(), a.records.begin() + a.nCount, b.records.begin()))
            return false;
    }
    return true;
}
