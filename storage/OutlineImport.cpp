/*
 * Reads indented text, OPML or Markdown from a device and makes the items directly in the bank it
 * is given. ReadOutlineInto picks the reader; the reader works out each item's level and passes it
 * to a COutlineBuilder, which links the item and converts texts to code page 932, noting losses in
 * the shared report. Indented text is read by line and OPML by token, while Markdown is read whole
 * and arrives through md4c callbacks. OPML reference copies get their targets after the last
 * element. When a read fails, items made before the failure are still in the bank.
 */
#include "storage/OutlineImport.h"
#include "storage/OutlineText.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <md4c.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// ---- Building the tree -----------------------------------------------------

// Makes the items in reading order: each at a level, under the last item
// made one level up.
class COutlineBuilder
{
public:
    COutlineBuilder(CTreeNodeRootWithBank& bank, COutlineImportReport& report) : m_bank(bank), m_report(report) {}

    // A level deeper than one below the last item is taken as one below it.
    void Link(CEntity* pItem, size_t nLevel)
    {
        pItem->SetSelected(0);
        // With A, B and C on the path at levels 0, 1 and 2, level 1 inserts after B and leaves A
        // and the new item on the path. Level 7 is cut to 3 and makes a child of C.
        nLevel = std::min(nLevel, m_path.size());
        if (nLevel < m_path.size()) {
            CEntity* pPrev = m_path[nLevel];
            m_path.resize(nLevel);
            pItem->InsertAfter(pPrev);
        } else if (nLevel > 0) {
            pItem->LinkAsFirstChild(m_path.back());
        } else {
            pItem->LinkAsFirstChild(&m_bank);
        }
        m_path.push_back(pItem);
    }
    CEntityInstance* AddInstance(size_t nLevel)
    {
        CEntityInstance* pItem = m_bank.NewBlankInstance();
        Link(pItem, nLevel);
        return pItem;
    }
    size_t Depth() const { return m_path.size(); }

    // The code page 932 form of text; lineOf(i) gives the input line of the
    // text's character i, asked only for the first character without a form.
    template <class LineOf>
    CString Encode(QStringView text, LineOf lineOf)
    {
        // The report keeps the first loss of the whole read but counts them all. nFirstIndex is a
        // position in this one text, which lineOf turns into an input line.
        OutlineText::CEncodeLoss loss;
        CString out = OutlineText::EncodeCp932(text, loss);
        if (loss.nCount > 0) {
            if (m_report.nUnconvertible == 0) {
                m_report.chFirst = loss.chFirst;
                m_report.nFirstLine = lineOf(loss.nFirstIndex);
            }
            m_report.nUnconvertible += loss.nCount;
        }
        return out;
    }
    CString Encode(QStringView text, qint64 nLine)
    {
        return Encode(text, [nLine](qsizetype) { return nLine; });
    }

    CTreeNodeRootWithBank& Bank() { return m_bank; }

private:
    CTreeNodeRootWithBank& m_bank;
    COutlineImportReport& m_report;
    // Each entry is the parent of the one after it, so cutting the path short closes the deeper
    // levels.
    std::vector<CEntity*> m_path; // the last item made at each level
};

// ---- Indented text ---------------------------------------------------------

bool ReadIndentedText(QIODevice& in, COutlineBuilder& builder, QString& strError)
{
    // Strictly increasing, since a new title first removes the entries at its own indentation or
    // deeper.
    std::vector<int> indents; // the indentation of the item open at each level
    CEntityInstance* pItem = nullptr;
    std::string content; // of pItem, while its lines come
    bool bHasContent = false;
    // Content comes one line at a time, so it is stored when the next title arrives or the input
    // ends. An item without content lines is left as it was made.
    auto finishItem = [&] {
        if (pItem && bHasContent)
            pItem->SetContent(CString(std::string_view(content)));
        content.clear();
        bHasContent = false;
    };
    qint64 nLine = 0;
    while (!in.atEnd()) {
        QByteArray raw = in.readLine();
        // Even a blank line comes with its line feed, so an empty result before the end means that
        // the device failed.
        if (raw.isEmpty() && !in.atEnd()) {
            strError = in.errorString();
            return false;
        }
        ++nLine;
        if (raw.endsWith('\n'))
            raw.chop(1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (nLine == 1 && raw.startsWith("\xef\xbb\xbf"))
            raw.remove(0, 3);
        const QString line = QString::fromUtf8(raw);
        int nIndent = 0;
        qsizetype i = 0;
        // A space counts one column and a tab goes to the next multiple of 8: two spaces and a tab
        // give 8, one more tab gives 16.
        for (; i < line.size() && (line[i] == u'\t' || line[i] == u' '); ++i)
            nIndent = line[i] == u'\t' ? (nIndent / 8 + 1) * 8 : nIndent + 1;
        const QStringView rest = QStringView(line).mid(i);
        if (rest.isEmpty())
            continue;
        // The indentation of a content line is not looked at; the line belongs to the last title
        // read.
        if (rest.front() == u'|') {
            // indents stays empty here, so the next title also lands at level 0, as this item's
            // sibling.
            if (!pItem) // content before any title: it gets an item of its own
                pItem = builder.AddInstance(0);
            QStringView text = rest.mid(1);
            if (text.startsWith(u' '))
                text = text.mid(1);
            // The flag tells the first line, not an empty string: a bare "|" followed by "| a"
            // must give an empty line and then "a".
            if (bHasContent)
                content += "\r\n";
            content += builder.Encode(text, nLine).View();
            bHasContent = true;
            continue;
        }
        finishItem();
        // With 0, 8 and 16 open, a title at 4 removes 16 and 8 and is made at level 1. A title at
        // 8 after it then goes below it, at level 2.
        while (!indents.empty() && indents.back() >= nIndent)
            indents.pop_back();
        pItem = builder.AddInstance(indents.size());
        indents.push_back(nIndent);
        // One leading backslash is dropped, so a title can begin with "|" or, when doubled, with a
        // backslash.
        pItem->SetTitle(builder.Encode(rest.front() == u'\\' ? rest.mid(1) : rest, nLine));
    }
    finishItem();
    return true;
}

// ---- OPML ------------------------------------------------------------------

// A reference copy read before its target may be: resolved at the end.
struct CPendingReference
{
    CEntityReference* pItem;
    QString strTarget;
    // Kept unencoded: it is needed only when the target is not found, and until then its
    // characters must not count in the report.
    QString strTitle;
    qint64 nLine;
};

// An <outline> element being read.
struct COpenOutline
{
    CEntity* pItem;
    bool bVisible;
    bool bShowsChildren; // per the expansion state
    bool bHasChildren;
    int nExpanded; // our own attribute: 0, 1, or -1 when absent
};

// Parts that are negative or not numbers are dropped: "3, 0,x,-1" gives 0 and 3. The result is
// sorted because ReadOpml looks lines up with a binary search.
std::vector<qint64> ParseExpansionState(QStringView text)
{
    std::vector<qint64> lines;
    for (QStringView part : text.split(u',', Qt::SkipEmptyParts)) {
        bool bOk = false;
        const qint64 n = part.trimmed().toLongLong(&bOk);
        if (bOk && n >= 0)
            lines.push_back(n);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Takes a reference copy whose target was not found as an ordinary item with
// the title it carried, its content and its children.
void ReplaceByInstance(COutlineBuilder& builder, const CPendingReference& pending)
{
    CEntityReference* pReference = pending.pItem;
    CEntityInstance* pItem = builder.Bank().NewBlankInstance();
    pItem->SetSelected(0);
    pItem->SetTitle(builder.Encode(OutlineText::WithCrLf(pending.strTitle), pending.nLine));
    pItem->SetContent(pReference->m_strContent);
    // Inserted while the reference copy is still linked, as that marks the place among the
    // siblings.
    pItem->InsertAfter(pReference);
    pItem->SetFirstChild(pReference->m_nFirstChild);
    // The child list moves over as a whole; only its first item needs a new back link, to its new
    // parent.
    if (CEntity* pChild = builder.Bank().LookupEntity(pItem->m_nFirstChild))
        pChild->SetBack(pItem->m_nId);
    // Emptied before Unlink, so that the children hang under the new item alone.
    pReference->SetFirstChild(kNoNode);
    pReference->Unlink();
}

bool ReadOpml(QIODevice& in, COutlineBuilder& builder, QString& strError)
{
    QXmlStreamReader xml(&in);
    bool bRoot = false;
    bool bInBody = false;
    bool bHasExpansion = false;
    std::vector<qint64> expanded;
    qint64 nVisibleLine = 0;
    std::vector<COpenOutline> open;
    std::unordered_map<QString, CEntity*> ids;
    std::vector<CPendingReference> pending;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (!bRoot) {
                if (name != u"opml") {
                    strError = QStringLiteral("Not an OPML document: the root element is <%1>.").arg(name);
                    return false;
                }
                bRoot = true;
            } else if (name == u"expansionState" && !bInBody) {
                // Each outline consults the state as it opens, so the element must come before the
                // body to have an effect. An empty one still counts as present: items with
                // children then come out folded unless their own attribute says otherwise.
                bHasExpansion = true;
                expanded = ParseExpansionState(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (name == u"body") {
                bInBody = true;
            } else if (name == u"outline" && bInBody) {
                const QXmlStreamAttributes attributes = xml.attributes();
                const qint64 nLine = xml.lineNumber();
                // Numbers the items from 0 as a reader would see them; those below a folded one
                // get no number. If A holds B and C follows, C is 2 when A is expanded and 1 when
                // it is folded.
                const bool bVisible = open.empty() || (open.back().bVisible && open.back().bShowsChildren);
                const qint64 nLineShown = bVisible ? nVisibleLine++ : -1;
                if (!open.empty())
                    open.back().bHasChildren = true;
                CEntity* pItem;
                const QString strText = attributes.value(QLatin1StringView("text")).toString();
                if (attributes.hasAttribute(OutlineText::kOpmlTargetAttribute)) {
                    // Made without a target, since the outline it names may still be to come; the
                    // pending list is worked off after the loop.
                    CEntityReference* pReference = builder.Bank().NewReference(nullptr);
                    pending.push_back(
                        {pReference, attributes.value(OutlineText::kOpmlTargetAttribute).toString(), strText, nLine});
                    pItem = pReference;
                } else {
                    CEntityInstance* pInstance = builder.Bank().NewBlankInstance();
                    pInstance->SetTitle(builder.Encode(OutlineText::WithCrLf(strText), nLine));
                    // When an id occurs twice, emplace keeps the first outline that has it.
                    if (attributes.hasAttribute(OutlineText::kOpmlIdAttribute))
                        ids.emplace(attributes.value(OutlineText::kOpmlIdAttribute).toString(), pInstance);
                    pItem = pInstance;
                }
                pItem->SetContent(
                    builder.Encode(OutlineText::WithCrLf(attributes.value(QLatin1StringView("_note"))), nLine));
                // open holds just the ancestors at this point, so its size is the level: 0 for an
                // outline directly in the body.
                builder.Link(pItem, open.size());
                // For numbering, a reference copy counts as folded. Without an expansion state
                // every instance counts as expanded; with one, its line must be listed.
                const bool bShows = !pItem->IsInstance() ? false
                                    : !bHasExpansion     ? true
                                                         : bVisible && std::binary_search(expanded.begin(), expanded.end(), nLineShown);
                int nExpanded = -1;
                // Any value other than "0" counts as expanded.
                if (attributes.hasAttribute(OutlineText::kOpmlExpandedAttribute))
                    nExpanded = attributes.value(OutlineText::kOpmlExpandedAttribute) == u"0" ? 0 : 1;
                open.push_back({pItem, bVisible, bShows, false, nExpanded});
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"outline" && bInBody && !open.empty()) {
                const COpenOutline done = open.back();
                open.pop_back();
                // Decided at the end tag, because only now is it known whether children came. The
                // item's own attribute goes before the expansion state, which matters only for
                // items with children; a childless item without the attribute is set expanded.
                if (done.nExpanded >= 0)
                    done.pItem->SetExpanded(static_cast<char>(done.nExpanded));
                else if (done.bHasChildren)
                    done.pItem->SetExpanded(done.bShowsChildren ? 1 : 0);
                else
                    done.pItem->SetExpanded(1);
            } else if (xml.name() == u"body") {
                bInBody = false;
            }
        }
    }
    // atEnd() is also true after a parse error, so the loop ends either way and the two cases are
    // told apart here.
    if (xml.hasError()) {
        strError = QStringLiteral("The OPML is not well-formed XML (line %1: %2).")
                       .arg(xml.lineNumber())
                       .arg(xml.errorString());
        return false;
    }
    if (!bRoot) {
        strError = QStringLiteral("Not an OPML document: no root element.");
        return false;
    }
    // ids holds instances only, so a target that names another reference copy, or no outline at
    // all, leads to an ordinary item.
    for (const CPendingReference& reference : pending) {
        auto it = ids.find(reference.strTarget);
        if (it != ids.end())
            reference.pItem->SetTarget(it->second->m_nId);
        else
            ReplaceByInstance(builder, reference);
    }
    return true;
}

// ---- Markdown --------------------------------------------------------------

// Reads the blocks md4c reports: headings make items by their level, list
// items one level below the item they stand in; a list item's first text is
// its title and its paragraphs after that its content; paragraphs under a
// heading are the heading item's content.
class CMarkdownReader
{
public:
    CMarkdownReader(const QByteArray& input, COutlineBuilder& builder) : m_input(input), m_builder(builder) {}

    bool Parse()
    {
        // md4c calls these function pointers while md_parse runs and passes this back as pUser. A
        // result other than 0 would stop the parse, so each callback returns 0.
        MD_PARSER parser{};
        parser.abi_version = 0;
        parser.flags = 0; // raw inline HTML comes as text and stays so
        parser.enter_block = [](MD_BLOCKTYPE type, void* pDetail, void* pUser) {
            return static_cast<CMarkdownReader*>(pUser)->EnterBlock(type, pDetail);
        };
        parser.leave_block = [](MD_BLOCKTYPE type, void*, void* pUser) {
            return static_cast<CMarkdownReader*>(pUser)->LeaveBlock(type);
        };
        // Spans leave no trace: the markers of emphasis are gone and the words between them arrive
        // through Text.
        parser.enter_span = [](MD_SPANTYPE, void*, void*) { return 0; };
        parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
        parser.text = [](MD_TEXTTYPE type, const MD_CHAR* pText, MD_SIZE nSize, void* pUser) {
            return static_cast<CMarkdownReader*>(pUser)->Text(type, pText, nSize);
        };
        return md_parse(m_input.constData(), static_cast<MD_SIZE>(m_input.size()), &parser, this) == 0;
    }

private:
    // Tells what arriving text is for; while it is None, Text drops what it gets.
    enum class Collect { None, Title, Content, Html };

    struct CListItem
    {
        CEntityInstance* pItem;
        bool bTitleDone;
    };

    int EnterBlock(MD_BLOCKTYPE type, void* pDetail)
    {
        switch (type) {
        case MD_BLOCK_DOC:
        case MD_BLOCK_HR:
            break;
        case MD_BLOCK_LI: {
            // Ends the title of the enclosing item before its child is made. Below two open
            // headings a bullet is at level 2, and a bullet inside it at level 3.
            Finish();
            const size_t nLevel = m_headings.size() + m_items.size();
            m_items.push_back({m_builder.AddInstance(nLevel), false});
            // A tight list item's text comes without a paragraph block around it, so the title is
            // collected from the item's start.
            StartCollect(Collect::Title, m_items.back().pItem);
            break;
        }
        case MD_BLOCK_H:
            if (m_items.empty()) {
                Finish();
                const int nLevel = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(pDetail)->level);
                // Skipped heading levels leave no gap. After headings 1 and 3 the second item is
                // at level 1; a heading 2 then removes the 3 and is made at level 1 as well.
                while (!m_headings.empty() && m_headings.back().first >= nLevel)
                    m_headings.pop_back();
                CEntityInstance* pItem = m_builder.AddInstance(m_headings.size());
                m_headings.emplace_back(nLevel, pItem);
                StartCollect(Collect::Title, pItem);
                break;
            }
            [[fallthrough]]; // a heading inside a list item reads as a paragraph
        case MD_BLOCK_P:
            if (m_collect == Collect::Title && m_text.isEmpty())
                break; // a loose list item's first paragraph: its title
            Finish();
            // Owner may make an item, so it runs after Finish has stored the text before it.
            StartCollect(Collect::Content, Owner());
            break;
        case MD_BLOCK_HTML:
            Finish();
            StartCollect(Collect::Html, Owner());
            break;
        case MD_BLOCK_CODE:
            Finish();
            StartCollect(Collect::Content, Owner());
            // Set after StartCollect, which resets it.
            m_bCodeBlock = true;
            break;
        default: // lists, quotes, tables: their text comes in blocks of its own
            Finish();
            break;
        }
        return 0;
    }

    int LeaveBlock(MD_BLOCKTYPE type)
    {
        switch (type) {
        case MD_BLOCK_LI:
            Finish();
            m_items.pop_back();
            break;
        case MD_BLOCK_H:
        case MD_BLOCK_P:
        case MD_BLOCK_HTML:
        case MD_BLOCK_CODE:
        case MD_BLOCK_TD:
        case MD_BLOCK_TH:
            Finish();
            break;
        default:
            break;
        }
        return 0;
    }

    int Text(MD_TEXTTYPE type, const MD_CHAR* pText, MD_SIZE nSize)
    {
        if (m_collect == Collect::None)
            return 0;
        const QByteArrayView bytes(pText, static_cast<qsizetype>(nSize));
        // Taken before anything is appended, so the size is the position in m_text where this
        // piece starts. Encode searches these pairs for the input line of a character.
        m_chunks.emplace_back(m_text.size(), pText);
        switch (type) {
        case MD_TEXT_BR:
        case MD_TEXT_SOFTBR:
            // A title is one line, so a break inside it becomes a space; content keeps it as CR
            // LF.
            m_text += m_collect == Collect::Title ? QStringView(u" ") : QStringView(u"\r\n");
            break;
        case MD_TEXT_NULLCHAR:
            m_text += QChar(QChar::ReplacementCharacter);
            break;
        case MD_TEXT_ENTITY:
            m_text += OutlineText::DecodeEntity(QString::fromUtf8(bytes));
            break;
        default: {
            // Code and HTML blocks give their lines with LF.
            QString text = QString::fromUtf8(bytes);
            if (m_collect != Collect::Title)
                text.replace(u'\n', QStringLiteral("\r\n"));
            else
                text.replace(u'\n', u' ');
            m_text += text;
            break;
        }
        }
        return 0;
    }

    // The item a paragraph outside a list item's title belongs to.
    CEntityInstance* Owner()
    {
        // The innermost open list item goes before the latest heading. With neither, paragraphs
        // share the one preamble item, which is made on first use.
        if (!m_items.empty())
            return m_items.back().pItem;
        if (!m_headings.empty())
            return m_headings.back().second;
        // Text before the first heading: an item of its own at the top.
        if (!m_pPreamble)
            m_pPreamble = m_builder.AddInstance(0);
        return m_pPreamble;
    }

    void StartCollect(Collect collect, CEntityInstance* pItem)
    {
        // Discards whatever m_text holds, so text still being collected has to go through Finish
        // first.
        m_collect = collect;
        m_bCodeBlock = false;
        m_pTarget = pItem;
        m_text.clear();
        m_chunks.clear();
    }

    void Finish()
    {
        // Taking the state away makes a repeated call do nothing: the end of a paragraph and then
        // of its list item store the text once.
        const Collect collect = std::exchange(m_collect, Collect::None);
        if (collect == Collect::None)
            return;
        if (collect == Collect::Title) {
            for (CListItem& item : m_items) {
                if (item.pItem == m_pTarget)
                    item.bTitleDone = true;
            }
            m_pTarget->SetTitle(Encode());
            return;
        }
        // A block with nothing but kMarkdownEmptyTitle adds no content. In a list item that begins
        // with it, entering the block has already stored the empty title.
        if (collect == Collect::Html) {
            const QString trimmed = m_text.trimmed();
            if (trimmed == OutlineText::kMarkdownEmptyTitle || trimmed.isEmpty())
                return;
        }
        // Code and HTML blocks end their last line with a break of their own.
        if (collect == Collect::Html || m_bCodeBlock) {
            // The loop takes off every trailing break, so blank lines at the end of the block go
            // too.
            while (m_text.endsWith(u"\r\n"))
                m_text.chop(2);
        }
        m_text = OutlineText::WithCrLf(m_text);
        const CString text = Encode();
        // An item may own several blocks, so each one is added to what is there, with an empty
        // line between: "a" and "b" give "a", an empty line, "b".
        CString content = m_pTarget->m_strContent;
        if (!content.IsEmpty())
            content += std::string_view("\r\n\r\n");
        content += text;
        m_pTarget->SetContent(content);
    }

    CString Encode()
    {
        return m_builder.Encode(m_text, [this](qsizetype nIndex) {
            const char* pSource = m_input.constData();
            // The pieces are in order of their start, so the last one starting at or before nIndex
            // is the one wanted: with starts 0, 5 and 9, index 7 leads to the piece at 5.
            for (const auto& [nStart, pChunk] : m_chunks) {
                if (nStart > nIndex)
                    break;
                pSource = pChunk;
            }
            return 1 + std::count(m_input.constData(), pSource, '\n');
        });
    }

    // Held by reference, so the caller's array must stay alive and unchanged while the reader is
    // in use.
    const QByteArray& m_input;
    COutlineBuilder& m_builder;
    std::vector<std::pair<int, CEntityInstance*>> m_headings; // level, item
    std::vector<CListItem> m_items;                            // open list items
    CEntityInstance* m_pPreamble = nullptr;
    Collect m_collect = Collect::None;
    bool m_bCodeBlock = false;
    CEntityInstance* m_pTarget = nullptr;
    QString m_text;
    std::vector<std::pair<qsizetype, const char*>> m_chunks; // where each piece of m_text came from
};

bool ReadMarkdown(QIODevice& in, COutlineBuilder& builder, QString& strError)
{
    QByteArray input = in.readAll();
    // Left in place, the mark would stand before a "#" or "-" on the first line and keep it from
    // being read as a marker. It holds no line feed, so line numbers stay right.
    if (input.startsWith("\xef\xbb\xbf"))
        input.remove(0, 3);
    CMarkdownReader reader(input, builder);
    if (!reader.Parse()) {
        strError = QStringLiteral("The Markdown parser failed.");
        return false;
    }
    return true;
}

} // namespace

bool ReadOutlineInto(QIODevice& in, EOutlineFormat format, CTreeNodeRootWithBank& bank,
                     COutlineImportReport& report, QString& strError)
{
    // Reset before anything is read, so the report covers this read alone, also when it fails.
    report = COutlineImportReport();
    COutlineBuilder builder(bank, report);
    switch (format) {
    case EOutlineFormat::Text:
        return ReadIndentedText(in, builder, strError);
    case EOutlineFormat::Markdown:
        return ReadMarkdown(in, builder, strError);
    case EOutlineFormat::Opml:
        return ReadOpml(in, builder, strError);
    case EOutlineFormat::Html:
        break;
    }
    strError = QStringLiteral("HTML cannot be imported.");
    return false;
}
