#pragma once

#include "model/NodeBank.h"

#include <string>
#include <string_view>

// Builds the linked tree of a fresh bank from lines of the form
//   <indent>Title[ flags]
// where the indent (one space a level) gives the depth and flags are any of
//   -   folded (m_bExpanded = 0)     s   selected      u   not selected
//   @X  a reference copy of the item titled X (an earlier line)
// Items get ids 1, 2, 3 ... in line order; instances are selected only when
// marked s (everything is deselected first).
void BuildOutline(CTreeNodeRootWithBank& bank, std::string_view spec);

// One line per linked item in document order: indent, title, and flags in
// the same notation (reference copies show @target-title).
std::string DumpOutline(const CTreeNodeRootWithBank& bank);

// The first selected item in visible order as a walk from the top meets it,
// or null.
CEntity* FirstSelectedByWalk(const CTreeNodeRootWithBank& bank);

// The linked or unlinked item with this title (instances only), or null.
CEntity* FindItem(const CTreeNodeRootWithBank& bank, std::string_view title);

// Every field of every item, linked or not, and the bank's own links: two
// banks with the same dump are the same bank.
std::string DumpBank(const CTreeNodeRootWithBank& bank);
