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
    // No undo scope: undoing is not itself a step of the history. Its only
    // allocation that can fail comes before the bank changes.
    RunGuarded([this] {
        m_pDoc->Undo();
        ClearLayoutCache();
        RefreshLayout();
        m_pDoc->SetModifiedFlag(true);
    });
}

void CViewCommands::RecoverFromOutOfMemory()
{
    // The layout may be half built. The document as it was before the
    // command needs less memory than the command took, and it is free again.
    try {
        ClearLayoutCache();
        RefreshLayout();
        InvalidateAllViews(true);
    } catch (const std::bad_alloc&) {
    }
    ShowCommandMessage(QStringLiteral("メモリが足りないため、この操作を実行できませんでした。"
                                      "文書は操作の前の状態のままです。"));
}

bool CViewCommands::OnUpdateEditUndo() const
{
    return IsEditorOpen() || m_pDoc->CanUndo();
}

bool CViewCommands::OnUpdateEditPaste() const
{
    return IsEditorOpen() || !m_listClipboard.empty();
}

void CViewCommands::OnEditRedo()
{
    if (!OnUpdateEditRedo())
        return;
    // Like Undo, no undo scope: the state it leaves goes back on the undo
    // list inside Redo itself.
    m_pDoc->Redo();
    ClearLayoutCache();
    RefreshLayout();
    m_pDoc->SetModifiedFlag(true);
}

bool CViewCommands::OnUpdateEditRedo() const
{
    return !IsEditorOpen() && m_pDoc->CanRedo();
}
