#include "interaction/ViewCommands.h"

// FIXME: the in-place editor is not written yet; F2 and Shift+F2 open
// nothing until it is (the key still counts as an undo step).

void CViewCommands::OnEditTitle() {}

void CViewCommands::OnEditContent() {}
