#include "interaction/ViewCommands.h"

#include "interaction/SystemClipboard.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

// The window's own clipboard of items: Cut and Copy record the ids of the
// selected items, and a paste makes its copy (or moves a cut item back) from
// what the first id names when it runs. While the in-place editor is open the
// Edit commands work on its text through the system clipboard instead.

namespace {

// Linked somewhere: to a previous sibling, a parent, or the bank. A cut item
// is not; the items inside a cut branch still are, to their parents.
bool IsAttached(const CVantorelDoc& doc, const CEntity* pItem)
{
    return pItem->m_nBack != kNoNode && doc.m_bank.Lookup(pItem->m_nBack) != nullptr;
}

// The item the first recorded id names now, and the instance behind it; both
// null when there is none (an id from before an Undo, a reference copy whose
// target is gone).
CEntity* ResolveClipboard(const CVantorelDoc& doc, const std::list<NodeId>& clipboard, CEntityInstance*& pInstance)
{
    pInstance = nullptr;
    CEntity* pItem = clipboard.empty() ? nullptr : doc.GetEntity(clipboard.front());
    if (pItem)
        pInstance = pItem->GetInstance();
    return pInstance ? pItem : nullptr;
}

// How many items Duplicate makes of pItem: its whole branch, where a
// reference copy stands for itself alone.
size_t CountCopiedItems(const CVantorelDoc& doc, const CEntity* pItem)
{
    if (!pItem->IsInstance())
        return 1;
    size_t nItems = 1;
    std::vector<NodeId> pending{pItem->m_nFirstChild};
    while (!pending.empty()) {
        const CEntity* pChild = doc.GetEntity(pending.back());
        pending.pop_back();
        if (!pChild)
            continue;
        ++nItems;
        pending.push_back(pChild->m_nNext);
        if (pChild->IsInstance())
            pending.push_back(pChild->m_nFirstChild);
    }
    return nItems;
}

} // namespace

size_t CViewCommands::SystemAvailableMemory()
{
    // What the system can give without swapping, as it reports it; where it
    // does not, no paste is refused and running out is still handled.
    std::ifstream meminfo("/proc/meminfo");
    std::string strKey;
    size_t nKilobytes = 0;
    while (meminfo >> strKey >> nKilobytes) {
        if (strKey == "MemAvailable:")
            return nKilobytes > SIZE_MAX / 1024 ? SIZE_MAX : nKilobytes * 1024;
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return SIZE_MAX;
}

void CViewCommands::OnEditCopy()
{
    if (IsEditorOpen()) {
        SendToEditor(EditorCommand::Copy);
        return;
    }
    // No step: the document stays as it is.
    RunCommand(
        RefreshAnchor::None,
        [this] {
            CEntityList selection;
            GetSelection(selection);
            m_listClipboard.clear();
            for (const CEntity* pItem : selection)
                m_listClipboard.push_back(pItem->m_nId);
            PutBranchesOnSystemClipboard(selection);
            return false;
        },
        UndoStep::None);
}

namespace {

// Whether an item stands in the branch of a cut item. Every parent and every
// answer is found once and remembered, so that many selected items in a long
// list or down a deep chain cost linear time, not a walk over the previous
// siblings and the ancestors of each.
class CCutAncestry
{
public:
    CCutAncestry(const CVantorelDoc& doc, const std::unordered_set<NodeId>& cut) : m_doc(doc), m_cut(cut) {}

    bool HasCutAncestor(const CEntity* pItem)
    {
        m_path.clear();
        bool bFound = false;
        for (const CEntity* p = Parent(pItem); p; p = Parent(p)) {
            if (m_cut.count(p->m_nId) != 0) {
                bFound = true;
                break;
            }
            if (auto it = m_below.find(p); it != m_below.end()) {
                bFound = it->second;
                break;
            }
            m_path.push_back(p);
        }
        // What was found above the path holds for every item on it.
        for (const CEntity* p : m_path)
            m_below[p] = bFound;
        return bFound;
    }

private:
    const CEntity* Parent(const CEntity* pItem)
    {
        m_chain.clear();
        const CEntity* pParent = nullptr;
        for (const CEntity* p = pItem;;) {
            if (auto it = m_parent.find(p); it != m_parent.end()) {
                pParent = it->second;
                break;
            }
            m_chain.push_back(p);
            const CEntity* pBack = m_doc.GetEntity(p->m_nBack);
            if (!pBack)
                break; // a top-level item
            if (pBack->m_nFirstChild == p->m_nId) {
                pParent = pBack;
                break;
            }
            p = pBack;
        }
        // Every sibling met on the way back has the same parent.
        for (const CEntity* p : m_chain)
            m_parent[p] = pParent;
        return pParent;
    }

    const CVantorelDoc& m_doc;
    const std::unordered_set<NodeId>& m_cut;
    std::unordered_map<const CEntity*, const CEntity*> m_parent;
    std::unordered_map<const CEntity*, bool> m_below; // has a cut ancestor
    std::vector<const CEntity*> m_path;
    std::vector<const CEntity*> m_chain;
};

} // namespace

void CViewCommands::OnEditCut()
{
    if (IsEditorOpen()) {
        SendToEditor(EditorCommand::Cut);
        return;
    }
    RunCommand(RefreshAnchor::Reveal, [this] { return CutSelection(); });
}

bool CViewCommands::CutSelection()
{
    CEntityList selection;
    GetSelection(selection);
    if (selection.empty())
        return false;
    CEntity* pFirst = selection.front();
    CEntity* pNext = pFirst->GetNextSibling();
    if (!pNext && !pFirst->GetPrevSiblingEntity() && !pFirst->GetParentEntity())
        return false; // the only top-level item stays

    // Nothing is deselected: when the item that takes the selection was
    // selected itself, it goes too.
    if (CEntity* pSelect = pNext ? pNext : m_pDoc->GetEntity(pFirst->m_nBack))
        pSelect->SetSelected(1);

    m_listClipboard.clear();
    std::unordered_set<NodeId> cut;
    for (const CEntity* pItem : selection) {
        m_listClipboard.push_back(pItem->m_nId);
        cut.insert(pItem->m_nId);
    }
    // An item whose ancestor is cut as well already leaves with that
    // ancestor's branch; taking it out of the branch would lose it when the
    // branch is pasted back.
    CEntityList roots;
    CCutAncestry ancestry(*m_pDoc, cut);
    for (CEntity* pItem : selection) {
        if (!ancestry.HasCutAncestor(pItem))
            roots.push_back(pItem);
    }
    PutBranchesOnSystemClipboard(roots);
    for (CEntity* pItem : roots)
        pItem->Unlink();

    // The refresh repaints nothing when no item is left selected, and the cut
    // items would stay on the screen.
    InvalidateAllViews(true);
    return true;
}

void CViewCommands::OnEditPaste()
{
    if (IsEditorOpen()) {
        SendToEditor(EditorCommand::Paste);
        return;
    }
    // Checked before the paste's own step begins, so that a refusal leaves
    // the history and the modified flag as they were while its message shows.
    RunCommand(
        RefreshAnchor::None,
        [this] {
            PasteClipboard();
            return false;
        },
        UndoStep::None);
}

bool CViewCommands::PasteClipboard()
{
    CEntityInstance* pInstance = nullptr;
    CEntity* pItem = ResolveClipboard(*m_pDoc, m_listClipboard, pInstance);
    CEntity* pAnchor = GetCurrentItem();
    if (!pItem || !pAnchor)
        return false;
    const bool bCopy = IsAttached(*m_pDoc, pInstance);
    if (bCopy) {
        // Pasting a branch into itself doubles it each time; asked for more
        // than the memory holds, the copy would only fail half-way.
        const size_t nItems = CountCopiedItems(*m_pDoc, pItem);
        const size_t nLimit = GetAvailableMemory() / kBytesPerItem;
        if (nItems > nLimit) {
            ShowCommandMessage(QStringLiteral("貼り付けると項目が %1 個増えますが、空きメモリで扱えるのは約 %2 個までです。"
                                              "貼り付けを中止しました。")
                                   .arg(nItems)
                                   .arg(nLimit));
            return false;
        }
    }

    return RunCommand(RefreshAnchor::Reveal, [this, bCopy, pItem, pInstance, pAnchor] {
        CEntity* pPasted = bCopy ? pItem->Duplicate() : pInstance;
        pPasted->InsertVisiblyAfter(pAnchor);
        DeselectAll();
        pPasted->SetSelected(1);
        return true;
    });
}

void CViewCommands::OnPasteAsReference()
{
    CEntityInstance* pInstance = nullptr;
    ResolveClipboard(*m_pDoc, m_listClipboard, pInstance);
    CEntity* pAnchor = GetCurrentItem();
    if (!pInstance || !pAnchor)
        return;

    // Straight at the instance, also when the clipboard holds a reference copy.
    CEntity* pPasted = IsAttached(*m_pDoc, pInstance) ? static_cast<CEntity*>(m_pDoc->m_bank.NewReference(pInstance))
                                                      : pInstance;
    pPasted->InsertVisiblyAfter(pAnchor);
    DeselectAll();
    pPasted->SetSelected(1);
}

bool CViewCommands::PasteImported(const COutlineImport& import)
{
    CEntity* pAnchor = GetCurrentItem();
    if (!pAnchor || import.IsEmpty())
        return false;
    return RunCommand(RefreshAnchor::Reveal, [this, pAnchor, &import] {
        const CEntityList inserted = InsertImportedBranches(*m_pDoc, pAnchor, import);
        if (inserted.empty())
            return false;
        DeselectAll();
        inserted.front()->SetSelected(1);
        return true;
    });
}
