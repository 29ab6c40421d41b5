#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The questions and messages the shell puts to the user. Behind an interface
// so that tests answer them without a modal loop.
class IUserPrompts
{
public:
    enum class SaveAnswer { Save, Discard, Cancel };

    virtual ~IUserPrompts() = default;
    // An error in a message box with the warning icon.
    virtual void ShowError(const QString& strText) = 0;
    // "<name> への変更を保存しますか?" with Yes, No and Cancel.
    virtual SaveAnswer AskToSave(const QString& strDocName) = 0;
    // Empty when the user cancels.
    virtual QString GetOpenFileName() = 0;
    virtual QString GetSaveFileName(const QString& strProposed) = 0;
};

// The real dialogs, owned by the main window.
class CDialogPrompts : public IUserPrompts
{
public:
    explicit CDialogPrompts(QWidget* pParent) : m_pParent(pParent) {}
    void ShowError(const QString& strText) override;
    SaveAnswer AskToSave(const QString& strDocName) override;
    QString GetOpenFileName() override;
    QString GetSaveFileName(const QString& strProposed) override;

private:
    QWidget* m_pParent;
};

// The filter of the open and save dialogs, from the document string.
QString DocumentFileFilter();
// The question put before a modified document is closed; the caller runs it.
QMessageBox* CreateSavePrompt(QWidget* pParent, const QString& strDocName);
