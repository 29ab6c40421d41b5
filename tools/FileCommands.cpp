/*
 * Writes a new document to a file, or reads one file and saves it to another path.
 */
#include "tools/ToolCommands.h"

#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

int RunNew(const QStringList& args)
{
    if (args.size() != 1)
        return kExitUsage;
    CVantorelDoc doc;
    doc.OnNewDocument();
    QString strError;
    if (!WriteDocumentFile(doc, args[0], strError)) {
        PrintError(strError);
        return kExitFailure;
    }
    return kExitSuccess;
}

int RunConvert(const QStringList& args)
{
    if (args.size() != 2)
        return kExitUsage;
    CVantorelDoc doc;
    QString strError;
    // A failed read skips the write, so strError holds the message of the step that failed.
    if (!ReadDocumentFile(doc, args[0], strError) || !WriteDocumentFile(doc, args[1], strError)) {
        PrintError(strError);
        return kExitFailure;
    }
    return kExitSuccess;
}
