#include "interaction/ViewCommands.h"

// The Edit menu's clipboard commands. While the in-place editor is open they
// work on its text through the system clipboard.
// FIXME: the internal clipboard of items (recording, cutting and pasting
// branches) is not written yet; without the editor these do nothing.

void CViewCommands::OnEditCut()
{
    if (IsEditorOpen())
        SendToEditor(EditorCommand::Cut);
}

void CViewCommands::OnEditCopy()
{
    if (IsEditorOpen())
        SendToEditor(EditorCommand::Copy);
}

void CViewCommands::OnEditPaste()
{
    if (IsEditorOpen())
        SendToEditor(EditorCommand::Paste);
}

void CViewCommands::OnPasteAsReference() {}
