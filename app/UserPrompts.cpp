#include "app/UserPrompts.h"

#include "app/StringTable.h"

#include <QFileDialog>
#include <QMessageBox>

using StringTable::DocString;

QString DocumentFileFilter()
{
    return StringTable::GetDocString(DocString::FilterName) + QStringLiteral(";;All Files (*)");
}

void CDialogPrompts::ShowError(const QString& strText)
{
    QMessageBox::warning(m_pParent, StringTable::Load(57344), strText);
}

IUserPrompts::SaveAnswer CDialogPrompts::AskToSave(const QString& strDocName)
{
    const auto button = QMessageBox::warning(m_pParent, StringTable::Load(57344),
                                             QStringLiteral("Save changes to %1?").arg(strDocName),
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Yes);
    if (button == QMessageBox::Yes)
        return SaveAnswer::Save;
    return button == QMessageBox::No ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

QString CDialogPrompts::GetOpenFileName()
{
    QFileDialog dialog(m_pParent, QStringLiteral("Open"), QString(), DocumentFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString CDialogPrompts::GetSaveFileName(const QString& strProposed)
{
    QFileDialog dialog(m_pParent, QStringLiteral("Save As"), strProposed, DocumentFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Without a suffix typed, the file gets the document extension.
    dialog.setDefaultSuffix(StringTable::GetDocString(DocString::FilterExt).mid(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
