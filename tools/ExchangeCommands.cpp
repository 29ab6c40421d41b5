/*
 * Converts between document files and outline formats, export and import each in its own command.
 * Both share one argument parser, take the format from an option or else from a file name, and
 * pass everything through a document in memory. Text that cannot be converted exactly stops either
 * command unless the replacement switch was given. That check comes before the output path is
 * replaced or written, so a refused run leaves an existing file there as it was.
 */
#include "tools/ToolCommands.h"

#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"
#include "storage/OutlineExchange.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kReplaceOption = QStringLiteral("--replace-unconvertible");

// The arguments of export and import: two paths, a format option and the
// replacement switch, in any order.
struct CExchangeArguments
{
    QStringList paths;
    QString strFormat; // the option's value, empty when not given
    bool bReplace = false;
};

// Takes the format as two arguments ("--to opml") or as one ("--to=opml"); if it is given twice,
// the last one wins. Anything else that starts with two dashes is refused, so a path of that kind
// has to be given as "./--name". False unless exactly two paths are left over.
bool ParseArguments(const QStringList& args, const QString& strFormatOption, CExchangeArguments& parsed)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == kReplaceOption) {
            parsed.bReplace = true;
        } else if (arg == strFormatOption) {
            // Steps onto the value, so the loop does not see it as a path. An option that ends the
            // command line has no value.
            if (++i == args.size())
                return false;
            parsed.strFormat = args[i];
        } else if (arg.startsWith(strFormatOption + u'=')) {
            // Skips the option and its equals sign: for "--to=opml" the text from position 5 is
            // "opml". With nothing after the sign the format stays empty, which counts as not
            // given.
            parsed.strFormat = arg.mid(strFormatOption.size() + 1);
        } else if (arg.startsWith(u"--")) {
            return false;
        } else {
            parsed.paths.append(arg);
        }
    }
    return parsed.paths.size() == 2;
}

// The format an option names, else the one a file name's extension says.
std::optional<EOutlineFormat> ChooseFormat(const CExchangeArguments& parsed, const QString& strPath)
{
    // Once a name is given the extension is not consulted, so a mistyped name is not covered up by
    // a well-named file.
    if (!parsed.strFormat.isEmpty())
        return OutlineFormatFromName(parsed.strFormat);
    return OutlineFormatFromFileName(strPath);
}

QString DescribeCharacter(char32_t ch)
{
    // Upper case is applied before the character itself goes in, so only the hex digits change: é
    // gives U+00E9 "é", with the letter still small.
    return QStringLiteral("U+%1 \"%2\"")
        .arg(static_cast<uint>(ch), 4, 16, QLatin1Char('0'))
        .toUpper()
        .arg(QString::fromUcs4(&ch, 1));
}

} // namespace

int RunExport(const QStringList& args)
{
    CExchangeArguments parsed;
    if (!ParseArguments(args, QStringLiteral("--to"), parsed))
        return kExitUsage;
    const QString& strIn = parsed.paths[0];
    const QString& strOut = parsed.paths[1];
    // Export goes by the name of the output file, import by that of the input.
    const std::optional<EOutlineFormat> format = ChooseFormat(parsed, strOut);
    if (!format) {
        PrintError(QStringLiteral("vantorel-tool: name the format with --to text, markdown, opml or html"));
        return kExitUsage;
    }

    CVantorelDoc doc;
    QString strError;
    if (!ReadDocumentFile(doc, strIn, strError)) {
        PrintError(strError);
        return kExitFailure;
    }
    COutlineExportOptions options;
    options.format = *format;
    // Drops only the last extension: "plan.v2.vtl" gets the title "plan.v2".
    options.strTitle = QFileInfo(strIn).completeBaseName();
    // Written beside the target and renamed over it only when complete and
    // accepted, so a refused export leaves no half file behind.
    QSaveFile file(strOut);
    if (!file.open(QIODevice::WriteOnly)) {
        PrintError(QStringLiteral("%1: %2").arg(strOut, file.errorString()));
        return kExitFailure;
    }
    COutlineExportReport report;
    if (!ExportOutline(doc, file, options, report, strError)) {
        PrintError(QStringLiteral("%1: %2").arg(strOut, strError));
        return kExitFailure;
    }
    // The report is filled in while exporting, so the text is already in the temporary file by
    // now; cancelWriting makes sure it never replaces the target.
    if (!report.IsExact() && !parsed.bReplace) {
        file.cancelWriting();
        PrintError(QStringLiteral("%1: %2 texts cannot be written exactly (the first in item %3: \"%4\"); "
                                  "%5 writes them with U+FFFD in place of what does not convert")
                       .arg(strIn)
                       .arg(report.nUnconvertible)
                       .arg(report.nFirstItem)
                       .arg(report.strFirstText, kReplaceOption));
        return kExitFailure;
    }
    // An earlier write error makes commit fail as well, so the writes need no check of their own
    // here.
    if (!file.commit()) {
        PrintError(QStringLiteral("%1: %2").arg(strOut, file.errorString()));
        return kExitFailure;
    }
    return kExitSuccess;
}

int RunImport(const QStringList& args)
{
    CExchangeArguments parsed;
    if (!ParseArguments(args, QStringLiteral("--from"), parsed))
        return kExitUsage;
    const QString& strIn = parsed.paths[0];
    const QString& strOut = parsed.paths[1];
    std::optional<EOutlineFormat> format = ChooseFormat(parsed, strIn);
    // Only a format named by the option is judged here. Without the option a missing format is no
    // error yet, as it is detected from the text below.
    if (!parsed.strFormat.isEmpty() && (!format || *format == EOutlineFormat::Html)) {
        PrintError(QStringLiteral("vantorel-tool: --from takes text, markdown or opml"));
        return kExitUsage;
    }

    QFile file(strIn);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintError(QStringLiteral("%1: %2").arg(strIn, file.errorString()));
        return kExitFailure;
    }
    // peek leaves the read position at the start, so ImportDocument still gets the whole file. At
    // most 65536 bytes are looked at.
    if (!format) // an extension that names nothing: look at the text
        format = DetectImportFormat(file.peek(64 * 1024));

    CVantorelDoc doc;
    COutlineImportReport report;
    QString strError;
    if (!ImportDocument(file, *format, doc, report, strError)) {
        PrintError(QStringLiteral("%1: %2").arg(strIn, strError));
        return kExitFailure;
    }
    // Has to stay ahead of WriteDocumentFile, the first step that is given strOut.
    if (!report.IsExact() && !parsed.bReplace) {
        PrintError(QStringLiteral("%1: %2 characters have no code page 932 form, the first %3 on line %4; "
                                  "%5 imports them as \"?\"")
                       .arg(strIn)
                       .arg(report.nUnconvertible)
                       .arg(DescribeCharacter(report.chFirst))
                       .arg(report.nFirstLine)
                       .arg(kReplaceOption));
        return kExitFailure;
    }
    if (!WriteDocumentFile(doc, strOut, strError)) {
        PrintError(strError);
        return kExitFailure;
    }
    return kExitSuccess;
}
