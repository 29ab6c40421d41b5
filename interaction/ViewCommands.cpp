#include "interaction/ViewCommands.h"

CViewCommands::CViewCommands(CVantorelDoc* pDoc) : COutlineView(pDoc)
{
    InitKeyMaps();
}

CViewCommands::~CViewCommands() = default;

// ---- Edit menu ---------------------------------------------------------------

void CViewCommands::OnEditUndo()
{
    if (IsEditorOpen()) {
        SendToEditor(EditorCommand::Undo);
        return;
    }
    if (!m_pDoc->CanUndo())
        return;
    // No undo scope: undoing is not itself a step of the history.
    m_pDoc->Undo();
    ClearLayoutCache();
    RefreshLayout();
    m_pDoc->SetModifiedFlag(true);
}

bool CViewCommands::OnUpdateEditUndo() const
{
    return IsEditorOpen() || m_pDoc->CanUndo();
}

bool CViewCommands::OnUpdateEditPaste() const
{
    return IsEditorOpen() || !m_listClipboard.empty();
}
