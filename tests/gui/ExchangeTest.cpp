// The outline in and out of the program: pictures of the view, the system
// clipboard beside the window's own, paste as text, and File Export and
// Import with their questions, on the offscreen platform.
#include "app/DocManager.h"
#include "app/ExportImport.h"
#include "app/MainFrame.h"
#include "app/UserPrompts.h"
#include "app/VantorelApp.h"
#include "interaction/SystemClipboard.h"
#include "interaction/VantorelView.h"
#include "model/Cp932.h"
#include "model/VantorelDoc.h"
#include "platform/PictureExport.h"
#include "TestOutline.h"

#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the main window's own prompts so that no dialog holds up a test: unsaved changes are
// discarded and no file name is given. Errors are just collected.
class CFakePrompts : public IUserPrompts
{
public:
    QStringList errors;
    void ShowError(const QString& strText) override { errors << strText; }
    SaveAnswer AskToSave(const QString&) override { return SaveAnswer::Discard; }
    QString GetOpenFileName() override { return {}; }
    QString GetSaveFileName(const QString&) override { return {}; }
};

// Answers the questions of export and import from fields that a test sets beforehand. It keeps the
// import reports and error texts, so a test can check how often and about what it was asked.
// bReplace starts false, so both questions are declined until a test says otherwise.
class CFakeExchangePrompts : public IExchangePrompts
{
public:
    std::optional<CExportChoice> choice;
    QString strImportName;
    bool bReplace = false;
    QList<COutlineImportReport> asked;
    QStringList errors;

    std::optional<CExportChoice> GetExportTarget(const QString&) override { return choice; }
    QString GetImportFileName() override { return strImportName; }
    bool AskReplaceUnconvertible(const COutlineImportReport& report) override
    {
        asked << report;
        return bReplace;
    }
    bool AskWriteInexact(const COutlineExportReport&) override { return bReplace; }
    void ShowError(const QString& strText) override { errors << strText; }
};

// Gives the code page 932 form in which titles and contents are stored, ready for SetTitle or for
// a comparison.
CString Bytes(const QString& text)
{
    CString bytes;
    Cp932::FromUnicode(text, bytes);
    return bytes;
}

QString Dump(const CVantorelDoc& doc)
{
    return QString::fromStdString(DumpOutline(doc.m_bank));
}

// Whether any pixel of the image's last nColumns columns (or last nRows
// rows) is dark.
bool HasInkNearEdge(const QImage& image, int nColumns, int nRows)
{
    // A count of 0 leaves that edge out. With a width of 200, nColumns 4 and nRows 0, just x from
    // 196 to 199 is looked at.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool bNear = (nColumns > 0 && x >= image.width() - nColumns)
                               || (nRows > 0 && y >= image.height() - nRows);
            if (bNear && qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

} // namespace

class ExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pictureIsTheWholeOutlineAtStepZero_data();
    void pictureIsTheWholeOutlineAtStepZero();
    void svgAndPngHaveTheSameSize();
    void pictureTooLargeIsRefused();
    void copyAndCutOfferTextHtmlAndOpml();
    void pasteAsTextInsertsAfterTheCurrentItemAsOneStep_data();
    void pasteAsTextInsertsAfterTheCurrentItemAsOneStep();
    void unconvertibleTextAsksBeforeItGoesIn();
    void importOpensAnUntitledDocument();
    void droppedFilesImportOrOpenByExtension();
    void exportWritesTheChosenFormat();

private:
    CMainFrame& MakeFrame(const char* pszOutline);
    QString WriteFile(const QString& name, const QByteArray& bytes);

    QTemporaryDir m_dir;
    std::unique_ptr<CMainFrame> m_pFrame;
    // Points to the object handed over to the frame's exchange commands, so it is valid only while
    // m_pFrame lives.
    CFakeExchangePrompts* m_pPrompts = nullptr;
};

void ExchangeTest::init()
{
    QVERIFY(m_dir.isValid());
    // Where native settings are files, sends them to the temporary folder, so a run neither reads
    // nor changes the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    QGuiApplication::clipboard()->clear();
}

void ExchangeTest::cleanup()
{
    // The prompts go with the frame, so the bare pointer is cleared along with it.
    m_pFrame.reset();
    m_pPrompts = nullptr;
}

CMainFrame& ExchangeTest::MakeFrame(const char* pszOutline)
{
    // Builds a main window with one document holding the given outline, unmodified and laid out.
    // The reference stays good until cleanup or the next call, which replaces the frame.
    m_pFrame = std::make_unique<CMainFrame>();
    // Set ahead of OnCreate, so that a message during creation reaches the fake and not a dialog.
    m_pFrame->SetPrompts(std::make_unique<CFakePrompts>());
    // QVERIFY returns without a value and cannot stand in a function that returns one, so a
    // failure here ends the run.
    if (!m_pFrame->OnCreate())
        qFatal("main window not created");
    auto pPrompts = std::make_unique<CFakeExchangePrompts>();
    m_pPrompts = pPrompts.get();
    m_pFrame->GetExchange().SetPrompts(std::move(pPrompts));
    CVantorelDoc* pDoc = m_pFrame->GetDocManager().OnFileNew();
    // A fresh bank makes the numbering start over, which the tests rely on: they expect Content001
    // for the first item.
    pDoc->m_bank = CTreeNodeRootWithBank();
    BuildOutline(pDoc->m_bank, pszOutline);
    pDoc->SetModifiedFlag(false);
    m_pFrame->show();
    // The items were put in behind the view's back, so it has to measure them before a test uses
    // it.
    m_pFrame->GetActiveView()->RefreshLayout();
    return *m_pFrame;
}

QString ExchangeTest::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    // The file is closed as it goes out of scope, so its bytes are written out before the caller
    // gets to use the path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return path;
}

void ExchangeTest::pictureIsTheWholeOutlineAtStepZero_data()
{
    QTest::addColumn<int>("nLayout");
    QTest::newRow("chart") << 1;
    QTest::newRow("list") << 0;
}

void ExchangeTest::pictureIsTheWholeOutlineAtStepZero()
{
    QFETCH(int, nLayout);
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, "A s\n a1\n a2\n  hidden\nB -\n b1\nC\n");
    FindItem(doc.m_bank, "a2")->SetExpanded(1);
    CVantorelView view(&doc);
    view.resize(200, 150);
    view.m_layout = LayoutStyleFromOption(nLayout);
    view.m_nZoom = 0;
    const CRect bounds = view.GetOutlineBounds();
    // The window's zoom step does not change the picture.
    view.m_nZoom = 2;
    // Drops what was measured at step 0, so that the bounds read next are those of step 2.
    view.ClearLayoutCache();
    const CRect zoomed = view.GetOutlineBounds();

    QString strError;
    const QImage image = RenderOutlineImage(view, strError);
    QVERIFY2(!image.isNull(), qPrintable(strError));
    // Right and bottom are counted in, hence the + 1: bounds from 0 to 99 make a picture 100 wide.
    QCOMPARE(image.size(), QSize(bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1));
    // Nothing is cut off: the chart's outermost frames stand in the last row
    // and column; the list's texts end within a glyph's bearing of the last
    // column and within a text line of the last row. The paper is white
    // where no item stands.
    QVERIFY(HasInkNearEdge(image, nLayout == 1 ? 1 : 4, 0));
    QVERIFY(HasInkNearEdge(image, 0, nLayout == 1 ? 1 : 16));
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1) | 0xff000000u, QColor(Qt::white).rgb());
    // The picture leaves the window's measurements as they were.
    QCOMPARE(view.GetOutlineBounds(), zoomed);
}

void ExchangeTest::svgAndPngHaveTheSameSize()
{
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, "A s\n a1\nB\n");
    doc.GetFirstItem()->SetTitle(Bytes(QStringLiteral("日本<&>")));
    CVantorelView view(&doc);
    QBuffer svg;
    QBuffer png;
    QVERIFY(svg.open(QIODevice::WriteOnly) && png.open(QIODevice::WriteOnly));
    QString strError;
    QVERIFY2(WriteOutlinePicture(view, EPictureFormat::Svg, svg, strError), qPrintable(strError));
    QVERIFY2(WriteOutlinePicture(view, EPictureFormat::Png, png, strError), qPrintable(strError));
    QImage image;
    QVERIFY(image.loadFromData(png.data(), "PNG"));
    QSvgRenderer renderer(svg.data());
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox().size(), image.size());
    // Texts are text in the SVG, escaped as XML wants.
    QVERIFY(QString::fromUtf8(svg.data()).contains(QStringLiteral("日本&lt;&amp;&gt;")));
}

void ExchangeTest::pictureTooLargeIsRefused()
{
    // Thousands of siblings side by side make a chart far wider than any
    // image may be; the SVG has no such limit.
    CVantorelDoc doc;
    std::string spec = "top\n";
    for (int i = 0; i < 20000; ++i)
        spec += " item\n";
    BuildOutline(doc.m_bank, spec);
    CVantorelView view(&doc);
    view.m_layout = LayoutStyle::Chart;
    QString strError;
    QBuffer png;
    QVERIFY(png.open(QIODevice::WriteOnly));
    QVERIFY(!WriteOutlinePicture(view, EPictureFormat::Png, png, strError));
    QVERIFY2(strError.contains(QStringLiteral("too large")), qPrintable(strError));
    // The refusal has to come before the first byte, so that no broken picture is left behind.
    QCOMPARE(png.size(), 0);
}

void ExchangeTest::copyAndCutOfferTextHtmlAndOpml()
{
    // Content numbers follow the lines, so a1 has Content002 and C has Content005. a11 is not
    // selected itself but goes along with its parent a1, while A and B stay out of the copy.
    CMainFrame& frame = MakeFrame("A\n a1 s\n  a11\nB\nC s\n");
    CVantorelView* pView = frame.GetActiveView();
    CVantorelDoc* pDoc = pView->GetDocument();
    pView->OnEditCopy();
    // The clipboard owns this object and may delete it at the next change, so it is not used after
    // the clear further down.
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    QVERIFY(pData);
    QCOMPARE(pData->text(), QStringLiteral("a1\n\t| Content002\n\ta11\n\t\t| Content003\nC\n\t| Content005\n"));
    QVERIFY(pData->html().contains(QStringLiteral("a11")));
    // The OPML reads back as the same branches.
    COutlineImport import;
    QString strError;
    QVERIFY2(ReadOutlineFromMimeData(*pData, import, strError), qPrintable(strError));
    QCOMPARE(QString::fromStdString(DumpOutline(import.GetBank())), QStringLiteral("a1\n a11\nC\n"));
    // The window's own clipboard works as before: Cut, then Paste moves the
    // branch back with its ids.
    const NodeId nA1 = FindItem(pDoc->m_bank, "a1")->m_nId;
    QCOMPARE(pView->m_listClipboard, (std::list<NodeId>{nA1, FindItem(pDoc->m_bank, "C")->m_nId}));
    // Empties the system clipboard, so the text checked after the cut comes from the cut and not
    // from the copy before it.
    QGuiApplication::clipboard()->clear();
    pView->DeselectAll();
    FindItem(pDoc->m_bank, "a1")->SetSelected(1);
    pView->OnEditCut();
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(),
             QStringLiteral("a1\n\t| Content002\n\ta11\n\t\t| Content003\n"));
    pView->DeselectAll();
    FindItem(pDoc->m_bank, "B")->SetSelected(1);
    pView->OnEditPaste();
    // Pasted behind B, the branch has risen from A's child to the top level, and the selection has
    // gone from B to a1.
    QCOMPARE(Dump(*pDoc), QStringLiteral("A\nB\na1 s\n a11\nC\n"));
    // The same id shows that the item was moved and not copied.
    QCOMPARE(FindItem(pDoc->m_bank, "a1")->m_nId, nA1);
}

void ExchangeTest::pasteAsTextInsertsAfterTheCurrentItemAsOneStep_data()
{
    QTest::addColumn<QString>("strMime");
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strExpected");
    // B is selected and has no children, so x and z follow it as siblings, with y under x; the
    // first pasted item takes the selection.
    const QString after = QStringLiteral("A\n a1\nB\nx s\n y\nz\nC\n");
    QTest::newRow("indented text") << QString() << QStringLiteral("x\n\ty\nz\n") << after;
    QTest::newRow("markdown") << QString() << QStringLiteral("- x\n  - y\n- z\n") << after;
    QTest::newRow("opml as text") << QString()
                                  << QStringLiteral("<?xml version=\"1.0\"?><opml version=\"2.0\"><body>"
                                                    "<outline text=\"x\"><outline text=\"y\"/></outline>"
                                                    "<outline text=\"z\"/></body></opml>")
                                  << after;
    QTest::newRow("opml type wins over text")
        << QString::fromLatin1(kOpmlMimeType)
        << QStringLiteral("<opml version=\"2.0\"><body><outline text=\"x\"><outline text=\"y\"/></outline>"
                          "<outline text=\"z\"/></body></opml>")
        << after;
    // The empty expectation is a signal: the test then selects A, open and with a child, as the
    // anchor, and expects x as its first child.
    QTest::newRow("expanded anchor with children") << QString() << QStringLiteral("x\n") << QString();
}

void ExchangeTest::pasteAsTextInsertsAfterTheCurrentItemAsOneStep()
{
    QFETCH(QString, strMime);
    QFETCH(QString, strText);
    QFETCH(QString, strExpected);
    const bool bIntoChildren = strExpected.isEmpty();
    CMainFrame& frame = MakeFrame(bIntoChildren ? "A s\n a1\nB\nC\n" : "A\n a1\nB s\nC\n");
    CVantorelDoc* pDoc = frame.GetActiveDocument();
    const QString before = Dump(*pDoc);
    auto* pData = new QMimeData;
    if (strMime.isEmpty()) {
        pData->setText(strText);
    } else {
        pData->setText(QStringLiteral("not this"));
        pData->setData(strMime, strText.toUtf8());
    }
    // The clipboard takes ownership, which is why pData is not deleted here.
    QGuiApplication::clipboard()->setMimeData(pData);
    frame.GetExchange().OnEditPasteText();
    QCOMPARE(Dump(*pDoc), bIntoChildren ? QStringLiteral("A\n x s\n a1\nB\nC\n") : strExpected);
    QVERIFY(pDoc->IsModified());
    QVERIFY(m_pPrompts->asked.isEmpty());
    // A single undo has to bring back the whole outline, selection included, since the dump shows
    // both.
    frame.GetActiveView()->OnEditUndo();
    QCOMPARE(Dump(*pDoc), before);
}

void ExchangeTest::unconvertibleTextAsksBeforeItGoesIn()
{
    CMainFrame& frame = MakeFrame("A s\n");
    CVantorelDoc* pDoc = frame.GetActiveDocument();
    QGuiApplication::clipboard()->setText(QStringLiteral("ok\nx\U0001F600y\U0001F600\n"));
    frame.GetExchange().OnEditPasteText();
    QCOMPARE(m_pPrompts->asked.size(), 1);
    QCOMPARE(m_pPrompts->asked[0].nUnconvertible, 2);
    QCOMPARE(m_pPrompts->asked[0].chFirst, U'\U0001F600');
    QCOMPARE(m_pPrompts->asked[0].nFirstLine, 2);
    // Cancelled: nothing changed, and no undo step was left.
    QCOMPARE(Dump(*pDoc), QStringLiteral("A s\n"));
    QVERIFY(!pDoc->IsModified());
    QVERIFY(!pDoc->CanUndo());
    // The same clipboard again, now with consent. Each emoji becomes a single ?, giving x?y?, and
    // the items follow the childless A as siblings.
    m_pPrompts->bReplace = true;
    frame.GetExchange().OnEditPasteText();
    QCOMPARE(Dump(*pDoc), QStringLiteral("A\nok s\nx?y?\n"));
    // The question names the count, the line and the character.
    const QString question = UnconvertibleQuestion(m_pPrompts->asked[0]);
    for (const QString& part : {QStringLiteral("2 個"), QStringLiteral("2 行目"), QStringLiteral("U+1F600")})
        QVERIFY2(question.contains(part), qPrintable(question));
}

void ExchangeTest::importOpensAnUntitledDocument()
{
    CMainFrame& frame = MakeFrame("A s\n");
    CExchangeCommands& exchange = frame.GetExchange();
    const QString md = WriteFile(QStringLiteral("notes.md"), "# Title\n\n- one\n  - two\n");
    QVERIFY(exchange.ImportFile(md));
    CVantorelDoc* pDoc = frame.GetActiveDocument();
    QCOMPARE(frame.GetDocManager().GetDocuments().size(), size_t{2});
    QVERIFY(pDoc->GetPathName().isEmpty());
    QCOMPARE(pDoc->GetTitle(), QStringLiteral("Vantorel2"));
    QVERIFY(Dump(*pDoc).contains(QStringLiteral("one")));

    // Cancelled at the question, unreadable, or HTML: no document.
    const QString bad = WriteFile(QStringLiteral("bad.txt"), QStringLiteral("\U0001F600\n").toUtf8());
    // bReplace is false, so the import is declined. That counts as a question and not as an error.
    QVERIFY(!exchange.ImportFile(bad));
    QCOMPARE(m_pPrompts->asked.size(), 1);
    QVERIFY(!exchange.ImportFile(m_dir.filePath(QStringLiteral("missing.opml"))));
    QVERIFY(!exchange.ImportFile(WriteFile(QStringLiteral("page.html"), "<html></html>")));
    QVERIFY(!exchange.ImportFile(WriteFile(QStringLiteral("broken.opml"), "<opml><body>")));
    // One error each for the missing, the HTML and the broken file; the declined bad.txt adds
    // none.
    QCOMPARE(m_pPrompts->errors.size(), 3);
    QCOMPARE(frame.GetDocManager().GetDocuments().size(), size_t{2});
}

void ExchangeTest::droppedFilesImportOrOpenByExtension()
{
    CMainFrame& frame = MakeFrame("A s\n");
    // The character reference in _note is a line feed, which an XML reader keeps in an attribute,
    // where a bare line break would turn into a space. The content stores it as CR LF.
    const QString opml = WriteFile(QStringLiteral("from-elsewhere.opml"),
                                   "<?xml version=\"1.0\"?><opml version=\"2.0\"><head/><body>"
                                   "<outline text=\"p\" _note=\"line1&#10;line2\"><outline text=\"q\"/></outline>"
                                   "</body></opml>");
    const QString text = WriteFile(QStringLiteral("list.txt"), "t1\n\tt2\n");
    frame.OpenDroppedFiles({QUrl::fromLocalFile(opml), QUrl::fromLocalFile(text)});
    // docs[0] is MakeFrame's document; the dropped files follow in the order they were given.
    const std::vector<CVantorelDoc*> docs = frame.GetDocManager().GetDocuments();
    QCOMPARE(docs.size(), size_t{3});
    QCOMPARE(Dump(*docs[1]).remove(QStringLiteral(" s")), QStringLiteral("p\n q\n"));
    QCOMPARE(docs[1]->GetFirstItem()->GetContent(), Bytes(QStringLiteral("line1\r\nline2")));
    QCOMPARE(Dump(*docs[2]).remove(QStringLiteral(" s")), QStringLiteral("t1\n t2\n"));
    for (CVantorelDoc* pDoc : {docs[1], docs[2]})
        QVERIFY(pDoc->GetPathName().isEmpty());
}

void ExchangeTest::exportWritesTheChosenFormat()
{
    CMainFrame& frame = MakeFrame("A s\n a1\nB\n");
    CVantorelView* pView = frame.GetActiveView();
    const QString txt = m_dir.filePath(QStringLiteral("out.txt"));
    // A alone is selected, yet the export takes the whole outline.
    m_pPrompts->choice = CExportChoice{txt, EExportKind::Text};
    frame.GetExchange().OnFileExport();
    QFile file(txt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("A\n\t| Content001\n\ta1\n\t\t| Content002\nB\n\t| Content003\n"));

    const QString png = m_dir.filePath(QStringLiteral("out.png"));
    m_pPrompts->choice = CExportChoice{png, EExportKind::Png};
    frame.GetExchange().OnFileExport();
    QImage image(png);
    QVERIFY(!image.isNull());
    const CRect bounds = [&] {
        pView->m_nZoom = 0;
        return pView->GetOutlineBounds();
    }();
    QCOMPARE(image.size(), QSize(bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1));

    // A folder in the way: an error, and nothing else written.
    const QString blocked = m_dir.filePath(QStringLiteral("folder.txt"));
    QVERIFY(QDir().mkpath(blocked));
    m_pPrompts->choice = CExportChoice{blocked, EExportKind::Opml};
    QVERIFY(!frame.GetExchange().Export(*pView, *m_pPrompts->choice));
    // The list runs over the whole test, so a count of 1 also says that the two exports before
    // went through without an error.
    QCOMPARE(m_pPrompts->errors.size(), 1);
    QVERIFY(!pView->GetDocument()->IsModified());
}

int main(int argc, char* argv[])
{
    // Comes before the application object, so that standard paths already point to test locations
    // when it starts up.
    QStandardPaths::setTestModeEnabled(true);
    // QTEST_MAIN would make a plain QApplication; the frames here run under CVantorelApp, so main
    // is written out. The result is the number of failed tests, and 0 means success.
    CVantorelApp app(argc, argv);
    ExchangeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ExchangeTest.moc"
