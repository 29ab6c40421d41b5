#pragma once

#include "storage/RecoveryFolder.h"

#include <QDialog>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class CMainFrame;
class CRecoveryKeeper;
class QLabel;

// "ドキュメントの復元": the copies left by programs that are gone, with
// 復元 (the default: Return), 破棄 and 後で (also Escape and closing).
class CRecoveryDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Choice { Recover, Discard, Later };

    CRecoveryDialog(const std::vector<CRecoveryEntry>& entries, QWidget* pParent);
    Choice GetChoice() const { return m_choice; }

private:
    Choice m_choice = Choice::Later;
};

// The program's side of recovery: its folder and lock, the keeper of the
// copies, the offer at start-up, the status-bar note while copies cannot be
// written, and the removal of its copies at a clean exit.
class CRecoverySession : public QObject
{
    Q_OBJECT

public:
    using Ask = std::function<CRecoveryDialog::Choice(const std::vector<CRecoveryEntry>&)>;

    explicit CRecoverySession(CMainFrame& frame, const QString& strDir = CRecoveryFolder::DefaultLocation());
    ~CRecoverySession() override;

    // Offers the copies of programs that are gone; without ask, in the
    // dialog. Returns the number of documents opened.
    int OfferRecovery(const Ask& ask = Ask());
    // The program ends with every document closed: its copies go.
    void CleanExit();

    CRecoveryFolder& GetFolder() { return m_folder; }
    CRecoveryKeeper& GetKeeper() { return *m_pKeeper; }
    // The status-bar note; hidden while copies are written.
    QLabel* GetProblemLabel() const { return m_pProblem; }

private:
    void ShowProblem(const QString& strProblem);

    CMainFrame& m_frame;
    CRecoveryFolder m_folder;
    std::unique_ptr<CRecoveryKeeper> m_pKeeper;
    QLabel* m_pProblem = nullptr;
};
