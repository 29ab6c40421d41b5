/*
 * Drives the single shared find dialog through key, mouse and input-method events. The modal loop
 * blocks whoever opens the dialog, so each test that opens it first queues the user's actions with
 * WhenShown, then calls DoModal or presses F3, and checks the result once that returns. The
 * confirmed text stays in m_strFind as code page 932 bytes and carries over to the next opening,
 * which is why the instance is destroyed after each test function.
 */
#include "../core/TestOutline.h"

#include "interaction/FindDialog.h"
#include "interaction/VantorelView.h"
#include "model/Cp932.h"
#include "model/VantorelDoc.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

// The find dialog as a user meets it: what it shows, what it keeps, and F3
// in an outline window running it.
class FindDialogTest : public QObject
{
    Q_OBJECT

private:
    // Does what the user does once the next modal dialog is up, then makes
    // sure it closes even when a check failed.
    static void WhenShown(const std::function<void(CFindDialog&)>& act)
    {
        // The timer fires inside the dialog's own modal loop, so it must be queued before the call
        // that opens the dialog. act is copied because WhenShown has returned by then; locals it
        // refers to stay alive while their owner is blocked in that call.
        QTimer::singleShot(0, [act] {
            CFindDialog& dialog = CFindDialog::GetInstance();
            if (dialog.isVisible())
                act(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
    }
    // Text as an input method hands it over, a character at a time, to
    // whatever has the dialog's focus.
    static void Type(CFindDialog& dialog, const char* pszUtf8)
    {
        QWidget* pFocus = dialog.focusWidget();
        QVERIFY(pFocus);
        // One event carries one UTF-16 unit, so a character outside the basic plane would arrive
        // as two halves.
        for (QChar ch : QString::fromUtf8(pszUtf8)) {
            QInputMethodEvent event;
            event.setCommitString(ch);
            QCoreApplication::sendEvent(pFocus, &event);
        }
    }
    static CString Bytes(const char* pszUtf8)
    {
        CString bytes;
        Cp932::FromUnicode(QString::fromUtf8(pszUtf8), bytes);
        return bytes;
    }

private slots:
    void cleanup() { CFindDialog::DestroyInstance(); }
    void looksAsDesigned();
    void keepsTheConfirmedTextAfterCancel();
    void takesOnlyCodePage932Text();
    void findKeyAsksInEveryWindowAndFinds();
};

void FindDialogTest::looksAsDesigned()
{
    CFindDialog& dialog = CFindDialog::GetInstance();
    QCOMPARE(&CFindDialog::GetInstance(), &dialog);
    QCOMPARE(dialog.windowTitle(), QString("検索"));
    // The tests rely on this order: index 0 is OK, index 1 is cancel, also for the cancel click
    // further down.
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons[0]->text(), QString("OK"));
    QVERIFY(buttons[0]->isDefault());
    QCOMPARE(buttons[1]->text(), QString("キャンセル"));
    // Every control inside the box, every caption inside its button.
    const QRect box(QPoint(0, 0), dialog.size());
    QVERIFY(box.contains(dialog.GetEdit()->geometry()));
    for (QPushButton* pButton : buttons) {
        QVERIFY(box.contains(pButton->geometry()));
        QVERIFY2(pButton->fontMetrics().horizontalAdvance(pButton->text()) < pButton->width(),
                 qPrintable(pButton->text()));
    }
    QVERIFY(!dialog.GetEdit()->geometry().intersects(buttons[0]->geometry()));
    QVERIFY(!buttons[0]->geometry().intersects(buttons[1]->geometry()));
}

void FindDialogTest::keepsTheConfirmedTextAfterCancel()
{
    CFindDialog& dialog = CFindDialog::GetInstance();
    QVERIFY(dialog.m_strFind.IsEmpty());

    WhenShown([](CFindDialog& d) {
        Type(d, "日本語");
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(dialog.DoModal(nullptr), int(QDialog::Accepted));
    QCOMPARE(Cp932::ToUnicode(dialog.m_strFind), QString::fromUtf8("日本語"));

    QString shown;
    WhenShown([&shown](CFindDialog& d) {
        // Equals the earlier text only if the dialog reopens with all of it selected.
        shown = d.GetEdit()->selectedText();
        QTest::keyClicks(d.focusWidget(), "other"); // replaces the selected text
        QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(nullptr), int(QDialog::Rejected));
    QCOMPARE(shown, QString::fromUtf8("日本語"));
    QCOMPARE(Cp932::ToUnicode(dialog.m_strFind), QString::fromUtf8("日本語"));

    // Now the cancel button instead of Escape; the edit must also have dropped the "other" typed
    // last time.
    WhenShown([&shown](CFindDialog& d) {
        shown = d.GetEdit()->text();
        QTest::keyClicks(d.focusWidget(), "other");
        QTest::mouseClick(d.findChildren<QPushButton*>()[1], Qt::LeftButton);
    });
    QCOMPARE(dialog.DoModal(nullptr), int(QDialog::Rejected));
    QCOMPARE(shown, QString::fromUtf8("日本語"));
    QCOMPARE(Cp932::ToUnicode(dialog.m_strFind), QString::fromUtf8("日本語"));
}

void FindDialogTest::takesOnlyCodePage932Text()
{
    CFindDialog& dialog = CFindDialog::GetInstance();
    WhenShown([](CFindDialog& d) {
        // Hangul and ä have no code in code page 932 while the full-width tilde has one, so five
        // typed characters leave three.
        Type(d, "a한ä～b");
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(dialog.DoModal(nullptr), int(QDialog::Accepted));
    QCOMPARE(Cp932::ToUnicode(dialog.m_strFind), QString::fromUtf8("a～b"));
}

void FindDialogTest::findKeyAsksInEveryWindowAndFinds()
{
    CVantorelDoc doc;
    BuildOutline(doc.m_bank, Bytes("A s\nB\n 見出し\nC\n").View());
    CVantorelView first(&doc);
    CVantorelView second(&doc);
    for (CVantorelView* pView : {&first, &second}) {
        pView->resize(600, 400);
        pView->show();
        pView->OnInitialUpdate();
    }

    WhenShown([](CFindDialog& d) {
        Type(d, "出");
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    // Returns only after the queued Return key has closed the dialog. From A the search passes B
    // and selects its child.
    QTest::keyClick(&first, Qt::Key_F3);
    QCOMPARE(Cp932::ToUnicode(DumpOutline(doc.m_bank)), QString::fromUtf8("A\nB\n 見出し s\nC\n"));
    // Qt deletes a child widget with its parent, so the shared dialog must not stay a child of the
    // window that opened it.
    QVERIFY(CFindDialog::GetInstance().parentWidget() == nullptr);

    QString shown;
    WhenShown([&shown](CFindDialog& d) {
        shown = d.GetEdit()->text();
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(&second, Qt::Key_F3);
    QCOMPARE(shown, QString::fromUtf8("出"));
    // The only match is the current item.
    QCOMPARE(Cp932::ToUnicode(DumpOutline(doc.m_bank)), QString::fromUtf8("A\nB\n 見出し s\nC\n"));
    // One step for each F3, even the second, which left the selection where it was.
    QCOMPARE(doc.m_listUndo.size(), size_t(2));
}

QTEST_MAIN(FindDialogTest)
#include "FindDialogTest.moc"
