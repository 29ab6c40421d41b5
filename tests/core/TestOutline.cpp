/*
 * Turns short outline texts into linked trees and back, and gives tests plain views of a bank to
 * check it against. BuildOutline and DumpOutline share one notation, so a tree can be built,
 * changed and compared as text. The search helpers read the items themselves instead of the bank's
 * list of selected ones, and DumpBank shows raw fields, unlinked items included.
 */
#include "TestOutline.h"

#include <sstream>
#include <vector>

void BuildOutline(CTreeNodeRootWithBank& bank, std::string_view spec)
{
    // Holds the latest item at each depth of the current branch.
    std::vector<CEntity*> lastAtDepth;
    std::istringstream in{std::string(spec)};
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        size_t depth = line.find_first_not_of(' ');
        std::string rest = line.substr(depth);
        // The title ends at the first space, so it cannot contain one. "C2 -" gives the title C2
        // and the flags "-".
        std::string title = rest.substr(0, rest.find(' '));
        std::string flags = rest.size() > title.size() ? rest.substr(title.size() + 1) : "";

        CEntity* pItem;
        if (title[0] == '@') {
            // The target must stand on an earlier line, as it is looked up at once.
            CEntity* pTarget = FindItem(bank, title.substr(1));
            pItem = bank.NewReference(pTarget);
        } else {
            pItem = bank.NewInstance();
            pItem->SetTitle(CString(title.c_str()));
        }
        // Set either way, because new instances start selected and a reference copy takes its
        // target's flag.
        pItem->SetSelected(flags.find('s') != std::string::npos ? 1 : 0);
        if (flags.find('-') != std::string::npos)
            pItem->SetExpanded(0);

        // Also drops deeper entries: in "A", " A1", "B", " B1" the line B discards A1, so B1
        // becomes a child of B. A line may go only one level deeper than the one before it, or its
        // parent entry is null.
        lastAtDepth.resize(depth + 1, nullptr);
        if (lastAtDepth[depth])
            pItem->InsertAfter(lastAtDepth[depth]);
        else if (depth == 0)
            pItem->LinkAsLastChild(&bank);
        else
            pItem->LinkAsFirstChild(lastAtDepth[depth - 1]);
        lastAtDepth[depth] = pItem;
    }
}

std::string DumpOutline(const CTreeNodeRootWithBank& bank)
{
    std::string out;
    CEntity* pFirst = bank.LookupEntity(bank.m_nFirstChild);
    if (!pFirst)
        return out;
    CNodeList list;
    pFirst->GetChainList(list);
    for (CTreeNode* pNode : list) {
        auto* pItem = static_cast<CEntity*>(pNode);
        out.append(static_cast<size_t>(pItem->GetDepth()), ' ');
        if (pItem->IsInstance()) {
            out += pItem->GetTitle().View();
        } else {
            out += '@';
            CEntity* pTarget = static_cast<CEntityReference*>(pItem)->GetTarget();
            out += pTarget ? std::string(pTarget->GetTitle().View()) : std::string("?");
        }
        std::string flags;
        // A folded and selected item shows as "-s", in that order.
        if (!pItem->m_bExpanded)
            flags += '-';
        if (pItem->m_bSelected)
            flags += 's';
        if (!flags.empty())
            out += ' ' + flags;
        out += '\n';
    }
    return out;
}

CEntity* FirstSelectedByWalk(const CTreeNodeRootWithBank& bank)
{
    CPreOrderWalk walk(bank.LookupEntity(bank.m_nFirstChild), nullptr);
    while (CEntity* pItem = walk.Next()) {
        // Reads each item's own flag, which makes the result an independent check of
        // GetFirstVisibleSelected.
        if (pItem->m_bSelected != 0)
            return pItem;
    }
    return nullptr;
}

CEntity* FindItem(const CTreeNodeRootWithBank& bank, std::string_view title)
{
    // Covers unlinked instances too. When titles repeat, the first in the map's order is returned.
    for (const CEntityInstance& item : bank.m_mapInstances)
        if (item.m_strTitle.Get().View() == title)
            return const_cast<CEntityInstance*>(&item);
    return nullptr;
}

std::string DumpBank(const CTreeNodeRootWithBank& bank)
{
    std::ostringstream out;
    out << "first " << bank.m_nFirstChild << " next " << bank.m_nNextId << '\n';
    // Relies on ids running from 1 to the item count without gaps, as each lookup is used
    // directly.
    for (size_t id = 1; id <= bank.GetItemCount(); ++id) {
        const CEntity* p = bank.LookupEntity(static_cast<NodeId>(id));
        out << p->m_nId << (p->IsInstance() ? " I " : " R ") << p->m_nFirstChild << ' ' << p->m_nBack << ' '
            << p->m_nNext << ' ' << p->m_bSelected << ' ' << int(p->m_bExpanded) << ' ';
        if (p->IsInstance())
            out << p->GetTitle().View() << '|';
        else
            out << static_cast<const CEntityReference*>(p)->m_nTarget << '|';
        out << p->GetContent().View() << '\n';
    }
    return out.str();
}
