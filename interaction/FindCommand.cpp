#include "interaction/ViewCommands.h"
#include "storage/TextSearch.h"

// F3: the next instance after the current item, in visible order and round
// through the top, whose title or content holds the text. Reference copies
// are passed over: the instance they show is found at its own place.
void CViewCommands::OnFind()
{
    if (!m_pDoc->GetFirstItem())
        return; // an outline without items has nothing to search
    CString strFind;
    if (!AskFindText(strFind))
        return;

    // Taken after the dialog: item pointers are not kept across an event loop.
    CEntity* pStart = GetCurrentItem();
    if (!pStart)
        pStart = m_pDoc->GetFirstItem();
    if (!pStart)
        return;

    // NOTE: pStart is visible (selected and visible, or the first top-level
    // item), and the walk goes round the whole visible order, so it ends.
    for (CEntity* pItem = pStart->GetNextVisible(); pItem && pItem != pStart; pItem = pItem->GetNextVisible()) {
        if (pItem->IsInstance()
            && (TextSearch::Occurs(pItem->GetTitle(), strFind) || TextSearch::Occurs(pItem->GetContent(), strFind))) {
            DeselectAll();
            pItem->SetSelected(1);
            return;
        }
    }
    // The selection stays; without a word the user cannot tell a search
    // that failed from one that was never made.
    ReportNotFound(strFind);
}
