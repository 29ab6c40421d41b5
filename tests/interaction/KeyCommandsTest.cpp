/*
 * Sends key presses to a real outline window and compares the document, dumped as text, with the
 * outline expected. Most cases are table rows: Window builds the outline and the view, Press turns
 * a short key name into a Qt key event, and the row's last key is undone again to check its undo
 * step. A bound key leaves one undo step even when it changes nothing, while an unbound key leaves
 * none. The remaining tests cover options, the limit of the history, two windows on one document,
 * and deletions that involve very deep branches or reference copies.
 */
#include "../core/TestOutline.h"

#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"

#include <QtTest>

#include <memory>

// Key presses as a user sends them to an outline window, with the outline
// they leave behind and the undo step each one leaves.
class KeyCommandsTest : public QObject
{
    Q_OBJECT

private:
    // The view works on doc through a pointer, so doc is declared first and therefore destroyed
    // last. The outline and the layout option are set before the view exists, so that
    // OnInitialUpdate finds both in place. A layout of 1 gives the chart; other values give option
    // 2, the list.
    struct Window
    {
        CVantorelDoc doc;
        std::unique_ptr<CVantorelView> pView;

        Window(const char* outline, int nLayout)
        {
            BuildOutline(doc.m_bank, outline);
            doc.m_nLayoutOption = nLayout == 1 ? 1 : 2;
            pView = std::make_unique<CVantorelView>(&doc);
            pView->resize(800, 600);
            pView->show();
            pView->OnInitialUpdate();
        }
        std::string Dump() const { return DumpOutline(doc.m_bank); }
    };

    // "C-Up", "S-F2", "CS-V", "KP+", "Up", "E" ...
    static void Press(QWidget* pWidget, const QString& strKey)
    {
        Qt::KeyboardModifiers modifiers;
        QString name = strKey;
        // Tested before the dash, or "KP-" would be split as if KP were a modifier prefix. The
        // size check below likewise lets a lone "-" through as a key of its own.
        if (name.startsWith("KP")) {
            modifiers |= Qt::KeypadModifier;
            name = name.mid(2);
        } else if (name.contains('-') && name.size() > 1) {
            const QString prefix = name.section('-', 0, 0);
            if (prefix.contains('C'))
                modifiers |= Qt::ControlModifier;
            if (prefix.contains('S'))
                modifiers |= Qt::ShiftModifier;
            if (prefix.contains('A'))
                modifiers |= Qt::AltModifier;
            name = name.section('-', 1);
        }
        static const QMap<QString, Qt::Key> keys{
            {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},   {"Left", Qt::Key_Left},
            {"Right", Qt::Key_Right},   {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
            {"Enter", Qt::Key_Return},  {"KEnter", Qt::Key_Enter}, {"Delete", Qt::Key_Delete},
            {"F2", Qt::Key_F2},         {"*", Qt::Key_Asterisk},  {"+", Qt::Key_Plus},
            {"-", Qt::Key_Minus},       {"PgDn", Qt::Key_PageDown},
        };
        // A name not in the table counts as a letter by its first character: "E" gives Key_A + 4,
        // which is Key_E. A misspelt name is therefore not reported but sends the key of its first
        // letter.
        const Qt::Key key = keys.contains(name) ? keys[name] : Qt::Key(Qt::Key_A + (name[0].unicode() - 'A'));
        QTest::keyClick(pWidget, key, modifiers);
    }

private slots:
    void commands_data();
    void commands();
    void unboundKeysLeaveNoTrace_data();
    void unboundKeysLeaveNoTrace();
    void optionToggles();
    void everyPressIsOneStepAndTheOldestFallsOut();
    void layoutToggleChangesOnlyItsWindow();
    void deletingADeepChainDoesNotRecurse();
    void rescuedBranchBringsCopiesThatComeFirst();
};

void KeyCommandsTest::commands_data()
{
    QTest::addColumn<int>("layout"); // 1 chart, 0 list
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    // In the outlines one leading space is one level, s marks a selected item, - a folded one and
    // @ a reference copy. The input may say "s -", but the dump writes "-s", so expected outlines
    // must use that spelling. Keys are separated by single spaces.
    auto row = [](const char* name, int layout, const char* outline, const char* keys, const char* expected) {
        QTest::newRow(name) << layout << outline << keys << expected;
    };
    // Selection and navigation.
    row("list Up on the first item", 0, "A s\nB\n", "Up", "A s\nB\n");
    row("list Up below an unfolded branch", 0, "A\n A1\n  A1a\nB s\n", "Up", "A\n A1\n  A1a s\nB\n");
    row("list Up on a first child", 0, "A\n A1 s\n", "Up", "A s\n A1\n");
    row("list Down on the last item", 0, "A\nB s\n", "Down", "A\nB s\n");
    row("list Down leaves a branch", 0, "A\n A1\n  A1a s\nB\n", "Down", "A\n A1\n  A1a\nB s\n");
    row("list Down into children", 0, "A s\n A1\n", "Down", "A\n A1 s\n");
    // A childless item can be folded too: the first Left folds A1, the second moves to A and
    // leaves A1 folded.
    row("list Left folds, then selects the parent", 0, "A\n A1 s\n", "Left Left", "A s\n A1 -\n");
    row("list Right unfolds, then enters", 0, "A s -\n A1\n", "Right Right", "A\n A1 s\n");
    // A copy has a fold state of its own: the first Right unfolds @X while X stays folded, and the
    // second does nothing.
    row("list Right never enters a reference copy", 0, "X -\nY\n @X s -\n", "Right Right", "X -\nY\n @X s\n");
    row("list Left on a reference copy", 0, "X\nY\n @X s\n", "Left", "X\nY s\n @X\n");
    row("chart Up selects the parent", 1, "A\n A1 s\n", "Up", "A s\n A1\n");
    row("chart Up on a top-level item", 1, "A\nB s\n", "Up", "A\nB s\n");
    row("chart Down picks the child under the left edge", 1, "P s\n C1\n C2\n C3\n", "Down",
        "P\n C1\n C2 s\n C3\n");
    row("chart Down on a folded item", 1, "P s -\n C1\n", "Down", "P -s\n C1\n");
    row("chart Left from a first child", 1, "A\nB\n B1 s\n", "Left", "A s\nB\n B1\n");
    row("chart Left on the first item", 1, "A s\nB\n", "Left", "A s\nB\n");
    row("chart Right past the last child", 1, "A\n A1 s\nB\n", "Right", "A\n A1\nB s\n");
    row("Home without a selection", 1, "A\nB\n", "Home", "A s\nB\n");
    row("End without a selection", 0, "A\n A1\nB\n B1\n  B1a\n", "End", "A\n A1\nB\n B1\n  B1a s\n");
    row("End stops at a folded item", 0, "A\nB -\n B1\n", "End", "A\nB -s\n B1\n");
    // Folding.
    row("E folds and unfolds", 0, "A s\n A1\n", "E", "A -s\n A1\n");
    row("E on a reference copy", 0, "X -\n@X s -\n", "E", "X -\n@X s\n");
    row("keypad - folds the branch, * unfolds it all", 0, "A s\n A1 -\n  A1a\n", "KP- KP*", "A s\n A1\n  A1a\n");
    row("keypad + unfolds one item", 0, "A s -\n A1 -\n", "KP+", "A s\n A1 -\n");
    // A1 keeps its selection while hidden, and Down finds no visible row below A, so both stay
    // selected.
    row("a selection inside a folded branch", 0, "A s\n A1 s\n", "KP- Down", "A -s\n A1 -s\n");
    // Inserting.
    row("list Enter on an unfolded parent", 0, "A s\n A1\n", "Enter", "A\n Title003 s\n A1\n");
    row("list Enter on a folded parent", 0, "A s -\n A1\n", "Enter", "A -\n A1\nTitle003 s\n");
    row("chart Enter always a sibling", 1, "A s\n A1\n", "Enter", "A\n A1\nTitle003 s\n");
    row("Enter twice, keypad Enter too", 0, "A s\n", "Enter KEnter", "A\nTitle002\nTitle003 s\n");
    // Moving.
    row("list Ctrl+Up on a first child", 0, "A\n A1 s\n", "C-Up", "A1 s\nA\n");
    row("list Ctrl+Up into an unfolded branch", 0, "A\n A1\nB s\n", "C-Up", "A\n B s\n A1\n");
    row("list Ctrl+Up on the first item", 0, "A s\nB\n", "C-Up", "A s\nB\n");
    // B has no children, so A1 lands behind it as a sibling; in the next row B is unfolded with a
    // child, so A1 becomes its first child.
    row("list Ctrl+Down below the next row", 0, "A\n A1 s\nB\n", "C-Down", "A\nB\nA1 s\n");
    row("list Ctrl+Down into an unfolded row", 0, "A\n A1 s\nB\n B1\n", "C-Down", "A\nB\n A1 s\n B1\n");
    row("list Ctrl+Down with no row below", 0, "A\n A1 s\n", "C-Down", "A\n A1 s\n");
    row("list Ctrl+Left outdents with the children", 0, "A\n A1 s\n  A1a\n A2\n", "C-Left",
        "A\n A2\nA1 s\n A1a\n");
    row("list Ctrl+Left on a top-level item", 0, "A s\n", "C-Left", "A s\n");
    row("list Ctrl+Right indents", 0, "A\nB s\n", "C-Right", "A\n B s\n");
    row("list Ctrl+Right under a folded item", 0, "A -\n A1\nB s\n", "C-Right", "A -\n A1\nB s\n");
    // B1 has no sibling before it to go under, so its parent B moves under A and takes B1 along.
    row("list Ctrl+Right on a first child indents the parent", 0, "A\nB\n B1 s\n", "C-Right",
        "A\n B\n  B1 s\n");
    row("list Ctrl+Right on the first item", 0, "A s\nB\n", "C-Right", "A s\nB\n");
    row("chart Ctrl+Up to the left of the parent", 1, "P\n C1 s\n C2\n C3\n", "C-Up", "C1 s\nP\n C2\n C3\n");
    // The middle one of three children already goes behind the parent; only C1 in the row above
    // goes in front.
    row("chart Ctrl+Up below the parent's middle", 1, "P\n C1\n C2 s\n C3\n", "C-Up", "P\n C1\n C3\nC2 s\n");
    row("chart Ctrl+Down into the previous sibling", 1, "P\n A\n B s\n", "C-Down", "P\n A\n  B s\n");
    // A copy cannot take children, so C passes over @X and goes under its next sibling N. With
    // copies on both sides, as in the next row, it stays put.
    row("chart Ctrl+Down past a reference copy", 1, "X\nP\n @X\n C s\n N\n", "C-Down", "X\nP\n @X\n N\n  C s\n");
    row("chart Ctrl+Down between reference copies", 1, "X\nP\n @X\n C s\n @X\n", "C-Down",
        "X\nP\n @X\n C s\n @X\n");
    row("chart Ctrl+Left out in front of the parent", 1, "P\n C s\n D\n", "C-Left", "C s\nP\n D\n");
    row("chart Ctrl+Right out behind the parent", 1, "P\n C\n D s\n", "C-Right", "P\n C\nD s\n");
    row("chart Ctrl+Right one place", 1, "C s\nD\n", "C-Right", "D\nC s\n");
    // Deleting.
    row("Delete keeps the only top-level item", 0, "A s\n A1\n", "Delete", "A s\n A1\n");
    // After a last child the list selects the next row below, the chart the sibling before it.
    row("list Delete of a last child", 0, "A\n A1\n A2 s\nB\n", "Delete", "A\n A1\nB s\n");
    row("chart Delete of a last child", 1, "A\n A1\n A2 s\nB\n", "Delete", "A\n A1 s\nB\n");
    row("Delete of a first and only child", 0, "A\n A1 s\n", "Delete", "A s\n");
    row("Delete moves a referenced item into its copy's place", 0, "X s\n X1\nY\n @X\n", "Delete",
        "Y s\n X\n  X1\n");
    // A has no copy and disappears, but its child A1 has one under Y, so A1 survives by moving
    // there.
    row("Delete rescues a referenced child", 0, "A s\n A1\nY\n @A1\n", "Delete", "Y s\n A1\n");
    row("Delete finds a copy inside a folded branch", 0, "X s\nY -\n @X\n", "Delete", "Y -s\n X\n");
    row("Delete of several items", 0, "A s\nB\nC s\n", "Delete", "B s\n");
}

void KeyCommandsTest::commands()
{
    QFETCH(int, layout);
    QFETCH(QString, outline);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    Window w(outline.toStdString().c_str(), layout);
    std::string before;
    for (const QString& key : keys.split(' ')) {
        before = w.Dump();
        // Compared key by key, so a row must stay within the 20 steps the history holds; beyond
        // that the count would stop growing.
        const size_t nSteps = w.doc.m_listUndo.size();
        Press(w.pView.get(), key);
        QCOMPARE(w.doc.m_listUndo.size(), nSteps + 1);
        QVERIFY(w.doc.IsModified());
    }
    QCOMPARE(QString::fromStdString(w.Dump()), expected);
    // before was taken just ahead of the last key, so this undoes that key alone, not the whole
    // row.
    w.pView->OnEditUndo();
    QCOMPARE(QString::fromStdString(w.Dump()), QString::fromStdString(before));
}

void KeyCommandsTest::unboundKeysLeaveNoTrace_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Ctrl+Shift+Up") << "CS-Up";
    QTest::newRow("Shift+E") << "S-E";
    QTest::newRow("Ctrl+E") << "C-E";
    QTest::newRow("Alt+Down") << "A-Down";
    // This sends the same Key_Plus as "KP+"; only the keypad modifier tells them apart, and
    // without it nothing may happen.
    QTest::newRow("main keyboard +") << "+";
    QTest::newRow("main keyboard -") << "-";
    QTest::newRow("letter without a binding") << "Q";
    QTest::newRow("Page Down") << "PgDn";
}

void KeyCommandsTest::unboundKeysLeaveNoTrace()
{
    QFETCH(QString, key);
    Window w("A s\n A1\nB\n", 0);
    // Cleared so that a press which wrongly marks the document as changed shows up below.
    w.doc.SetModifiedFlag(false);
    const std::string before = w.Dump();
    Press(w.pView.get(), key);
    QCOMPARE(w.doc.m_listUndo.size(), size_t(0));
    QVERIFY(!w.doc.IsModified());
    QCOMPARE(w.Dump(), before);
}

void KeyCommandsTest::optionToggles()
{
    Window w("A s\n", 1);
    Press(w.pView.get(), "I");
    QCOMPARE(w.doc.m_nNumberingOption, 1);
    Press(w.pView.get(), "I");
    QCOMPARE(w.doc.m_nNumberingOption, 2);
    Press(w.pView.get(), "W");
    QCOMPARE(w.doc.m_bSimpleSpacing, 1);
    Press(w.pView.get(), "G");
    QCOMPARE(w.doc.m_nLayoutOption, 2);
    QCOMPARE(w.pView->m_layout, LayoutStyle::List);
    Press(w.pView.get(), "G");
    QCOMPARE(w.doc.m_nLayoutOption, 1);
    QCOMPARE(w.pView->m_layout, LayoutStyle::Chart);
    w.pView->OnEditUndo();
    QCOMPARE(w.doc.m_nLayoutOption, 1); // options are not undone
    // Five presses made five steps, and the undo took one back.
    QCOMPARE(w.doc.m_listUndo.size(), size_t(4));
}

void KeyCommandsTest::everyPressIsOneStepAndTheOldestFallsOut()
{
    Window w("A s\nB\n", 0);
    Press(w.pView.get(), "Enter"); // the edit: Title003 after A
    for (int i = 0; i < 20; ++i)
        Press(w.pView.get(), i % 2 ? "Up" : "Down"); // auto-repeat is a press each
    // Enter and 20 arrow keys make 21 steps, so the one for Enter has fallen out. Undoing the rest
    // leads back to just after the insertion, with Title003 selected, and not to the outline first
    // built.
    QCOMPARE(w.doc.m_listUndo.size(), size_t(20));
    while (w.doc.CanUndo())
        w.pView->OnEditUndo();
    QVERIFY2(FindItem(w.doc.m_bank, "Title003") != nullptr, "the insertion can no longer be undone");
    QCOMPARE(QString::fromStdString(w.Dump()), QString("A\nTitle003 s\nB\n"));
}

void KeyCommandsTest::layoutToggleChangesOnlyItsWindow()
{
    Window w("A s\n A1\n", 1);
    // Created before G is pressed, so it starts as a chart; G then switches the first window and
    // must leave this one alone.
    CVantorelView second(&w.doc);
    second.resize(400, 300);
    second.OnInitialUpdate();
    Press(w.pView.get(), "G");
    QCOMPARE(w.pView->m_layout, LayoutStyle::List);
    QCOMPARE(second.m_layout, LayoutStyle::Chart);
    Press(&second, "Down");
    QCOMPARE(QString::fromStdString(w.Dump()), QString("A\n A1 s\n")); // the selection is shared
}

void KeyCommandsTest::deletingADeepChainDoesNotRecurse()
{
    Window w("A\nB s\n", 0);
    CEntity* pDeep = FindItem(w.doc.m_bank, "B");
    // Each pass hangs a new item under the previous one, giving a single branch 200000 levels
    // deep. One nested call per level would risk running out of stack. Selection is cleared on
    // each, leaving B as the only item to delete.
    for (int i = 0; i < 200000; ++i) {
        CEntity* pChild = w.doc.m_bank.NewInstance();
        pChild->SetSelected(0);
        pChild->LinkAsFirstChild(pDeep);
        pDeep = pChild;
    }
    w.pView->m_layout = LayoutStyle::List;
    FindItem(w.doc.m_bank, "B")->SetExpanded(0); // keep the layout small
    Press(w.pView.get(), "Delete");
    QCOMPARE(QString::fromStdString(w.Dump()), QString("A s\n"));
    // pDeep is the lowest item of the chain, so this checks that the deletion got all the way
    // down. It is read after the delete, which relies on the bank keeping the item's storage.
    QCOMPARE(pDeep->m_nBack, 0);
}

void KeyCommandsTest::rescuedBranchBringsCopiesThatComeFirst()
{
    // X takes its copy's place under Z and brings a copy of Y, its sibling
    // still to be deleted, which now stands before Y's copy that was first.
    Window w("A s\n X\n Y\nZ\n @X\n @Y\n", 0);
    CEntityReference* pInside = w.doc.m_bank.NewReference(FindItem(w.doc.m_bank, "Y"));
    pInside->SetSelected(0);
    pInside->LinkAsFirstChild(FindItem(w.doc.m_bank, "X"));
    // The place for Y must be looked up after X has moved. With the order from before the move, Y
    // would replace the copy directly under Z, and the copy inside X would be the one left over.
    Press(w.pView.get(), "Delete");
    QCOMPARE(QString::fromStdString(w.Dump()), QString("Z s\n X\n  Y\n @Y\n"));
}

QTEST_MAIN(KeyCommandsTest)
#include "KeyCommandsTest.moc"
