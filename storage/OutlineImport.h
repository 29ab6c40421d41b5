#pragma once

#include "storage/OutlineExchange.h"

// Reads an outline in a format into an empty bank: its items, unselected, as
// the bank's tree. The report counts what had no code page 932 form.
bool ReadOutlineInto(QIODevice& in, EOutlineFormat format, CTreeNodeRootWithBank& bank,
                     COutlineImportReport& report, QString& strError);
