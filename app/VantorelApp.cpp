#include "app/VantorelApp.h"

#include "app/CommandLine.h"
#include "app/DocManager.h"
#include "app/MainFrame.h"
#include "app/Printing.h"
#include "app/Recovery.h"
#include "app/Settings.h"
#include "app/StringTable.h"
#include "app/UserPrompts.h"
#include "app/VectorIcon.h"
#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"

#include <QStandardPaths>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrinterInfo>
#include <QTranslator>

#include <cstdio>

// The images live in the shell's static library, which must register them.
static void InitResources()
{
    Q_INIT_RESOURCE(vantorel);
}

CVantorelApp::CVantorelApp(int& argc, char** argv) : QApplication(argc, argv)
{
    InitResources();
    setApplicationName(StringTable::Load(57344));
    setOrganizationName(SettingsOrganization());
    setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    setDesktopFileName(QStringLiteral("vantorel"));
    setWindowIcon(ProgramIcon());
    InstallJapaneseTranslations();
}

bool CVantorelApp::InstallJapaneseTranslations()
{
    // The program speaks Japanese on every desktop, and so must Qt's own
    // dialogs and buttons.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto pTranslator = std::make_unique<QTranslator>(this);
    if (!pTranslator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installTranslator(pTranslator.release());
    return true;
}

CVantorelApp::~CVantorelApp() = default;

bool CVantorelApp::InitInstance(const QStringList& args)
{
    const CCommandLineInfo info = ParseCommandLine(args);
    if (info.action == CCommandLineInfo::Action::Invalid) {
        std::fprintf(stderr, "vantorel: %s\nTry 'vantorel --help' for more information.\n",
                     qPrintable(info.strError));
        m_nExitCode = 2;
        return false;
    }
    if (RunsWithoutWindows(info.action)) {
        m_nExitCode = RunWithoutWindows(info);
        return false;
    }

    m_pMainFrame = std::make_unique<CMainFrame>();
    if (!m_pMainFrame->OnCreate()) {
        m_nExitCode = 1;
        return false;
    }

    switch (info.action) {
    case CCommandLineInfo::Action::FilePrint:
    case CCommandLineInfo::Action::FilePrintTo:
    case CCommandLineInfo::Action::PrintToPdf:
        m_nExitCode = PrintFromCommandLine(info) ? 0 : 1;
        return false;
    case CCommandLineInfo::Action::FileNothing:
        break;
    case CCommandLineInfo::Action::FileOpen:
        for (const QString& file : info.files) {
            if (!m_pMainFrame->GetDocManager().OpenDocumentFile(file)) {
                m_nExitCode = 1;
                return false;
            }
        }
        break;
    default:
        if (!m_pMainFrame->GetDocManager().OnFileNew()) {
            m_nExitCode = 1;
            return false;
        }
        break;
    }
    m_pMainFrame->show();
    m_pMainFrame->UpdateCommandUI();
    // Once the command line has opened its documents: a recovered copy of
    // a file opened there takes the place of its unmodified window. Tests
    // that start the whole program keep out of the user's state folder.
    if (!QStandardPaths::isTestModeEnabled()) {
        m_pRecovery = std::make_unique<CRecoverySession>(*m_pMainFrame);
        m_pRecovery->OfferRecovery();
    }
    return true;
}

bool CVantorelApp::PrintFromCommandLine(const CCommandLineInfo& info)
{
    QString strError;
    // An unknown printer is a mistake on the command line: no box for it.
    if (info.action == CCommandLineInfo::Action::FilePrintTo
        && CPrintService::FindPrinter(info.strPrinter, strError).isNull()) {
        std::fprintf(stderr, "vantorel: %s\n", qPrintable(strError));
        return false;
    }
    const bool bToPdf = info.action == CCommandLineInfo::Action::PrintToPdf;
    std::unique_ptr<CVantorelDoc> pDoc = m_pMainFrame->GetDocManager().LoadDocument(info.files.constFirst(), strError);
    if (!pDoc) {
        if (!bToPdf)
            m_pMainFrame->GetPrompts().ShowError(strError);
        std::fprintf(stderr, "vantorel: %s\n", qPrintable(strError));
        return false;
    }
    // A view that is never shown: printing needs its state, not its window.
    bool bOk;
    {
        CVantorelView view(pDoc.get());
        view.OnInitialUpdate();
        bOk = bToPdf ? CPrintService::PrintToPdf(view, info.strPdfPath, strError)
                     : CPrintService::PrintDirect(view, info.strPrinter, strError);
    }
    if (!bOk)
        std::fprintf(stderr, "vantorel: %s\n", qPrintable(strError));
    return bOk;
}
