#include "interaction/EntityEdit.h"
#include "interaction/VantorelView.h"

// The in-place editor as a child of the window's contents.

bool CVantorelView::IsEditorOpen() const
{
    return m_pEdit != nullptr;
}

void CVantorelView::SendToEditor(EditorCommand command)
{
    if (!m_pEdit)
        return;
    switch (command) {
    case EditorCommand::Undo:
        m_pEdit->Undo();
        break;
    case EditorCommand::Cut:
        m_pEdit->Cut();
        break;
    case EditorCommand::Copy:
        m_pEdit->Copy();
        break;
    case EditorCommand::Paste:
        m_pEdit->Paste();
        break;
    }
}

bool CVantorelView::OpenEditor(const CRect& rectClient, CEntity* pItem, int nKind)
{
    m_pEdit = std::make_unique<CEntityEdit>(this, rectClient, pItem, nKind);
    return true;
}

CString CVantorelView::CloseEditor()
{
    if (!m_pEdit)
        return {};
    std::unique_ptr<CEntityEdit> pEdit = std::move(m_pEdit);
    const CString text = pEdit->GetText();
    // Escape leaves the keys with the window; a focus that went elsewhere
    // stays there.
    const bool bHadFocus = pEdit->HasFocus();
    pEdit.reset();
    if (bHadFocus)
        setFocus(Qt::OtherFocusReason);
    return text;
}
