/*
 * Puts the shell's questions to the user as modal Qt dialogs and turns the outcome into plain
 * values: an answer or a path. The texts for titles and file filters come from the string table,
 * and both file dialogs share one filter.
 */
#include "app/UserPrompts.h"

#include "app/CommandIds.h"
#include "app/StringTable.h"

#include <QFileDialog>
#include <QMessageBox>

#include <memory>

using StringTable::DocString;

QString DocumentFileFilter()
{
    // Qt separates filters by ";;", so the document type comes first and all files second.
    return StringTable::GetDocString(DocString::FilterName) + QStringLiteral(";;すべてのファイル (*)");
}

QMessageBox* CreateSavePrompt(QWidget* pParent, const QString& strDocName)
{
    auto* pBox = new QMessageBox(QMessageBox::Question, StringTable::Load(AFX_IDS_APP_TITLE),
                                 QStringLiteral("%1 への変更を保存しますか?").arg(strDocName),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, pParent);
    pBox->setDefaultButton(QMessageBox::Yes);
    // Escape and closing the box count as Cancel, so neither can lose the changes.
    pBox->setEscapeButton(QMessageBox::Cancel);
    return pBox;
}

void CDialogPrompts::ShowError(const QString& strText)
{
    QMessageBox::warning(m_pParent, StringTable::Load(AFX_IDS_APP_TITLE), strText);
}

IUserPrompts::SaveAnswer CDialogPrompts::AskToSave(const QString& strDocName)
{
    // The box has a parent, but is deleted here so that answered prompts do not pile up under the
    // main window.
    const std::unique_ptr<QMessageBox> pBox(CreateSavePrompt(m_pParent, strDocName));
    const int button = pBox->exec();
    if (button == QMessageBox::Yes)
        return SaveAnswer::Save;
    // Whatever is neither Yes nor No becomes Cancel, the answer that keeps the document.
    return button == QMessageBox::No ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

QString CDialogPrompts::GetOpenFileName()
{
    QFileDialog dialog(m_pParent, QStringLiteral("開く"), QString(), DocumentFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString CDialogPrompts::GetSaveFileName(const QString& strProposed)
{
    QFileDialog dialog(m_pParent, QStringLiteral("名前を付けて保存"), strProposed, DocumentFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile admits a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Without a suffix typed, the file gets the document extension.
    dialog.setDefaultSuffix(StringTable::GetDocString(DocString::FilterExt).mid(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
