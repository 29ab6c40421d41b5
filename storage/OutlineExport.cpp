#include "storage/OutlineExchange.h"
#include "storage/OutlineText.h"

#include "model/VantorelDoc.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// ---- What is exported ------------------------------------------------------

// Per item id: whether it is written, whether it is the target of a reference
// copy that is written, and what it is among the roots.
enum : uint8_t
{
    kWritten = 1,
    kTargeted = 2,
    kRoot = 4,
    kCovered = 8, // a root inside another root's subtree
};

// The roots to write and what the formats need to know before writing: which
// items are written (a reference copy names its target only when the target is
// written too), which instances are targets, and which items a reader of the
// OPML sees expanded.
class CExportPlan
{
public:
    CExportPlan(std::span<CEntity* const> roots, bool bNeedTargets)
    {
        if (roots.empty())
            return;
        const CTreeNodeRootWithBank* pBank = roots.front()->m_pBank;
        m_flags.assign(pBank->GetItemCount() + 1, 0);
        for (CEntity* pRoot : roots)
            m_flags[Index(pRoot->m_nId)] |= kRoot;
        // Walking each root not yet met marks every root inside it; a root met
        // twice (listed twice, or after its ancestor) is covered.
        for (CEntity* pRoot : roots) {
            if (m_flags[Index(pRoot->m_nId)] & (kWritten | kCovered))
                continue;
            m_roots.push_back(pRoot);
            CPreOrderWalk walk = CPreOrderWalk::Subtree(pRoot, CPreOrderWalk::Scope::Whole);
            while (CEntity* pItem = walk.Next()) {
                uint8_t& flags = m_flags[Index(pItem->m_nId)];
                if (pItem != pRoot && (flags & kRoot))
                    flags |= kCovered;
                flags |= kWritten;
            }
        }
        // A root listed before its ancestor was walked first: drop it now.
        std::erase_if(m_roots, [this](CEntity* pRoot) { return (m_flags[Index(pRoot->m_nId)] & kCovered) != 0; });
        if (!bNeedTargets)
            return;
        for (CEntity* pRoot : m_roots) {
            CPreOrderWalk walk = CPreOrderWalk::Subtree(pRoot, CPreOrderWalk::Scope::Whole);
            while (CEntity* pItem = walk.Next()) {
                if (const CEntity* pTarget = TargetOf(pItem))
                    m_flags[Index(pTarget->m_nId)] |= kTargeted;
            }
        }
    }

    const std::vector<CEntity*>& Roots() const { return m_roots; }
    bool IsTargeted(const CEntity* pItem) const { return (m_flags[Index(pItem->m_nId)] & kTargeted) != 0; }

    // The instance a written reference copy stands for, when that is written too.
    const CEntity* TargetOf(CEntity* pItem) const
    {
        if (pItem->IsInstance())
            return nullptr;
        const CEntityInstance* pTarget = pItem->GetInstance();
        return pTarget && (m_flags[Index(pTarget->m_nId)] & kWritten) ? pTarget : nullptr;
    }

private:
    static size_t Index(NodeId id) { return static_cast<size_t>(id); }

    std::vector<CEntity*> m_roots;
    std::vector<uint8_t> m_flags; // by id
};

// ---- The walk --------------------------------------------------------------

// One item as the walk meets it.
struct CVisit
{
    CEntity* pItem;
    int nDepth;        // 0 for a root
    bool bHasChildren; // children linked, shown or not
    bool bVisible;     // every ancestor within the export shows its children
    qint64 nLine;      // its index in the visible order, when visible
};

// Walks every root with its whole subtree in pre-order, telling the writer
// when an item begins (Enter) and when it and its subtree end (Leave).
template <class Writer>
bool WalkExport(const std::vector<CEntity*>& roots, Writer& writer)
{
    std::vector<CVisit> open; // the item entered and its ancestors
    qint64 nLine = 0;
    auto enter = [&](CEntity* pItem, int nDepth, bool bVisible) {
        CEntity* pChild = pItem->m_pBank->LookupEntity(pItem->m_nFirstChild);
        CVisit visit{pItem, nDepth, pChild != nullptr, bVisible, bVisible ? nLine++ : -1};
        writer.Enter(visit);
        open.push_back(visit);
        return pChild;
    };
    for (CEntity* pRoot : roots) {
        CEntity* pNext = enter(pRoot, 0, true);
        while (!open.empty()) {
            if (pNext) {
                const CVisit& parent = open.back();
                pNext = enter(pNext, parent.nDepth + 1, parent.bVisible && parent.pItem->IsExpanded());
                continue;
            }
            const CVisit done = open.back();
            open.pop_back();
            writer.Leave(done);
            if (!writer.Ok())
                return false;
            if (!open.empty())
                pNext = done.pItem->GetNextSibling();
        }
    }
    return writer.Ok();
}

// ---- Output ----------------------------------------------------------------

// Collects UTF-8 and hands it to the device in large pieces.
class CByteSink
{
public:
    explicit CByteSink(QIODevice& device) : m_device(device) { m_buffer.reserve(kFlushAt + 4096); }

    void Append(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() >= kFlushAt)
            Flush();
    }
    void Append(char c) { Append(QByteArrayView(&c, 1)); }
    void AppendRepeated(char c, int n)
    {
        for (int i = 0; i < n; ++i)
            m_buffer.append(c);
    }
    bool Flush()
    {
        if (m_bOk && !m_buffer.isEmpty())
            m_bOk = m_device.write(m_buffer) == m_buffer.size();
        m_buffer.clear();
        return m_bOk;
    }
    bool Ok() const { return m_bOk; }

private:
    static constexpr qsizetype kFlushAt = 64 * 1024;
    QIODevice& m_device;
    QByteArray m_buffer;
    bool m_bOk = true;
};

// Converts the stored texts and counts those that do not come out exactly.
class CExportTexts
{
public:
    // Titles take nTitleFlags, contents nContentFlags (OutlineText's).
    CExportTexts(COutlineExportReport& report, unsigned nTitleFlags, unsigned nContentFlags = 0)
        : m_report(report), m_nTitleFlags(nTitleFlags), m_nContentFlags(nContentFlags)
    {
    }

    QString Title(const CEntity& item) { return Convert(item, item.GetTitle(), m_nTitleFlags); }
    QString Content(const CEntity& item) { return Convert(item, item.GetContent(), m_nContentFlags); }

private:
    QString Convert(const CEntity& item, const CString& str, unsigned nFlags)
    {
        QString text;
        if (!OutlineText::ToUnicode(str, nFlags, text) && m_report.nUnconvertible++ == 0) {
            m_report.nFirstItem = item.m_nId;
            m_report.strFirstText = text;
        }
        return text;
    }

    COutlineExportReport& m_report;
    unsigned m_nTitleFlags;
    unsigned m_nContentFlags;
};

// ---- Indented text and Markdown -------------------------------------------

// What the writers of line formats share: a title is one line.
class CLineWriter
{
public:
    CLineWriter(CByteSink& sink, COutlineExportReport& report) : m_sink(sink), m_texts(report, OutlineText::kOneLine) {}
    void Leave(const CVisit&) {}
    bool Ok() const { return m_sink.Ok(); }

protected:
    CByteSink& m_sink;
    CExportTexts m_texts;
};

class CTextWriter : public CLineWriter
{
public:
    using CLineWriter::CLineWriter;

    void Enter(const CVisit& visit)
    {
        m_sink.AppendRepeated('\t', visit.nDepth);
        m_sink.Append(OutlineText::EscapeTextTitle(m_texts.Title(*visit.pItem)).toUtf8());
        m_sink.Append('\n');
        const QString content = m_texts.Content(*visit.pItem);
        OutlineText::ForEachLine(content, [&](QStringView line) {
            m_sink.AppendRepeated('\t', visit.nDepth + 1);
            m_sink.Append(line.isEmpty() ? QByteArrayView("|") : QByteArrayView("| "));
            m_sink.Append(line.toUtf8());
            m_sink.Append('\n');
        });
    }
};

class CMarkdownWriter : public CLineWriter
{
public:
    using CLineWriter::CLineWriter;

    void Enter(const CVisit& visit)
    {
        const int nIndent = 2 * visit.nDepth;
        m_sink.AppendRepeated(' ', nIndent);
        m_sink.Append("- ");
        m_sink.Append(OutlineText::MarkdownTitle(m_texts.Title(*visit.pItem)).toUtf8());
        m_sink.Append('\n');
        const QString content = m_texts.Content(*visit.pItem);
        if (content.isEmpty())
            return;
        m_sink.Append('\n');
        for (const QString& line : OutlineText::MarkdownContentLines(content)) {
            m_sink.AppendRepeated(' ', nIndent + 2);
            m_sink.Append(line.toUtf8());
            m_sink.Append('\n');
        }
        // A blank line ends the paragraph, so the next bullet is not read
        // into it.
        m_sink.Append('\n');
    }
};

// ---- HTML ------------------------------------------------------------------

class CHtmlWriter
{
public:
    CHtmlWriter(CByteSink& sink, COutlineExportReport& report)
        : m_sink(sink), m_texts(report, OutlineText::kXml | OutlineText::kOneLine, OutlineText::kXml)
    {
    }

    void Begin(const QString& strTitle)
    {
        m_sink.Append("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>");
        m_sink.Append(OutlineText::EscapeHtml(strTitle).toUtf8());
        m_sink.Append("</title>\n<style>\n"
                      "ul.outline { list-style: none; padding-left: 1.5em; }\n"
                      "ul.outline > li { margin: 0.2em 0; }\n"
                      "summary, .title { font-weight: bold; }\n"
                      ".leaf::before { content: \"\\2022\"; display: inline-block; width: 1em; margin-left: -1em; }\n"
                      ".content { white-space: pre-wrap; margin: 0.2em 0 0.4em 0; color: #333; }\n"
                      "</style>\n</head>\n<body>\n<ul class=\"outline\">\n");
    }
    void End() { m_sink.Append("</ul>\n</body>\n</html>\n"); }

    void Enter(const CVisit& visit)
    {
        const QByteArray title = OutlineText::EscapeHtml(m_texts.Title(*visit.pItem)).toUtf8();
        m_sink.Append("<li>");
        if (visit.bHasChildren) {
            m_sink.Append(visit.pItem->IsExpanded() ? "<details open=\"open\"><summary>" : "<details><summary>");
            m_sink.Append(title);
            m_sink.Append("</summary>");
        } else {
            m_sink.Append("<div class=\"title leaf\">");
            m_sink.Append(title);
            m_sink.Append("</div>");
        }
        const QString content = m_texts.Content(*visit.pItem);
        if (!content.isEmpty()) {
            m_sink.Append("<div class=\"content\">");
            m_sink.Append(OutlineText::EscapeHtml(OutlineText::WithLineFeeds(content)).toUtf8());
            m_sink.Append("</div>");
        }
        if (visit.bHasChildren)
            m_sink.Append("\n<ul class=\"outline\">");
        m_sink.Append('\n');
    }
    void Leave(const CVisit& visit)
    {
        m_sink.Append(visit.bHasChildren ? "</ul></details></li>\n" : "</li>\n");
    }
    bool Ok() const { return m_sink.Ok(); }

private:
    CByteSink& m_sink;
    CExportTexts m_texts;
};

// ---- OPML ------------------------------------------------------------------

// The indices in the visible order of the items a reader shows expanded:
// visible items with children that show them.
class CExpansionState
{
public:
    void Enter(const CVisit& visit)
    {
        m_nMaxDepth = std::max(m_nMaxDepth, visit.nDepth);
        if (visit.bVisible && visit.bHasChildren && visit.pItem->IsExpanded()) {
            if (!m_text.isEmpty())
                m_text += ',';
            m_text += QString::number(visit.nLine);
        }
    }
    void Leave(const CVisit&) {}
    bool Ok() const { return true; }
    const QString& Text() const { return m_text; }
    int MaxDepth() const { return m_nMaxDepth; }

private:
    QString m_text;
    int m_nMaxDepth = 0;
};

class COpmlWriter
{
public:
    // Indentation makes the text grow with the depth times the items: an
    // outline deeper than kMaxIndentedDepth is written with line breaks only.
    static constexpr int kMaxIndentedDepth = 64;

    COpmlWriter(QIODevice& device, const CExportPlan& plan, COutlineExportReport& report, int nMaxDepth)
        : m_xml(&device), m_plan(plan), m_texts(report, OutlineText::kXml, OutlineText::kXml)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(nMaxDepth <= kMaxIndentedDepth ? 1 : 0);
    }

    void Begin(const QString& strTitle, const QString& strExpansion)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("opml"));
        m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
        m_xml.writeStartElement(QStringLiteral("head"));
        m_xml.writeTextElement(QStringLiteral("title"), OutlineText::XmlSafe(strTitle));
        m_xml.writeTextElement(QStringLiteral("expansionState"), strExpansion);
        m_xml.writeEndElement();
        m_xml.writeStartElement(QStringLiteral("body"));
    }
    void End()
    {
        m_xml.writeEndElement(); // body
        m_xml.writeEndElement(); // opml
        m_xml.writeEndDocument();
    }

    void Enter(const CVisit& visit)
    {
        CEntity& item = *visit.pItem;
        m_xml.writeStartElement(QStringLiteral("outline"));
        m_xml.writeAttribute(QStringLiteral("text"), m_texts.Title(item));
        const QString content = m_texts.Content(item);
        if (!content.isEmpty())
            m_xml.writeAttribute(QStringLiteral("_note"), content);
        if (item.IsInstance()) {
            if (m_plan.IsTargeted(&item))
                m_xml.writeAttribute(OutlineText::kOpmlIdAttribute, QString::number(item.m_nId));
            // Folding that the expansion state cannot tell: a hidden item's,
            // and a folded item without children.
            const bool bShown = visit.bVisible && visit.bHasChildren;
            const bool bDefault = !visit.bHasChildren;
            if (!bShown && item.IsExpanded() != bDefault)
                m_xml.writeAttribute(OutlineText::kOpmlExpandedAttribute,
                                     item.IsExpanded() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (const CEntity* pTarget = m_plan.TargetOf(&item)) {
            m_xml.writeAttribute(OutlineText::kOpmlTargetAttribute, QString::number(pTarget->m_nId));
        }
    }
    void Leave(const CVisit&) { m_xml.writeEndElement(); }
    bool Ok() const { return !m_xml.hasError(); }

private:
    QXmlStreamWriter m_xml;
    const CExportPlan& m_plan;
    CExportTexts m_texts;
};

// ---- Entry -----------------------------------------------------------------

template <class Writer>
bool WriteText(const CExportPlan& plan, QIODevice& out, COutlineExportReport& report)
{
    CByteSink sink(out);
    Writer writer(sink, report);
    return WalkExport(plan.Roots(), writer) && sink.Flush();
}

bool ExportPlan(const CExportPlan& plan, QIODevice& out, const COutlineExportOptions& options,
                COutlineExportReport& report, QString& strError)
{
    report = COutlineExportReport();
    bool bOk = false;
    switch (options.format) {
    case EOutlineFormat::Text:
        bOk = WriteText<CTextWriter>(plan, out, report);
        break;
    case EOutlineFormat::Markdown:
        bOk = WriteText<CMarkdownWriter>(plan, out, report);
        break;
    case EOutlineFormat::Html: {
        CByteSink sink(out);
        CHtmlWriter writer(sink, report);
        writer.Begin(options.strTitle);
        bOk = WalkExport(plan.Roots(), writer);
        writer.End();
        bOk = sink.Flush() && bOk;
        break;
    }
    case EOutlineFormat::Opml: {
        CExpansionState expansion;
        WalkExport(plan.Roots(), expansion);
        COpmlWriter writer(out, plan, report, expansion.MaxDepth());
        writer.Begin(options.strTitle, expansion.Text());
        bOk = WalkExport(plan.Roots(), writer);
        writer.End();
        bOk = bOk && writer.Ok();
        break;
    }
    }
    if (!bOk)
        strError = out.errorString().isEmpty() ? QStringLiteral("Failed to write the export.") : out.errorString();
    return bOk;
}

} // namespace

bool ExportOutline(const CVantorelDoc& doc, QIODevice& out, const COutlineExportOptions& options,
                   COutlineExportReport& report, QString& strError)
{
    std::vector<CEntity*> roots;
    for (CEntity* pItem = doc.GetFirstItem(); pItem; pItem = pItem->GetNextSibling())
        roots.push_back(pItem);
    return ExportBranches(roots, out, options, report, strError);
}

bool ExportBranches(std::span<CEntity* const> roots, QIODevice& out, const COutlineExportOptions& options,
                    COutlineExportReport& report, QString& strError)
{
    const CExportPlan plan(roots, options.format == EOutlineFormat::Opml);
    return ExportPlan(plan, out, options, report, strError);
}
