/*
 * Drives the in-place editors for an item's title and content with key, input method, drop, paste
 * and focus events, then compares the editor's text or the bytes stored in the document. Each test
 * builds a fresh Window and opens an editor with F2 for the title or Shift+F2 for the content.
 * Escape ends an edit and stores the text rather than dropping it. The cursor starts ahead of the
 * first character, so typed or pasted text comes first in the expected values. Questions are
 * answered by a poller that must be queued before the action that asks.
 */
#include "../core/TestOutline.h"

#include "interaction/VantorelView.h"
#include "model/Cp932.h"
#include "model/VantorelDoc.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QtTest>

// The in-place editor never loses or changes text the user did not change,
// and says so when it cannot take what the user gives it.
class EntityEditTest : public QObject
{
    Q_OBJECT

private:
    // An outline window in a main window, whose status bar shows what the
    // editor reports.
    struct Window
    {
        // The order of these members matters: the frame owns the view once it is the central
        // widget, and it is destroyed before the document that the view points to.
        CVantorelDoc doc;
        QMainWindow frame;
        CVantorelView* pView = nullptr;

        Window(const char* outline, int nLayout, QSize size = {800, 600})
        {
            BuildOutline(doc.m_bank, outline);
            // An nLayout other than 1 is stored as option 2, so tests that pass 0 run with 2.
            doc.m_nLayoutOption = nLayout == 1 ? 1 : 2;
            // The outline and the layout option are in place before the view is made, and
            // OnInitialUpdate runs once the frame has been resized and shown.
            pView = new CVantorelView(&doc);
            frame.setCentralWidget(pView);
            frame.menuBar()->addMenu(QStringLiteral("&Edit"))->addAction(QStringLiteral("&Paste"));
            frame.statusBar()->show();
            frame.resize(size);
            frame.show();
            pView->OnInitialUpdate();
            frame.activateWindow();
            pView->setFocus();
            [[maybe_unused]] const bool bExposed = QTest::qWaitForWindowExposed(&frame);
            // Clears the flag last, so that nothing done while setting up counts as a change.
            doc.SetModifiedFlag(false);
        }
        CEntity* Item(const char* title) const { return FindItem(doc.m_bank, title); }
        // A closed editor lingers hidden until the event loop deletes it.
        template <class Control>
        Control* Shown() const
        {
            // The editors are children of the view's viewport, so the search starts there; null
            // means no visible editor of that type, which Editing() relies on.
            const auto controls = pView->viewport()->findChildren<Control*>();
            for (Control* pControl : controls) {
                if (pControl->isVisible())
                    return pControl;
            }
            return nullptr;
        }
        QLineEdit* TitleEditor() const { return Shown<QLineEdit>(); }
        QTextEdit* ContentEditor() const { return Shown<QTextEdit>(); }
        bool Editing() const { return TitleEditor() || ContentEditor(); }
        void EditTitle() { QTest::keyClick(pView, Qt::Key_F2); }
        void EditContent() { QTest::keyClick(pView, Qt::Key_F2, Qt::ShiftModifier); }
        QString Status() const { return frame.statusBar()->currentMessage(); }
    };

    // Takes the length from the string, not from a terminator, and hands over the raw code page
    // 932 bytes, so a CR turned into CR LF shows as a difference.
    static QByteArray Bytes(const CString& s) { return QByteArray(s.GetString(), static_cast<qsizetype>(s.GetLength())); }
    static CString Cp(const char* utf8)
    {
        CString out;
        [[maybe_unused]] const bool bOk = Cp932::FromUnicode(QString::fromUtf8(utf8), out);
        return out;
    }

    // Types text as key presses that carry it, whatever the keyboard.
    static void Type(QWidget* pEditor, const QString& text)
    {
        // Goes by code points, not UTF-16 units, so U+1F600 arrives as one key press carrying both
        // of its surrogates.
        for (uint c : text.toUcs4())
            QTest::sendKeyEvent(QTest::Click, pEditor, Qt::Key_unknown,
                                QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1), {});
    }

    // Answers the next message box with button and gives back its text.
    struct Answer
    {
        QString text;
        bool bAsked = false;
    };
    // Must be called before the action that opens the box, since a modal box holds up the caller
    // until it is answered. The poll runs from the event loop, looks every 10 ms for an active
    // message box, and stops after the first one it answers. The caller reads the shared Answer
    // afterwards; bAsked stays false if no box came.
    static std::shared_ptr<Answer> AnswerNextBox(QMessageBox::StandardButton button)
    {
        auto pAnswer = std::make_shared<Answer>();
        auto pPoll = std::make_shared<std::function<void()>>();
        *pPoll = [pAnswer, pPoll, button] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                pAnswer->text = pBox->text();
                pAnswer->bAsked = true;
                pBox->button(button)->click();
                return;
            }
            QTimer::singleShot(10, *pPoll);
        };
        QTimer::singleShot(0, *pPoll);
        return pAnswer;
    }

private slots:
    // QTest runs these slots by itself: initTestCase once at the start, and each slot whose name
    // ends in _data ahead of the test of the same name, to supply its rows.
    void initTestCase();
    void longTitleIsNeverCut();
    void typedCharactersWithoutACodeAreRefusedAloud_data();
    void typedCharactersWithoutACodeAreRefusedAloud();
    void pasteAsksBeforeReplacing_data();
    void pasteAsksBeforeReplacing();
    void dropsAskAsPastesDo_data();
    void dropsAskAsPastesDo();
    void pastedLinesGoIntoAContent_data();
    void pastedLinesGoIntoAContent();
    void contentEditorOpensWhereTheItemIsScrolledTo();
    void titleWithLineBreaks_data();
    void titleWithLineBreaks();
    void untouchedLineBreaksOfAContentKeepTheirBytes_data();
    void untouchedLineBreaksOfAContentKeepTheirBytes();
    void menusKeepTheEditOpen();
};

void EntityEditTest::initTestCase()
{
    QGuiApplication::clipboard()->clear();
}

void EntityEditTest::longTitleIsNeverCut()
{
    Window w("A s\n", 0);
    // Longer than a line edit's default limit of 32,767 characters.
    const std::string title = std::string(40000, 'a') + std::string(40000, 'b');
    w.Item("A")->SetTitle(CString(title.data(), title.size()));

    w.EditTitle();
    QVERIFY(w.TitleEditor());
    QTest::keyClick(w.TitleEditor(), Qt::Key_Escape);
    QCOMPARE(w.doc.GetFirstItem()->GetTitle().GetLength(), title.size());

    // A change keeps everything else.
    w.EditTitle();
    // Delete takes the first a, so 79,999 characters are left, with all of the b half at the end.
    QTest::keyClick(w.TitleEditor(), Qt::Key_Delete);
    QTest::keyClick(w.TitleEditor(), Qt::Key_Escape);
    QCOMPARE(Bytes(w.doc.GetFirstItem()->GetTitle()), QByteArray::fromStdString(title.substr(1)));
}

void EntityEditTest::typedCharactersWithoutACodeAreRefusedAloud_data()
{
    QTest::addColumn<bool>("content");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    // Four characters without a code in code page 932, each tried in both editors: eight rows. The
    // emoji lies outside the 16-bit range, so its name has five digits.
    for (bool content : {false, true}) {
        const char* kind = content ? "content" : "title";
        QTest::addRow("%s accent", kind) << content << QString::fromUtf8("é") << "U+00E9";
        QTest::addRow("%s em dash", kind) << content << QString::fromUtf8("—") << "U+2014";
        QTest::addRow("%s yen", kind) << content << QString::fromUtf8("¥") << "U+00A5";
        QTest::addRow("%s emoji", kind) << content << QString::fromUtf8("😀") << "U+1F600";
    }
}

void EntityEditTest::typedCharactersWithoutACodeAreRefusedAloud()
{
    QFETCH(bool, content);
    QFETCH(QString, typed);
    QFETCH(QString, named);
    Window w("A s\n", 1);
    content ? w.EditContent() : w.EditTitle();
    QWidget* pEditor = content ? static_cast<QWidget*>(w.ContentEditor()) : w.TitleEditor();
    QVERIFY(pEditor);
    auto text = [&] { return content ? w.ContentEditor()->toPlainText() : w.TitleEditor()->text(); };
    const QString before = text();

    // Just the character without a code is dropped: x, é, y typed into the title A leaves xyA, and
    // the keys around it still count.
    Type(pEditor, QStringLiteral("x") + typed + QStringLiteral("y"));
    QCOMPARE(text(), QStringLiteral("xy") + before);
    QVERIFY2(w.Status().contains(typed) && w.Status().contains(named), qPrintable(w.Status()));

    // The same through an input method: composing shows it, committing
    // refuses it.
    QInputMethodEvent composing(typed, {});
    QApplication::sendEvent(pEditor, &composing);
    // Clears the message left by the typing, so the check after the commit cannot pass on the old
    // one.
    w.frame.statusBar()->clearMessage();
    QInputMethodEvent committing;
    committing.setCommitString(typed);
    QApplication::sendEvent(pEditor, &committing);
    QCOMPARE(text(), QStringLiteral("xy") + before);
    QVERIFY2(w.Status().contains(named), qPrintable(w.Status()));
    QVERIFY(w.Editing());
}

void EntityEditTest::pasteAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("content");
    QTest::addColumn<bool>("agree");
    for (bool content : {false, true}) {
        QTest::addRow("%s agreed", content ? "content" : "title") << content << true;
        QTest::addRow("%s declined", content ? "content" : "title") << content << false;
    }
}

void EntityEditTest::pasteAsksBeforeReplacing()
{
    QFETCH(bool, content);
    QFETCH(bool, agree);
    Window w("A s\n", 0);
    CEntity* pItem = w.Item("A");
    pItem->SetTitle("T");
    pItem->SetContent("C");
    content ? w.EditContent() : w.EditTitle();
    QVERIFY(w.Editing());

    QGuiApplication::clipboard()->setText(QString::fromUtf8("¥1—café😀"));
    // Queued ahead of the paste, because OnEditPaste does not return until the box is closed.
    const auto pAnswer = AnswerNextBox(agree ? QMessageBox::Yes : QMessageBox::No);
    w.pView->OnEditPaste();
    QVERIFY(pAnswer->bAsked);
    for (const char* name : {"U+00A5", "U+2014", "U+00E9", "U+1F600"})
        QVERIFY2(pAnswer->text.contains(QLatin1String(name)), qPrintable(pAnswer->text));
    QVERIFY(w.Editing());

    // Unchanged, the same paste asks again; a paste that can be stored as
    // it is does not ask.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("日本"));
    // No answer is queued for this paste: 日本 has codes, and a box here would wait for a click that
    // never comes.
    w.pView->OnEditPaste();
    QTest::keyClick(content ? static_cast<QWidget*>(w.ContentEditor()) : w.TitleEditor(), Qt::Key_Escape);
    // Full-width yen and the horizontal bar are the same characters in code
    // page 932; the rest has none.
    const QByteArray expected = (agree ? Bytes(Cp("￥1―caf??")) : QByteArray()) + Bytes(Cp("日本")) + (content ? "C" : "T");
    QCOMPARE(Bytes(content ? pItem->GetContent() : pItem->GetTitle()), expected);
}

void EntityEditTest::dropsAskAsPastesDo_data()
{
    QTest::addColumn<bool>("content");
    QTest::newRow("title") << false;
    QTest::newRow("content") << true;
}

void EntityEditTest::dropsAskAsPastesDo()
{
    QFETCH(bool, content);
    Window w("A s\n", 0);
    CEntity* pItem = w.Item("A");
    pItem->SetTitle("T");
    pItem->SetContent("C");
    content ? w.EditContent() : w.EditTitle();
    QWidget* pEditor = content ? static_cast<QWidget*>(w.ContentEditor()) : w.TitleEditor();
    QVERIFY(pEditor);
    // A text edit is a scroll area and takes its drops on the viewport, while a line edit takes
    // them itself. The keys further down still go to the editor.
    QWidget* pTarget = content ? w.ContentEditor()->viewport() : pEditor;

    QMimeData mime;
    mime.setText(QString::fromUtf8("¥é"));
    const auto pAnswer = AnswerNextBox(QMessageBox::Yes);
    // At the start of the text, ahead of its first character.
    // Qt hands a drop only to the widget that took the drag's entry.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pTarget, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pTarget, &drop);
    QVERIFY(pAnswer->bAsked);
    QVERIFY2(pAnswer->text.contains(QLatin1String("U+00E9")), qPrintable(pAnswer->text));
    QVERIFY(w.Editing());
    QTest::keyClick(pEditor, Qt::Key_Escape);
    const QByteArray expected = Bytes(Cp("￥?")) + (content ? "C" : "T");
    QCOMPARE(Bytes(content ? pItem->GetContent() : pItem->GetTitle()), expected);
}

void EntityEditTest::pastedLinesGoIntoAContent_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("CR LF") << "one\r\ntwo\r\nthree";
    QTest::newRow("LF") << "one\ntwo\nthree";
    QTest::newRow("CR") << "one\rtwo\rthree";
}

void EntityEditTest::pastedLinesGoIntoAContent()
{
    QFETCH(QString, clipboard);
    for (int nLayout : {0, 1}) {
        Window w("A s\n", nLayout);
        w.Item("A")->SetContent("");
        w.EditContent();
        QTextEdit* pEditor = w.ContentEditor();
        QVERIFY(pEditor);
        QGuiApplication::clipboard()->setText(clipboard);
        w.pView->OnEditPaste();
        // Every pasted line shows: the editor grew where it had to.
        QCOMPARE(pEditor->verticalScrollBar()->value(), 0);
        QVERIFY(pEditor->document()->size().height() <= pEditor->viewport()->height());
        // Lines copied in the editor itself paste as well.
        pEditor->selectAll();
        w.pView->OnEditCopy();
        // Moving to the end drops the selection, so Return adds a break instead of replacing the
        // text. Three lines, that break and three lines again make six lines with five CR LF,
        // whatever break the clipboard had.
        pEditor->moveCursor(QTextCursor::End);
        QTest::keyClick(pEditor, Qt::Key_Return);
        w.pView->OnEditPaste();
        QTest::keyClick(pEditor, Qt::Key_Escape);
        QCOMPARE(Bytes(w.doc.GetFirstItem()->GetContent()),
                 QByteArray("one\r\ntwo\r\nthree\r\none\r\ntwo\r\nthree"));
    }
}

void EntityEditTest::contentEditorOpensWhereTheItemIsScrolledTo()
{
    // A chain of eight boxes; the fourth's content lies below the window.
    Window w("A\n B\n  C\n   D s\n    E\n     F\n      G\n       H\n", 1, {500, 200});
    CEntity* pD = w.Item("D");
    pD->SetContent("");
    // The negated scroll position serves as the origin, which turns the item's place in the
    // outline into a place in the window. The check proves the starting point: the content begins
    // at or below the bottom edge, so opening the editor has to scroll.
    const CPoint scroll = w.pView->GetScrollPosition();
    QVERIFY(w.pView->FindItemRect(pD, {-scroll.x, -scroll.y}).m_rectContent.top >= w.pView->GetClientRect().bottom);

    w.EditContent();
    QTextEdit* pEditor = w.ContentEditor();
    QVERIFY(pEditor);
    const CPoint now = w.pView->GetScrollPosition();
    const CRect content = w.pView->FindItemRect(pD, {-now.x, -now.y}).m_rectContent;
    const CRect client = w.pView->GetClientRect();
    QCOMPARE(pEditor->geometry(), QRect(content.left, content.top, client.right - content.left, client.bottom - content.top));
    QVERIFY(pEditor->height() >= pEditor->fontMetrics().height());

    QTest::keyClicks(pEditor, "abc");
    QTest::keyClick(pEditor, Qt::Key_Return);
    QTest::keyClicks(pEditor, "def");
    QTest::keyClick(pEditor, Qt::Key_Escape);
    QCOMPARE(Bytes(w.Item("D")->GetContent()), QByteArray("abc\r\ndef"));
}

void EntityEditTest::titleWithLineBreaks_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("typedAtStart");   // after typing "x" at the start
    QTest::addColumn<QByteArray>("afterFirstBreak"); // after deleting the first break
    // A CR LF pair counts as two marks, so deleting the first leaves the LF: a CR LF b becomes a
    // LF b. A lone LF or CR goes at once, giving ab.
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArray("xa\r\nb") << QByteArray("a\nb");
    QTest::newRow("LF") << QByteArray("a\nb") << QByteArray("xa\nb") << QByteArray("ab");
    QTest::newRow("CR") << QByteArray("a\rb\r") << QByteArray("xa\rb\r") << QByteArray("ab\r");
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc") << QByteArray("xa\r\nb\nc") << QByteArray("a\nb\nc");
}

void EntityEditTest::titleWithLineBreaks()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, typedAtStart);
    QFETCH(QByteArray, afterFirstBreak);
    Window w("A s\n", 0);
    CEntity* pItem = w.Item("A");
    pItem->SetTitle(CString(title.constData(), static_cast<size_t>(title.size())));

    w.EditTitle();
    QVERIFY(w.TitleEditor());
    // Every break shows as a mark of its own.
    const QString shown = w.TitleEditor()->text();
    QCOMPARE(shown.size(), Cp932::ToUnicode(pItem->GetTitle()).size());
    QVERIFY(!shown.contains(QLatin1Char('\r')) && !shown.contains(QLatin1Char('\n')));
    QTest::keyClick(w.TitleEditor(), Qt::Key_Escape);
    QCOMPARE(Bytes(w.doc.GetFirstItem()->GetTitle()), title);

    w.EditTitle();
    QTest::keyClicks(w.TitleEditor(), "x");
    QTest::keyClick(w.TitleEditor(), Qt::Key_Escape);
    QCOMPARE(Bytes(w.doc.GetFirstItem()->GetTitle()), typedAtStart);

    w.EditTitle();
    // Each opening puts the cursor at the start again, so Delete removes the x, Right steps over
    // the a, and the next Delete meets the break.
    QTest::keyClick(w.TitleEditor(), Qt::Key_Delete); // the "x"
    QTest::keyClick(w.TitleEditor(), Qt::Key_Right);
    QTest::keyClick(w.TitleEditor(), Qt::Key_Delete); // the first break's first mark
    QTest::keyClick(w.TitleEditor(), Qt::Key_Escape);
    QCOMPARE(Bytes(w.doc.GetFirstItem()->GetTitle()), afterFirstBreak);
}

void EntityEditTest::untouchedLineBreaksOfAContentKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("edit"); // keys: characters, "\n" Enter, "<" Backspace, ">" Right, "v" Down
    QTest::addColumn<QByteArray>("expected");
    // Four lines with three kinds of break. A row's edit may change the bytes where it acts, and
    // the rest must come back as they were.
    const QByteArray mixed("a\nb\rc\r\nd");
    QTest::newRow("untouched") << mixed << "" << mixed;
    QTest::newRow("typed on the first line") << mixed << "x" << QByteArray("xa\nb\rc\r\nd");
    QTest::newRow("typed on the last line") << mixed << "vvvx" << QByteArray("a\nb\rc\r\nxd");
    // Down goes to the start of b and Right past it, so Enter puts CR LF between b and its old CR,
    // which stays.
    QTest::newRow("Enter inside a line") << mixed << "v>\n" << QByteArray("a\nb\r\n\rc\r\nd");
    QTest::newRow("Enter at a line's start") << mixed << "v\n" << QByteArray("a\n\r\nb\rc\r\nd");
    QTest::newRow("a break removed") << mixed << "vv<" << QByteArray("a\nbc\r\nd");
    QTest::newRow("lone CRs") << QByteArray("\r\r") << "x" << QByteArray("x\r\r");
}

void EntityEditTest::untouchedLineBreaksOfAContentKeepTheirBytes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, edit);
    QFETCH(QByteArray, expected);
    Window w("A s\n", 1);
    w.Item("A")->SetContent(CString(content.constData(), static_cast<size_t>(content.size())));
    w.EditContent();
    QTextEdit* pEditor = w.ContentEditor();
    QVERIFY(pEditor);
    // Each character of the edit stands for one key, so the marks for Backspace, Right and Down
    // cannot be typed as text by a row.
    for (QChar c : edit) {
        if (c == u'\n')
            QTest::keyClick(pEditor, Qt::Key_Return);
        else if (c == u'<')
            QTest::keyClick(pEditor, Qt::Key_Backspace);
        else if (c == u'>')
            QTest::keyClick(pEditor, Qt::Key_Right);
        else if (c == u'v')
            QTest::keyClick(pEditor, Qt::Key_Down);
        else
            QTest::keyClicks(pEditor, QString(c));
    }
    QTest::keyClick(pEditor, Qt::Key_Escape);
    QCOMPARE(Bytes(w.doc.GetFirstItem()->GetContent()), expected);
}

void EntityEditTest::menusKeepTheEditOpen()
{
    Window w("A s\nB\n", 0);
    w.EditTitle();
    QLineEdit* pEditor = w.TitleEditor();
    QVERIFY(pEditor);
    // The menu bar takes the focus as the Alt key does, and gives it back.
    w.frame.menuBar()->setFocus(Qt::MenuBarFocusReason);
    QVERIFY(w.Editing());
    pEditor->setFocus(Qt::MenuBarFocusReason);
    QVERIFY(w.Editing());
    // The x lands ahead of the A, so coming back from the menu bar has neither selected the text
    // nor moved the cursor.
    QTest::keyClicks(pEditor, "x");

    // From the menus to anything else ends the edit and stores the text.
    w.frame.menuBar()->setFocus(Qt::MenuBarFocusReason);
    // The editor has already lost the focus to the menu bar, so its own loss of focus cannot be
    // the sign to close here; the move from the bar to the view is.
    w.pView->setFocus(Qt::OtherFocusReason);
    QVERIFY(!w.Editing());
    QCOMPARE(Bytes(w.doc.GetFirstItem()->GetTitle()), QByteArray("xA"));
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here, after
// the class.
QTEST_MAIN(EntityEditTest)
#include "EntityEditTest.moc"
