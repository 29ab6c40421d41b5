/*
 * Checks the export and import commands from outside: each test lays files in a temporary
 * directory, starts the tool as a child process and judges the exit status, the error text and the
 * files it leaves. Documents are built and read back in the test process through the storage code,
 * so the tool and the tests meet only on disk. The statuses keep to one scheme: 0 for success, 1
 * for input that cannot be read or converted, 2 for wrong arguments. Outlines are compared as
 * flattened text, so a trip through a format must bring back titles, contents, depth and folding.
 */
#include "model/Cp932.h"
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// vantorel-tool export and import run as a program.
class ExchangeTool : public testing::Test
{
protected:
    struct CRun
    {
        // Stays -1 when the tool does not start, crashes or runs past the time limit, so it equals
        // none of the statuses the tests expect.
        int nStatus = -1;
        std::string err;
    };

    static CRun Run(const QStringList& args)
    {
        QProcess process;
        process.start(QStringLiteral(VANTOREL_TOOL), args);
        CRun run;
        // Both conditions are needed: a crashed process has also finished, but its exit code means
        // nothing. The limit is in milliseconds, so one minute.
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
            run.nStatus = process.exitCode();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromUtf8(pszName)); }

    void Write(const char* pszName, const QByteArray& bytes) const
    {
        // The file closes when this local goes out of scope, which flushes the bytes before a
        // later Run starts a process that reads them.
        QFile file(Path(pszName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The outline of a document file: titles, contents, depth.
    std::string Outline(const char* pszName) const
    {
        CVantorelDoc doc;
        QString strError;
        // A failed read comes back as text and not as an assertion, so the caller's comparison
        // fails and shows the reason.
        if (!ReadDocumentFile(doc, Path(pszName), strError))
            return "unreadable: " + strError.toStdString();
        std::string out;
        CPreOrderWalk walk(doc.GetFirstItem(), nullptr, CPreOrderWalk::Scope::Whole);
        while (CEntity* pItem = walk.Next()) {
            // One leading space for each level, "@" before a reference copy and " -" after a
            // folded item: a folded instance "b" with content "x" at depth 1 gives " b|x -".
            out += std::string(static_cast<size_t>(pItem->GetDepth()), ' ') + (pItem->IsInstance() ? "" : "@");
            out += Cp932::ToUnicode(pItem->GetTitle()).toStdString() + "|";
            out += Cp932::ToUnicode(pItem->GetContent()).toStdString() + (pItem->IsExpanded() ? "\n" : " -\n");
        }
        return out;
    }

    QTemporaryDir m_dir;
};

TEST_F(ExchangeTool, ExportsAndImportsEachFormatByExtensionOrOption)
{
    // Lines that start with "|" under an item are its content, and a bare "|" is an empty content
    // line, hence the two CR LF pairs in a row below. The backslash keeps the hyphen of the last
    // line in its title.
    Write("in.txt", "計画\n\t| 内容\n\t|\n\t| 三行目\n\t子\n\\- 見出しでない\n");
    ASSERT_EQ(Run({QStringLiteral("import"), Path("in.txt"), Path("doc.vtl")}).nStatus, 0);
    const std::string outline = Outline("doc.vtl");
    EXPECT_EQ(outline, "計画|内容\r\n\r\n三行目\n 子|\n- 見出しでない|\n");

    struct
    {
        const char* pszFile;
        QStringList exportOptions;
        QStringList importOptions;
    } const cases[] = {
        {"out.md", {}, {}},
        {"out.opml", {}, {}},
        {"out.txt", {}, {}},
        {"markdown.data", {QStringLiteral("--to"), QStringLiteral("markdown")}, {QStringLiteral("--from=markdown")}},
        {"opml.data", {QStringLiteral("--to=opml")}, {QStringLiteral("--from"), QStringLiteral("opml")}},
        // An unknown extension on import: the text tells its format.
        {"opml.unknown", {QStringLiteral("--to"), QStringLiteral("opml")}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(QStringList{QStringLiteral("export"), Path("doc.vtl"), Path(c.pszFile)} + c.exportOptions).nStatus,
                  0)
            << c.pszFile;
        // Each round writes back.vtl anew, and its outline must equal the one taken before the
        // first export.
        const CRun run = Run(QStringList{QStringLiteral("import"), Path(c.pszFile), Path("back.vtl")} + c.importOptions);
        EXPECT_EQ(run.nStatus, 0) << c.pszFile << run.err;
        EXPECT_EQ(Outline("back.vtl"), outline) << c.pszFile;
    }
    // HTML is written, never read.
    EXPECT_EQ(Run({QStringLiteral("export"), Path("doc.vtl"), Path("out.html")}).nStatus, 0);
    EXPECT_TRUE(QFile(Path("out.html")).size() > 0);
    // A known format in the wrong direction counts as wrong usage, hence 2 and not the 1 of an
    // unreadable file.
    EXPECT_EQ(Run({QStringLiteral("import"), Path("out.html"), Path("x.vtl"), QStringLiteral("--from=html")}).nStatus,
              2);
}

TEST_F(ExchangeTool, WrongArgumentsAreUsageErrors)
{
    Write("in.txt", "a\n");
    // doc.vtl does not exist in this test, yet the export cases must give 2 and not the 1 of a
    // missing document: wrong arguments take precedence over missing input.
    const QStringList wrong[] = {
        {QStringLiteral("export"), Path("doc.vtl")},
        {QStringLiteral("export"), Path("doc.vtl"), Path("out.unknown")},
        {QStringLiteral("export"), Path("doc.vtl"), QStringLiteral("--to"), QStringLiteral("svg2"), Path("out.txt")},
        {QStringLiteral("export"), Path("doc.vtl"), Path("out.txt"), QStringLiteral("--to")},
        {QStringLiteral("import"), Path("in.txt"), Path("o.vtl"), QStringLiteral("--from=pdf")},
        {QStringLiteral("import"), Path("in.txt"), Path("o.vtl"), QStringLiteral("--bogus")},
        {QStringLiteral("import"), Path("in.txt")},
    };
    for (const QStringList& args : wrong)
        EXPECT_EQ(Run(args).nStatus, 2) << args.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(Path("o.vtl")));
}

TEST_F(ExchangeTool, ImportRefusesCharactersWithoutACodePage932FormUnlessTold)
{
    // The emoji takes two UTF-16 units but must count as one character, so together with the
    // snowman the message says 2. The code point and line it must name are those of the snowman,
    // the first of the two.
    Write("in.md", "- one\n- two ☃\n\n  x 😀\n");
    const CRun refused = Run({QStringLiteral("import"), Path("in.md"), Path("doc.vtl")});
    EXPECT_EQ(refused.nStatus, 1);
    EXPECT_NE(refused.err.find("2 characters"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("U+2603"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("line 2"), std::string::npos) << refused.err;
    EXPECT_FALSE(QFile::exists(Path("doc.vtl")));

    EXPECT_EQ(Run({QStringLiteral("import"), Path("in.md"), Path("doc.vtl"), QStringLiteral("--replace-unconvertible")})
                  .nStatus,
              0);
    // Each character becomes a single "?", the emoji too.
    EXPECT_EQ(Outline("doc.vtl"), "one|\ntwo ?|x ?\n");
}

TEST_F(ExchangeTool, ExportRefusesBytesThatAreNoTextUnlessToldAndLeavesNoFile)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    // The byte 0xFF stands for no character in code page 932, so this title has no text form to
    // export.
    doc.GetFirstItem()->SetTitle(CString("bad \xff", 5));
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(doc, Path("doc.vtl"), strError));
    // The target exists beforehand, so the test can tell a refused export that leaves it alone
    // from one that truncates it first.
    Write("out.txt", "what was there");

    const CRun refused = Run({QStringLiteral("export"), Path("doc.vtl"), Path("out.txt")});
    EXPECT_EQ(refused.nStatus, 1);
    EXPECT_NE(refused.err.find("item 1"), std::string::npos) << refused.err;
    QFile kept(Path("out.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "what was there");

    EXPECT_EQ(
        Run({QStringLiteral("export"), Path("doc.vtl"), Path("out.txt"), QStringLiteral("--replace-unconvertible")})
            .nStatus,
        0);
    QFile written(Path("out.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The bytes are decoded before the cut: U+FFFD takes three bytes in UTF-8 but is one
    // character, so five characters are "bad " and the replacement.
    EXPECT_EQ(QString::fromUtf8(written.readAll()).left(5), QStringLiteral("bad \uFFFD"));
}

TEST_F(ExchangeTool, FilesThatCannotBeReadFail)
{
    // No element is closed, so this is not well-formed XML.
    Write("broken.opml", "<opml><body><outline text='a'>");
    const CRun broken = Run({QStringLiteral("import"), Path("broken.opml"), Path("doc.vtl")});
    EXPECT_EQ(broken.nStatus, 1);
    EXPECT_NE(broken.err.find("broken.opml"), std::string::npos) << broken.err;
    EXPECT_EQ(Run({QStringLiteral("import"), Path("missing.txt"), Path("doc.vtl")}).nStatus, 1);
    EXPECT_EQ(Run({QStringLiteral("export"), Path("missing.vtl"), Path("out.txt")}).nStatus, 1);
    EXPECT_FALSE(QFile::exists(Path("doc.vtl")));
}

} // namespace
