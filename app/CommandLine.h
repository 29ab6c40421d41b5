#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line.
struct CCommandLineInfo
{
    enum class Action {
        FileNew,     // no argument
        FileOpen,    // one or more paths
        FileNothing, // /Embedding, /Automation, /dde: start without a document
        FilePrint,   // /p FILE: print on the default printer and end
        FilePrintTo, // /pt FILE PRINTER: print on the named printer and end
        PrintToPdf,  // --print-to-pdf FILE OUT.pdf: write the printed page and end
        Register,    // install the desktop entry, icons and file type for this user
        Unregister,  // remove what Register installed
        ShowHelp,
        ShowVersion,
        Invalid, // strError says why
    };
    Action action = Action::FileNew;
    QStringList files;
    QString strPdfPath;
    QString strPrinter;
    QString strError;
};

// args without the program's own name. A switch begins with "/", "-" or
// "--" and is matched without regard to case; an argument beginning with "/"
// that is not exactly a switch is a path.
CCommandLineInfo ParseCommandLine(const QStringList& args);

// Actions that need no window and no display.
bool RunsWithoutWindows(CCommandLineInfo::Action action);
// Carries such an action out, writing to stdout and stderr; the exit status.
int RunWithoutWindows(const CCommandLineInfo& info);

QString CommandLineHelp();
QString CommandLineVersion();
