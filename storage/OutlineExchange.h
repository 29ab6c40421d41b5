#pragma once

#include "model/NodeBank.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <span>

class CVantorelDoc;
class QIODevice;

// Outlines in and out of the program as UTF-8 text in the formats other
// programs read: indented text, Markdown, OPML 2.0 and HTML. The README's
// "Export and import" section gives each format's conventions.
//
// Exports walk the tree once and write as they go; imports read as they go
// (Markdown: after reading the whole input, as its parser needs it) and make
// the items straight away, so both take time and memory in proportion to the
// outline.
//
// Nothing is converted lossily without saying so. Every export and import
// gives a report of the texts it could not carry over exactly, and the caller
// decides: the program asks the user, vantorel-tool refuses unless told to
// go on (--replace-unconvertible).

enum class EOutlineFormat
{
    Text,     // indented text: a tab a level, contents marked with "|"
    Markdown, // nested "- " lists, contents as paragraphs inside the items
    Opml,     // OPML 2.0
    Html,     // one self-contained page; export only
};

// "text", "markdown", "opml", "html" (as vantorel-tool's --to and --from take them).
std::optional<EOutlineFormat> OutlineFormatFromName(QStringView name);
QString OutlineFormatName(EOutlineFormat format);
// From a file name's extension: .txt .text, .md .markdown, .opml, .html .htm.
std::optional<EOutlineFormat> OutlineFormatFromFileName(const QString& strPath);
// The format of text whose kind nobody named (the system clipboard's text):
// OPML when it is XML with an <opml> root, Markdown when a line is a heading
// or a list item, indented text otherwise. Never Html.
EOutlineFormat DetectImportFormat(QByteArrayView text);

// ---- Export ----------------------------------------------------------------

// Texts whose code page 932 bytes have no exact form in the output: bytes
// that are not code page 932 at all (written as U+FFFD), control characters
// that XML cannot hold (OPML and HTML: written as U+FFFD), and line breaks
// inside a title (indented text, Markdown, HTML: written as a space). Each title
// or content counts once.
struct COutlineExportReport
{
    qint64 nUnconvertible = 0;
    NodeId nFirstItem = kNoNode; // the item of the first such text
    QString strFirstText;        // that text as written, for a message

    bool IsExact() const { return nUnconvertible == 0; }
};

struct COutlineExportOptions
{
    EOutlineFormat format = EOutlineFormat::Text;
    // The page's or the OPML head's title (the document's title); may be empty.
    QString strTitle;
};

// The whole document, every item with its subtree. False with strError when
// the device fails; out receives as much as was written then.
bool ExportOutline(const CVantorelDoc& doc, QIODevice& out, const COutlineExportOptions& options,
                   COutlineExportReport& report, QString& strError);

// Branches, for the clipboard: each item of roots with its whole subtree, in
// the order given (the selection as GetSelection gives it). An item that
// stands inside the subtree of another item of roots is written only there,
// once. A reference copy whose target is written too becomes a reference
// copy again when Vantorel reads the OPML back; otherwise every format shows
// it as an ordinary item with its target's title.
bool ExportBranches(std::span<CEntity* const> roots, QIODevice& out, const COutlineExportOptions& options,
                    COutlineExportReport& report, QString& strError);
QByteArray ExportBranchesToBytes(std::span<CEntity* const> roots, const COutlineExportOptions& options,
                                 COutlineExportReport& report);

// ---- Import ----------------------------------------------------------------

// Characters of the input that have no code page 932 form. The items are made
// all the same, with "?" in their place, so the caller either keeps the
// result or drops it (cancel).
struct COutlineImportReport
{
    qint64 nUnconvertible = 0;
    char32_t chFirst = 0; // the first such character
    qint64 nFirstLine = 0; // its line in the input, from 1

    bool IsExact() const { return nUnconvertible == 0; }
};

// Branches read from text, in a bank of their own: nothing touches the
// document until the caller inserts them.
class COutlineImport
{
public:
    COutlineImport() : m_pBank(std::make_unique<CTreeNodeRootWithBank>()) {}

    COutlineImportReport m_report;

    // The top-level items read are this bank's top-level items. Items point
    // at their bank, so it stays where it is while the import moves.
    CTreeNodeRootWithBank& GetBank() const { return *m_pBank; }
    bool IsEmpty() const { return m_pBank->m_nFirstChild == kNoNode; }
    void Clear() { m_pBank = std::make_unique<CTreeNodeRootWithBank>(); m_report = COutlineImportReport(); }

private:
    std::unique_ptr<CTreeNodeRootWithBank> m_pBank;
};

// Reads text in a format (Text, Markdown or Opml) into import. False with
// strError when the input cannot be read (a device error, OPML that is not
// well-formed XML or has no <opml> root, Html); import is then empty.
bool ImportOutline(QIODevice& in, EOutlineFormat format, COutlineImport& import, QString& strError);
bool ImportOutline(const QByteArray& text, EOutlineFormat format, COutlineImport& import, QString& strError);

// Copies the imported branches into the document's bank and links them in
// after pAnchor as InsertVisiblyAfter places one item (first children of an
// expanded anchor with children, else its next siblings), in their order;
// null pAnchor puts them after the last top-level item. Reference copies
// among them point at the copies of their targets. Returns the new top-level
// items, unselected. Run it inside the command's CUndoManager scope, then
// select, refresh and set the modified flag as a paste does.
CEntityList InsertImportedBranches(CVantorelDoc& doc, CEntity* pAnchor, const COutlineImport& import);

// Reads text into a fresh document (as File Open builds one): the imported
// items, or the one item of File New when the text holds none; the first
// item selected; not modified. False with strError as ImportOutline; the
// report tells the unconvertible characters as above.
bool ImportDocument(QIODevice& in, EOutlineFormat format, CVantorelDoc& doc, COutlineImportReport& report,
                    QString& strError);
