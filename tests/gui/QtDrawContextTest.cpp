// The Qt drawing surface against the rules the outline's painting relies on:
// lines without their end point, clipping in whole pixels however far away,
// mnemonic prefixes, whole lines only in edit-control mode, opaque text
// cells, extents that add up, and text that keeps its place in its box at
// fractional scales.
#include "platform/QtDrawContext.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTest>

namespace {

const QRgb kGrey = qRgb(128, 128, 128);

// A grey canvas of 64 x 64 pixels and a context painting on it.
struct CCanvas
{
    QImage image{64, 64, QImage::Format_RGB32};
    std::unique_ptr<QPainter> pPainter;
    std::unique_ptr<CQtDrawContext> pDc;

    explicit CCanvas(CPoint origin = {0, 0}, CRect clip = {0, 0, 64, 64})
    {
        image.fill(kGrey);
        pPainter = std::make_unique<QPainter>(&image);
        pDc = std::make_unique<CQtDrawContext>(*pPainter, CQtDrawContext::Surface::Screen, origin,
                                               CRect{clip.left + origin.x, clip.top + origin.y,
                                                     clip.right + origin.x, clip.bottom + origin.y});
    }
    const QImage& Finish()
    {
        pDc.reset();
        pPainter->end();
        return image;
    }
};

// The pixels of one row or column that are not grey, as "x,x,x".
QString InkInRow(const QImage& image, int y, int x0 = 0, int x1 = 64)
{
    QStringList xs;
    for (int x = x0; x < x1; ++x) {
        if (image.pixel(x, y) != kGrey)
            xs << QString::number(x);
    }
    return xs.join(u',');
}

QString InkInColumn(const QImage& image, int x)
{
    QStringList ys;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != kGrey)
            ys << QString::number(y);
    }
    return ys.join(u',');
}

bool RowsUntouched(const QImage& image, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        if (!InkInRow(image, y).isEmpty())
            return false;
    }
    return true;
}

bool HasDarkPixel(const QImage& image, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                return true;
        }
    }
    return false;
}

} // namespace

class QtDrawContextTest : public QObject
{
    Q_OBJECT

private slots:
    void horizontalLines_data();
    void horizontalLines();
    void verticalLineLeavesOutEndPoint();
    void farAwayLineIsClippedExactly();
    void mnemonicPrefix();
    void editControlDropsPartlyVisibleLine();
    void lineBreaksStartNewLines();
    void textOutsideClipIsNotDrawn();
    void extentsAddUp();
    void outlineFaceIsFixedPitchJapanese();
    void hugeFontsStayMeasurable();
    void printerUsesScreenResolution();
    void textKeepsItsGapToTheBoxEdges_data();
    void textKeepsItsGapToTheBoxEdges();
};

void QtDrawContextTest::horizontalLines_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("ink");
    QTest::newRow("rightwards") << 2 << 6 << "2,3,4,5";
    QTest::newRow("leftwards") << 6 << 2 << "3,4,5,6";
    QTest::newRow("one pixel") << 2 << 3 << "2";
    QTest::newRow("no length") << 4 << 4 << "";
}

void QtDrawContextTest::horizontalLines()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, ink);
    // Document coordinates far from the device's, as on a scrolled window.
    CCanvas canvas({1000, 2000});
    canvas.pDc->MoveTo(1000 + from, 2005);
    canvas.pDc->LineTo(1000 + to, 2005);
    const QImage& image = canvas.Finish();
    QCOMPARE(InkInRow(image, 5), ink);
    QVERIFY(RowsUntouched(image, 0, 5));
    QVERIFY(RowsUntouched(image, 6, 64));
}

void QtDrawContextTest::verticalLineLeavesOutEndPoint()
{
    CCanvas canvas;
    canvas.pDc->MoveTo(7, 10);
    canvas.pDc->LineTo(7, 13);
    canvas.pDc->LineTo(7, 11); // back up over the same pixels, end point left out again
    const QImage& image = canvas.Finish();
    QCOMPARE(InkInColumn(image, 7), QStringLiteral("10,11,12,13"));
    QCOMPARE(image.pixel(7, 10), qRgb(0, 0, 0));
}

void QtDrawContextTest::farAwayLineIsClippedExactly()
{
    CCanvas canvas({0, 0}, {0, 0, 20, 20});
    canvas.pDc->MoveTo(-2000000000, 5);
    canvas.pDc->LineTo(2000000000, 5);
    canvas.pDc->MoveTo(9, -2000000000);
    canvas.pDc->LineTo(9, 2000000000);
    const QImage& image = canvas.Finish();
    QStringList row;
    for (int x = 0; x < 20; ++x)
        row << QString::number(x);
    QCOMPARE(InkInRow(image, 5), row.join(u','));
    QCOMPARE(InkInRow(image, 6), QStringLiteral("9"));
    QCOMPARE(InkInRow(image, 30), QString());
}

void QtDrawContextTest::mnemonicPrefix()
{
    CCanvas canvas;
    const int nToken = canvas.pDc->SelectPointFont(110);
    const CSize one = canvas.pDc->GetTextExtent("a");
    canvas.pDc->DrawText("a&b", {0, 0, 64, 20}, 0);
    canvas.pDc->DrawText("a&b", {0, 30, 64, 50}, DT_NOPREFIX);
    canvas.pDc->RestoreFont(nToken);
    const QImage& image = canvas.Finish();
    // The prefix shows two characters on an opaque cell, the b underlined one
    // pixel below the baseline; without prefixes all three show.
    QCOMPARE(image.pixel(2 * one.cx - 1, 1) != kGrey, true);
    QCOMPARE(image.pixel(2 * one.cx, 1), kGrey);
    QCOMPARE(image.pixel(3 * one.cx - 1, 31) != kGrey, true);
    QCOMPARE(image.pixel(3 * one.cx, 31), kGrey);
    int nUnderline = -1;
    for (int y = one.cy - 1; y > 0 && nUnderline < 0; --y) {
        bool bFull = true;
        for (int x = one.cx; x < 2 * one.cx; ++x)
            bFull = bFull && qGray(image.pixel(x, y)) < 100;
        if (bFull)
            nUnderline = y;
    }
    QVERIFY2(nUnderline > 0, "no underline under the b");
    bool bUnderAInk = true;
    for (int x = 0; x < one.cx; ++x)
        bUnderAInk = bUnderAInk && qGray(image.pixel(x, nUnderline)) < 100;
    QVERIFY(!bUnderAInk);
}

void QtDrawContextTest::editControlDropsPartlyVisibleLine()
{
    CCanvas canvas;
    const int nToken = canvas.pDc->SelectPointFont(110);
    const CSize one = canvas.pDc->GetTextExtent("a");
    // Room for "aaa bbb" on a line, and for two and a half lines.
    const CRect rect{0, 0, 7 * one.cx, 2 * one.cy + one.cy / 2};
    canvas.pDc->DrawText("aaa bbb ccc ddd eee", rect, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    canvas.pDc->RestoreFont(nToken);
    const QImage& image = canvas.Finish();
    QVERIFY(HasDarkPixel(image, QRect(0, one.cy, 3 * one.cx, one.cy)));
    QVERIFY(RowsUntouched(image, 2 * one.cy, 64));
}

void QtDrawContextTest::lineBreaksStartNewLines()
{
    CCanvas canvas;
    const int nToken = canvas.pDc->SelectPointFont(110);
    const CSize one = canvas.pDc->GetTextExtent("x");
    // A content of two lines, as the list layout draws it.
    canvas.pDc->DrawText("x\r\ny", {0, 0, 64, 3 * one.cy}, DT_END_ELLIPSIS);
    canvas.pDc->RestoreFont(nToken);
    const QImage& image = canvas.Finish();
    QVERIFY(HasDarkPixel(image, QRect(0, 0, one.cx, one.cy)));
    QVERIFY(!HasDarkPixel(image, QRect(one.cx, 0, 64 - one.cx, one.cy)));
    QVERIFY(HasDarkPixel(image, QRect(0, one.cy, one.cx, one.cy)));
}

void QtDrawContextTest::textOutsideClipIsNotDrawn()
{
    CCanvas canvas({0, 0}, {0, 0, 64, 32});
    const int nToken = canvas.pDc->SelectPointFont(110);
    canvas.pDc->TextOut(0, 40, "outside");
    canvas.pDc->DrawText("outside", {0, 40, 64, 60}, 0);
    canvas.pDc->RestoreFont(nToken);
    const QImage& image = canvas.Finish();
    QVERIFY(RowsUntouched(image, 0, 64));
}

void QtDrawContextTest::extentsAddUp()
{
    QImage image(8, 8, QImage::Format_RGB32);
    CQtDrawContext dc(&image);
    QVERIFY(dc.HasAdditiveExtents());
    for (int nTenths : {11, 55, 110, 220, 880}) {
        const int nToken = dc.SelectPointFont(nTenths);
        const CSize one = dc.GetTextExtent("1");
        QVERIFY(one.cx > 0 && one.cy > 0);
        QCOMPARE(dc.GetTextExtent("Title001"), (CSize{8 * one.cx, one.cy}));
        QCOMPARE(dc.GetTextExtent("1.2.3."), (CSize{6 * one.cx, one.cy}));
        // A line feed has a width like any other character.
        QCOMPARE(dc.GetTextExtent("a\nb").cx, 3 * one.cx);
        QCOMPARE(dc.GetTextExtent("").cy, one.cy);
        dc.RestoreFont(nToken);
    }
}

void QtDrawContextTest::outlineFaceIsFixedPitchJapanese()
{
    const QString family = CQtDrawContext::OutlineFamily();
    QVERIFY2(family == u"MS ゴシック" || family == u"MS Gothic" || family == u"IPAGothic",
             qPrintable(family));
    QImage image(8, 8, QImage::Format_RGB32);
    CQtDrawContext dc(&image);
    const int nToken = dc.SelectPointFont(110);
    // Code page 932 bytes of 日本 are converted, not shown as two-byte garbage.
    const CSize japanese = dc.GetTextExtent("\x93\xfa\x96\x7b");
    const CSize one = dc.GetTextExtent("1");
    QVERIFY(japanese.cx >= 3 * one.cx && japanese.cx <= 4 * one.cx);
    dc.RestoreFont(nToken);
}

void QtDrawContextTest::hugeFontsStayMeasurable()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(kGrey);
    QPainter painter(&image);
    CQtDrawContext dc(painter, CQtDrawContext::Surface::Screen, {0, 0}, {0, 0, 64, 64});
    CSize previous;
    for (int nStep = 10; nStep <= 19; ++nStep) {
        const int nToken = dc.SelectPointFont(110 << nStep);
        const CSize one = dc.GetTextExtent("1");
        QVERIFY2(one.cx > previous.cx && one.cy > previous.cy, qPrintable(QString::number(nStep)));
        QCOMPARE(dc.GetTextExtent("11").cx, 2 * one.cx);
        previous = one;
        // Texts far wider than the window, clamped rather than wrapped round.
        QVERIFY(dc.GetTextExtent(std::string(5000, 'x')).cx > 0);
        dc.RestoreFont(nToken);
    }
    // The middle of a black square (code page 932) hundreds of thousands of
    // pixels wide lands on the canvas.
    const int nToken = dc.SelectPointFont(110 << 14);
    const CSize square = dc.GetTextExtent("\x81\xa1");
    dc.TextOut(-square.cx / 2, -square.cy / 2, "\x81\xa1");
    dc.RestoreFont(nToken);
    painter.end();
    QVERIFY(HasDarkPixel(image, image.rect()));
}

void QtDrawContextTest::printerUsesScreenResolution()
{
    QImage image(8, 8, QImage::Format_RGB32);
    CQtDrawContext screen(&image);
    const int nScreenToken = screen.SelectPointFont(110);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("vantorel-dc-test.pdf")));
    QPainter painter(&printer);
    CQtDrawContext paper(painter, CQtDrawContext::Surface::Printer, {0, 0}, {0, 0, 100, 100});
    QVERIFY(paper.IsPrinting());
    const int nPaperToken = paper.SelectPointFont(110);
    // The same pixels on a 1200 dpi page as on the screen: the page shows
    // the outline small, and printing scales the font up to fit.
    QCOMPARE(paper.GetTextExtent("Title001"), screen.GetTextExtent("Title001"));
    paper.RestoreFont(nPaperToken);
    screen.RestoreFont(nScreenToken);
    painter.end();
    QFile::remove(printer.outputFileName());
}

void QtDrawContextTest::textKeepsItsGapToTheBoxEdges_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1") << qreal(1);
    QTest::newRow("1.25") << qreal(1.25);
    QTest::newRow("1.5") << qreal(1.5);
    QTest::newRow("1.75") << qreal(1.75);
    QTest::newRow("2") << qreal(2);
}

void QtDrawContextTest::textKeepsItsGapToTheBoxEdges()
{
    QFETCH(qreal, ratio);
    // A box's top-left corner and its title one pixel inside, as a chart box
    // draws them, in a widget at several places of the window: at a
    // fractional ratio the widget's corner falls between device pixels. The
    // blank device pixels between the edges and the ink must not depend on
    // the place, and the text must never touch the edges.
    QString gaps;
    for (int nPlace = 0; nPlace < 4; ++nPlace) {
        const int nSize = qCeil(40 * ratio);
        QImage image(nSize, nSize, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(nPlace, nPlace);
        {
            CQtDrawContext dc(painter, CQtDrawContext::Surface::Screen, {0, 0}, {0, 0, 30, 30});
            dc.MoveTo(2, 26);
            dc.LineTo(2, 2);
            dc.LineTo(28, 2);
            const int nToken = dc.SelectPointFont(110);
            dc.TextOut(3, 3, "H");
            dc.RestoreFont(nToken);
        }
        painter.end();
        const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
        // The edges' last device pixels, seen in a row below the text and a
        // column right of it.
        const int nRow = qFloor((nPlace + 24) * ratio);
        const int nColumn = qFloor((nPlace + 24) * ratio);
        int nEdgeRight = 0;
        while (!dark(nEdgeRight, nRow))
            ++nEdgeRight;
        while (dark(nEdgeRight + 1, nRow))
            ++nEdgeRight;
        int nEdgeBottom = 0;
        while (!dark(nColumn, nEdgeBottom))
            ++nEdgeBottom;
        while (dark(nColumn, nEdgeBottom + 1))
            ++nEdgeBottom;
        int nInkLeft = nSize;
        int nInkTop = nSize;
        for (int y = nEdgeBottom + 1; y < nSize; ++y) {
            for (int x = nEdgeRight + 1; x < nSize; ++x) {
                if (dark(x, y)) {
                    nInkLeft = std::min(nInkLeft, x);
                    nInkTop = std::min(nInkTop, y);
                }
            }
        }
        QVERIFY2(nInkLeft < nSize, "no text drawn");
        const int nGapLeft = nInkLeft - nEdgeRight - 1;
        const int nGapTop = nInkTop - nEdgeBottom - 1;
        QVERIFY2(nGapLeft > 0 && nGapTop > 0, qPrintable(QStringLiteral("place %1: the text touches the box, "
                                                                        "%2 blank pixels left, %3 above")
                                                             .arg(nPlace)
                                                             .arg(nGapLeft)
                                                             .arg(nGapTop)));
        const QString here = QStringLiteral("%1,%2").arg(nGapLeft).arg(nGapTop);
        if (gaps.isEmpty())
            gaps = here;
        QCOMPARE(here, gaps);
    }
}

QTEST_MAIN(QtDrawContextTest)
#include "QtDrawContextTest.moc"
