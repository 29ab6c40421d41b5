#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line.
struct CCommandLineInfo
{
    enum class Action {
        FileNew,    // no argument
        FileOpen,   // one or more paths
        FilePrint,  // /p FILE: print on the default printer and end
        PrintToPdf, // --print-to-pdf FILE OUT.pdf: write the printed page and end
        Invalid,    // strError says why
    };
    Action action = Action::FileNew;
    QStringList files;
    QString strPdfPath;
    QString strError;
};

// args without the program's own name.
CCommandLineInfo ParseCommandLine(const QStringList& args);
