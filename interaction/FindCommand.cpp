#include "interaction/ViewCommands.h"

// FIXME: the find dialog is not written yet; F3 finds nothing until it is
// (the key still counts as an undo step).

void CViewCommands::OnFind() {}
