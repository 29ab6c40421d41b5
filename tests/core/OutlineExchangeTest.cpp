/*
 * Checks writing outlines as text, Markdown, OPML and HTML, and reading the first three back. Most
 * tests build a bank with COutlineMaker, pass it through Export and Import over memory buffers,
 * and compare what Describe says of both ends. Items hold code page 932 bytes while the files are
 * Unicode, so texts that do not convert either way have tests of their own. md4c and xmllint serve
 * as outside readers of the output. The last tests cover exporting chosen branches and inserting
 * an import into a document, with undo.
 */
#include "model/Cp932.h"
#include "model/VantorelDoc.h"
#include "storage/OutlineExchange.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <md4c.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Turns a UTF-8 literal into the bytes an item holds. A text that code page 932 lacks fails the
// test, which still goes on with what came out.
CString Sjis(const char* pszUtf8)
{
    CString out;
    EXPECT_TRUE(Cp932::FromUnicode(QString::fromUtf8(pszUtf8), out)) << pszUtf8;
    return out;
}

// Makes line breaks and tabs visible, so that an item with a content of several lines still takes
// one line in a description.
std::string Shown(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// Builds an outline item by item, each under the last item one level up.
class COutlineMaker
{
public:
    explicit COutlineMaker(CTreeNodeRootWithBank& bank) : m_bank(bank) {}

    CEntityInstance* Add(size_t nDepth, const CString& title, const CString& content = CString())
    {
        CEntityInstance* pItem = m_bank.NewBlankInstance();
        pItem->SetTitle(title);
        pItem->SetContent(content);
        Link(pItem, nDepth);
        return pItem;
    }
    CEntityReference* AddReference(size_t nDepth, CEntity* pTarget, const CString& content = CString())
    {
        // The target may be null here and be set later by id, which lets a test put a reference
        // copy before its target.
        CEntityReference* pItem = m_bank.NewReference(pTarget);
        pItem->SetContent(content);
        Link(pItem, nDepth);
        return pItem;
    }

private:
    void Link(CEntity* pItem, size_t nDepth)
    {
        // No built item stays selected, whatever state the bank made it in.
        pItem->SetSelected(0);
        // This depth already has an item on the current path, so the new one follows it as a
        // sibling and deeper levels are forgotten. With items at depths 0, 1 and 2, adding at 1
        // cuts the path to one entry, links behind the old depth 1 item and leaves two entries.
        if (nDepth < m_last.size()) {
            CEntity* pPrev = m_last[nDepth];
            m_last.resize(nDepth);
            pItem->InsertAfter(pPrev);
        } else if (nDepth == 0) {
            pItem->LinkAsFirstChild(&m_bank);
        } else {
            // One level deeper than the last item makes a first child. A depth that skips levels
            // ends here as well and lands one level below the last item.
            pItem->LinkAsFirstChild(m_last.back());
        }
        m_last.push_back(pItem);
    }

    CTreeNodeRootWithBank& m_bank;
    // The newest item of each depth on the current path: entry 0 is at the top level and the last
    // entry is the item added last.
    std::vector<CEntity*> m_last;
};

// Bits for the second argument of Describe. With 0 it compares depth, titles and contents alone,
// which is what plain text and Markdown keep.
enum : unsigned
{
    kFolding = 1,    // the folding of every instance
    kReferences = 2, // reference copies as such (else as items with their target's title)
};

// Every linked item with its depth, in pre-order.
std::vector<std::pair<CEntity*, int>> PreOrder(const CTreeNodeRootWithBank& bank)
{
    // Uses a stack of its own instead of recursion, as one test nests 3000 levels deep.
    std::vector<std::pair<CEntity*, int>> items;
    std::vector<std::pair<CEntity*, int>> stack;
    auto pushChain = [&stack, &bank](NodeId nFirst, int nDepth) {
        const size_t nAt = stack.size();
        for (CEntity* p = bank.LookupEntity(nFirst); p; p = p->GetNextSibling())
            stack.emplace_back(p, nDepth);
        // Turns round just the part pushed now, so that the first sibling is on top. For A and B
        // the stack holds B, A; A is taken first and its children go above B, which gives
        // pre-order. A leaf has first child 0, which resolves to null and pushes nothing.
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(nAt), stack.end());
    };
    pushChain(bank.m_nFirstChild, 0);
    while (!stack.empty()) {
        // Copies the pair before pop_back ends the entry it comes from.
        auto [pItem, nDepth] = stack.back();
        stack.pop_back();
        items.emplace_back(pItem, nDepth);
        pushChain(pItem->m_nFirstChild, nDepth + 1);
    }
    return items;
}

// Everything a round trip keeps, one line per linked item in pre-order.
std::string Describe(const CTreeNodeRootWithBank& bank, unsigned nWhat)
{
    const std::vector<std::pair<CEntity*, int>> items = PreOrder(bank);
    // Reference copies are described by their target's place in pre-order, as ids can differ
    // between the source and the imported bank. "@1" means the second item of the outline.
    std::map<NodeId, size_t> index;
    for (size_t i = 0; i < items.size(); ++i)
        index[items[i].first->m_nId] = i;
    std::string out;
    for (auto [pItem, nDepth] : items) {
        out.append(static_cast<size_t>(nDepth) * 2, ' ');
        if (!pItem->IsInstance() && (nWhat & kReferences)) {
            const CEntity* pTarget = pItem->GetInstance();
            // A target must itself be linked, as at() throws for an id that is not in the index;
            // "?" stands for a reference copy that resolves to nothing.
            out += "@" + (pTarget ? std::to_string(index.at(pTarget->m_nId)) : std::string("?"));
        }
        out += "[" + Shown(pItem->GetTitle().View()) + "]{" + Shown(pItem->GetContent().View()) + "}";
        if ((nWhat & kFolding) && pItem->IsInstance())
            out += pItem->IsExpanded() ? " +" : " -";
        out += '\n';
    }
    return out;
}

// Titles a line-based format could misread or trim: markers of lists, headings and contents,
// markup and entities, white space at either end, a lone "-" and an empty title.
const char* const s_titles[] = {
    "計画 ＡＢＣ", "", "- dash", "# hash", "1. numbered", "12) paren", "*star* _u_ `c` [l](x) <b>&amp;</b>",
    "\\back", "|pipe", " leading space", "trailing space ", "\ttab first", "a\tb", "+ plus", "=== eq", "> quote",
    "~~strike~~ !", "#nohash", "-", "ｶﾀｶﾅ ① ‐",
};
// Line breaks are CR LF throughout. The hard cases are empty lines at the start, the middle and
// the end, contents made of line breaks alone, and texts that look like the formats' own escapes.
const char* const s_contents[] = {
    "", "one line", "two\r\nlines", "\r\nleading empty", "trailing empty\r\n", "a\r\n\r\nb", "\r\n", "\r\n\r\n",
    "  indented\r\n\ttabbed", "- list\r\n# heading\r\n| pipe\r\n1. num\r\n> quote", "日本語の\r\n内容",
    "x  \r\ny\t", "\\\r\n\\", "<!---->", "&#13;&#10; &amp;",
};

// An outline with every kind of text above, reference copies before and after
// their targets, folded branches, a hidden expanded branch and a folded leaf.
void MakeRichOutline(CTreeNodeRootWithBank& bank)
{
    COutlineMaker maker(bank);
    maker.Add(0, Sjis("見出し"), Sjis("内容\r\n二行目"));
    CEntityInstance* pChild = maker.Add(1, "child");
    maker.Add(2, "grandchild");
    CEntityInstance* pFolded = maker.Add(1, "folded");
    pFolded->SetExpanded(0);
    // Expanded under a folded parent: the item is out of sight, yet its own state has to survive a
    // round trip.
    maker.Add(2, "hidden but expanded");
    maker.Add(3, "deep");
    CEntityInstance* pHiddenFolded = maker.Add(2, "hidden and folded");
    pHiddenFolded->SetExpanded(0);
    maker.Add(3, "deeper");
    CEntityReference* pForward = maker.AddReference(1, nullptr, "own content");
    CEntityInstance* pTarget = maker.Add(0, Sjis("参照先"), "target content");
    // The target did not exist when the reference copy was made, so its id is filled in now.
    pForward->SetTarget(pTarget->m_nId);
    maker.AddReference(1, pChild, Sjis("逆"));
    CEntityInstance* pLeaf = maker.Add(1, "folded leaf");
    // A leaf shows no difference when folded, but formats that keep folding have to keep this too.
    pLeaf->SetExpanded(0);
    size_t i = 0;
    for (const char* pszTitle : s_titles) {
        // 20 titles used twice make 40 items. The counter runs on across titles, so the 15
        // contents come round more than twice and a title meets two different ones. Depths repeat
        // as 0, 1, 2, 1.
        for (size_t j = 0; j < 2; ++j, ++i)
            maker.Add(i % 4 == 3 ? 1 : i % 4, Sjis(pszTitle), Sjis(s_contents[i % std::size(s_contents)]));
    }
}

// Writes a document to memory and fails the test if the export reports an error. A caller that
// wants the report passes a pointer; the bytes come back either way.
QByteArray Export(const CVantorelDoc& doc, EOutlineFormat format, COutlineExportReport* pReport = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    COutlineExportOptions options;
    options.format = format;
    // The document title holds "&" and "<" so that formats built on markup have to escape it.
    options.strTitle = QStringLiteral("テスト & <title>");
    COutlineExportReport report;
    QString strError;
    EXPECT_TRUE(ExportOutline(doc, buffer, options, report, strError)) << strError.toStdString();
    if (pReport)
        *pReport = report;
    return bytes;
}

COutlineImportReport Import(const QByteArray& bytes, EOutlineFormat format, CVantorelDoc& doc)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened, as QBuffer ignores setData while open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    COutlineImportReport report;
    QString strError;
    EXPECT_TRUE(ImportDocument(buffer, format, doc, report, strError)) << strError.toStdString();
    return report;
}

// ---- Round trips -------------------------------------------------------------

struct CRoundTrip
{
    EOutlineFormat format;
    // The Describe bits that this format brings back; what it loses is left out of the comparison.
    unsigned nKept;
};

class RoundTrip : public testing::TestWithParam<CRoundTrip>
{
};

TEST_P(RoundTrip, KeepsWhatTheFormatCarries)
{
    const CRoundTrip& param = GetParam();
    CVantorelDoc doc;
    MakeRichOutline(doc.m_bank);
    COutlineExportReport exportReport;
    const QByteArray bytes = Export(doc, param.format, &exportReport);
    // Hard as the texts are, each can be written without loss, so the report must count nothing.
    EXPECT_TRUE(exportReport.IsExact());

    CVantorelDoc back;
    const COutlineImportReport importReport = Import(bytes, param.format, back);
    EXPECT_TRUE(importReport.IsExact());
    // For text and Markdown a reference copy comes back as an item with its target's title.
    // Without the bit for references, Describe shows both the same way.
    EXPECT_EQ(Describe(back.m_bank, param.nKept), Describe(doc.m_bank, param.nKept)) << bytes.toStdString();
    // The same text again: nothing drifts on a second trip.
    EXPECT_EQ(Export(back, param.format), bytes);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         testing::Values(CRoundTrip{EOutlineFormat::Text, 0}, CRoundTrip{EOutlineFormat::Markdown, 0},
                                         CRoundTrip{EOutlineFormat::Opml, kFolding | kReferences}),
                         [](const testing::TestParamInfo<CRoundTrip>& info) {
                             // The format's name becomes part of the test's name, so it has to be
                             // made of characters GoogleTest allows there.
                             return OutlineFormatName(info.param.format).toStdString();
                         });

// Deep outlines: nothing recurses per level, and the OPML (where indentation
// is only looks) stays in proportion to the items.
TEST(OutlineExchange, ADeepChainRoundTrips)
{
    constexpr size_t kDepth = 3000;
    CVantorelDoc doc;
    COutlineMaker maker(doc.m_bank);
    // Each item goes one level below the one before, and those with odd numbers get a content of
    // two lines.
    for (size_t i = 0; i < kDepth; ++i)
        maker.Add(i, CString::Format("item %zu", i), i % 2 ? CString("a\r\nb") : CString());
    const std::string expected = Describe(doc.m_bank, 0);
    for (EOutlineFormat format : {EOutlineFormat::Text, EOutlineFormat::Markdown, EOutlineFormat::Opml}) {
        const QByteArray bytes = Export(doc, format);
        if (format == EOutlineFormat::Opml) {
            // At 100 bytes an item the limit is 300,000. One character of indentation per level
            // would alone come to 0 + 1 + ... + 2999, about 4.5 million.
            EXPECT_LT(bytes.size(), qsizetype(kDepth * 100));
        }
        CVantorelDoc back;
        Import(bytes, format, back);
        EXPECT_EQ(Describe(back.m_bank, 0), expected) << OutlineFormatName(format).toStdString();
    }
}

TEST(OutlineExport, TextAndMarkdownFollowTheirConventions)
{
    CVantorelDoc doc;
    COutlineMaker maker(doc.m_bank);
    maker.Add(0, "Plan", "first\r\n\r\nthird");
    maker.Add(1, "- not a list");
    maker.Add(2, "");
    maker.Add(0, "1. *b*", "\r\nx\r\n");
    // In text a tab stands for a level and "| " starts a content line, with a bare "|" for an
    // empty one. A backslash in front keeps a title from being read as a marker, and a backslash
    // alone is an empty title.
    EXPECT_EQ(Export(doc, EOutlineFormat::Text).toStdString(),
              "Plan\n\t| first\n\t|\n\t| third\n\t\\- not a list\n\t\t\\\n\\1. *b*\n\t|\n\t| x\n\t|\n");
    // In Markdown the content is a paragraph under its list item, with a backslash at each line's
    // end for a hard break. An empty title becomes an empty comment. Empty lines at the start or
    // end of a content are written as character references, since a parser would drop them as
    // plain line breaks.
    EXPECT_EQ(Export(doc, EOutlineFormat::Markdown).toStdString(),
              "- Plan\n\n  first\\\n  \\\n  third\n\n  - \\- not a list\n    - <!---->\n"
              "- 1\\. \\*b\\*\n\n  &#13;&#10;x&#13;&#10;\n\n");
}

// ---- Against other programs' readers -----------------------------------------

// The list structure md4c reads from Markdown: one line per list item, its
// depth in lists and its first paragraph's text.
class CMarkdownLists
{
public:
    static std::string Read(const QByteArray& markdown)
    {
        CMarkdownLists lists;
        // With the flags left at zero md4c reads plain CommonMark, without its extensions.
        MD_PARSER parser{};
        // The callbacks are C function pointers, so they capture nothing and reach the object
        // through the user pointer given to md_parse.
        parser.enter_block = [](MD_BLOCKTYPE type, void*, void* p) {
            auto* self = static_cast<CMarkdownLists*>(p);
            // A list item opens a title at the present depth, and the depth goes up until the item
            // is left.
            if (type == MD_BLOCK_LI) {
                self->m_out += std::string(self->m_nDepth * 2, ' ') + "[";
                ++self->m_nDepth;
                self->m_bInTitle = true;
            } else if (type != MD_BLOCK_P) {
                // Only nested lists and the empty title's comment belong here.
                self->EndTitle();
                if (type != MD_BLOCK_UL && type != MD_BLOCK_DOC && type != MD_BLOCK_HTML)
                    self->m_out += "<unexpected block " + std::to_string(type) + ">";
            }
            return 0;
        };
        parser.leave_block = [](MD_BLOCKTYPE type, void*, void* p) {
            auto* self = static_cast<CMarkdownLists*>(p);
            // In a tight list md4c reports no paragraph around an item's text, so leaving the item
            // has to close the title if nothing else did.
            if (type == MD_BLOCK_LI) {
                self->EndTitle();
                --self->m_nDepth;
            } else if (type == MD_BLOCK_P || type == MD_BLOCK_HTML) {
                self->EndTitle();
            }
            return 0;
        };
        // A span means that some title or content was read as emphasis, code or a link. It is put
        // into the output so that the comparison fails.
        parser.enter_span = [](MD_SPANTYPE type, void*, void* p) {
            static_cast<CMarkdownLists*>(p)->m_out += "<span " + std::to_string(type) + ">";
            return 0;
        };
        parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
        parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* p) {
            auto* self = static_cast<CMarkdownLists*>(p);
            // Text after the first paragraph is content and is passed over. The comment that
            // stands for an empty title is dropped, so that title reads "[]", and a character
            // reference shows as "&".
            if (self->m_bInTitle && type != MD_TEXT_HTML)
                self->m_out += type == MD_TEXT_ENTITY ? "&" : std::string(text, size);
            return 0;
        };
        EXPECT_EQ(md_parse(markdown.constData(), static_cast<MD_SIZE>(markdown.size()), &parser, &lists), 0);
        return lists.m_out;
    }

private:
    void EndTitle()
    {
        // Several callbacks may end the same title; the flag makes sure that "]" is written once.
        if (m_bInTitle)
            m_out += "]\n";
        m_bInTitle = false;
    }

    std::string m_out;
    size_t m_nDepth = 0;
    bool m_bInTitle = false;
};

TEST(OutlineExport, MarkdownReadsAsTheOutlineInAMarkdownParser)
{
    CVantorelDoc doc;
    MakeRichOutline(doc.m_bank);
    // Each title as its list item's text; white space at its ends comes as
    // character references, shown as "&".
    std::string expected;
    for (auto [pItem, nDepth] : PreOrder(doc.m_bank)) {
        const QString title = Cp932::ToUnicode(pItem->GetTitle());
        qsizetype nBegin = 0;
        qsizetype nEnd = title.size();
        // White space is counted at both ends, one "&" for each character: " leading space" is
        // expected as "[&leading space]".
        while (nBegin < nEnd && title[nBegin].isSpace())
            ++nBegin;
        while (nEnd > nBegin && title[nEnd - 1].isSpace())
            --nEnd;
        expected += std::string(static_cast<size_t>(nDepth) * 2, ' ') + "[" + std::string(static_cast<size_t>(nBegin), '&')
                    + title.mid(nBegin, nEnd - nBegin).toStdString() + std::string(static_cast<size_t>(title.size() - nEnd), '&')
                    + "]\n";
    }
    EXPECT_EQ(Shown(CMarkdownLists::Read(Export(doc, EOutlineFormat::Markdown))), Shown(expected));
}

// The path of xmllint, or empty when it is not installed.
QString Xmllint()
{
    return QStandardPaths::findExecutable(QStringLiteral("xmllint"));
}

TEST(OutlineExport, OpmlAndHtmlAreWellFormedXmlEvenWithTextsXmlCannotHold)
{
    // The skip leaves the test at once and marks it as not run, so a machine without the tool does
    // not count as a failure.
    if (Xmllint().isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    CVantorelDoc doc;
    MakeRichOutline(doc.m_bank);
    // A new maker starts with an empty path, so its item is linked as the bank's first child and
    // not behind the last one.
    COutlineMaker maker(doc.m_bank);
    // A control byte, a byte that is no code page 932, a lone lead byte.
    maker.Add(0, CString("bell\x07 and \x1b", 11), CString("bad \xff byte and lead \x81", 20));
    QTemporaryDir dir;
    for (EOutlineFormat format : {EOutlineFormat::Opml, EOutlineFormat::Html}) {
        COutlineExportReport report;
        const QByteArray bytes = Export(doc, format, &report);
        // Texts are counted and not the bytes in them: one for the title, which holds two control
        // bytes, and one for the content.
        EXPECT_EQ(report.nUnconvertible, 2);
        const QString strPath = dir.filePath(QStringLiteral("out.xml"));
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what is still buffered, so xmllint sees the whole file. The second
        // format reuses the path, and opening for writing empties it first.
        file.close();
        QProcess xmllint;
        xmllint.start(Xmllint(), {QStringLiteral("--noout"), strPath});
        ASSERT_TRUE(xmllint.waitForFinished());
        // With --noout the tool prints errors alone, and a code other than 0 means the file did
        // not parse.
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString() << bytes.toStdString();
    }
}

// ---- Reports -------------------------------------------------------------------

TEST(OutlineExport, ReportsTextsThatDoNotConvertAndWritesAReplacement)
{
    CVantorelDoc doc;
    COutlineMaker maker(doc.m_bank);
    maker.Add(0, "fine");
    // Comes first in the outline among the texts that fail, so the report must name this item and
    // show its text.
    CEntityInstance* pBad = maker.Add(1, CString("a\xff", 2));
    maker.Add(1, "ok", CString("\x81", 1)); // a lead byte without its trail byte
    maker.Add(0, "two\r\nlines"); // a title the line formats cannot hold
    struct
    {
        EOutlineFormat format;
        qint64 nCount;
    } const cases[] = {
        {EOutlineFormat::Text, 3},
        {EOutlineFormat::Markdown, 3},
        {EOutlineFormat::Html, 3},
        {EOutlineFormat::Opml, 2}, // a line break in an attribute survives
    };
    for (const auto& c : cases) {
        // A new report for each format keeps the counts from adding up.
        COutlineExportReport report;
        const QString text = QString::fromUtf8(Export(doc, c.format, &report));
        EXPECT_EQ(report.nUnconvertible, c.nCount) << OutlineFormatName(c.format).toStdString();
        EXPECT_EQ(report.nFirstItem, pBad->m_nId);
        // The byte that does not convert is shown as U+FFFD, in the report as well as in the file.
        EXPECT_EQ(report.strFirstText, QStringLiteral("a\uFFFD"));
        EXPECT_TRUE(text.contains(QStringLiteral("a\uFFFD")));
    }
}

struct CUnconvertible
{
    EOutlineFormat format;
    const char* pszText;
};

class ImportUnconvertible : public testing::TestWithParam<CUnconvertible>
{
};

// Each text puts "x😀y" in a content on line 4 and another such character later.
TEST_P(ImportUnconvertible, CountsThemGivesTheFirstAndItsLineAndImportsAQuestionMark)
{
    CVantorelDoc doc;
    const COutlineImportReport report = Import(QByteArray(GetParam().pszText), GetParam().format, doc);
    EXPECT_EQ(report.nUnconvertible, 2);
    // The first character lies outside the basic plane and takes two UTF-16 units, but counts as
    // one character. The dump likewise has to show "x?y" with a single question mark.
    EXPECT_EQ(report.chFirst, U'😀');
    EXPECT_EQ(report.nFirstLine, 4);
    const std::string dump = Describe(doc.m_bank, 0);
    EXPECT_NE(dump.find("x?y"), std::string::npos) << dump;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImportUnconvertible,
    testing::Values(CUnconvertible{EOutlineFormat::Text, "a\n\tb\n\t| line\n\t| x😀y\nc ☃\n"},
                    CUnconvertible{EOutlineFormat::Markdown, "- a\n  - b\n\n    x😀y\n- c ☃\n"},
                    CUnconvertible{EOutlineFormat::Opml, "<?xml version=\"1.0\"?>\n<opml version=\"2.0\"><body>\n"
                                                         "<outline text=\"a\">\n<outline text=\"b\" _note=\"x😀y\"/>\n"
                                                         "</outline><outline text=\"☃\"/></body></opml>\n"}),
    [](const testing::TestParamInfo<CUnconvertible>& info) {
        return OutlineFormatName(info.param.format).toStdString();
    });

// ---- Other programs' files ---------------------------------------------------

TEST(OutlineImport, ReadsOpmlInAnotherOutlinersStyle)
{
    const QByteArray opml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- saved by another outliner -->
<opml version="2.0">
  <head>
    <title>Groceries</title>
    <dateModified>Tue, 15 Dec 2026 10:00:00 GMT</dateModified>
    <expansionState>0, 3</expansionState>
    <vertScrollState>1</vertScrollState>
  </head>
  <body>
    <outline text="Shop" created="Mon, 14 Dec 2026 09:00:00 GMT">
      <outline text="Milk &amp; eggs" _note="two litres&#10;a dozen"/>
      <outline text="Bread" type="link" url="http://example.org/"><outline text="rye"/></outline>
    </outline>
    <outline text="&#x2605; 喫茶">
      <outline text="espresso"/>
    </outline>
    <outline text="no note" _note=""></outline>
    <outline/>
    <outline text="Caf&#233;"/>
  </body>
</opml>
)";
    CVantorelDoc doc;
    const COutlineImportReport report = Import(opml, EOutlineFormat::Opml, doc);
    // Code page 932 has no "é".
    EXPECT_EQ(report.nUnconvertible, 1);
    // The character is written as a reference in the file, so the check works on the resolved
    // text; the line is that of its element.
    EXPECT_EQ(report.nFirstLine, 20);
    // Line 3 ("★ 喫茶") is expanded, line 2 ("Bread") is not; notes get CR LF.
    EXPECT_EQ(Describe(doc.m_bank, kFolding), "[Shop]{} +\n"
                                              "  [Milk & eggs]{two litres\\r\\na dozen} +\n"
                                              "  [Bread]{} -\n"
                                              "    [rye]{} +\n"
                                              "[" + Sjis("★ 喫茶").ToStdString() + "]{} +\n"
                                              "  [espresso]{} +\n"
                                              "[no note]{} +\n"
                                              "[]{} +\n"
                                              "[Caf?]{} +\n");
}

TEST(OutlineImport, OpmlWithoutExpansionStateShowsEverything)
{
    CVantorelDoc doc;
    Import("<opml version=\"1.0\"><body><outline text=\"a\"><outline text=\"b\"/></outline></body></opml>",
           EOutlineFormat::Opml, doc);
    EXPECT_EQ(Describe(doc.m_bank, kFolding), "[a]{} +\n  [b]{} +\n");
}

TEST(OutlineImport, RefusesWhatIsNotOpml)
{
    // Three ways to fail: another root element, an element left open and no data at all.
    for (const char* pszText : {"<html><body/></html>", "<opml><body><outline text=\"a\"></body></opml>", ""}) {
        COutlineImport import;
        QString strError;
        EXPECT_FALSE(ImportOutline(QByteArray(pszText), EOutlineFormat::Opml, import, strError)) << pszText;
        EXPECT_FALSE(strError.isEmpty());
        // In the second text an item was read before the error showed, and even then nothing of it
        // may be left in the import.
        EXPECT_TRUE(import.IsEmpty());
    }
}

TEST(OutlineImport, ReadsMarkdownHeadingsListsAndParagraphs)
{
    const QByteArray markdown = R"(Intro text.

# Project

Some words
on two lines.

* one
* two
    1. nested, ordered
    2. second
       with a lazy line

## Details

- item

  its paragraph

      code block
- *emphasis* and `code`

# Second
)";
    CVantorelDoc doc;
    Import(markdown, EOutlineFormat::Markdown, doc);
    // Text before the first heading becomes the content of an item without a title. Headings nest
    // by level and lists go under the heading before them. A line break within a paragraph is kept
    // as CR LF in a content but becomes a space in a title, and further blocks of an item are
    // joined with an empty line.
    EXPECT_EQ(Describe(doc.m_bank, 0), "[]{Intro text.}\n"
                                       "[Project]{Some words\\r\\non two lines.}\n"
                                       "  [one]{}\n"
                                       "  [two]{}\n"
                                       "    [nested, ordered]{}\n"
                                       "    [second with a lazy line]{}\n"
                                       "  [Details]{}\n"
                                       "    [item]{its paragraph\\r\\n\\r\\ncode block}\n"
                                       "    [emphasis and code]{}\n"
                                       "[Second]{}\n");
}

TEST(OutlineImport, ReadsIndentedTextFromOtherEditors)
{
    // Spaces instead of tabs, CR LF, a byte order mark, blank lines, a
    // dedent that matches no level.
    const QByteArray text = "\xef\xbb\xbftop\r\n    child\r\n\r\n        grand\r\n      odd\r\n  \r\nnext\r\n";
    CVantorelDoc doc;
    Import(text, EOutlineFormat::Text, doc);
    EXPECT_EQ(Describe(doc.m_bank, 0), "[top]{}\n  [child]{}\n    [grand]{}\n    [odd]{}\n[next]{}\n");
}

TEST(OutlineImport, EmptyTextGivesTheItemOfANewDocument)
{
    for (EOutlineFormat format : {EOutlineFormat::Text, EOutlineFormat::Markdown}) {
        CVantorelDoc doc;
        Import("\n\n", format, doc);
        // Stops the test here if there is no item, as the next lines use the pointer.
        ASSERT_NE(doc.GetFirstItem(), nullptr);
        EXPECT_EQ(doc.GetFirstItem()->m_bSelected, 1);
        EXPECT_EQ(doc.GetFirstItem()->GetNextSibling(), nullptr);
    }
}

TEST(OutlineImport, DetectsTheFormatOfUnnamedText)
{
    CVantorelDoc doc;
    COutlineMaker maker(doc.m_bank);
    maker.Add(0, "- looks like a list", "# and a heading");
    // Title and content both look like Markdown, so this tells whether exported text is still
    // known as text.
    const QByteArray ownText = Export(doc, EOutlineFormat::Text);
    // The rows lie close to the border. HTML that mentions "opml" is text, and so are "#hashtag"
    // and "-dash", because a Markdown marker needs a space after it. A byte order mark and spaces
    // before the root element do not hide OPML.
    struct
    {
        QByteArray text;
        EOutlineFormat format;
    } const cases[] = {
        {"<?xml version=\"1.0\"?>\n<opml version=\"2.0\"/>", EOutlineFormat::Opml},
        {"\xef\xbb\xbf  <opml version=\"2.0\">", EOutlineFormat::Opml},
        {"<html><p>opml</p></html>", EOutlineFormat::Text},
        {"Notes\n  - item", EOutlineFormat::Markdown},
        {"## Heading\ntext", EOutlineFormat::Markdown},
        {"1) first", EOutlineFormat::Markdown},
        {"plain\n\tindented\n#hashtag\n-dash", EOutlineFormat::Text},
        {ownText, EOutlineFormat::Text},
        {Export(doc, EOutlineFormat::Markdown), EOutlineFormat::Markdown},
        {Export(doc, EOutlineFormat::Opml), EOutlineFormat::Opml},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectImportFormat(c.text), c.format) << c.text.toStdString();
}

// ---- Branches ----------------------------------------------------------------

TEST(OutlineExport, BranchesWriteEachSelectedSubtreeOnce)
{
    CVantorelDoc doc;
    COutlineMaker maker(doc.m_bank);
    CEntity* pA = maker.Add(0, "A");
    CEntity* pA1 = maker.Add(1, "A1");
    maker.Add(2, "A1a");
    CEntity* pB = maker.Add(0, "B");
    CEntity* pRefIn = maker.AddReference(1, pA1);
    CEntity* pOutside = maker.Add(0, "outside");
    CEntity* pRefOut = maker.AddReference(0, pOutside);
    // A descendant before its ancestor, an item twice, a reference copy whose
    // target is written and one whose target is not.
    const std::vector<CEntity*> roots{pA1, pA, pA1, pB, pRefIn, pRefOut};
    COutlineExportOptions options;
    options.format = EOutlineFormat::Opml;
    COutlineExportReport report;
    const QByteArray opml = ExportBranchesToBytes(roots, options, report);

    COutlineImport import;
    QString strError;
    ASSERT_TRUE(ImportOutline(opml, EOutlineFormat::Opml, import, strError)) << strError.toStdString();
    // A1 lies within A and the reference copy within B, so neither is written a second time. The
    // copy under B keeps its link, as A1 is in the file at place 1. The last root's target is not,
    // so it becomes an item with the title it showed.
    EXPECT_EQ(Describe(import.GetBank(), kReferences), "[A]{}\n  [A1]{}\n    [A1a]{}\n[B]{}\n  @1[A1]{}\n[outside]{}\n")
        << opml.toStdString();

    options.format = EOutlineFormat::Text;
    // Text has no reference copies, so the one under B is written with its target's title.
    EXPECT_EQ(ExportBranchesToBytes(roots, options, report).toStdString(),
              "A\n\tA1\n\t\tA1a\nB\n\tA1\noutside\n");
}

TEST(OutlineImport, InsertedBranchesGoAfterTheAnchorAsOneUndoStep)
{
    COutlineImport import;
    QString strError;
    // The number 9 ties the two elements together within the file. Inserting has to carry that tie
    // over to the new item in the document.
    ASSERT_TRUE(ImportOutline(QByteArray(R"(<opml version="2.0"><body>
        <outline text="new" _vantorelId="9"><outline text="kid"/></outline>
        <outline text="new" _vantorelTarget="9" _note="mine"/></body></opml>)"),
                              EOutlineFormat::Opml, import, strError));

    // An anchor without children gets the branches behind it on its own level, so those for
    // "child" stay under "parent". Without an anchor they go to the end of the top level, which
    // here is also the place behind "leaf". The number after "@" moves with the place of the
    // inserted item.
    struct
    {
        const char* pszAnchor; // null: no anchor
        const char* pszExpected;
    } const cases[] = {
        // An expanded anchor with children takes them as its first children.
        {"parent", "[parent]{}\n  [new]{}\n    [kid]{}\n  @1[new]{mine}\n  [child]{}\n[leaf]{}\n"},
        {"leaf", "[parent]{}\n  [child]{}\n[leaf]{}\n[new]{}\n  [kid]{}\n@3[new]{mine}\n"},
        {"child", "[parent]{}\n  [child]{}\n  [new]{}\n    [kid]{}\n  @2[new]{mine}\n[leaf]{}\n"},
        {nullptr, "[parent]{}\n  [child]{}\n[leaf]{}\n[new]{}\n  [kid]{}\n@3[new]{mine}\n"},
    };
    for (const auto& c : cases) {
        CVantorelDoc doc;
        COutlineMaker maker(doc.m_bank);
        maker.Add(0, "parent");
        maker.Add(1, "child");
        maker.Add(0, "leaf");
        CEntity* pAnchor = nullptr;
        // Finds the anchor by its title. In the last case nothing matches and the pointer stays
        // null.
        for (CEntityInstance& item : doc.m_bank.m_mapInstances) {
            if (c.pszAnchor && item.m_strTitle == c.pszAnchor)
                pAnchor = &item;
        }
        const std::string before = Describe(doc.m_bank, kReferences);
        {
            // The block ends this object's life before Undo is called, so the insertion and the
            // modified flag lie within one scope.
            CUndoManager scope(&doc);
            const CEntityList roots = InsertImportedBranches(doc, pAnchor, import);
            ASSERT_EQ(roots.size(), 2u);
            EXPECT_EQ(roots[0]->GetTitle(), "new");
            EXPECT_FALSE(roots[1]->IsInstance());
            EXPECT_EQ(roots[0]->m_bSelected, 0);
            doc.SetModifiedFlag(true);
        }
        EXPECT_EQ(Describe(doc.m_bank, kReferences), c.pszExpected) << (c.pszAnchor ? c.pszAnchor : "none");
        // The reference copy names the inserted item, not the one in the import.
        EXPECT_EQ(doc.m_bank.m_mapReferences.back().GetTarget()->GetTitle(), "new");
        doc.Undo();
        // A single Undo has to take back both branches with their children and links.
        EXPECT_EQ(Describe(doc.m_bank, kReferences), before);
    }
}

TEST(OutlineImport, AReferenceCopyWithoutItsTargetBecomesAnItemWithItsChildren)
{
    CVantorelDoc doc;
    Import(R"(<opml version="2.0"><body><outline text="shown title" _vantorelTarget="404" _note="n">
              <outline text="child"/></outline></body></opml>)",
           EOutlineFormat::Opml, doc);
    // No element carries the id 404. The item keeps the title written in the file, its note as
    // content and its child, and it is now an instance whose title can be changed by itself.
    EXPECT_EQ(Describe(doc.m_bank, kReferences), "[shown title]{n}\n  [child]{}\n");
    EXPECT_TRUE(doc.GetFirstItem()->IsInstance());
}

} // namespace
