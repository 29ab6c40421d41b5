#include "tools/ToolCommands.h"
#include "tools/PictureCommand.h"

#include <cstdio>
#include <cstring>

namespace {

const CToolCommand s_commands[] = {
    {"dump", "FILE", "print the document as JSON", &RunDump},
    {"new", "FILE", "write the document File New makes", &RunNew},
    {"convert", "IN OUT", "read any version and save it as version 2", &RunConvert},
    {"layout", "FILE [OPTIONS]", "print the rectangles of every visible item as JSON (see README)", &RunLayout},
    {"export", "FILE --to FORMAT OUT", "write the outline as text, markdown, opml, html, svg or png (see README)",
     &RunExportWithPictures},
    {"import", "IN OUT [--from FORMAT]", "read text, markdown or opml into a new document", &RunImport},
};

void PrintUsage()
{
    std::fputs("usage: vantorel-tool COMMAND ARGUMENTS\n", stderr);
    for (const CToolCommand& command : GetToolCommands())
        std::fprintf(stderr, "  %-8s %-10s %s\n", command.pszName, command.pszArguments, command.pszSummary);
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
        PrintUsage();
        return kExitUsage;
    }
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    for (const CToolCommand& command : GetToolCommands()) {
        if (std::strcmp(command.pszName, argv[1]) != 0)
            continue;
        const int nStatus = command.pfnRun(args);
        if (nStatus == kExitUsage)
            PrintUsage();
        return nStatus;
    }
    std::fprintf(stderr, "vantorel-tool: unknown command \"%s\"\n", argv[1]);
    PrintUsage();
    return kExitUsage;
}
