#include "interaction/FindDialog.h"
#include "interaction/VantorelView.h"
#include "model/Cp932.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

// What the commands ask of the user, and of the system on the user's behalf.

bool CVantorelView::AskFindText(CString& strFind)
{
    CFindDialog& dialog = CFindDialog::GetInstance();
    if (dialog.DoModal(this) != QDialog::Accepted)
        return false;
    strFind = dialog.m_strFind;
    return true;
}

void CVantorelView::ReportNotFound(const CString& strFind)
{
    // Like a prompt, it stays until the next one replaces it.
    if (auto* pMain = qobject_cast<QMainWindow*>(window()); pMain && pMain->statusBar())
        pMain->statusBar()->showMessage(QStringLiteral("見つかりません: %1").arg(Cp932::ToUnicode(strFind)));
}

void CVantorelView::ShowCommandMessage(const QString& strText)
{
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), strText);
}

size_t CVantorelView::GetAvailableMemory() const
{
    return SystemAvailableMemory();
}
