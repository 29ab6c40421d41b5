/*
 * Walks a bank and returns a text for the first broken rule it meets, or an empty string when none
 * is. The order of the steps matters. The counter, the map sizes and the keys are checked first,
 * which proves that each id from 1 to the item count finds an item, and the later steps look ids
 * up on that basis without testing for null. Then come the child lists, the search for loops that
 * relies on them, and last the selected list.
 */
#include "model/BankInvariants.h"

#include "model/NodeBank.h"

#include <string>
#include <vector>

namespace {

std::string Fault(const char* what, long id)
{
    return std::string(what) + " (id " + std::to_string(id) + ")";
}

// The bank's list of selected items names exactly the items whose flag is
// nonzero, each once, and has room for every item.
std::string CheckSelectedList(const CTreeNodeRootWithBank& bank)
{
    const std::vector<NodeId>& selected = bank.GetSelectedIds();
    for (size_t i = 0; i < selected.size(); ++i) {
        const CEntity* pItem = bank.LookupEntity(selected[i]);
        if (!pItem)
            return Fault("the selected list names no item", selected[i]);
        if (pItem->m_bSelected == 0)
            return Fault("the selected list names an item not selected", selected[i]);
        if (bank.FindSelectedId(selected[i]) != i)
            return Fault("the selected list does not know where an id stands", selected[i]);
    }
    // An id listed twice fails above: it stands in one place only.
    for (size_t id = 1; id <= bank.GetItemCount(); ++id) {
        // The lookup is used without a null test, so this function has to run after the id checks
        // of CheckBankInvariants.
        if (bank.LookupEntity(static_cast<NodeId>(id))->m_bSelected != 0
            && bank.FindSelectedId(static_cast<NodeId>(id)) == CTreeNodeRootWithBank::npos)
            return Fault("a selected item is missing from the selected list", static_cast<long>(id));
    }
    if (!bank.SelectedIdsHaveRoom())
        return "the selected list has no room for every item";
    return {};
}

} // namespace

std::string CheckBankInvariants(const CTreeNodeRootWithBank& bank)
{
    const size_t nItems = bank.GetItemCount();
    // The counter is the next id to give out, so 3 items need a counter of 4 and an empty bank one
    // of 1. Testing for less than 1 first keeps a negative counter out of the unsigned cast.
    if (bank.m_nNextId < 1 || static_cast<size_t>(bank.m_nNextId) != nItems + 1)
        return Fault("id counter does not follow the items", bank.m_nNextId);
    // Compares totals only. With checkKey below, which makes the ids distinct and in range, n
    // items then fill 1 to n without a gap.
    if (bank.m_mapInstances.size() + bank.m_mapReferences.size() != nItems)
        return "the two maps do not hold every id exactly once";

    // One mark per issued serial. A serial that no item carries is no fault, but one carried twice
    // is.
    std::vector<char> serials(bank.GetSerialCount(), 0);
    auto checkKey = [&](const CEntity& item) -> std::string {
        if (item.m_nId < 1 || item.m_nId >= bank.m_nNextId)
            return Fault("item id outside the issued range", item.m_nId);
        // The range test stands first because the second half indexes with the serial. The
        // increment yields the old mark, so it is 0 for the first holder and nonzero for the next.
        if (item.m_nSerial >= serials.size() || serials[item.m_nSerial]++)
            return Fault("serial outside the issued range or not unique", item.m_nId);
        // Two items with the same id cannot both be what the lookup returns, so this also rules
        // out duplicate ids.
        if (bank.LookupEntity(item.m_nId) != &item)
            return Fault("map key does not name the item", item.m_nId);
        if (item.m_pBank != &bank)
            return Fault("item belongs to another bank", item.m_nId);
        return {};
    };
    for (const CEntityInstance& item : bank.m_mapInstances)
        if (auto err = checkKey(item); !err.empty())
            return err;
    // A reference copy may hold children (a file can link them there); it
    // only never shows them.
    for (const CEntityReference& item : bank.m_mapReferences)
        if (auto err = checkKey(item); !err.empty())
            return err;

    auto validLink = [&](NodeId id) { return id == kNoNode || bank.LookupEntity(id) != nullptr; };
    // Walk every child list once; each item may appear in at most one.
    std::vector<char> inList(nItems + 1, 0);
    auto walkChildren = [&](const CTreeNodeRoot& parent) -> std::string {
        if (!validLink(parent.m_nFirstChild))
            return Fault("first-child link names no item", parent.m_nId);
        // The first child points back to its parent and a later one to the sibling before it. With
        // children 7 and 9 under parent 5, item 7 must name 5 and item 9 must name 7.
        NodeId expectedBack = parent.m_nId;
        size_t nSteps = 0;
        for (NodeId id = parent.m_nFirstChild; id != kNoNode;) {
            const CEntity* pChild = bank.LookupEntity(id);
            if (!pChild)
                return Fault("sibling link names no item", id);
            // The marks are kept across the walks of all parents, so a second meeting fails
            // whether it comes from another list or from this one. It also ends a walk that runs
            // in a circle.
            if (inList[static_cast<size_t>(id)]++)
                return Fault("item stands in two child lists, or in a cycle", id);
            if (pChild->m_nBack != expectedBack)
                return Fault("back link does not name the previous sibling or parent", id);
            if (++nSteps > nItems)
                return Fault("sibling cycle", id);
            expectedBack = id;
            id = pChild->m_nNext;
        }
        return {};
    };
    if (auto err = walkChildren(bank); !err.empty())
        return err;
    for (size_t id = 1; id <= nItems; ++id)
        if (auto err = walkChildren(*bank.LookupEntity(static_cast<NodeId>(id))); !err.empty())
            return err;

    for (size_t id = 1; id <= nItems; ++id) {
        const CEntity* pItem = bank.LookupEntity(static_cast<NodeId>(id));
        // An item in no child list may still have children of its own; just its sibling links must
        // be empty.
        if (!inList[id] && (pItem->m_nBack != kNoNode || pItem->m_nNext != kNoNode))
            return Fault("unlinked item keeps a sibling link", static_cast<long>(id));
    }

    // No cycles: walking down from the bank and from every unlinked item
    // must reach every item; an item left over sits in a loop of parents.
    std::vector<const CTreeNodeRoot*> stack{&bank};
    // Unlinked items start walks of their own, since nothing above leads to them.
    for (size_t id = 1; id <= nItems; ++id)
        if (!inList[id])
            stack.push_back(bank.LookupEntity(static_cast<NodeId>(id)));
    size_t nReached = 0;
    while (!stack.empty()) {
        const CTreeNodeRoot* pNode = stack.back();
        stack.pop_back();
        // Needs no visited marks: the walks above showed that an item stands in at most one child
        // list, so it is pushed at most once and the loop ends.
        for (const CEntity* pChild = bank.LookupEntity(pNode->m_nFirstChild); pChild;
             pChild = bank.LookupEntity(pChild->m_nNext)) {
            ++nReached;
            stack.push_back(pChild);
        }
    }
    size_t nRoots = 0;
    for (size_t id = 1; id <= nItems; ++id)
        nRoots += !inList[id];
    // Take 5 items: 1 and 2 under the bank, 3 unlinked, 4 and 5 each the child of the other. The
    // walk reaches 2 and there is 1 root, which makes 3 and not 5, though each link of 4 and 5
    // looks right by itself.
    if (nReached + nRoots != nItems)
        return "a loop of parents is cut off from the tree";
    return CheckSelectedList(bank);
}
