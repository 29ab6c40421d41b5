// The outline window on the offscreen platform: the wheel and the middle
// button zoom, a resize repaints every window of the document, and the
// scroll bars follow the outline's size.
#include "interaction/VantorelView.h"
#include "platform/QtDrawContext.h"
#include "model/VantorelDoc.h"
#include "ScatteredOutline.h"
#include "TestOutline.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// Counts the repaints the view asks of its window.
class CCountingView : public CVantorelView
{
public:
    using CVantorelView::CVantorelView;
    int m_nInvalidated = 0;
    using CVantorelView::ScrollToPosition;

protected:
    void InvalidateView(bool bErase) override
    {
        ++m_nInvalidated;
        CVantorelView::InvalidateView(bErase);
    }
};

std::string TallOutline(int nItems)
{
    std::string spec;
    for (int i = 0; i < nItems; ++i)
        spec += "Item" + std::to_string(i) + (i == 0 ? " s\n" : "\n");
    return spec;
}

void SendWheel(QWidget* pViewport, QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    QWheelEvent event(QPointF(10, 10), pViewport->mapToGlobal(QPointF(10, 10)), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(pViewport, &event);
}

void SendMouse(QWidget* pViewport, QEvent::Type type, Qt::MouseButton button)
{
    QMouseEvent event(type, QPointF(10, 10), pViewport->mapToGlobal(QPointF(10, 10)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &event);
}

} // namespace

class ViewWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wheelZoomsOneStep_data();
    void wheelZoomsOneStep();
    void middleButton();
    void resizeRepaintsEveryView();
    void scrollBarsFollowTheOutline();
    void printedPageFitsAtAnyZoom_data();
    void printedPageFitsAtAnyZoom();
    void scatteredItemsAreTidiedOnceThePause();

private:
    std::unique_ptr<CVantorelDoc> m_pDoc;
    std::unique_ptr<CCountingView> m_pFirst;
    std::unique_ptr<CCountingView> m_pSecond;
};

void ViewWindowTest::init()
{
    m_pDoc = std::make_unique<CVantorelDoc>();
    BuildOutline(m_pDoc->m_bank, TallOutline(40));
    m_pDoc->m_nLayoutOption = 2; // list layout: forty items stand one below the other
    m_pFirst = std::make_unique<CCountingView>(m_pDoc.get());
    m_pSecond = std::make_unique<CCountingView>(m_pDoc.get());
    for (CCountingView* pView : {m_pFirst.get(), m_pSecond.get()}) {
        pView->resize(300, 200);
        pView->show();
        pView->OnInitialUpdate();
    }
    QVERIFY(QTest::qWaitForWindowExposed(m_pFirst.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_pSecond.get()));
    QCoreApplication::processEvents();
    m_pFirst->m_nInvalidated = m_pSecond->m_nInvalidated = 0;
}

void ViewWindowTest::cleanup()
{
    m_pFirst.reset();
    m_pSecond.reset();
    m_pDoc.reset();
}

void ViewWindowTest::wheelZoomsOneStep_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("step");
    QTest::newRow("forward") << QPoint(0, 120) << int(Qt::NoScrollPhase) << 1;
    QTest::newRow("back") << QPoint(0, -120) << int(Qt::NoScrollPhase) << -1;
    QTest::newRow("two notches back is one step") << QPoint(0, -240) << int(Qt::NoScrollPhase) << -1;
    QTest::newRow("a fine touchpad delta is one step") << QPoint(0, 15) << int(Qt::ScrollUpdate) << 1;
    QTest::newRow("a delta of 0 zooms in") << QPoint(0, 0) << int(Qt::NoScrollPhase) << 1;
    QTest::newRow("sideways wheel does not zoom") << QPoint(120, 0) << int(Qt::NoScrollPhase) << 0;
    QTest::newRow("end of a touchpad gesture does not zoom") << QPoint(0, 0) << int(Qt::ScrollEnd) << 0;
}

void ViewWindowTest::wheelZoomsOneStep()
{
    QFETCH(QPoint, angle);
    QFETCH(int, phase);
    QFETCH(int, step);
    m_pFirst->m_nZoom = 2;
    SendWheel(m_pFirst->viewport(), angle, Qt::ScrollPhase(phase));
    QCOMPARE(m_pFirst->m_nZoom, 2 + step);
    // The zoom is the window's own; every window of the document repaints.
    QCOMPARE(m_pSecond->m_nZoom, 0);
    QCOMPARE(m_pSecond->m_nInvalidated > 0, step != 0);
    QCOMPARE(m_pFirst->GetScrollPosition(), (CPoint{0, 0}));
}

void ViewWindowTest::middleButton()
{
    m_pFirst->m_nZoom = 5;
    SendMouse(m_pFirst->viewport(), QEvent::MouseButtonPress, Qt::MiddleButton);
    QCOMPARE(m_pFirst->m_nZoom, 0);
    QVERIFY(m_pSecond->m_nInvalidated > 0);
    SendMouse(m_pFirst->viewport(), QEvent::MouseButtonRelease, Qt::MiddleButton);
    // The second press of a double click does not zoom.
    m_pFirst->m_nZoom = 3;
    SendMouse(m_pFirst->viewport(), QEvent::MouseButtonDblClick, Qt::MiddleButton);
    QCOMPARE(m_pFirst->m_nZoom, 3);
}

void ViewWindowTest::resizeRepaintsEveryView()
{
    m_pFirst->resize(320, 240);
    QCoreApplication::processEvents();
    QVERIFY(m_pFirst->m_nInvalidated > 0);
    QVERIFY(m_pSecond->m_nInvalidated > 0);
}

void ViewWindowTest::scrollBarsFollowTheOutline()
{
    // A paint lays the outline out and sets the scroll sizes.
    m_pFirst->viewport()->repaint();
    const CSize total = m_pFirst->GetTotalSize();
    const QSize client = m_pFirst->viewport()->size();
    QVERIFY(total.cy > client.height());
    QCOMPARE(m_pFirst->verticalScrollBar()->maximum(), total.cy - client.height());
    QCOMPARE(m_pFirst->verticalScrollBar()->pageStep(), client.height());
    QCOMPARE(m_pFirst->horizontalScrollBar()->maximum(), std::max(0, total.cx - client.width()));

    // Scrolling is kept inside the range.
    m_pFirst->ScrollToPosition({-50, 1000000});
    QCOMPARE(m_pFirst->GetScrollPosition(), (CPoint{0, total.cy - client.height()}));
    CRect rectClient = m_pFirst->GetClientRect();
    QCOMPARE(rectClient, (CRect{0, 0, client.width(), client.height()}));

    // One zoom step in doubles the font, and so about doubles the outline.
    SendWheel(m_pFirst->viewport(), QPoint(0, 120));
    m_pFirst->viewport()->repaint();
    const CSize zoomed = m_pFirst->GetTotalSize();
    QVERIFY2(zoomed.cy > total.cy * 3 / 2 && zoomed.cy < total.cy * 5 / 2,
             qPrintable(QStringLiteral("%1 -> %2").arg(total.cy).arg(zoomed.cy)));
}

void ViewWindowTest::printedPageFitsAtAnyZoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("layout");
    for (int nLayout : {0, 1}) {
        for (int nZoom : {-2, 0, 3}) {
            QTest::addRow("%s, zoom %d", nLayout ? "chart" : "list", nZoom) << nZoom << nLayout;
        }
    }
}

void ViewWindowTest::printedPageFitsAtAnyZoom()
{
    QFETCH(int, zoom);
    QFETCH(int, layout);
    // A page of 2000 x 2800 printer pixels, painted as a printer is: the font
    // is sized with the screen's resolution and scaled to fill the page.
    QImage page(2000, 2800, QImage::Format_RGB32);
    page.fill(Qt::white);
    m_pFirst->m_nZoom = zoom;
    m_pFirst->m_layout = LayoutStyleFromOption(layout);
    {
        QPainter painter(&page);
        const CRect rectDraw{0, 0, page.width(), page.height()};
        CQtDrawContext dc(painter, CQtDrawContext::Surface::Printer, {0, 0}, rectDraw);
        m_pFirst->OnBeginPrinting();
        m_pFirst->OnPrint(dc, rectDraw);
        m_pFirst->OnEndPrinting();
    }
    QRect ink;
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* pRow = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(pRow[x]) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // The outline stands at the top left and fills the page in one direction,
    // as far as whole tenths of a point and whole pixels allow. Measured at a
    // tiny font (zoom step -2), the layout's fixed pixel margins weigh more
    // than they do on paper, so the page is filled less.
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.left() < 40 && ink.top() < 40, qPrintable(QStringLiteral("%1,%2").arg(ink.left()).arg(ink.top())));
    const double fill = std::max(double(ink.right() + 1) / page.width(), double(ink.bottom() + 1) / page.height());
    QVERIFY2(fill <= 1.0 && fill > (zoom >= 0 ? 0.8 : 0.5), qPrintable(QString::number(fill)));
    QCOMPARE(m_pFirst->m_nZoom, zoom);
}

void ViewWindowTest::scatteredItemsAreTidiedOnceThePause()
{
    CVantorelDoc doc;
    BuildScatteredOutline(doc);
    const std::string before = DumpBank(doc.m_bank);
    // The bank numbers its items in the order it stores them.
    auto inTreeOrder = [&doc] {
        CPreOrderWalk walk(doc.GetFirstItem(), nullptr, CPreOrderWalk::Scope::Whole);
        const CEntity* pLast = nullptr;
        while (const CEntity* pItem = walk.Next()) {
            if (pLast && pItem->m_nSerial < pLast->m_nSerial)
                return false;
            pLast = pItem;
        }
        return true;
    };
    QVERIFY(!inTreeOrder());

    CVantorelView view(&doc);
    view.resize(300, 200);
    view.show();
    view.OnInitialUpdate();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.viewport()->repaint();
    QTRY_VERIFY_WITH_TIMEOUT(inTreeOrder(), 10000);
    QCOMPARE(DumpBank(doc.m_bank), before);
    view.viewport()->repaint(); // lays out the moved items
    QVERIFY(!view.ItemsScattered());
}

QTEST_MAIN(ViewWindowTest)
#include "ViewWindowTest.moc"
