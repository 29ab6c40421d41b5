#pragma once

#include "model/CString.h"

#include <QDialog>

class QLineEdit;

// Asks for the text F3 looks for. The program has one of these: it is made
// on the first F3 in any window and lives until the program ends, so the
// text last confirmed with OK is offered again in every window.
class CFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CFindDialog(QWidget* pParent = nullptr);

    // Changes only when the dialog is confirmed.
    CString m_strFind;

    // Runs the dialog modally over pOwner's window (none: centred on the
    // screen). Returns QDialog::Accepted after OK, with the edit box's text
    // in m_strFind; Rejected after Cancel, Esc or closing.
    int DoModal(QWidget* pOwner);

    // The program's dialog, made on first use.
    static CFindDialog& GetInstance();
    // Ends it before the application object goes; also done when the
    // application's event loop ends.
    static void DestroyInstance();

    QLineEdit* GetEdit() const { return m_pEdit; }

public slots:
    void accept() override;

private:
    QLineEdit* m_pEdit;

    static CFindDialog* s_pInstance;
};
