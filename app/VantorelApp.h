#pragma once

#include <QApplication>

#include <memory>

class CMainFrame;
class CRecoverySession;
struct CCommandLineInfo;

// The application: settings under the program's key, the main window, and
// the command line carried out at start-up.
class CVantorelApp : public QApplication
{
    Q_OBJECT

public:
    CVantorelApp(int& argc, char** argv);
    ~CVantorelApp() override;

    // Start-up with the arguments after the program's name. False when the
    // program is to end at once, with ExitCode() as its status (printing from
    // the command line ends here too).
    bool InitInstance(const QStringList& args);
    int ExitCode() const { return m_nExitCode; }

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }

    // Qt's Japanese texts for its dialogs, whatever the desktop's language;
    // false when they are not installed.
    bool InstallJapaneseTranslations();

private:
    bool PrintFromCommandLine(const CCommandLineInfo& info);

    std::unique_ptr<CMainFrame> m_pMainFrame;
    // Declared after the main window, so that it goes first.
    std::unique_ptr<CRecoverySession> m_pRecovery;
    int m_nExitCode = 0;
};
