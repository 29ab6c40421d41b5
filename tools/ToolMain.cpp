/*
 * Looks up the command named by the first argument in a table, hands it the remaining arguments
 * and returns its status as the program's own. The usage text is built from the same table, so a
 * new row is both callable and listed. Usage goes to standard output when help is asked for and to
 * standard error after a mistake.
 */
#include "tools/ToolCommands.h"
#include "tools/PictureCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The export row names RunExportWithPictures, which passes the text formats on to RunExport.
const CToolCommand s_commands[] = {
    {"dump", "FILE", "print the document as JSON", &RunDump},
    {"new", "FILE", "write the document File New makes", &RunNew},
    {"convert", "IN OUT", "read any version and save it as version 2", &RunConvert},
    {"layout", "FILE [OPTIONS]", "print the rectangles of every visible item as JSON (see README)", &RunLayout},
    {"export", "FILE --to FORMAT OUT", "write the outline as text, markdown, opml, html, svg or png (see README)",
     &RunExportWithPictures},
    {"import", "IN OUT [--from FORMAT]", "read text, markdown or opml into a new document", &RunImport},
};

void PrintUsage(FILE* pFile)
{
    std::fputs("usage: vantorel-tool COMMAND ARGUMENTS\n", pFile);
    int nWidth = 0;
    // The widest argument text sets the column: with "IN OUT [--from FORMAT]" it is 22 characters.
    // The star in the format takes an int, hence the cast.
    for (const CToolCommand& command : GetToolCommands())
        nWidth = std::max(nWidth, static_cast<int>(std::strlen(command.pszArguments)));
    for (const CToolCommand& command : GetToolCommands())
        std::fprintf(pFile, "  %-8s %-*s  %s\n", command.pszName, nWidth, command.pszArguments, command.pszSummary);
}

void PrintHelp()
{
    std::fputs("Read, write and lay out Vantorel outline files (.vtl) without a window.\n\n", stdout);
    PrintUsage(stdout);
    std::fputs("\n  -h, --help     show this help and end\n"
               "      --version  show the version and end\n"
               "\nExit status: 0 on success, 1 when a file cannot be read or written, 2 for\n"
               "a command line that cannot be understood.\n",
               stdout);
}

bool IsOption(const char* pszArg, const char* pszLong, const char* pszShort)
{
    // A null pszShort means there is no short form, and must not reach strcmp.
    return std::strcmp(pszArg, pszLong) == 0 || (pszShort && std::strcmp(pszArg, pszShort) == 0);
}

} // namespace

std::span<const CToolCommand> GetToolCommands()
{
    return s_commands;
}

void PrintError(const QString& strText)
{
    const QByteArray text = strText.toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
}

int main(int argc, char* argv[])
{
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    // Options are recognised only in first place; after a command's name they are passed to that
    // command.
    if (IsOption(argv[1], "--help", "-h")) {
        PrintHelp();
        return 0;
    }
    if (IsOption(argv[1], "--version", nullptr)) {
        std::fputs("vantorel-tool (Vantorel) " VANTOREL_VERSION "\n", stdout);
        return 0;
    }
    QStringList args;
    // Arguments arrive in the locale's encoding. The command's name is compared as raw bytes,
    // since the table holds only ASCII.
    for (int i = 2; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    for (const CToolCommand& command : GetToolCommands()) {
        if (std::strcmp(command.pszName, argv[1]) != 0)
            continue;
        const int nStatus = command.pfnRun(args);
        // Commands only return the status, so the usage text is printed in this one place, after
        // any message of their own.
        if (nStatus == kExitUsage)
            PrintUsage(stderr);
        return nStatus;
    }
    std::fprintf(stderr, "vantorel-tool: unknown command \"%s\"\n", argv[1]);
    PrintUsage(stderr);
    return kExitUsage;
}
