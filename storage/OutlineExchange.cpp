/*
 * Finds an outline format from a name, a file extension or the text itself, and carries outlines
 * between devices, byte arrays and documents. ImportOutline fills a COutlineImport with a bank of
 * its own, and InsertImportedBranches later copies those branches into the document's bank.
 * ImportDocument has no such stage and reads straight into the document's bank. The parsing is
 * left to ReadOutlineInto and the writing to ExportBranches.
 */
#include "storage/OutlineExchange.h"
#include "storage/OutlineImport.h"
#include "storage/OutlineText.h"

#include "model/VantorelDoc.h"

#include <QBuffer>
#include <QFileInfo>

namespace {

struct CFormatName
{
    EOutlineFormat format;
    QStringView name;
};

// Both name lookups search this table, so a format without a row here has no name:
// OutlineFormatName gives an empty string for it.
constexpr CFormatName s_names[] = {
    {EOutlineFormat::Text, u"text"},
    {EOutlineFormat::Markdown, u"markdown"},
    {EOutlineFormat::Opml, u"opml"},
    {EOutlineFormat::Html, u"html"},
};

} // namespace

std::optional<EOutlineFormat> OutlineFormatFromName(QStringView name)
{
    for (const CFormatName& entry : s_names) {
        if (name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return entry.format;
    }
    return std::nullopt;
}

QString OutlineFormatName(EOutlineFormat format)
{
    for (const CFormatName& entry : s_names) {
        if (entry.format == format)
            return entry.name.toString();
    }
    return QString();
}

std::optional<EOutlineFormat> OutlineFormatFromFileName(const QString& strPath)
{
    // The suffix is what follows the last dot: "a.b.MD" gives "md", and a name without a dot
    // matches no format.
    const QString suffix = QFileInfo(strPath).suffix().toLower();
    if (suffix == u"txt" || suffix == u"text")
        return EOutlineFormat::Text;
    if (suffix == u"md" || suffix == u"markdown")
        return EOutlineFormat::Markdown;
    if (suffix == u"opml")
        return EOutlineFormat::Opml;
    if (suffix == u"html" || suffix == u"htm")
        return EOutlineFormat::Html;
    return std::nullopt;
}

EOutlineFormat DetectImportFormat(QByteArrayView text)
{
    // The byte order mark goes first, or it would hide a leading '<' or a marker on the first
    // line.
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    // An opml tag is looked for in the first 4096 bytes after leading blanks only; one further
    // down is not seen.
    const QByteArrayView head = text.trimmed().first(std::min<qsizetype>(text.trimmed().size(), 4096));
    if (head.startsWith('<') && head.contains("<opml"))
        return EOutlineFormat::Opml;
    qsizetype nStart = 0;
    while (nStart < text.size()) {
        qsizetype nEnd = text.indexOf('\n', nStart);
        if (nEnd < 0)
            nEnd = text.size();
        QByteArrayView line = text.sliced(nStart, nEnd - nStart);
        while (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t'))
            line = line.sliced(1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Markers are ASCII: the line's bytes read the same as its characters.
        if (OutlineText::LooksLikeMarkdownBlock(QString::fromLatin1(line.first(std::min<qsizetype>(line.size(), 16)))))
            return EOutlineFormat::Markdown;
        // A last line without a line feed has nEnd at the size, so nStart passes it and the loop
        // stops.
        nStart = nEnd + 1;
    }
    return EOutlineFormat::Text;
}

QByteArray ExportBranchesToBytes(std::span<CEntity* const> roots, const COutlineExportOptions& options,
                                 COutlineExportReport& report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString strError;
    ExportBranches(roots, buffer, options, report, strError); // a buffer does not fail
    return bytes;
}

bool ImportOutline(QIODevice& in, EOutlineFormat format, COutlineImport& import, QString& strError)
{
    import.Clear();
    // The reader may have made items before it fails; the Clear after it drops them and the
    // report.
    if (ReadOutlineInto(in, format, import.GetBank(), import.m_report, strError))
        return true;
    import.Clear();
    return false;
}

bool ImportOutline(const QByteArray& text, EOutlineFormat format, COutlineImport& import, QString& strError)
{
    QBuffer buffer;
    // QBuffer ignores setData while it is open, so the data goes in first.
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return ImportOutline(buffer, format, import, strError);
}

CEntityList InsertImportedBranches(CVantorelDoc& doc, CEntity* pAnchor, const COutlineImport& import)
{
    CTreeNodeRootWithBank& source = import.GetBank();
    CTreeNodeRootWithBank& bank = doc.m_bank;
    CEntityList roots;
    std::vector<CEntity*> copies(source.GetItemCount() + 1, nullptr); // by source id
    std::vector<CEntityReference*> references;

    // A frame per level: the next source item to copy there, and where its
    // copy goes (under pParent, after pLast).
    struct CFrame
    {
        CEntity* pNext;
        CEntity* pParent;
        CEntity* pLast;
    };
    // Found before any copy is linked. It stays null in an empty document, and the first copy then
    // becomes the bank's first child.
    CEntity* pLastTop = nullptr;
    if (!pAnchor) {
        for (CEntity* pItem = doc.GetFirstItem(); pItem; pItem = pItem->GetNextSibling())
            pLastTop = pItem;
    }
    // For A with child B, followed by C: A is copied, its frame moves on to C and a frame for B is
    // pushed. B goes under A's copy, its frame runs out and is popped, and C goes after A's copy.
    std::vector<CFrame> stack{{source.LookupEntity(source.m_nFirstChild), nullptr, nullptr}};
    while (!stack.empty()) {
        CFrame& frame = stack.back();
        CEntity* pSource = frame.pNext;
        if (!pSource) {
            stack.pop_back();
            continue;
        }
        // Moved on now, because the push_back below may reallocate the stack and leave this
        // reference dangling.
        frame.pNext = pSource->GetNextSibling();
        CEntity* pCopy;
        if (pSource->IsInstance()) {
            CEntityInstance* pInstance = bank.NewBlankInstance();
            pInstance->SetTitle(pSource->GetTitle());
            pCopy = pInstance;
        } else {
            CEntityReference* pReference = bank.NewReference(nullptr);
            pReference->SetTarget(static_cast<CEntityReference*>(pSource)->m_nTarget); // a source id for now
            references.push_back(pReference);
            pCopy = pReference;
        }
        pCopy->SetContent(pSource->GetContent());
        pCopy->SetExpanded(pSource->m_bExpanded);
        pCopy->SetSelected(0);
        // The anchor places only the first top-level copy; later ones follow pLast, which keeps
        // their order.
        if (frame.pLast)
            pCopy->InsertAfter(frame.pLast);
        else if (frame.pParent)
            pCopy->LinkAsFirstChild(frame.pParent);
        else if (pAnchor)
            pCopy->InsertVisiblyAfter(pAnchor);
        else if (pLastTop)
            pCopy->InsertAfter(pLastTop);
        else
            pCopy->LinkAsFirstChild(&bank);
        if (stack.size() == 1)
            roots.push_back(pCopy);
        frame.pLast = pCopy;
        copies[static_cast<size_t>(pSource->m_nId)] = pCopy;
        if (CEntity* pChild = source.LookupEntity(pSource->m_nFirstChild))
            stack.push_back({pChild, pCopy, nullptr}); // frame dies here
    }
    // A reference copy may come before its target, so source ids are exchanged for the copies' ids
    // only when all items exist. An id without a copy becomes kNoNode.
    for (CEntityReference* pReference : references) {
        const size_t nSource = static_cast<size_t>(pReference->m_nTarget);
        CEntity* pTarget = nSource < copies.size() ? copies[nSource] : nullptr;
        pReference->SetTarget(pTarget ? pTarget->m_nId : kNoNode);
    }
    return roots;
}

bool ImportDocument(QIODevice& in, EOutlineFormat format, CVantorelDoc& doc, COutlineImportReport& report,
                    QString& strError)
{
    if (!ReadOutlineInto(in, format, doc.m_bank, report, strError))
        return false;
    // The selection below needs a first item, even when the input held none.
    if (!doc.GetFirstItem())
        doc.m_bank.NewInstance()->LinkAsFirstChild(&doc.m_bank);
    doc.GetFirstItem()->SetSelected(1);
    return true;
}
