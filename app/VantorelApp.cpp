#include "app/VantorelApp.h"

#include "app/CommandLine.h"
#include "app/DocManager.h"
#include "app/MainFrame.h"
#include "app/Printing.h"
#include "app/Settings.h"
#include "app/StringTable.h"
#include "app/UserPrompts.h"
#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"

#include <QIcon>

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
    setApplicationVersion(QStringLiteral("0.11"));
    setDesktopFileName(QStringLiteral("vantorel"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantorel.png")));
}

CVantorelApp::~CVantorelApp() = default;

bool CVantorelApp::InitInstance(const QStringList& args)
{
    const CCommandLineInfo info = ParseCommandLine(args);
    if (info.action == CCommandLineInfo::Action::Invalid) {
        std::fprintf(stderr, "vantorel: %s\n", qPrintable(info.strError));
        m_nExitCode = 2;
        return false;
    }

    m_pMainFrame = std::make_unique<CMainFrame>();
    if (!m_pMainFrame->OnCreate()) {
        m_nExitCode = 1;
        return false;
    }

    switch (info.action) {
    case CCommandLineInfo::Action::FilePrint:
        m_nExitCode = PrintFromCommandLine(info.files.constFirst(), QString()) ? 0 : 1;
        return false;
    case CCommandLineInfo::Action::PrintToPdf:
        m_nExitCode = PrintFromCommandLine(info.files.constFirst(), info.strPdfPath) ? 0 : 1;
        return false;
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
    return true;
}

bool CVantorelApp::PrintFromCommandLine(const QString& strFile, const QString& strPdfPath)
{
    QString strError;
    std::unique_ptr<CVantorelDoc> pDoc = m_pMainFrame->GetDocManager().LoadDocument(strFile, strError);
    if (!pDoc) {
        if (strPdfPath.isEmpty())
            m_pMainFrame->GetPrompts().ShowError(strError);
        std::fprintf(stderr, "vantorel: %s\n", qPrintable(strError));
        return false;
    }
    // A view that is never shown: printing needs its state, not its window.
    bool bOk;
    {
        CVantorelView view(pDoc.get());
        view.OnInitialUpdate();
        bOk = strPdfPath.isEmpty() ? CPrintService::PrintDirect(view, strError)
                                   : CPrintService::PrintToPdf(view, strPdfPath, strError);
    }
    if (!bOk)
        std::fprintf(stderr, "vantorel: %s\n", qPrintable(strError));
    return bOk;
}
