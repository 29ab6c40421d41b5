#include "app/CommandLine.h"

CCommandLineInfo ParseCommandLine(const QStringList& args)
{
    CCommandLineInfo info;
    auto invalid = [&info](const QString& strError) {
        info.action = CCommandLineInfo::Action::Invalid;
        info.strError = strError;
        return info;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg.compare(u"/p", Qt::CaseInsensitive) == 0 || arg.compare(u"-p", Qt::CaseInsensitive) == 0) {
            if (i + 1 >= args.size())
                return invalid(QStringLiteral("%1 needs a file to print.").arg(arg));
            info.action = CCommandLineInfo::Action::FilePrint;
            info.files = {args[++i]};
        } else if (arg == u"--print-to-pdf") {
            if (i + 2 >= args.size())
                return invalid(QStringLiteral("--print-to-pdf needs a file and the PDF to write."));
            info.action = CCommandLineInfo::Action::PrintToPdf;
            info.files = {args[i + 1]};
            info.strPdfPath = args[i + 2];
            i += 2;
        } else if (arg == u"--") {
            // Everything after it is a file, even if it starts with a dash.
            for (++i; i < args.size(); ++i)
                info.files.append(args[i]);
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return invalid(QStringLiteral("Unknown option %1.").arg(arg));
        } else {
            info.files.append(arg);
        }
    }
    if (info.action == CCommandLineInfo::Action::FileNew && !info.files.isEmpty())
        info.action = CCommandLineInfo::Action::FileOpen;
    if ((info.action == CCommandLineInfo::Action::FilePrint || info.action == CCommandLineInfo::Action::PrintToPdf)
        && info.files.size() != 1)
        return invalid(QStringLiteral("Printing takes exactly one file."));
    return info;
}
