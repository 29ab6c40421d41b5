#include "interaction/ViewCommands.h"

// Editing a title or a content in place. The window supplies the editor
// itself (OpenEditor, CloseEditor); opening, storing and the undo step are
// decided here.

void CViewCommands::OnEditTitle()
{
    // A reference copy shows its target's title, which is edited at the target.
    CEntity* pItem = GetCurrentItem();
    if (m_nZoom != 0 || !pItem || !pItem->IsInstance())
        return;
    OpenEditorOn(pItem, 2);
}

void CViewCommands::OnEditContent()
{
    CEntity* pItem = GetCurrentItem();
    if (m_nZoom != 0 || !pItem)
        return;
    OpenEditorOn(pItem, 3);
}

void CViewCommands::OpenEditorOn(CEntity* pItem, int nKind)
{
    DeselectAll(); // closes an editor that is still open
    pItem->SetSelected(nKind);
    // The rectangle is taken where the item will stand: scrolled into view
    // first, a content below the window's edge would get an editor of no
    // height, which refuses every line.
    RefreshLayout(nullptr);

    const CPoint pos = GetScrollPosition();
    const CDrawRect rects = FindItemRect(pItem, {-pos.x, -pos.y});
    const CRect client = GetClientRect();
    // The editor always reaches the right edge of the window; a content
    // editor in chart layout also its bottom.
    CRect rect;
    if (nKind == 2) {
        const CRect& r = rects.m_rectTitle;
        rect = m_layout == LayoutStyle::Chart ? CRect{r.left, r.top + 1, client.right, r.bottom - 1}
                              : CRect{r.left, r.top, client.right, r.bottom};
    } else {
        const CRect& r = rects.m_rectContent;
        rect = m_layout == LayoutStyle::Chart ? CRect{r.left, r.top, client.right, client.bottom}
                              : CRect{r.left, r.top, client.right, r.bottom};
    }

    m_nEditItem = pItem->m_nId;
    m_nEditKind = nKind;
    if (!OpenEditor(rect, pItem, nKind)) {
        m_nEditItem = kNoNode;
        m_nEditKind = 0;
        pItem->SetSelected(1);
    }
}

void CViewCommands::EndEdit()
{
    if (m_nEditKind == 0)
        return;
    RunCommand(RefreshAnchor::Reveal, [this] {
        StoreEditorText();
        return true;
    });
}

void CViewCommands::StoreEditorText()
{
    const NodeId nItem = m_nEditItem;
    const int nKind = m_nEditKind;
    // Cleared first: closing the window takes its focus away, and that must
    // not end the edit a second time.
    m_nEditItem = kNoNode;
    m_nEditKind = 0;
    const CString text = CloseEditor();
    // There is no cancel: the text is stored even when it did not change.
    if (CEntity* pItem = m_pDoc->GetEntity(nItem)) {
        if (nKind == 2)
            pItem->SetTitle(text);
        else
            pItem->SetContent(text);
        pItem->SetSelected(1);
    }
    InvalidateAllViews(true);
}
