#pragma once

#include <string>

class CTreeNodeRootWithBank;

// Checks the invariants of a well-formed bank: ids and keys agree, the id
// counter lies above every id, child lists are consistently linked both ways,
// unlinked nodes carry no sibling links, the structure has no cycles, no id
// below the counter is missing, and the bank's list of selected items names
// exactly the items whose flag is nonzero.
// Returns an empty string when all hold, else a description of the first fault.
std::string CheckBankInvariants(const CTreeNodeRootWithBank& bank);
