// Mouse events go through the platform layer, as a user's do: a double click
// is press, release, press, release, and the button state that the drag
// timer polls is the application's own.
#define QTEST_QPA_MOUSE_HANDLING

#include "../core/TestOutline.h"

#include "interaction/VantorelView.h"
#include "model/Cp932.h"
#include "model/VantorelDoc.h"
#include "platform/QtDrawContext.h"
#include "view/FixedDrawContext.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextEdit>
#include <QScrollBar>
#include <QtTest>

#include <memory>

// The in-place editor and the left mouse button on a real outline window.
class MouseEditTest : public QObject
{
    Q_OBJECT

private:
    // One document with a shown view on it, plus helpers that find points and send events in
    // viewport coordinates. doc is declared before pView, so the view, which holds a pointer to
    // it, is destroyed first.
    struct Window
    {
        CVantorelDoc doc;
        std::unique_ptr<CVantorelView> pView;

        // The outline, layout and size are set before the view's first update, so that update
        // works on the final state. nLayout is 1 for the chart and 0 for the list.
        Window(const char* outline, int nLayout, QSize size = {800, 600})
        {
            // The text has one line for each item, indented one space for each level, with @ for a
            // reference copy, - for folded and s for selected. So "A -s" followed by " A1" is a
            // selected, folded A with one child.
            BuildOutline(doc.m_bank, outline);
            doc.m_nLayoutOption = nLayout == 1 ? 1 : 2;
            pView = std::make_unique<CVantorelView>(&doc);
            pView->resize(size);
            pView->show();
            pView->OnInitialUpdate();
            pView->activateWindow();
            pView->setFocus();
            [[maybe_unused]] const bool bExposed = QTest::qWaitForWindowExposed(pView.get());
            // Done last, so that a raised flag later in a test comes from the test's own actions
            // and not from the setup.
            doc.SetModifiedFlag(false);
        }
        std::string Dump() const { return DumpOutline(doc.m_bank); }
        QString Outline() const { return QString::fromStdString(Dump()); }
        // Looks the item up by its current title, so it has to be called with the new title after
        // an edit. An undo replaces the item objects, and a pointer fetched earlier must not be
        // used after one.
        CEntity* Item(const char* title) const { return FindItem(doc.m_bank, title); }
        // In a scroll area the viewport receives the mouse events, not the view itself, and it is
        // also the parent of the editors.
        QWidget* Surface() const { return pView->viewport(); }

        // A part of an item's rectangles in client coordinates.
        CDrawRect Rects(CEntity* pItem) const
        {
            // FindItemRect places its result relative to the given origin, so the negated scroll
            // position turns document into client coordinates. Scrolled down by 100, an item at
            // 130 is found at 30.
            const CPoint scroll = pView->GetScrollPosition();
            return pView->FindItemRect(pItem, {-scroll.x, -scroll.y});
        }
        static QPoint Centre(const CRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
        QPoint Title(const char* title) const { return Centre(Rects(Item(title)).m_rectTitle); }
        QPoint Content(const char* title) const { return Centre(Rects(Item(title)).m_rectContent); }
        QPoint Marker(const char* title) const { return Centre(Rects(Item(title)).m_rectMarker); }

        // Moves the pointer first, because the drag timer reads the real pointer position and not
        // the point carried by the press event.
        void Press(QPoint pt, Qt::KeyboardModifiers modifiers = {})
        {
            Move(pt);
            QTest::mousePress(Surface(), Qt::LeftButton, modifiers, pt);
        }
        // Leaves the pointer where it is, so a test can release at a point off the surface or away
        // from the pointer.
        void Release(QPoint pt, Qt::KeyboardModifiers modifiers = {})
        {
            QTest::mouseRelease(Surface(), Qt::LeftButton, modifiers, pt);
        }
        // The pointer itself moves, for the timer to find it.
        void Move(QPoint pt)
        {
            // Sets the global pointer even for a point outside the surface, which is how a test
            // holds a drag beyond the edge. The move event is only sent for points inside.
            QCursor::setPos(Surface()->mapToGlobal(pt));
            if (Surface()->rect().contains(pt))
                QTest::mouseMove(Surface(), pt);
        }
        void Click(QPoint pt, Qt::KeyboardModifiers modifiers = {})
        {
            Press(pt, modifiers);
            Release(pt, modifiers);
        }
        void DoubleClick(QPoint pt)
        {
            Move(pt);
            QTest::mouseDClick(Surface(), Qt::LeftButton, {}, pt);
        }
        // Press, hold until the timer has followed the pointer to pt, release
        // there.
        void Drag(QPoint from, QPoint to)
        {
            // Remembers the frame after the move and waits until a visible frame differs from it,
            // which shows that the timer has followed the pointer. Releasing sooner would end a
            // drag the view had not yet acted on. On a time-out QTRY_VERIFY returns from Drag
            // only, and the caller carries on with its own checks.
            Press(from);
            Move(to);
            const CRect frame = pView->m_rectDragFrame;
            QTRY_VERIFY(pView->m_bShowDragFrame && !(pView->m_rectDragFrame == frame));
            Release(to);
        }

        // Goes by keyboard focus, so a result also proves that the editor has it. It is null when
        // the focus is elsewhere or on the other kind of editor.
        QLineEdit* TitleEditor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
        QTextEdit* ContentEditor() const { return qobject_cast<QTextEdit*>(QApplication::focusWidget()); }
        // Looks for a visible editor of either kind, whether or not it has the focus, so null
        // means that no edit is open.
        QWidget* Editor() const
        {
            const auto children = Surface()->findChildren<QWidget*>();
            for (QWidget* pChild : children) {
                if (pChild->isVisible() && (qobject_cast<QLineEdit*>(pChild) || qobject_cast<QTextEdit*>(pChild)))
                    return pChild;
            }
            return nullptr;
        }
    };

    // Types text as key presses that carry it, whatever the keyboard.
    static void Type(QWidget* pEditor, const QString& text)
    {
        // Splits by code point and not by UTF-16 unit, so a character outside the basic plane,
        // such as an emoji, arrives as one key press and not as two half characters.
        for (uint c : text.toUcs4())
            QTest::sendKeyEvent(QTest::Click, pEditor, Qt::Key_unknown, QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1), {});
    }

    // Uses the stored length, so bytes that are no valid text are compared exactly as they are
    // held.
    static QByteArray Bytes(const CString& s) { return QByteArray(s.GetString(), static_cast<qsizetype>(s.GetLength())); }

    // Commits text through the input method after composing it first.
    static void Compose(QWidget* pEditor, const QString& preedit, const QString& commit)
    {
        // The first event only shows the text being composed. The second has an empty preedit,
        // which ends the composition, and carries the text to insert.
        QInputMethodEvent composing(preedit, {});
        QApplication::sendEvent(pEditor, &composing);
        QInputMethodEvent committing;
        committing.setCommitString(commit);
        QApplication::sendEvent(pEditor, &committing);
    }

private slots:
    void initTestCase();
    void clicksSelectOneItemWithoutAnUndoStep_data();
    void clicksSelectOneItemWithoutAnUndoStep();
    void doubleClicks_data();
    void doubleClicks();
    void editorRectangles_data();
    void editorRectangles();
    void escapeKeepsTheTextAsOneUndoStep();
    void keysStayInTheEditor();
    void enterGrowsAContentEditorAndStoresCrLf();
    void clickingElsewhereEndsTheEdit();
    void referenceCopies();
    void titleTakesNoMoreThanItsWidth();
    void contentTakesNoMoreLinesThanItsHeight();
    void onlyCodePage932GoesIn_data();
    void onlyCodePage932GoesIn();
    void editMenuActsOnTheEditor();
    void untouchedInvalidBytesSurvive();
    void textSurvivesUndoElsewhereAndClosing();
    void drops_data();
    void drops();
    void dragFollowsThePointerAndScrolls();
    void releaseAwayFromTheWindowEndsTheDrag();
    void releaseBelowTheViewDropsNothing();
    void widthGrip();
    void boxWidthStaysSound();
};

// Qt Test skips the test functions when this one fails, so on any other platform nothing runs
// against a real desktop, where the user's pointer and windows would interfere.
void MouseEditTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QString("offscreen"));
}

// Each modifier is tried in both layouts, since neither Shift nor Ctrl may extend the selection.
void MouseEditTest::clicksSelectOneItemWithoutAnUndoStep_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("modified");
    for (int nLayout : {0, 1}) {
        const char* name = nLayout ? "chart" : "list";
        QTest::addRow("%s plain", name) << nLayout << 0 << false;
        // The only rows that start out modified. They show that a click leaves a raised flag up,
        // while the other rows show that it does not raise one.
        QTest::addRow("%s shift", name) << nLayout << int(Qt::ShiftModifier) << true;
        QTest::addRow("%s ctrl", name) << nLayout << int(Qt::ControlModifier) << false;
    }
}

void MouseEditTest::clicksSelectOneItemWithoutAnUndoStep()
{
    QFETCH(int, layout);
    QFETCH(int, modifiers);
    QFETCH(bool, modified);
    // Two items start out selected, so the click has to clear both and not just the last one.
    Window w("A s\nB s\nC\n", layout);
    w.doc.SetModifiedFlag(modified);
    w.Click(w.Title("C"), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.Outline(), QString("A\nB\nC s\n"));
    QCOMPARE(w.doc.m_listUndo.size(), size_t(0));
    QCOMPARE(w.doc.IsModified(), modified);

    // Empty space keeps the selection.
    w.Click({w.Surface()->width() - 2, w.Surface()->height() - 2});
    // The click went two pixels from the bottom right corner of an 800 by 600 view, far from the
    // three short items.
    QCOMPARE(w.Outline(), QString("A\nB\nC s\n"));
    QCOMPARE(w.doc.m_listUndo.size(), size_t(0));
}

// A selected value of 1 is plain selection, 2 is a title edit and 3 is a content edit. The
// reference rows name the target X as the item, since the selection must move there from the copy.
void MouseEditTest::doubleClicks_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("selected"); // m_bSelected of the item: 2 or 3 while editing
    for (int nLayout : {0, 1}) {
        const char* name = nLayout ? "chart" : "list";
        QTest::addRow("%s title edits it", name) << nLayout << "A s\nB\n" << "B" << "title" << 0 << "A\nB s\n" << 2;
        QTest::addRow("%s content edits it", name) << nLayout << "A\nB\n" << "B" << "content" << 0 << "A\nB s\n" << 3;
        QTest::addRow("%s marker folds", name)
            << nLayout << "A\n A1\nB\n" << "A" << "marker" << 0 << "A -s\n A1\nB\n" << 1;
        // Zoom 0 is the setting of the rows that open an editor. At -1 the same double click stops
        // at selecting the item.
        QTest::addRow("%s title at another zoom only selects", name)
            << nLayout << "A s\nB\n" << "B" << "title" << -1 << "A\nB s\n" << 1;
        QTest::addRow("%s reference title selects its target", name)
            << nLayout << "X\nY\n @X s\n" << "X" << "refTitle" << 0 << "X s\nY\n @X\n" << 1;
        QTest::addRow("%s reference marker selects its target", name)
            << nLayout << "X\nY\n @X s\n" << "X" << "refMarker" << 0 << "X s\nY\n @X\n" << 1;
    }
}

void MouseEditTest::doubleClicks()
{
    QFETCH(int, layout);
    QFETCH(QString, outline);
    QFETCH(QString, item);
    QFETCH(QString, part);
    QFETCH(int, zoom);
    QFETCH(QString, expected);
    QFETCH(int, selected);
    Window w(outline.toStdString().c_str(), layout);
    // Set before any click point is computed, so the points and the double click refer to the same
    // zoom.
    w.pView->m_nZoom = zoom;
    const QByteArray title = item.toLatin1();
    CEntity* pItem = w.Item(title.constData());
    // A reference copy is the top-level item's only child here.
    CEntity* pCopy = static_cast<CEntity*>(w.Item("Y") ? w.Item("Y")->GetFirstVisibleChild() : nullptr);
    // pCopy is null in rows without a Y. Only the two reference parts use it, and their outlines
    // have one.
    QPoint pt;
    if (part == "title")
        pt = w.Title(title.constData());
    else if (part == "content")
        pt = w.Content(title.constData());
    else if (part == "marker")
        pt = w.Marker(title.constData());
    else if (part == "refTitle")
        pt = Window::Centre(w.Rects(pCopy).m_rectTitle);
    else
        pt = Window::Centre(w.Rects(pCopy).m_rectMarker);

    w.DoubleClick(pt);
    QCOMPARE(w.Outline(), expected);
    QCOMPARE(pItem->m_bSelected, selected);
    // The editor has to exist exactly when the state is 2 or 3. A state left over without an
    // editor, or the reverse, fails here.
    QCOMPARE(w.Editor() != nullptr, selected > 1);
    // Every row leaves one undo step, even where the double click merely selects. A single click
    // leaves none.
    QCOMPARE(w.doc.m_listUndo.size(), size_t(1));
    QVERIFY(w.doc.IsModified());
}

void MouseEditTest::editorRectangles_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("content");
    QTest::newRow("chart title") << 1 << false;
    QTest::newRow("chart content") << 1 << true;
    QTest::newRow("list title") << 0 << false;
    QTest::newRow("list content") << 0 << true;
}

// Opens the editor from the keyboard, F2 for the title and Shift+F2 for the content, and derives
// its expected place from the item's own rectangle.
void MouseEditTest::editorRectangles()
{
    QFETCH(int, layout);
    QFETCH(bool, content);
    Window w("A s\n", layout);
    QTest::keyClick(w.pView.get(), Qt::Key_F2, content ? Qt::ShiftModifier : Qt::NoModifier);
    QWidget* pEditor = w.Editor();
    QVERIFY(pEditor);
    QVERIFY(pEditor->hasFocus());
    const CDrawRect r = w.Rects(w.Item("A"));
    const CRect& part = content ? r.m_rectContent : r.m_rectTitle;
    // QRect's corner is inclusive, while CRect's right and bottom lie one past the edge, hence the
    // -1. A part from 10 to 28 gives rows 10 to 27, a height of 18. In every case the editor runs
    // on to the right edge of the surface.
    QRect expected(QPoint(part.left, part.top), QPoint(w.Surface()->width() - 1, part.bottom - 1));
    // In the chart the title editor is one pixel shorter at the top and at the bottom, and the
    // content editor reaches down to the end of the surface. In the list both keep the height of
    // their part.
    if (layout == 1 && !content)
        expected.adjust(0, 1, 0, -1);
    if (layout == 1 && content)
        expected.setBottom(w.Surface()->height() - 1);
    QCOMPARE(pEditor->geometry(), expected);
    QCOMPARE(w.Item("A")->m_bSelected, content ? 3 : 2);
    QCOMPARE(pEditor->font().family(), CQtDrawContext::OutlineFamily());
}

// Opening an editor and ending it are separate undo steps, while the typing in between makes none
// in the document. That is why the count goes from 1 to 2 for a whole replaced title.
void MouseEditTest::escapeKeepsTheTextAsOneUndoStep()
{
    Window w("A s\n", 0);
    QTest::keyClick(w.pView.get(), Qt::Key_F2);
    QCOMPARE(w.doc.m_listUndo.size(), size_t(1)); // the key itself
    QLineEdit* pEditor = w.TitleEditor();
    QVERIFY(pEditor);
    // Selecting everything makes the typed text replace the A; otherwise it would go in front of
    // it.
    pEditor->selectAll();
    QTest::keyClicks(pEditor, "xy");
    QTest::keyClick(pEditor, Qt::Key_Escape);
    QVERIFY(!w.Editor());
    QCOMPARE(w.Outline(), QString("xy s\n"));
    QCOMPARE(w.Item("xy")->m_bSelected, 1);
    QCOMPARE(w.doc.m_listUndo.size(), size_t(2));
    QVERIFY(w.pView->hasFocus());

    // A single undo takes back both typed letters, because the text reached the item in one go
    // when the edit ended.
    w.pView->OnEditUndo();
    QCOMPARE(w.Outline(), QString("A s\n"));

    // An edit that changes nothing is still a step and marks the document.
    w.doc.SetModifiedFlag(false);
    QTest::keyClick(w.pView.get(), Qt::Key_F2, Qt::ShiftModifier);
    // Counted after the key that opens the editor, so the one step added below belongs to the end
    // of the edit alone.
    const size_t nSteps = w.doc.m_listUndo.size();
    QTest::keyClick(w.ContentEditor(), Qt::Key_Escape);
    QCOMPARE(w.doc.m_listUndo.size(), nSteps + 1);
    QVERIFY(w.doc.IsModified());
    QCOMPARE(Bytes(w.Item("A")->GetContent()), QByteArray("Content001"));
}

// Sends the editor keys that mean commands in the window, such as inserting, deleting and starting
// an edit. They must act on the text or do nothing.
void MouseEditTest::keysStayInTheEditor()
{
    Window w("A s\nB\n", 0);
    QTest::keyClick(w.pView.get(), Qt::Key_F2);
    QLineEdit* pEditor = w.TitleEditor();
    QVERIFY(pEditor);
    // Enter neither ends a title edit nor inserts an item; Tab goes nowhere;
    // the window's key commands do not run.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Delete, Qt::Key_F2, Qt::Key_E})
        QTest::keyClick(pEditor, key);
    QCOMPARE(w.TitleEditor(), pEditor);
    // The cursor starts in front of the A. Return, Enter and Tab change nothing, Delete removes
    // the A, F2 does nothing and the last key types the e.
    QCOMPARE(pEditor->text(), QString("e"));
    QTest::keyClick(pEditor, Qt::Key_Escape);
    QCOMPARE(w.Outline(), QString("e s\nB\n"));
}

// The item stores line breaks as CR LF while the editor works with a bare LF, so the text is
// converted on the way in and again on the way out.
void MouseEditTest::enterGrowsAContentEditorAndStoresCrLf()
{
    Window w("A s\n", 0);
    w.Item("A")->SetContent("one\r\ntwo");
    QTest::keyClick(w.pView.get(), Qt::Key_F2, Qt::ShiftModifier);
    QTextEdit* pEditor = w.ContentEditor();
    QVERIFY(pEditor);
    QCOMPARE(pEditor->toPlainText(), QString("one\ntwo"));
    pEditor->moveCursor(QTextCursor::End);
    // The base for the two growth checks: each line break adds 18 pixels, giving +18 after the
    // first and +36 after the second.
    const int nHeight = pEditor->height();
    QTest::keyClick(pEditor, Qt::Key_Return);
    QCOMPARE(pEditor->height(), nHeight + 18);
    QTest::keyClick(pEditor, Qt::Key_Enter, Qt::ShiftModifier);
    QCOMPARE(pEditor->height(), nHeight + 36);
    QTest::keyClicks(pEditor, "3");
    // Shift+Enter counts as a line break like Enter, so the two in a row leave an empty line
    // before the 3.
    QCOMPARE(pEditor->toPlainText(), QString("one\ntwo\n\n3"));
    QTest::keyClick(pEditor, Qt::Key_Escape);
    // The breaks typed in the editor are stored as CR LF, just like the one the item began with.
    QCOMPARE(Bytes(w.Item("A")->GetContent()), QByteArray("one\r\ntwo\r\n\r\n3"));
}

// A click on another item does two things, storing the text and moving the selection, in both
// layouts.
void MouseEditTest::clickingElsewhereEndsTheEdit()
{
    for (int nLayout : {0, 1}) {
        Window w("A s\nB\n", nLayout);
        w.DoubleClick(w.Title("A"));
        QLineEdit* pEditor = w.TitleEditor();
        QVERIFY(pEditor);
        QCOMPARE(w.doc.m_listUndo.size(), size_t(1));
        QTest::keyClicks(pEditor, "z");
        // In chart layout the title editor covers the rest of its row.
        w.Click(nLayout ? w.Content("B") : w.Title("B"));
        QVERIFY(!w.Editor());
        // The z stands in front because the cursor starts at the beginning of the title.
        QCOMPARE(w.Outline(), QString("zA\nB s\n"));
        // The end of the edit is a step; the click that ended it is none.
        QCOMPARE(w.doc.m_listUndo.size(), size_t(2));
        // One undo brings back both the old title and the old selection, as they belong to the
        // same step.
        w.pView->OnEditUndo();
        QCOMPARE(w.Outline(), QString("A s\nB\n"));
    }
}

// A copy shows the title of its target but has content of its own. F2 therefore opens no title
// editor on it, while Shift+F2 and a double click edit the copy's content.
void MouseEditTest::referenceCopies()
{
    Window w("X\nY\n @X s\n", 0);
    CEntity* pCopy = w.Item("Y")->GetFirstVisibleChild();
    QTest::keyClick(w.pView.get(), Qt::Key_F2);
    QVERIFY(!w.Editor());
    QCOMPARE(pCopy->m_bSelected, 1);

    // Gives the copy a text different from the target's, so an edit that reached the wrong one of
    // the two would show.
    pCopy->SetContent("mine");
    QTest::keyClick(w.pView.get(), Qt::Key_F2, Qt::ShiftModifier);
    QTextEdit* pEditor = w.ContentEditor();
    QVERIFY(pEditor);
    QCOMPARE(pEditor->toPlainText(), QString("mine"));
    QTest::keyClicks(pEditor, "!");
    QTest::keyClick(pEditor, Qt::Key_Escape);
    QCOMPARE(Bytes(pCopy->GetContent()), QByteArray("!mine"));
    // The target keeps the content it was built with, although its copy has just been edited.
    QCOMPARE(Bytes(w.Item("X")->GetContent()), QByteArray("Content001"));

    // Double-clicking the copy's content edits the copy's own content.
    w.DoubleClick(Window::Centre(w.Rects(pCopy).m_rectContent));
    QVERIFY(w.ContentEditor());
    QCOMPARE(pCopy->m_bSelected, 3);
}

// The editor refuses text that would not fit its width, so the title never scrolls. The 300 pixel
// window makes 200 wide letters far too many.
void MouseEditTest::titleTakesNoMoreThanItsWidth()
{
    Window w("A s\n", 1, {300, 200});
    QTest::keyClick(w.pView.get(), Qt::Key_F2);
    QLineEdit* pEditor = w.TitleEditor();
    QVERIFY(pEditor);
    pEditor->end(false);
    QTest::keyClicks(pEditor, QString(200, QChar('W')));
    const QString text = pEditor->text();
    // The lower bound rules out an editor that takes nothing, the upper one an editor that takes
    // everything.
    QVERIFY2(text.size() > 10 && text.size() < 200, qPrintable(text));
    // Nothing scrolled out of sight: the first character is still at the left.
    QCOMPARE(pEditor->cursorPositionAt(QPoint(3, pEditor->height() / 2)), 0);
    QVERIFY(pEditor->fontMetrics().horizontalAdvance(text) < pEditor->width());

    // Deleting still works, and so does typing again what fits.
    QTest::keyClick(pEditor, Qt::Key_Backspace);
    // The backspace frees room for exactly one W, so the first is taken, the second is refused and
    // the text is as before.
    QTest::keyClicks(pEditor, "WW");
    QCOMPARE(pEditor->text(), text);
}

// The same limit for the content, here by height: text is refused once it would wrap into a line
// the editor has no room for.
void MouseEditTest::contentTakesNoMoreLinesThanItsHeight()
{
    Window w("A s\n", 0, {300, 400});
    w.Item("A")->SetContent("");
    QTest::keyClick(w.pView.get(), Qt::Key_F2, Qt::ShiftModifier);
    QTextEdit* pEditor = w.ContentEditor();
    QVERIFY(pEditor);
    // One line in list layout: the words wrap at the right edge, and what
    // would need a second line is refused.
    QTest::keyClicks(pEditor, QString("abc ").repeated(100));
    const QString text = pEditor->toPlainText();
    // 400 characters were typed, and in a 300 pixel window only some of them fit on one line.
    QVERIFY2(text.size() > 10 && text.size() < 400, qPrintable(text));
    QCOMPARE(pEditor->verticalScrollBar()->value(), 0);
    // Neither scrolled nor wrapped: the refused words left no trace in the layout.
    QCOMPARE(pEditor->document()->lineCount(), 1);
    // A line break grows the editor first, so the next line has room.
    QTest::keyClick(pEditor, Qt::Key_Return);
    QTest::keyClicks(pEditor, "tail");
    QCOMPARE(pEditor->toPlainText(), text + "\ntail");
    // Undoing in the editor is not disturbed by the refusals.
    QTest::keyClick(pEditor, Qt::Key_Escape);
    // The last check reads the item and not the editor, so it shows that the break was stored as
    // CR LF together with the text after it.
    QVERIFY(w.Item("A")->GetContent().View().ends_with("\r\ntail"));
}

void MouseEditTest::onlyCodePage932GoesIn_data()
{
    QTest::addColumn<bool>("content");
    QTest::newRow("title") << false;
    QTest::newRow("content") << true;
}

// Text can come in by key, by input method or by paste, and each way has to keep out characters
// that the document's code page 932 cannot hold.
void MouseEditTest::onlyCodePage932GoesIn()
{
    QFETCH(bool, content);
    Window w("A s\n", 1);
    // Both texts are emptied so the editor holds only what the test puts in. The item is then
    // reached as the first one, since its title can no longer be searched for.
    w.doc.GetFirstItem()->SetTitle("");
    w.doc.GetFirstItem()->SetContent("");
    QTest::keyClick(w.pView.get(), Qt::Key_F2, content ? Qt::ShiftModifier : Qt::NoModifier);
    QWidget* pEditor = w.Editor();
    QVERIFY(pEditor);
    // The casts rely on the content flag, which also chose the key that opened the editor.
    auto text = [&] {
        return content ? static_cast<QTextEdit*>(pEditor)->toPlainText() : static_cast<QLineEdit*>(pEditor)->text();
    };

    Type(pEditor, QString::fromUtf8("aä€😀b"));
    // The three characters in the middle are dropped one by one, and the letters around them stay.
    QCOMPARE(text(), QString("ab"));

    // Composition shows anything; only what is committed is checked.
    Compose(pEditor, QString::fromUtf8("にほん"), QString::fromUtf8("日本"));
    QCOMPARE(text(), QString::fromUtf8("ab日本"));
    Compose(pEditor, QString::fromUtf8("ä"), QString::fromUtf8("ä"));
    QCOMPARE(text(), QString::fromUtf8("ab日本"));

    // A paste that cannot be stored asks first; declined, it inserts nothing.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("x€y"));
    // The question is a modal box with its own event loop, so OnEditPaste does not return until
    // the box is closed. The timer ticks inside that loop every 10 ms and presses No.
    QTimer decline;
    connect(&decline, &QTimer::timeout, [] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            pBox->button(QMessageBox::No)->click();
    });
    decline.start(10);
    w.pView->OnEditPaste();
    decline.stop();
    QCOMPARE(text(), QString::fromUtf8("ab日本"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("語"));
    w.pView->OnEditPaste();
    // This character can be stored, so it goes in without a question. The timer is already
    // stopped, and nothing would answer one.
    QCOMPARE(text(), QString::fromUtf8("ab日本語"));

    QTest::keyClick(pEditor, Qt::Key_Escape);
    CString expected;
    // The expected bytes come from the same conversion the document uses: two single bytes and
    // three double-byte characters, eight bytes in all.
    QVERIFY(Cp932::FromUnicode(QString::fromUtf8("ab日本語"), expected));
    CEntity* pItem = w.doc.GetFirstItem();
    QCOMPARE(Bytes(content ? pItem->GetContent() : pItem->GetTitle()), Bytes(expected));
}

// While an editor is open, the view's edit commands work on its text and clipboard, and its undo
// works on the typing and not on the document.
void MouseEditTest::editMenuActsOnTheEditor()
{
    Window w("A s\n", 0);
    QTest::keyClick(w.pView.get(), Qt::Key_F2);
    QLineEdit* pEditor = w.TitleEditor();
    QVERIFY(pEditor);
    QVERIFY(w.pView->OnUpdateEditUndo());
    QVERIFY(w.pView->OnUpdateEditPaste());
    pEditor->selectAll();
    w.pView->OnEditCut();
    QCOMPARE(pEditor->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("A"));
    // The first paste fills the emptied editor and the second adds to it, so there are two
    // separate editor steps for the undo further down.
    w.pView->OnEditPaste();
    w.pView->OnEditPaste();
    QCOMPARE(pEditor->text(), QString("AA"));
    pEditor->selectAll();
    w.pView->OnEditCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("AA"));
    const size_t nSteps = w.doc.m_listUndo.size();
    w.pView->OnEditUndo();
    // Only the second paste is taken back, which leaves the A of the first.
    QCOMPARE(pEditor->text(), QString("A"));
    QCOMPARE(w.doc.m_listUndo.size(), nSteps); // the history of the document is untouched
    QTest::keyClick(pEditor, Qt::Key_Escape);
    QCOMPARE(w.Outline(), QString("A s\n"));
}

// Text the user did not change must not be written back through the conversion, because bytes that
// are no valid text would be lost on the way.
void MouseEditTest::untouchedInvalidBytesSurvive()
{
    Window w("A s\n", 0);
    // A lead byte without its trail byte, as a damaged file can hold.
    const CString damaged("ab\x82", 3);
    w.Item("A")->SetTitle(damaged);
    QTest::keyClick(w.pView.get(), Qt::Key_F2);
    QLineEdit* pEditor = w.TitleEditor();
    QVERIFY(pEditor);
    // The stray byte is shown as the replacement character, from which the original byte could not
    // be restored.
    QCOMPARE(pEditor->text(), QString("ab") + QChar(QChar::ReplacementCharacter));
    QTest::keyClick(pEditor, Qt::Key_Escape);
    QCOMPARE(Bytes(w.doc.GetFirstItem()->GetTitle()), Bytes(damaged));
}

void MouseEditTest::textSurvivesUndoElsewhereAndClosing()
{
    // Undo in a second window replaces every item object while the first
    // window's editor stays open; the text still reaches the item.
    Window w("A s\nB\n", 0);
    QTest::keyClick(w.pView.get(), Qt::Key_F2);
    QTest::keyClicks(w.TitleEditor(), "x");
    // A second view on the same document, never shown, which is enough to run its undo command.
    CVantorelView second(&w.doc);
    second.OnEditUndo();
    // The undo exchanged the items under the open editor, so an edit that held on to the old item
    // pointer would store its text in an object that is no longer part of the outline.
    QTest::keyClick(w.TitleEditor(), Qt::Key_Escape);
    QCOMPARE(w.Outline(), QString("xA s\nB\n"));

    // Closing the window ends the edit like any other end.
    QTest::keyClick(w.pView.get(), Qt::Key_F2);
    QTest::keyClicks(w.TitleEditor(), "y");
    // Destroys the view with the editor still open. The document outlives it, and Outline reads
    // only the document, so the result can still be checked.
    w.pView.reset();
    QCOMPARE(w.Outline(), QString("yxA s\nB\n"));
}

// In the list, the upper half of a row means before it and the lower half after it, or first child
// if it is an unfolded parent. In the chart, the left half means before, the right half after, and
// below the box first child.
void MouseEditTest::drops_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    // Where on the target: u upper half, l lower half (list); L left half,
    // R right half, B below the box (chart).
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("steps");
    auto row = [](const char* name, int layout, const char* outline, const char* dragged, const char* target,
                  const char* where, const char* expected, int steps) {
        QTest::newRow(name) << layout << outline << dragged << target << where << expected << steps;
    };
    row("list upper half", 0, "A\nB\nC s\n", "C", "A", "u", "C s\nA\nB\n", 1);
    row("list lower half", 0, "A s\nB\nC\n", "A", "B", "l", "B\nA s\nC\n", 1);
    row("list lower half of an unfolded parent", 0, "A\n A1\nB\nC s\n", "C", "A", "l", "A\n C s\n A1\nB\n", 1);
    // B already follows A, so this drop is left alone and does not make B the first child, as the
    // row above does with C.
    row("list lower half of the item it follows", 0, "A\n A1\nB s\n", "B", "A", "l", "A\n A1\nB s\n", 0);
    row("list lower half of a folded parent", 0, "A -\n A1\nB\nC s\n", "C", "A", "l", "A -\n A1\nC s\nB\n", 1);
    row("list onto the next item's upper half", 0, "A s\nB\n", "A", "B", "u", "A s\nB\n", 0);
    row("list onto the previous item's lower half", 0, "A\nB s\n", "B", "A", "l", "A\nB s\n", 0);
    row("list onto a last descendant above", 0, "A\n A1\n  A1a\nB s\n", "B", "A1a", "l", "A\n A1\n  A1a\nB s\n", 0);
    // An item cannot be moved into its own subtree, so neither layout changes anything or records
    // a step.
    row("list onto its own child", 0, "A s\n A1\nB\n", "A", "A1", "l", "A s\n A1\nB\n", 0);
    row("chart onto its own child", 1, "A s\n A1\nB\n", "A", "A1", "R", "A s\n A1\nB\n", 0);
    row("chart below a leaf", 1, "A\nB s\n", "B", "A", "B", "A\n B s\n", 1);
    // Unlike in the list, a folded parent takes the item as its first child in the chart, and it
    // stays folded.
    row("chart below a folded box", 1, "A -\n A1\nB s\n", "B", "A", "B", "A -\n B s\n A1\n", 1);
    // The x stands for the copy below Y. The item does not become a child of the copy but goes
    // into Y, in front of the copy.
    row("chart below a reference copy", 1, "X\nY\n @X\nB s\n", "B", "Y", "x", "X\nY\n B s\n @X\n", 1);
    row("chart left half", 1, "A\nB\nC s\n", "C", "A", "L", "C s\nA\nB\n", 1);
    row("chart right half", 1, "A s\nB\nC\n", "A", "B", "R", "B\nA s\nC\n", 1);
    // The list gives 0 steps for a drop that changes nothing; the chart records one even though
    // the outline stays the same.
    row("chart in place is still a step", 1, "A s\nB\n", "A", "B", "L", "A s\nB\n", 1);
}

// Drags the title of one item to a point worked out from the target's bounds, then checks the
// outline and the number of steps. Where a step was made, one undo has to restore the starting
// text, selection included.
void MouseEditTest::drops()
{
    QFETCH(int, layout);
    QFETCH(QString, outline);
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QString, where);
    QFETCH(QString, expected);
    QFETCH(int, steps);
    Window w(outline.toStdString().c_str(), layout);
    CEntity* pTarget = w.Item(target.toLatin1().constData());
    if (where == "x") // the reference copy under the target
        pTarget = pTarget->GetFirstVisibleChild();
    // Measured before the drag starts, while the target is still in its first place.
    const CRect b = w.Rects(pTarget).GetBounds();
    const int nMidY = (b.top + b.bottom) / 2;
    const int nMidX = (b.left + b.right) / 2;
    QPoint to;
    // The points lie just inside the edge they test, away from the middle that divides the halves.
    // For B and x the point is 4 pixels below the box, outside its bounds.
    if (where == "u")
        to = {nMidX, b.top + 1};
    else if (where == "l")
        to = {nMidX, b.bottom - 2};
    else if (where == "L")
        to = {b.left + 2, nMidY};
    else if (where == "R")
        to = {b.right - 6, nMidY};
    else
        to = {nMidX, b.bottom + 4};
    w.Drag(w.Title(dragged.toLatin1().constData()), to);
    QCOMPARE(w.Outline(), expected);
    QCOMPARE(w.doc.m_listUndo.size(), size_t(steps));
    if (steps) {
        w.pView->OnEditUndo();
        QCOMPARE(w.Outline(), outline);
    }
}

// Uses 40 rows and a title of 60 letters in a 200 by 150 window, so that there is room to scroll
// in both directions.
void MouseEditTest::dragFollowsThePointerAndScrolls()
{
    QString outline;
    for (int i = 0; i < 40; ++i)
        outline += QString("Item%1%2\n").arg(i).arg(i == 0 ? " s" : "");
    Window w(outline.toStdString().c_str(), 0, {200, 150});
    w.Item("Item0")->SetTitle(CString(std::string(60, 'T').c_str()));
    // The title was changed on the item directly, so the layout and the scroll ranges have to be
    // worked out again before they are used.
    w.pView->RefreshLayout();
    QVERIFY(w.pView->verticalScrollBar()->maximum() > 0);
    QVERIFY(w.pView->horizontalScrollBar()->maximum() > 0);

    w.pView->horizontalScrollBar()->setValue(0);
    // With the horizontal bar at 0 the start of the row is in view, and with it the marker that
    // serves as the handle.
    const QPoint start = w.Marker(std::string(60, 'T').c_str());
    w.Press(start);
    w.Move(start + QPoint(20, 10));
    QTRY_VERIFY(w.pView->m_bShowDragFrame);
    // The origin of 0, 0 gives document coordinates, in which the drag frame is kept. The frame is
    // the item's bounds shifted by as much as the pointer has moved since the press.
    const CRect b = w.pView->FindItemRect(w.doc.GetFirstItem(), {0, 0}).GetBounds();
    QCOMPARE(w.pView->m_rectDragFrame, b.Offset(20, 10));

    // Held beyond the bottom-right corner, the view scrolls both ways on
    // every tick.
    w.Move({w.Surface()->width() + 30, w.Surface()->height() + 30});
    QTRY_VERIFY(w.pView->verticalScrollBar()->value() > 0 && w.pView->horizontalScrollBar()->value() > 0);
    const int y = w.pView->verticalScrollBar()->value();
    // The pointer has not moved since y was read, so a further rise shows that each timer tick
    // scrolls by itself.
    QTRY_VERIFY(w.pView->verticalScrollBar()->value() > y);
    w.Release({w.Surface()->width() + 30, w.Surface()->height() + 30});
    QVERIFY(!w.pView->m_bShowDragFrame);
    // Mode 0 means no drag is under way, even though the release came at a point outside the
    // surface.
    QCOMPARE(w.pView->m_nDragMode, 0);
}

void MouseEditTest::releaseAwayFromTheWindowEndsTheDrag()
{
    Window w("A s\nB\n", 1);
    // A second window to take the release, so that the view gets no mouse event telling it that
    // the button went up.
    QWidget other;
    other.resize(100, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    w.Press(w.Title("A"));
    w.Move(w.Title("B"));
    // Waits for the drop frame, so the drag has a valid target by the time it is broken off.
    // Without one, an unchanged outline would prove little.
    QTRY_VERIFY(w.pView->m_bShowDropFrame);
    QCOMPARE(w.pView->m_nDragMode, 1);
    // The button goes up where the window does not hear it.
    QTest::mouseRelease(&other, Qt::LeftButton, {}, {50, 50});
    // The timer finds the button up when it next polls and ends the drag. It must not drop the
    // item on B, although B was the target.
    QTRY_COMPARE(w.pView->m_nDragMode, 0);
    QVERIFY(!w.pView->m_bShowDragFrame);
    QCOMPARE(w.Outline(), QString("A s\nB\n"));
    QCOMPARE(w.doc.m_listUndo.size(), size_t(0));
}

// Qt delivers the release to the view that had the press, with a point off
// its surface: a real pointer let go below the window does exactly this. The
// point names an item further down the outline, which no drop may reach.
void MouseEditTest::releaseBelowTheViewDropsNothing()
{
    // 30 rows in a 200 pixel high view, so the outline goes on below the visible part and the
    // release point falls on a real item.
    std::string outline = "A s\n";
    for (int i = 0; i < 29; ++i)
        outline += "I" + std::to_string(i) + "\n";
    for (int nLayout : {0, 1}) {
        Window w(outline.c_str(), nLayout, {300, 200});
        w.Press(w.Title("A"));
        w.Move(w.Title("I0"));
        QTRY_VERIFY(w.pView->m_bShowDragFrame);
        // 30 pixels below the surface, at the x position of the dragged item's title.
        const QPoint below(w.Title("A").x(), w.Surface()->height() + 30);
        // Sent without moving the pointer, which still rests on I0. The release point alone has to
        // decide that nothing is dropped.
        QTest::mouseRelease(w.Surface(), Qt::LeftButton, {}, below);
        QCOMPARE(w.pView->m_nDragMode, 0);
        QVERIFY(!w.pView->m_bShowDragFrame);
        QCOMPARE(w.Outline(), QString::fromStdString(outline));
        QCOMPARE(w.doc.m_listUndo.size(), size_t(0));
    }
}

// Dragging the right edge of a chart box changes the width factor of the document. The box grows
// evenly on both sides, so a move of 10 pixels adds 20 to its width.
void MouseEditTest::widthGrip()
{
    Window w("A s\n", 1);
    const CRect b = w.Rects(w.Item("A")).GetBounds();
    // Two pixels inside the right edge, where a press takes hold of the width and not of the item.
    const QPoint grip(b.right - 2, (b.top + b.bottom) / 2);

    w.Press(grip);
    QCOMPARE(w.Surface()->cursor().shape(), Qt::SizeHorCursor);
    w.Move(grip + QPoint(10, 0));
    QTRY_VERIFY(w.pView->m_bShowDragFrame);
    // The frame is 10 pixels wider on the left and on the right. b is in client coordinates, so
    // the scroll position is added to compare it with the frame.
    QCOMPARE(w.pView->m_rectDragFrame, (CRect{b.left - 10, b.top, b.right + 10, b.bottom}.Offset(
                                           w.pView->GetScrollPosition().x, w.pView->GetScrollPosition().y)));
    const int nOldWidth = b.Width();
    w.Release(grip + QPoint(10, 0));
    // The resize cursor lasts only as long as the drag.
    QCOMPARE(w.Surface()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(w.doc.m_listUndo.size(), size_t(1));
    QCOMPARE(w.Rects(w.Item("A")).GetBounds().Width(), nOldWidth + 20);

    // Past the box's centre: the smallest width, never zero or less.
    const CRect b2 = w.Rects(w.Item("A")).GetBounds();
    w.Drag({b2.right - 2, (b2.top + b2.bottom) / 2}, {5, (b2.top + b2.bottom) / 2});
    // At x 5 the pointer is left of the box's centre, where the width worked out from it would be
    // negative. The factor stops at 1.0, and this too is an undo step.
    QCOMPARE(w.doc.m_dBoxWidth, 1.0);
    QCOMPARE(w.doc.m_listUndo.size(), size_t(2));
}

// The factor is a width in units of the digit 1, so it depends on the font of the draw context
// passed in. The test covers a digit of no width, a negative width and an ordinary one.
void MouseEditTest::boxWidthStaysSound()
{
    // A font whose "1" has no width: nothing to set the factor from.
    class CZeroWidth : public CFixedDrawContext
    {
    public:
        // Only the width is zero; the height still comes from the base class.
        CSize GetTextExtent(std::string_view text) override { return {0, CFixedDrawContext::GetTextExtent(text).cy}; }
    };
    Window w("A s\n", 1);
    CZeroWidth dc;
    w.pView->SetBoxWidth(100, dc);
    // A division by a width of zero is avoided by leaving the factor at 20.0, and since nothing
    // changes, no undo step is made.
    QCOMPARE(w.doc.m_dBoxWidth, 20.0);
    QCOMPARE(w.doc.m_listUndo.size(), size_t(0));

    CFixedDrawContext fixed;
    w.pView->SetBoxWidth(-50, fixed);
    // A negative width gives the smallest factor, the same limit that a drag past the centre
    // reaches.
    QCOMPARE(w.doc.m_dBoxWidth, 1.0);
    w.pView->SetBoxWidth(24, fixed);
    // The digit is 8 wide in the fixed context, so 24 / 8 gives 3.0. With the call before, that
    // makes two undo steps.
    QCOMPARE(w.doc.m_dBoxWidth, 3.0);
    QCOMPARE(w.doc.m_listUndo.size(), size_t(2));
}

QTEST_MAIN(MouseEditTest)
#include "MouseEditTest.moc"
