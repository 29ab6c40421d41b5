/*
 * Fetches the find text through one shared modal dialog.
 */
#include "interaction/FindDialog.h"
#include "interaction/VantorelView.h"

bool CVantorelView::AskFindText(CString& strFind)
{
    CFindDialog& dialog = CFindDialog::GetInstance();
    // Unless accepted, strFind keeps the caller's value.
    if (dialog.DoModal(this) != QDialog::Accepted)
        return false;
    strFind = dialog.m_strFind;
    return true;
}
