// Random commands on random outlines in a real outline window: every key
// binding as a key event, clicks, drags and drops through the mouse entry
// points, the clipboard commands, Undo, in-place edits ended by Escape and
// the view toggles. After every step the bank is well formed, the visible
// order is a well-formed tree, and every Undo gives back exactly the bank
// its step started from; every few hundred steps the outline survives a
// save and a load unchanged.
//
// VANTOREL_SOAK_STEPS sets the number of steps (a long run also wants
// QTEST_FUNCTION_TIMEOUT in milliseconds above Qt's five minutes); the seed
// is VANTOREL_SOAK_SEED or fixed.

#include "../core/TestOutline.h"

#include "interaction/VantorelView.h"
#include "model/BankInvariants.h"
#include "storage/DocumentFile.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The window with the pointer and its button scripted, so that a drag runs
// through the view's own timer handler without a real mouse.
class CSoakView : public CVantorelView
{
public:
    using CVantorelView::CVantorelView;

    CPoint m_ptCursor;
    bool m_bButtonDown = false;
    QString m_strFind;

protected:
    CPoint GetCursorClientPos() const override { return m_ptCursor; }
    bool IsLeftButtonDown() const override { return m_bButtonDown; }
    void StartDragTimer() override {}
    void StopDragTimer() override {}
    bool AskFindText(CString& strFind) override
    {
        strFind = CString(m_strFind.toLatin1().constData());
        return !m_strFind.isEmpty();
    }
};

// The linked outline in document order as a file keeps it: depth, kind,
// title, content and, for instances, the folding flag. Ids are left out (a
// load renumbers them), and so is the selection (a load selects the first
// item). A reference copy whose target is not in the outline (cut, or
// deleted with no copy left to take its place) is saved without it, and so
// shows the invalid-reference title once loaded.
std::string DumpLinked(const CVantorelDoc& doc)
{
    std::vector<std::pair<const CEntity*, int>> order;
    std::vector<std::pair<const CEntity*, int>> pending;
    for (const CEntity* p = doc.GetFirstItem(); p; p = p->GetNextSibling())
        pending.insert(pending.begin(), {p, 0});
    while (!pending.empty()) {
        auto [p, depth] = pending.back();
        pending.pop_back();
        order.emplace_back(p, depth);
        std::vector<const CEntity*> children;
        for (const CEntity* c = doc.GetEntity(p->m_nFirstChild); c; c = c->GetNextSibling())
            children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, depth + 1);
    }
    std::set<NodeId> linked;
    for (const auto& entry : order)
        linked.insert(entry.first->m_nId);
    std::ostringstream out;
    for (const auto& [p, depth] : order) {
        const bool bTargetGone =
            !p->IsInstance() && !linked.count(static_cast<const CEntityReference*>(p)->m_nTarget);
        out << depth << (p->IsInstance() ? " I " : " R ")
            << (bTargetGone ? InvalidReferenceTitle() : p->GetTitle()).View() << '|' << p->GetContent().View() << '|'
            << (p->IsInstance() ? int(p->m_bExpanded) : -1) << '\n';
    }
    return out.str();
}

// The visible order as the view walks it must be the pre-order of the linked
// tree that skips the children of folded items, and walk back the same way.
std::string CheckVisibleTree(CVantorelDoc& doc)
{
    std::vector<CEntity*> expected;
    std::vector<CEntity*> pending;
    for (CEntity* p = doc.GetFirstItem(); p; p = p->GetNextSibling())
        pending.insert(pending.begin(), p);
    while (!pending.empty()) {
        CEntity* p = pending.back();
        pending.pop_back();
        expected.push_back(p);
        if (!p->IsExpanded())
            continue;
        std::vector<CEntity*> children;
        for (CEntity* c = doc.GetEntity(p->m_nFirstChild); c; c = c->GetNextSibling())
            children.push_back(c);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    // Forward the order is a ring (after the last item comes the first
    // again); backward it ends at the first item.
    std::vector<CEntity*> walked;
    CEntity* const pFirst = doc.GetFirstItem();
    for (CEntity* p = pFirst; p && walked.size() <= expected.size(); p = p->GetNextVisible()) {
        walked.push_back(p);
        if (p->GetNextVisible() == pFirst)
            break;
    }
    if (walked != expected)
        return "the visible order is not the visible pre-order of the tree";
    for (size_t i = 0; i < walked.size(); ++i) {
        if (walked[i]->GetPrevVisible() != (i == 0 ? nullptr : walked[i - 1]))
            return "walking the visible order back differs at item " + std::to_string(walked[i]->m_nId);
    }
    return {};
}

class CSoak
{
public:
    explicit CSoak(unsigned seed) : m_rng(seed) {}

    // Runs nSteps, starting a new outline every so often; returns the first
    // fault, or an empty string.
    std::string Run(int nSteps)
    {
        for (m_nStep = 0; m_nStep < nSteps; ++m_nStep) {
            if (!m_pView || m_nStep % 400 == 0 || m_doc->m_bank.GetItemCount() > 300)
                NewOutline();
            const std::string err = Step();
            m_trail.push_back(m_strLast);
            if (m_trail.size() > 12)
                m_trail.erase(m_trail.begin());
            if (!err.empty()) {
                std::string trail;
                for (const std::string& s : m_trail)
                    trail += s + "; ";
                return "step " + std::to_string(m_nStep) + " (last steps: " + trail + "): " + err;
            }
        }
        return {};
    }

    int m_nUndos = 0;
    int m_nRoundTrips = 0;
    int m_nChanges = 0; // steps that changed the bank

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }

    void NewOutline()
    {
        m_pView.reset();
        m_doc = std::make_unique<CVantorelDoc>();
        m_history.clear();
        CTreeNodeRootWithBank& bank = m_doc->m_bank;
        const int nItems = 1 + static_cast<int>(Pick(40));
        std::vector<CEntity*> items;
        // "日本語" in code page 932 on some titles and contents.
        const CString japanese("\x93\xfa\x96\x7b\x8c\xea");
        for (int i = 0; i < nItems; ++i) {
            CEntity* pParent = items.empty() || Pick(4) == 0 ? nullptr : items[Pick(items.size())];
            CEntity* pItem = bank.NewInstance();
            pItem->SetTitle(Pick(3) == 0 ? japanese : CString(("t" + std::to_string(i)).c_str()));
            if (Pick(4) == 0)
                pItem->SetContent(Pick(2) ? japanese : CString("line one\nline two"));
            pItem->SetSelected(0);
            pItem->SetExpanded(Pick(5) == 0 ? 0 : 1);
            if (pParent)
                pItem->LinkAsLastChild(pParent);
            else
                pItem->LinkAsLastChild(&bank);
            items.push_back(pItem);
        }
        // A few reference copies, as leaves.
        for (size_t n = Pick(4); n > 0; --n) {
            CEntity* pItem = bank.NewReference(items[Pick(items.size())]);
            pItem->SetSelected(0);
            CEntity* pParent = items[Pick(items.size())];
            pItem->LinkAsLastChild(pParent);
        }
        items[Pick(items.size())]->SetSelected(1);
        m_doc->m_nLayoutOption = Pick(2) ? 1 : 2;
        m_doc->m_nNumberingOption = static_cast<int>(Pick(2));
        m_doc->m_bSimpleSpacing = static_cast<int>(Pick(2));
        m_pView = std::make_unique<CSoakView>(m_doc.get());
        m_pView->resize(500 + static_cast<int>(Pick(400)), 300 + static_cast<int>(Pick(400)));
        m_pView->show();
        m_pView->OnInitialUpdate();
    }

    // Runs one action; an undo snapshot it leaves is matched with the bank
    // as it was before.
    std::string Do(const char* pszWhat, const std::function<void()>& action)
    {
        m_strLast = pszWhat;
        // The list stays below its cap, so that a new snapshot shows as one more.
        auto& undo = m_doc->m_listUndo;
        while (undo.size() >= CVantorelDoc::kMaxUndo - 1) {
            undo.pop_back();
            m_history.erase(m_history.begin());
        }
        const size_t nBefore = undo.size();
        std::string before = DumpBank(m_doc->m_bank);
        action();
        if (DumpBank(m_doc->m_bank) != before)
            ++m_nChanges;
        if (undo.size() == nBefore + 1)
            m_history.push_back(std::move(before));
        else if (undo.size() != nBefore)
            return "the undo list went from " + std::to_string(nBefore) + " to " + std::to_string(undo.size());
        return Check();
    }

    std::string Check()
    {
        if (std::string err = CheckBankInvariants(m_doc->m_bank); !err.empty())
            return err;
        if (std::string err = CheckVisibleTree(*m_doc); !err.empty())
            return err;
        if (m_doc->m_listUndo.size() != m_history.size())
            return "undo list and history differ in length";
        return {};
    }

    std::string Undo()
    {
        m_strLast = "undo";
        if (m_history.empty())
            return {};
        m_pView->OnEditUndo();
        ++m_nUndos;
        const std::string got = DumpBank(m_doc->m_bank);
        if (got != m_history.back())
            return "undo gave\n" + got + "instead of\n" + m_history.back();
        m_history.pop_back();
        return Check();
    }

    std::string RoundTrip()
    {
        m_strLast = "save and load";
        ++m_nRoundTrips;
        const QByteArray bytes = WriteDocumentBytes(*m_doc);
        CVantorelDoc loaded;
        QString strError;
        if (!ReadDocumentBytes(loaded, bytes, strError))
            return "the saved bytes do not load: " + strError.toStdString();
        if (DumpLinked(loaded) != DumpLinked(*m_doc))
            return "loaded\n" + DumpLinked(loaded) + "saved\n" + DumpLinked(*m_doc);
        // The file keeps the low bit of the layout and numbering options and
        // the box width; the chart spacing is not stored.
        if ((loaded.m_nLayoutOption & 1) != (m_doc->m_nLayoutOption & 1)
            || (loaded.m_nNumberingOption & 1) != (m_doc->m_nNumberingOption & 1)
            || loaded.m_dBoxWidth != m_doc->m_dBoxWidth)
            return "the view options changed in a save and load";
        return CheckBankInvariants(loaded.m_bank);
    }

    std::vector<CEntity*> VisibleItems() const
    {
        std::vector<CEntity*> items;
        CEntity* const pFirst = m_doc->GetFirstItem();
        for (CEntity* p = pFirst; p && (items.empty() || p != pFirst); p = p->GetNextVisible())
            items.push_back(p);
        return items;
    }

    // A point in client coordinates: mostly on a visible item (inside it or
    // at its edges, where the width grip is), sometimes anywhere.
    CPoint RandomPoint()
    {
        const CRect client = m_pView->GetClientRect();
        const std::vector<CEntity*> items = VisibleItems();
        if (items.empty() || Pick(6) == 0)
            return {static_cast<int>(Pick(static_cast<size_t>(client.Width()) + 1)),
                    static_cast<int>(Pick(static_cast<size_t>(client.Height()) + 1))};
        const CRect r = m_pView->FindItemRect(items[Pick(items.size())], {0, 0}).GetBounds();
        const CPoint scroll = m_pView->GetScrollPosition();
        const int x = Pick(3) == 0 ? (Pick(2) ? r.left : r.right - 1) : r.left + static_cast<int>(Pick(static_cast<size_t>(std::max(1, r.Width()))));
        const int y = r.top + static_cast<int>(Pick(static_cast<size_t>(std::max(1, r.Height()))));
        return {x - scroll.x, y - scroll.y};
    }

    void Key(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_pView.get(), static_cast<Qt::Key>(nKey), modifiers);
    }

    QWidget* Editor() const
    {
        for (QWidget* w : m_pView->findChildren<QWidget*>()) {
            if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)) && w->isVisible())
                return w;
        }
        return nullptr;
    }

    std::string EditAndEscape(bool bContent, bool bByMouse)
    {
        std::string err = Do(bContent ? "Shift+F2" : bByMouse ? "double click" : "F2", [&] {
            if (bByMouse)
                m_pView->OnLButtonDblClk(RandomPoint());
            else
                Key(Qt::Key_F2, bContent ? Qt::ShiftModifier : Qt::NoModifier);
        });
        if (!err.empty())
            return err;
        QWidget* pEditor = Editor();
        if (!pEditor)
            return {};
        if (Pick(3) != 0) {
            QTest::keyClicks(pEditor, QStringLiteral("ab"));
            if (auto* pLine = qobject_cast<QLineEdit*>(pEditor))
                pLine->insert(QStringLiteral("日本"));
            else if (auto* pText = qobject_cast<QTextEdit*>(pEditor))
                pText->insertPlainText(QStringLiteral("日本\n"));
        }
        err = Do("Escape", [&] { QTest::keyClick(pEditor, Qt::Key_Escape); });
        if (!err.empty())
            return err;
        if (Editor())
            return "the editor is still open after Escape";
        return {};
    }

    // A press selects without an undo step; the release then drops as a
    // step of its own, which starts from that selection.
    std::string Drag()
    {
        CPoint to;
        std::string err = Do("press and drag", [&] {
            const CPoint from = RandomPoint();
            m_pView->m_bButtonDown = true;
            m_pView->OnLButtonDown(from);
            to = from;
            for (size_t n = 1 + Pick(3); n > 0; --n) {
                to = Pick(5) == 0 ? CPoint{from.x + static_cast<int>(Pick(200)) - 100, from.y} : RandomPoint();
                m_pView->m_ptCursor = to;
                m_pView->OnTimer();
            }
        });
        if (!err.empty())
            return err;
        return Do("drop", [&] {
            m_pView->m_bButtonDown = false;
            if (Pick(10) == 0)
                m_pView->OnTimer(); // released outside the window: no drop
            else
                m_pView->OnLButtonUp(to);
        });
    }

    std::string Step()
    {
        struct Binding
        {
            const char* pszName;
            int nKey;
            Qt::KeyboardModifiers modifiers;
        };
        static const Binding kKeys[] = {
            {"Enter", Qt::Key_Return, Qt::NoModifier},       {"Home", Qt::Key_Home, Qt::NoModifier},
            {"End", Qt::Key_End, Qt::NoModifier},            {"Up", Qt::Key_Up, Qt::NoModifier},
            {"Down", Qt::Key_Down, Qt::NoModifier},          {"Left", Qt::Key_Left, Qt::NoModifier},
            {"Right", Qt::Key_Right, Qt::NoModifier},        {"Delete", Qt::Key_Delete, Qt::NoModifier},
            {"E", Qt::Key_E, Qt::NoModifier},                {"G", Qt::Key_G, Qt::NoModifier},
            {"I", Qt::Key_I, Qt::NoModifier},                {"W", Qt::Key_W, Qt::NoModifier},
            {"keypad *", Qt::Key_Asterisk, Qt::KeypadModifier}, {"keypad +", Qt::Key_Plus, Qt::KeypadModifier},
            {"keypad -", Qt::Key_Minus, Qt::KeypadModifier}, {"F3", Qt::Key_F3, Qt::NoModifier},
            {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier},    {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier},
            {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier}, {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier},
            {"Ctrl+Shift+V", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
        };
        std::string err;
        switch (Pick(16)) {
        case 0: case 1: case 2: case 3: case 4: case 5: {
            const Binding& key = kKeys[Pick(std::size(kKeys))];
            if (key.nKey == Qt::Key_F3) {
                static const char* const kFinds[] = {"t1", "t", "line", "\x93\xfa", "none"};
                m_pView->m_strFind = QString::fromLatin1(kFinds[Pick(std::size(kFinds))]);
            }
            err = Do(key.pszName, [&] { Key(key.nKey, key.modifiers); });
            break;
        }
        case 6:
        {
            const CPoint pt = RandomPoint();
            err = Do("press", [&] {
                m_pView->m_bButtonDown = true;
                m_pView->OnLButtonDown(pt);
            });
            if (err.empty()) {
                err = Do("release", [&] {
                    m_pView->m_bButtonDown = false;
                    m_pView->OnLButtonUp(pt);
                });
            }
        }
            break;
        case 7:
            err = Drag();
            break;
        case 8:
            err = Do("cut", [&] { m_pView->OnEditCut(); });
            break;
        case 9:
            err = Do("copy", [&] { m_pView->OnEditCopy(); });
            break;
        case 10:
            err = Do("paste", [&] { m_pView->OnEditPaste(); });
            break;
        case 11:
            err = Do("paste as reference copy", [&] { m_pView->OnPasteAsReference(); });
            break;
        case 12: case 13:
            err = Undo();
            break;
        case 14:
            err = EditAndEscape(Pick(2) == 0, Pick(4) == 0);
            break;
        case 15:
            err = Do("paint", [&] { m_pView->viewport()->repaint(); });
            break;
        }
        if (err.empty() && m_nStep % 250 == 249)
            err = RoundTrip();
        return err;
    }

    std::mt19937 m_rng;
    std::unique_ptr<CVantorelDoc> m_doc;
    std::unique_ptr<CSoakView> m_pView;
    // The bank before each step that left an undo snapshot, oldest first.
    std::vector<std::string> m_history;
    int m_nStep = 0;
    std::string m_strLast;
    std::vector<std::string> m_trail;
};

class SoakTest : public QObject
{
    Q_OBJECT

private slots:
    void randomCommandsKeepTheOutlineWhole()
    {
        const int nSteps = qEnvironmentVariableIsSet("VANTOREL_SOAK_STEPS")
                               ? qEnvironmentVariableIntValue("VANTOREL_SOAK_STEPS")
                               : 20000;
        const unsigned seed = qEnvironmentVariableIsSet("VANTOREL_SOAK_SEED")
                                  ? static_cast<unsigned>(qEnvironmentVariableIntValue("VANTOREL_SOAK_SEED"))
                                  : 20261215u;
        CSoak soak(seed);
        const std::string err = soak.Run(nSteps);
        if (!err.empty())
            std::fprintf(stderr, "%s\n", err.c_str()); // in full: QVERIFY2 cuts long messages
        QVERIFY2(err.empty(), err.substr(0, 300).c_str());
        qInfo("%d steps, seed %u: %d changed the outline, %d undos checked, %d saves and loads", nSteps, seed,
              soak.m_nChanges, soak.m_nUndos, soak.m_nRoundTrips);
        // The commands reached the outline (keys were not lost on the way).
        QVERIFY(soak.m_nChanges > nSteps / 4);
        QVERIFY(soak.m_nUndos > nSteps / 20);
    }
};

} // namespace

QTEST_MAIN(SoakTest)
#include "SoakTest.moc"
