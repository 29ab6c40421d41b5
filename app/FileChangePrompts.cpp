/*
 * Puts the questions about a file changed by another program as modal message boxes. Each method
 * builds its box, waits in exec() and turns the button into an answer for the caller; nothing here
 * touches the file or the document. Each box carries its own window role.
 */
#include "app/FileChangePrompts.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("Vantorel");

} // namespace

IFileChangePrompts::SaveOverAnswer CDialogFileChangePrompts::AskSaveOverChanged(const QString& strPath)
{
    QMessageBox box(QMessageBox::Warning, kTitle,
                    QStringLiteral("%1 は、開いたあとに他のプログラムで変更されています。").arg(strPath), QMessageBox::NoButton,
                    m_pParent);
    box.setInformativeText(QStringLiteral("上書きすると、その変更は失われます。"));
    // The questions here share one title; the window role tells them apart
    // (window managers that remember placements, scripts that answer them).
    box.setWindowRole(QStringLiteral("vantorel-save-over-changed"));
    QPushButton* pOverwrite = box.addButton(QStringLiteral("上書き(&O)"), QMessageBox::DestructiveRole);
    QPushButton* pSaveAs = box.addButton(QStringLiteral("名前を付けて保存(&A)..."), QMessageBox::AcceptRole);
    QPushButton* pCancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    // Enter picks the choice that keeps the other program's changes; overwriting takes a
    // deliberate click or its own shortcut.
    box.setDefaultButton(pSaveAs);
    box.setEscapeButton(pCancel);
    box.exec();
    if (box.clickedButton() == pOverwrite)
        return SaveOverAnswer::Overwrite;
    // Whatever is neither of the other two buttons counts as Cancel, so an unclear answer never
    // overwrites.
    return box.clickedButton() == pSaveAs ? SaveOverAnswer::SaveAs : SaveOverAnswer::Cancel;
}

bool CDialogFileChangePrompts::AskReload(const QString& strPath)
{
    QMessageBox box(QMessageBox::Question, kTitle,
                    QStringLiteral("%1 は他のプログラムで変更されました。読み込み直しますか?").arg(strPath),
                    QMessageBox::Yes | QMessageBox::No, m_pParent);
    box.setWindowRole(QStringLiteral("vantorel-reload-changed"));
    box.setDefaultButton(QMessageBox::Yes);
    // Esc or closing the box means No, leaving the document as it is.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void CDialogFileChangePrompts::WarnChanged(const QString& strPath)
{
    QMessageBox box(QMessageBox::Warning, kTitle,
                    QStringLiteral("%1 は他のプログラムで変更されました。このウィンドウの変更は保存されていません。"
                                   "保存するときに、上書きするかどうかを確認します。")
                        .arg(strPath),
                    QMessageBox::Ok, m_pParent);
    box.setWindowRole(QStringLiteral("vantorel-warn-changed"));
    // Blocks until dismissed and returns no choice.
    box.exec();
}
