/*
 * Runs the dump, new and convert commands as a child process and compares what they print, how
 * they exit and what they write with expected text or with the same work done in the test process.
 * RunTool collects the status and both output streams, while the fixture gives each test its own
 * temporary directory for files. Results go to standard output and complaints to standard error,
 * and the tests hold the tool to that split by checking that the other stream is empty. The JSON
 * is compared as exact text, so a change in key order or spacing fails here too.
 */
#include "model/VantorelDoc.h"
#include "storage/DocumentFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// vantorel-tool run as a program: what it prints and how it exits.
struct CToolRun
{
    // Keeps -1 when the tool never finished, so a test that expects 0, 1 or 2 fails.
    int nStatus = -1;
    std::string out;
    std::string err;
};

CToolRun RunTool(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(VANTOREL_TOOL), args);
    CToolRun run;
    // On a timeout or a failed start both texts stay empty. After a crash the streams are still
    // read below, with the status set to -1, so that a failure message can show them.
    if (!process.waitForFinished(60000))
        return run;
    run.nStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

QString TestData(const char* pszName)
{
    return QStringLiteral(VANTOREL_TEST_DATA "/") + QString::fromLatin1(pszName);
}

QByteArray ReadRaw(const QString& strPath)
{
    QFile file(strPath);
    // A file that cannot be opened reads as empty, the same as an empty file. A comparison with a
    // written document's bytes then fails instead of passing by accident.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dump of a new document: one selected, expanded instance with id 1, so the next free id is 2.
// The literals join into a single line that ends in one newline.
const char* const kNewJson = R"({"version": 2, "layout": 1, "numbering": 0, "boxWidth": 20, "nextId": 2, "items": [)"
                             R"({"id": 1, "kind": "instance", "title": "Title001", "content": "Content001", )"
                             R"("expanded": true, "selected": 1, "children": []}]})"
                             "\n";

class Tool : public testing::Test
{
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromLatin1(pszName)); }
    QTemporaryDir m_dir;
};

TEST_F(Tool, DumpPrintsTheWholeDocumentAsJson)
{
    const CToolRun run = RunTool({"dump", TestData("outline-v2.vtl")});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.err, "");
    // Children nest inside their parent, and the reference copy carries a target id and no
    // "expanded" key. In these raw literals \n is a backslash and an n, the JSON escape, while the
    // last, ordinary literal ends the output with a real newline.
    EXPECT_EQ(run.out,
              R"({"version": 2, "layout": 0, "numbering": 1, "boxWidth": 32.5, "nextId": 7, "items": [)"
              R"({"id": 1, "kind": "instance", "title": "A", "content": "a", "expanded": true, "selected": 1, "children": [)"
              R"({"id": 2, "kind": "instance", "title": "A1", "content": "a1", "expanded": true, "selected": 0, "children": []}, )"
              R"({"id": 3, "kind": "instance", "title": "A2", "content": "a2", "expanded": false, "selected": 0, "children": [)"
              R"({"id": 4, "kind": "instance", "title": "A2a", "content": "", "expanded": true, "selected": 0, "children": []}]}, )"
              R"({"id": 5, "kind": "reference", "target": 2, "title": "A1", "content": "r", "selected": 0, "children": []}]}, )"
              R"({"id": 6, "kind": "instance", "title": "B日本", "content": "x\ny", "expanded": true, "selected": 0, "children": []}]})"
              "\n");
}

TEST_F(Tool, DumpShowsTheVersionRead)
{
    // The first 16 characters run up to the quote that opens the second key, so the digit must be
    // the whole value. With null in place of one digit the same prefix has 19.
    EXPECT_EQ(RunTool({"dump", TestData("outline-v0.vtl")}).out.substr(0, 16), R"({"version": 0, ")");
    EXPECT_EQ(RunTool({"dump", TestData("outline-v1.vtl")}).out.substr(0, 16), R"({"version": 1, ")");
    // A file of zero bytes is not an error: it dumps with status 0 and a null version.
    QFile empty(Path("empty.vtl"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const CToolRun run = RunTool({"dump", Path("empty.vtl")});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.out.substr(0, 19), R"({"version": null, ")");
}

TEST_F(Tool, DumpEscapesTexts)
{
    CVantorelDoc doc;
    doc.OnNewDocument();
    // Eight bytes: q, quote, b, backslash, t, tab, c and 0x01. The backslash must come out doubled
    // and the tab as \t, so "\\t\t" in the dump shows that the two are kept apart. The content's
    // first two bytes are one code page 932 character, printed as UTF-8.
    doc.GetFirstItem()->SetTitle(CString("q\"b\\t\tc\x01", 8));
    doc.GetFirstItem()->SetContent(CString("\x82\xa0\r\n", 4));
    QString strError;
    ASSERT_TRUE(WriteDocumentFile(doc, Path("texts.vtl"), strError));
    const CToolRun run = RunTool({"dump", Path("texts.vtl")});
    EXPECT_NE(run.out.find(R"("title": "q\"b\\t\tc\u0001", "content": "あ\r\n")"), std::string::npos) << run.out;
}

TEST_F(Tool, DumpOfAFileThatCannotBeReadFails)
{
    CToolRun run = RunTool({"dump", Path("missing.vtl")});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, (Path("missing.vtl") + " was not found.\n").toStdString());

    QFile newer(Path("newer.vtl"));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    // The length is given because the zero bytes would otherwise end the string after its first
    // byte.
    newer.write(QByteArray("\x03\x00\x00\x00\x00\x00\x00\x00", 8));
    newer.close();
    run = RunTool({"dump", Path("newer.vtl")});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Unexpected file format.\n");
}

TEST_F(Tool, NewWritesWhatFileNewMakes)
{
    ASSERT_EQ(RunTool({"new", Path("new.vtl")}).nStatus, 0);
    CVantorelDoc doc;
    doc.OnNewDocument();
    // Byte equality ties the command to the document that OnNewDocument makes here. The dump after
    // it also checks the values themselves, which a mistake shared by both sides would hide.
    EXPECT_EQ(ReadRaw(Path("new.vtl")), WriteDocumentBytes(doc));
    EXPECT_EQ(RunTool({"dump", Path("new.vtl")}).out, kNewJson);

    // The folder "nowhere" does not exist, and the command must report that and not create it.
    const CToolRun run = RunTool({"new", Path("nowhere/new.vtl")});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_EQ(run.err, (Path("nowhere/new.vtl") + " contains an invalid path.\n").toStdString());
}

TEST_F(Tool, ConvertSavesAnyVersionAsVersion2)
{
    for (const char* pszFile : {"outline-v0.vtl", "outline-v1.vtl", "outline-v2.vtl"}) {
        ASSERT_EQ(RunTool({"convert", TestData(pszFile), Path("out.vtl")}).nStatus, 0) << pszFile;
        CVantorelDoc original;
        CVantorelDoc converted;
        QString strError;
        // Starts at a value no file has, so the check below passes only if the read really set it.
        int nVersion = -1;
        ASSERT_TRUE(ReadDocumentFile(original, TestData(pszFile), strError));
        ASSERT_TRUE(ReadDocumentFile(converted, Path("out.vtl"), strError, &nVersion));
        EXPECT_EQ(nVersion, 2) << pszFile;
        // Both documents go through the same writer, which removes the difference in file version
        // and leaves only differences in what was read.
        EXPECT_EQ(WriteDocumentBytes(converted), WriteDocumentBytes(original)) << pszFile;
    }
    const CToolRun run = RunTool({"convert", Path("missing.vtl"), Path("out2.vtl")});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_FALSE(QFile::exists(Path("out2.vtl")));
}

TEST_F(Tool, WrongArgumentsShowTheUsage)
{
    // No command, an unknown one, too few arguments and one too many: each must print the usage to
    // standard error and nothing to standard output.
    for (const QStringList& args : {QStringList{}, QStringList{"frobnicate"}, QStringList{"dump"},
                                    QStringList{"convert", "a.vtl"}, QStringList{"new", "a", "b"}}) {
        const CToolRun run = RunTool(args);
        EXPECT_EQ(run.nStatus, 2) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find("usage: vantorel-tool"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(Tool, HelpAndVersionGoToStandardOutput)
{
    // Help that was asked for is a result, so it goes to standard output with status 0, unlike the
    // usage text after an error.
    for (const char* pszHelp : {"--help", "-h"}) {
        const CToolRun run = RunTool({QString::fromLatin1(pszHelp)});
        EXPECT_EQ(run.nStatus, 0) << pszHelp;
        EXPECT_EQ(run.err, "");
        // Every command is listed, with the options themselves.
        for (const char* pszText : {"  dump ", "  new ", "  convert ", "  layout ", "--help", "--version"})
            EXPECT_NE(run.out.find(pszText), std::string::npos) << pszText;
    }
    const CToolRun run = RunTool({QStringLiteral("--version")});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.out, "vantorel-tool (Vantorel) " VANTOREL_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
