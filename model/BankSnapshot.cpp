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

void CBankSnapshot::RestoreInto(CTreeNodeRootWithBank& bank) const
{
    bank.ResetContents(m_nFirstChild, m_nNextId);
    NodeId id = 1;
    for (const auto& pBlock : m_blocks) {
        for (size_t i = 0; i < pBlock->nCount; ++i, ++id) {
            const Record& rec = pBlock->records[i];
            auto fill = [&](CEntity& item) {
                item.m_nId = id;
                item.m_nFirstChild = rec.nFirstChild;
                item.m_nBack = rec.nBack;
                item.m_nNext = rec.nNext;
                item.m_bSelected = rec.nSelected;
                item.m_bExpanded = rec.bExpanded;
            };
            if (rec.bReference) {
                CEntityReference item(nullptr, nullptr);
                fill(item);
                item.m_nTarget = rec.nTarget;
                item.m_strContent = rec.strContent;
                bank.AdoptReference(std::move(item));
            } else {
                CEntityInstance item{CEntityInstance::BlankTag{}};
                fill(item);
                item.m_strTitle = rec.strTitle;
                item.m_strContent = rec.strContent;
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
