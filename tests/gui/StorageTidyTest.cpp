// The tidy of a scattered outline in real windows on the offscreen platform:
// once per document whatever the windows, gone with the last window, and
// put off exactly while a command holds item pointers.
#include "interaction/StorageTidy.h"
#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"
#include "ScatteredOutline.h"

#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string_view>

namespace {

// A scattered outline whose first item is selected, told to its views.
void BuildScattered(CVantorelDoc& doc)
{
    BuildScatteredOutline(doc);
    doc.GetFirstItem()->SetSelected(1);
    doc.FlushChanges();
}

class CMoveCounter : public CDocumentObserver
{
public:
    explicit CMoveCounter(CVantorelDoc& doc) : m_doc(doc) { m_doc.AddObserver(this); }
    ~CMoveCounter() { m_doc.RemoveObserver(this); }
    void DocumentModifiedFlagWritten() override {}
    void DocumentNeedsRepaint(bool) override {}
    void DocumentItemsMoved() override { ++m_nMoves; }
    void DocumentItemsChanged(const CItemChanges&) override {}

    CVantorelDoc& m_doc;
    int m_nMoves = 0;
};

std::unique_ptr<CVantorelView> ShowView(CVantorelDoc& doc)
{
    auto pView = std::make_unique<CVantorelView>(&doc);
    pView->resize(300, 200);
    pView->show();
    pView->OnInitialUpdate();
    if (!QTest::qWaitForWindowExposed(pView.get()))
        return nullptr;
    pView->viewport()->repaint();
    return pView;
}

// Past the pause, with room for a slow machine.
constexpr int kPastPauseMs = CStorageTidy::kPauseMs + 700;
constexpr int kTidiedWithinMs = 15000;

} // namespace

class StorageTidyTest : public QObject
{
    Q_OBJECT

private slots:
    void twoWindowsTidyTheirDocumentOnce();
    void closingTheWindowsTakesTheTimer();
    void aCommandUnderWayPutsTheTidyOff();
    void anOpenEditorKeepsItsItemThroughTheTidy();
    void oldReportsAskInVainUntilTheTreeChanges();
};

void StorageTidyTest::twoWindowsTidyTheirDocumentOnce()
{
    CVantorelDoc doc;
    BuildScattered(doc);
    CMoveCounter moves(doc);
    auto pA = ShowView(doc);
    auto pB = ShowView(doc);
    QVERIFY(pA && pB);
    QVERIFY(pA->ItemsScattered());
    QVERIFY(pB->ItemsScattered());
    const std::shared_ptr<CStorageTidy> pTidy = CStorageTidy::For(&doc);
    QVERIFY(pTidy->IsPending());

    QTRY_COMPARE_WITH_TIMEOUT(pTidy->GetTidyCount(), 1, kTidiedWithinMs);
    QCOMPARE(moves.m_nMoves, 1);
    pA->viewport()->repaint();
    pB->viewport()->repaint();
    QVERIFY(!pA->ItemsScattered());
    QVERIFY(!pB->ItemsScattered());
    QVERIFY(!pTidy->IsPending());
    QTest::qWait(kPastPauseMs);
    QCOMPARE(pTidy->GetTidyCount(), 1);
    QCOMPARE(moves.m_nMoves, 1);
}

void StorageTidyTest::closingTheWindowsTakesTheTimer()
{
    auto pDoc = std::make_unique<CVantorelDoc>();
    BuildScattered(*pDoc);
    auto pA = ShowView(*pDoc);
    auto pB = ShowView(*pDoc);
    QVERIFY(pA && pB);
    QVERIFY(CStorageTidy::For(pDoc.get())->IsPending());

    // The other window keeps the document's tidy.
    pA.reset();
    QVERIFY(CStorageTidy::For(pDoc.get())->IsPending());
    // The last window takes it with it: nothing observes the document any
    // more, and nothing fires after it is gone.
    pB.reset();
    QVERIFY(pDoc->GetObservers().empty());
    QVERIFY(!CStorageTidy::For(pDoc.get())->IsPending());
    // A timer left behind would fire into the freed document here.
    pDoc.reset();
    QTest::qWait(kPastPauseMs);
}

void StorageTidyTest::aCommandUnderWayPutsTheTidyOff()
{
    CVantorelDoc doc;
    BuildScattered(doc);
    auto pView = ShowView(doc);
    QVERIFY(pView);
    const std::shared_ptr<CStorageTidy> pTidy = CStorageTidy::For(&doc);
    QVERIFY(pTidy->IsPending());
    CEntity* pFirst = doc.GetFirstItem();
    {
        // A command waiting in a dialog of its own holds its item pointers
        // while the event loop runs.
        CUndoManager command(&doc);
        QTest::qWait(kPastPauseMs);
        QCOMPARE(pTidy->GetTidyCount(), 0);
        QVERIFY(pTidy->IsPending());
        QCOMPARE(doc.GetFirstItem(), pFirst);
        command.EndUnchanged();
    }
    QTRY_COMPARE_WITH_TIMEOUT(pTidy->GetTidyCount(), 1, kTidiedWithinMs);
    QVERIFY(!doc.IsCommandRunning());
}

void StorageTidyTest::anOpenEditorKeepsItsItemThroughTheTidy()
{
    CVantorelDoc doc;
    BuildScattered(doc);
    CMoveCounter moves(doc);
    auto pView = ShowView(doc);
    QVERIFY(pView);
    const NodeId nFirst = doc.GetFirstItem()->m_nId;
    const CString title = doc.GetFirstItem()->GetTitle();
    QTest::keyClick(pView.get(), Qt::Key_F2);
    auto* pEditor = pView->findChild<QLineEdit*>();
    QVERIFY(pEditor && pEditor->isVisible());
    QTest::keyClick(pEditor, Qt::Key_End);
    QTest::keyClicks(pEditor, "xy");

    // The editor names its item by id, so the items may move under it.
    QVERIFY(doc.MayMoveItems());
    QVERIFY(doc.StoreItemsInTreeOrder());
    QCOMPARE(moves.m_nMoves, 1);
    pView->viewport()->repaint();
    QTest::keyClicks(pEditor, "z");
    QTest::keyClick(pEditor, Qt::Key_Escape);
    QCOMPARE(doc.GetFirstItem()->m_nId, nFirst);
    CString expected = title;
    expected += std::string_view("xyz");
    QVERIFY(doc.GetFirstItem()->GetTitle() == expected);
}

void StorageTidyTest::oldReportsAskInVainUntilTheTreeChanges()
{
    CVantorelDoc doc;
    BuildScattered(doc);
    const std::shared_ptr<CStorageTidy> pTidy = CStorageTidy::For(&doc);
    pTidy->Painted(true);
    QTRY_COMPARE_WITH_TIMEOUT(pTidy->GetTidyCount(), 1, kTidiedWithinMs);

    // A window that has not laid the outline out since still reports the
    // walk before the tidy.
    pTidy->Painted(true);
    QVERIFY(!pTidy->IsPending());
    auto command = [&doc](auto change) {
        CUndoManager scope(&doc);
        change();
        doc.SetModifiedFlag(true);
    };
    command([&doc] {
        doc.GetFirstItem()->SetTitle(CString("renamed"));
        doc.GetFirstItem()->SetSelected(0);
    });
    pTidy->Painted(true);
    QVERIFY2(!pTidy->IsPending(), "texts and flags leave the items where they stand");
    command([&doc] { doc.m_bank.NewInstance()->InsertAfter(doc.GetFirstItem()); });
    pTidy->Painted(true);
    QVERIFY2(pTidy->IsPending(), "a new item may stand out of tree order");
}

QTEST_MAIN(StorageTidyTest)
#include "StorageTidyTest.moc"
