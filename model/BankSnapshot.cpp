#include "model/BankSnapshot.h"

bool CBankSnapshot::Record::SameAs(const CEntity& item) const
{
    if (bReference == item.IsInstance() || nFirstChild != item.m_nFirstChild || nBack != item.m_nBack
        || nNext != item.m_nNext || nSelected != item.m_bSelected || bExpanded != item.m_bExpanded)
        return false;
    if (bReference) {
        const auto& ref = static_cast<const CEntityReference&>(item);
        return nTarget == ref.m_nTarget && strContent.SharesBufferWith(ref.m_strContent);
    }
    const auto& inst = static_cast<const CEntityInstance&>(item);
    return strTitle.SharesBufferWith(inst.m_strTitle) && strContent.SharesBufferWith(inst.m_strContent);
}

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
    const size_t nItems = bank.GetItemCount();
    snap.m_blocks.reserve((nItems + kBlockSize - 1) / kBlockSize);
    for (size_t nStart = 0; nStart < nItems; nStart += kBlockSize) {
        const size_t nCount = std::min(kBlockSize, nItems - nStart);
        const size_t nBlock = nStart / kBlockSize;
        if (pBase && nBlock < pBase->m_blocks.size()) {
            const Block& base = *pBase->m_blocks[nBlock];
            bool bSame = base.nCount == nCount;
            for (size_t i = 0; bSame && i < nCount; ++i) {
                const CEntity* pItem = bank.LookupEntity(static_cast<NodeId>(nStart + i + 1));
                bSame = pItem && base.records[i].SameAs(*pItem);
            }
            if (bSame) {
                snap.m_blocks.push_back(pBase->m_blocks[nBlock]);
                continue;
            }
        }
        auto pBlock = std::make_shared<Block>();
        pBlock->nCount = nCount;
        for (size_t i = 0; i < nCount; ++i) {
            if (const CEntity* pItem = bank.LookupEntity(static_cast<NodeId>(nStart + i + 1)))
                pBlock->records[i].CopyFrom(*pItem);
        }
        snap.m_blocks.push_back(std::move(pBlock));
    }
    return snap;
}

void CBankSnapshot::Record::WriteTo(CEntity& item) const
{
    item.m_nFirstChild = nFirstChild;
    item.m_nBack = nBack;
    item.m_nNext = nNext;
    item.m_bSelected = nSelected;
    item.m_bExpanded = bExpanded;
    if (bReference) {
        auto& ref = static_cast<CEntityReference&>(item);
        ref.m_nTarget = nTarget;
        ref.m_strContent = strContent;
    } else {
        auto& inst = static_cast<CEntityInstance&>(item);
        inst.m_strTitle = strTitle;
        inst.m_strContent = strContent;
    }
}

void CBankSnapshot::RestoreInto(CTreeNodeRootWithBank& bank, const CBankSnapshot* pBankNow) const
{
    if (!pBankNow || !RestoreChangedBlocks(bank, *pBankNow))
        Rebuild(bank);
}

bool CBankSnapshot::RestoreChangedBlocks(CTreeNodeRootWithBank& bank, const CBankSnapshot& bankNow) const
{
    const size_t nItems = m_nNextId > 1 ? static_cast<size_t>(m_nNextId) - 1 : 0;
    if (bank.GetItemCount() < nItems)
        return false;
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
            id += static_cast<NodeId>(block.nCount);
            continue;
        }
        for (size_t i = 0; i < block.nCount; ++i, ++id) {
            const CEntity* pItem = bank.LookupEntity(id);
            if (!pItem || pItem->IsInstance() == block.records[i].bReference)
                return false;
        }
    }
    if (static_cast<size_t>(id) != nItems + 1 || !bank.DropNewestItems(m_nNextId))
        return false;

    bank.m_nFirstChild = m_nFirstChild;
    id = 1;
    for (size_t nBlock = 0; nBlock < m_blocks.size(); ++nBlock) {
        const Block& block = *m_blocks[nBlock];
        if (isShared(nBlock)) {
            id += static_cast<NodeId>(block.nCount);
            continue;
        }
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
    for (size_t i = 0; i < m_blocks.size() && i < other.m_blocks.size(); ++i)
        nShared += m_blocks[i] == other.m_blocks[i];
    return nShared;
}
