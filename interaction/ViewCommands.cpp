#include "interaction/ViewCommands.h"

#include <new>
#include <utility>

CViewCommands::CViewCommands(CVantorelDoc* pDoc) : COutlineView(pDoc)
{
    InitKeyMaps();
}

CViewCommands::~CViewCommands() = default;

// ---- running a command -------------------------------------------------------

bool CViewCommands::RunCommand(RefreshAnchor anchor, CCommandRef command, UndoStep step)
{
    // Inside another command on the document, running out of memory is that
    // command's failure: its scope puts everything back and its guard tells.
    if (m_pDoc->IsCommandRunning())
        return RunInScope(anchor, command, step);
    try {
        return RunInScope(anchor, command, step);
    } catch (const std::bad_alloc&) {
        m_notedPlace.reset();
        RecoverFromOutOfMemory();
        return false;
    }
}

bool CViewCommands::RunInScope(RefreshAnchor anchor, CCommandRef command, UndoStep step)
{
    // A nested command refreshes with its own place; the outer one's waits.
    const std::optional<CItemPlace> outer = std::exchange(m_notedPlace, std::nullopt);
    std::optional<CUndoManager> scope;
    if (step == UndoStep::Record)
        scope.emplace(m_pDoc);
    const bool bChanged = command();
    if (bChanged) {
        if (anchor == RefreshAnchor::Reveal)
            RefreshLayout(nullptr);
        else if (anchor == RefreshAnchor::KeepPlace)
            RefreshLayout(m_notedPlace ? &*m_notedPlace : nullptr);
        // Closing the outermost scope then keeps the step and tells every
        // window of the document that the change is complete.
        m_pDoc->SetModifiedFlag(true);
    } else if (scope) {
        scope->EndUnchanged();
    }
    m_notedPlace = outer;
    return bChanged;
}

void CViewCommands::NotePlace(const CEntity* pItem, const CDrawRect& rects)
{
    m_notedPlace = CItemPlace{pItem->m_nId, rects.m_rectMarker};
}

// ---- Edit menu ---------------------------------------------------------------

void CViewCommands::OnEditUndo()
{
    if (IsEditorOpen()) {
        SendToEditor(EditorCommand::Undo);
        return;
    }
    if (!m_pDoc->CanUndo())
        return;
    // No step of its own: undoing is not itself a step of the history. Its
    // only allocation that can fail comes before the bank changes.
    RunCommand(
        RefreshAnchor::Reveal,
        [this] {
            m_pDoc->Undo();
            return true;
        },
        UndoStep::None);
}

void CViewCommands::RecoverFromOutOfMemory()
{
    // The layout may be half built. The document as it was before the
    // command needs less memory than the command took, and it is free again.
    try {
        RefreshLayout(nullptr);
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
    // Like Undo, no step of its own: the state it leaves goes back on the
    // undo list inside Redo itself.
    RunCommand(
        RefreshAnchor::Reveal,
        [this] {
            m_pDoc->Redo();
            return true;
        },
        UndoStep::None);
}

bool CViewCommands::OnUpdateEditRedo() const
{
    return !IsEditorOpen() && m_pDoc->CanRedo();
}
