#include "interaction/EntityEdit.h"

#include "interaction/VantorelView.h"
#include "model/Cp932.h"
#include "model/Entity.h"
#include "platform/QtDrawContext.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A one-pixel border and no padding, like the platform's edit control with
// a border: the title editor is only one text line tall.
const char* const kTitleStyle = "QLineEdit { border: 1px solid palette(window-text); padding: 0px; margin: 0px; }";
const char* const kContentStyle = "QTextEdit { border: 1px solid palette(window-text); padding: 0px; margin: 0px; }";

bool IsEnterKey(const QKeyEvent* pEvent)
{
    return pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
}

// A title that holds a line break (from a file) shows each CR and LF as a
// mark that code page 932 has no code for, so it can mean nothing else, and
// that the usual fonts can draw.
constexpr char16_t kCrMark = u'\u21A9'; // leftwards arrow with hook
constexpr char16_t kLfMark = u'\u21B5'; // downwards arrow with corner leftwards

QString BreaksToMarks(QString text)
{
    text.replace(QLatin1Char('\r'), QChar(kCrMark));
    text.replace(QLatin1Char('\n'), QChar(kLfMark));
    return text;
}

QString MarksToBreaks(QString text)
{
    text.replace(QChar(kCrMark), QLatin1Char('\r'));
    text.replace(QChar(kLfMark), QLatin1Char('\n'));
    return text;
}

// A content's line breaks as the editor shows them: each one a new line.
QString ShownContent(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The bytes of each line break of a content, so that a break the user does
// not touch keeps them; a break the editor makes is CR LF.
enum class BreakKind { CrLf, Lf, Cr };

std::vector<BreakKind> BreakKinds(const QString& stored)
{
    std::vector<BreakKind> kinds;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'\r' && i + 1 < stored.size() && stored[i + 1] == u'\n') {
            kinds.push_back(BreakKind::CrLf);
            ++i;
        } else if (stored[i] == u'\r') {
            kinds.push_back(BreakKind::Cr);
        } else if (stored[i] == u'\n') {
            kinds.push_back(BreakKind::Lf);
        }
    }
    return kinds;
}

// Text as the editor's messages show it: the character and its code point,
// because it may be invisible or have no glyph.
QString NameCharacters(const QList<char32_t>& chars)
{
    constexpr qsizetype kShown = 8;
    QStringList names;
    for (qsizetype i = 0; i < chars.size() && i < kShown; ++i) {
        const QString code = QString::number(static_cast<uint>(chars[i]), 16).toUpper();
        names << QStringLiteral("「%1」(U+%2)").arg(QString::fromUcs4(&chars[i], 1), code.rightJustified(4, u'0'));
    }
    QString text = names.join(QStringLiteral("、"));
    if (chars.size() > kShown)
        text += QStringLiteral(" ほか %1 文字").arg(chars.size() - kShown);
    return text;
}

// The control ends the edit when it loses the focus, except to a menu (the
// menu bar, one of its menus or the control's own context menu), which gives
// the focus back and is how the Edit menu reaches the editor.
template <class Base>
class CEditControl : public Base
{
public:
    CEditControl(CEntityEdit* pOwner, QWidget* pParent) : Base(pParent), m_pOwner(pOwner) {}
    // After this the control calls nothing back: it is being destroyed.
    void Detach() { m_pOwner = nullptr; }

protected:
    void focusOutEvent(QFocusEvent* pEvent) override
    {
        Base::focusOutEvent(pEvent);
        // The editor's own question takes the focus and gives it back.
        if (!m_pOwner || m_pOwner->IsAsking())
            return;
        if (pEvent->reason() == Qt::PopupFocusReason || pEvent->reason() == Qt::MenuBarFocusReason)
            m_pOwner->OnFocusToMenu();
        else
            m_pOwner->OnKillFocus();
    }

    void inputMethodEvent(QInputMethodEvent* pEvent) override
    {
        if (pEvent->commitString().isEmpty() && pEvent->replacementLength() == 0) {
            Base::inputMethodEvent(pEvent); // composing only
            return;
        }
        if (m_pOwner && !m_pOwner->CheckTyped(pEvent->commitString())) {
            QInputMethodEvent withoutCommit(pEvent->preeditString(), pEvent->attributes());
            Base::inputMethodEvent(&withoutCommit);
            return;
        }
        Commit(pEvent);
    }
    virtual void Commit(QInputMethodEvent* pEvent) { Base::inputMethodEvent(pEvent); }

    // Keys never travel on to the window: its key commands do not run while
    // the editor has the focus.
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        if (!m_pOwner || !m_pOwner->OnKeyDown(pEvent))
            PassKey(pEvent);
        pEvent->accept();
    }
    virtual void PassKey(QKeyEvent* pEvent) { Base::keyPressEvent(pEvent); }

    CEntityEdit* m_pOwner;
};

// ---- title -------------------------------------------------------------------

class CTitleControl;

class CTitleValidator : public QValidator
{
public:
    CTitleValidator(CTitleControl* pControl, const QString& strInitial);
    State validate(QString& input, int& nPos) const override;
    void TextChanged(const QString& text);

private:
    CTitleControl* m_pControl;
    // Replacement characters stand for bytes of the stored title that were
    // not valid code page 932; they may stay, but no more can come in.
    qsizetype m_nInitialReplacements;
    // The width of the text as last accepted: a title that was already too
    // wide when the editor opened can still be shortened.
    int m_nAcceptedWidth = 0;
};

class CTitleControl : public CEditControl<QLineEdit>
{
public:
    CTitleControl(CEntityEdit* pOwner, QWidget* pParent, const QFont& font)
        : CEditControl<QLineEdit>(pOwner, pParent)
    {
        setStyleSheet(QLatin1String(kTitleStyle));
        setFont(font);
        // The line edit's own limit (32,767) would cut a longer title.
        setMaxLength(std::numeric_limits<int>::max());
    }

    // After the geometry is set: the validator measures against it.
    void SetInitialText(const QString& text)
    {
        setText(text);
        setCursorPosition(0);
        auto* pValidator = new CTitleValidator(this, text);
        pValidator->TextChanged(text);
        connect(this, &QLineEdit::textChanged, pValidator, &CTitleValidator::TextChanged);
        setValidator(pValidator);
    }

    // Pixels a text needs so that the line does not scroll: the line edit
    // scrolls as soon as its text and the cursor no longer fit.
    int NeededWidth(const QString& text) const
    {
        const QFontMetricsF fm(font());
        const int nBearings = std::max(0, -qRound(fm.minLeftBearing())) + std::max(0, -qRound(fm.minRightBearing()));
        return qRound(fm.horizontalAdvance(text)) + 1 + nBearings;
    }

    int AvailableWidth() const
    {
        QStyleOptionFrame option;
        initStyleOption(&option);
        QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        r = r.marginsRemoved(textMargins());
        constexpr int kHorizontalMargin = 2; // the line edit's own, on each side
        return r.width() - 2 * kHorizontalMargin;
    }

protected:
    void PassKey(QKeyEvent* pEvent) override
    {
        // Every paste goes through the editor, which checks the text.
        if (pEvent->matches(QKeySequence::Paste)) {
            if (m_pOwner)
                m_pOwner->Paste();
            return;
        }
        if (m_pOwner && !pEvent->text().isEmpty() && !m_pOwner->CheckTyped(pEvent->text()))
            return;
        QLineEdit::keyPressEvent(pEvent);
    }

    void contextMenuEvent(QContextMenuEvent* pEvent) override
    {
        QMenu* pMenu = createStandardContextMenu();
        if (QAction* pPaste = pMenu->findChild<QAction*>(QStringLiteral("edit-paste")); pPaste && m_pOwner) {
            QObject::disconnect(pPaste, nullptr, this, nullptr);
            CEntityEdit* pOwner = m_pOwner;
            connect(pPaste, &QAction::triggered, this, [pOwner] { pOwner->Paste(); });
        }
        pMenu->setAttribute(Qt::WA_DeleteOnClose);
        pMenu->popup(pEvent->globalPos());
    }

    void mouseReleaseEvent(QMouseEvent* pEvent) override
    {
        // The middle button pastes the selection of the system.
        if (pEvent->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            if (m_pOwner && rect().contains(pEvent->position().toPoint())) {
                setCursorPosition(cursorPositionAt(pEvent->position().toPoint()));
                m_pOwner->InsertIntoTitle(QGuiApplication::clipboard()->text(QClipboard::Selection), false);
            }
            pEvent->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(pEvent);
    }

    void dropEvent(QDropEvent* pEvent) override
    {
        if (!m_pOwner || !pEvent->mimeData()->hasText()) {
            QLineEdit::dropEvent(pEvent);
            return;
        }
        const QString text = pEvent->mimeData()->text();
        const QString stored = MarksToBreaks(text);
        const std::optional<QString> accepted = m_pOwner->AcceptInserted(stored, true);
        if (!accepted) {
            pEvent->ignore();
            return;
        }
        QMimeData shown;
        shown.setText(BreaksToMarks(*accepted));
        QDropEvent copy(pEvent->position(), pEvent->possibleActions(), &shown, pEvent->buttons(),
                        pEvent->modifiers(), pEvent->type());
        copy.setDropAction(pEvent->dropAction());
        QLineEdit::dropEvent(&copy);
        if (copy.isAccepted()) {
            pEvent->setDropAction(copy.dropAction());
            pEvent->accept();
        } else {
            pEvent->ignore();
        }
    }

    bool event(QEvent* pEvent) override
    {
        // Tab neither moves the focus on nor goes into a title.
        if (pEvent->type() == QEvent::KeyPress) {
            const auto* pKey = static_cast<QKeyEvent*>(pEvent);
            if ((pKey->key() == Qt::Key_Tab || pKey->key() == Qt::Key_Backtab)
                && !(pKey->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                pEvent->accept();
                return true;
            }
        }
        return CEditControl<QLineEdit>::event(pEvent);
    }
};

CTitleValidator::CTitleValidator(CTitleControl* pControl, const QString& strInitial)
    : QValidator(pControl), m_pControl(pControl), m_nInitialReplacements(strInitial.count(QChar::ReplacementCharacter))
{
}

QValidator::State CTitleValidator::validate(QString& input, int&) const
{
    if (input.contains(QLatin1Char('\n')) || input.contains(QLatin1Char('\r')))
        return Invalid;
    if (input.count(QChar::ReplacementCharacter) > m_nInitialReplacements)
        return Invalid;
    QString encodable = input;
    encodable.remove(QChar::ReplacementCharacter);
    encodable.remove(QChar(kCrMark));
    encodable.remove(QChar(kLfMark));
    if (!Cp932::CanEncode(encodable))
        return Invalid;
    const int nWidth = m_pControl->NeededWidth(input);
    if (nWidth > m_pControl->AvailableWidth() && nWidth > m_nAcceptedWidth)
        return Invalid;
    return Acceptable;
}

void CTitleValidator::TextChanged(const QString& text)
{
    m_nAcceptedWidth = m_pControl->NeededWidth(text);
}

// ---- content -----------------------------------------------------------------

// A rich text editor kept to plain text, because only its layout can give
// every line exactly the height of the font without its leading, as the
// outline measures a content's lines.
class CContentControl : public CEditControl<QTextEdit>
{
public:
    CContentControl(CEntityEdit* pOwner, QWidget* pParent, const QFont& font)
        : CEditControl<QTextEdit>(pOwner, pParent)
    {
        setStyleSheet(QLatin1String(kContentStyle));
        setFont(font);
        setAcceptRichText(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDocumentMargin(1);
    }

    // After the geometry is set. New blocks take the line height of the
    // block they are split from.
    void SetInitialText(const QString& stored)
    {
        document()->setUndoRedoEnabled(false);
        setPlainText(ShownContent(stored));
        FixLineHeights();
        document()->setUndoRedoEnabled(true);
        moveCursor(QTextCursor::Start);
        m_breaks = BreakKinds(stored);
        m_strTracked.clear();
        for (int i = 0; i < document()->characterCount(); ++i)
            m_strTracked += document()->characterAt(i);
        connect(document(), &QTextDocument::contentsChange, this, &CContentControl::TrackBreaks);
    }

    // The text with each line break as the bytes it had or gets.
    QString StoredText() const
    {
        QString text;
        size_t nBreak = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            if (block != document()->begin()) {
                const BreakKind kind = nBreak < m_breaks.size() ? m_breaks[nBreak] : BreakKind::CrLf;
                ++nBreak;
                text += kind == BreakKind::Lf ? QStringLiteral("\n") : kind == BreakKind::Cr ? QStringLiteral("\r")
                                                                                          : QStringLiteral("\r\n");
            }
            text += block.text();
        }
        return text;
    }

protected:
    void PassKey(QKeyEvent* pEvent) override
    {
        if (IsEnterKey(pEvent)) {
            // Every Enter is a plain line break, whatever the modifiers; the
            // rich text editor's own Enter would only reset the format of
            // an empty line.
            Guarded([&] {
                QTextCursor cursor = textCursor();
                cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
                setTextCursor(cursor);
            });
            return;
        }
        // A paste checks and sizes itself (insertFromMimeData).
        if (pEvent->matches(QKeySequence::Paste)) {
            paste();
            return;
        }
        if (m_pOwner && !pEvent->text().isEmpty() && !m_pOwner->CheckTyped(pEvent->text()))
            return;
        Guarded([&] { QTextEdit::keyPressEvent(pEvent); });
    }

    void Commit(QInputMethodEvent* pEvent) override
    {
        Guarded([&] { QTextEdit::inputMethodEvent(pEvent); });
    }

    bool canInsertFromMimeData(const QMimeData* pSource) const override { return pSource->hasText(); }

    // Pasted and dropped text both arrive here. Its line breaks, whichever
    // bytes they were, become the editor's own, and the editor grows to show
    // every line pasted.
    void insertFromMimeData(const QMimeData* pSource) override
    {
        if (!pSource->hasText())
            return;
        std::optional<QString> text(pSource->text());
        if (m_pOwner)
            text = m_pOwner->AcceptInserted(*text, m_bDropping);
        if (!text)
            return;
        QMimeData plain;
        plain.setText(ShownContent(*text));
        const qreal dBefore = NeededHeight();
        Guarded([&] { QTextEdit::insertFromMimeData(&plain); }, true);
        const qreal dMissing = NeededHeight() - std::max(ShownHeight(), dBefore);
        if (dMissing > 0) {
            QRect r = geometry();
            r.setHeight(r.height() + static_cast<int>(std::ceil(dMissing)));
            setGeometry(r);
            raise();
            verticalScrollBar()->setValue(0);
        }
    }

    void dropEvent(QDropEvent* pEvent) override
    {
        m_bDropping = true;
        QTextEdit::dropEvent(pEvent);
        m_bDropping = false;
    }

private:
    // Runs one change and takes it back when it needs more lines than the
    // editor shows (or than it already needed, for a content that was
    // longer than its editor from the start).
    template <class Change>
    void Guarded(Change change, bool bMayGrow = false)
    {
        const qreal dBefore = NeededHeight();
        const int nCommandsBefore = document()->availableUndoSteps();
        const QTextCursor cursorBefore = textCursor();
        {
            QTextCursor group(document());
            group.beginEditBlock();
            change();
            FixLineHeights();
            group.endEditBlock();
        }
        if (!bMayGrow && document()->availableUndoSteps() > nCommandsBefore
            && NeededHeight() > std::max(ShownHeight(), dBefore)) {
            document()->undo();
            document()->clearUndoRedoStacks(QTextDocument::RedoStack);
            QTextCursor cursor(document());
            cursor.setPosition(cursorBefore.anchor());
            cursor.setPosition(cursorBefore.position(), QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
        if (NeededHeight() <= ShownHeight())
            verticalScrollBar()->setValue(0);
    }

    void FixLineHeights()
    {
        const int nHeight = QFontMetrics(font()).height();
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat current = block.blockFormat();
            if (current.lineHeightType() == QTextBlockFormat::FixedHeight && current.lineHeight() == nHeight)
                continue;
            QTextBlockFormat format;
            format.setLineHeight(nHeight, QTextBlockFormat::FixedHeight);
            QTextCursor(block).mergeBlockFormat(format);
        }
    }

    qreal NeededHeight() const { return document()->size().height(); }
    qreal ShownHeight() const { return viewport()->height(); }

    // Follows every change of the text, so that the breaks it did not touch
    // keep their kinds. Qt may report a wider range than what changed (a
    // whole edit block, a change of format), so only the part that really
    // differs counts.
    void TrackBreaks(int nPos, int nRemoved, int nAdded)
    {
        nPos = static_cast<int>(std::min<qsizetype>(nPos, m_strTracked.size()));
        const qsizetype nOldEnd = std::min<qsizetype>(m_strTracked.size(), qsizetype{nPos} + nRemoved);
        const int nNewEnd = std::min(document()->characterCount(), nPos + nAdded);
        QString added;
        for (int i = nPos; i < nNewEnd; ++i)
            added += document()->characterAt(i);
        const QStringView removed = QStringView(m_strTracked).mid(nPos, nOldEnd - nPos);
        qsizetype nSame = 0;
        while (nSame < removed.size() && nSame < added.size() && removed[nSame] == added[nSame])
            ++nSame;
        qsizetype nSameEnd = 0;
        while (nSameEnd < removed.size() - nSame && nSameEnd < added.size() - nSame
               && removed[removed.size() - 1 - nSameEnd] == added[added.size() - 1 - nSameEnd])
            ++nSameEnd;
        const auto breaksIn = [](QStringView text) {
            return static_cast<size_t>(text.count(QChar(QChar::ParagraphSeparator)));
        };
        const size_t nFirst = breaksIn(QStringView(m_strTracked).left(nPos + nSame));
        const size_t nGone = breaksIn(removed.mid(nSame, removed.size() - nSame - nSameEnd));
        const size_t nNew = breaksIn(QStringView(added).mid(nSame, added.size() - nSame - nSameEnd));
        if (nFirst <= m_breaks.size()) {
            const auto at = m_breaks.begin() + static_cast<std::ptrdiff_t>(nFirst);
            m_breaks.erase(at, at + static_cast<std::ptrdiff_t>(std::min(nGone, m_breaks.size() - nFirst)));
            m_breaks.insert(m_breaks.begin() + static_cast<std::ptrdiff_t>(nFirst), nNew, BreakKind::CrLf);
        }
        m_strTracked.replace(nPos, nOldEnd - nPos, added);
    }

    bool m_bDropping = false;
    std::vector<BreakKind> m_breaks;
    // The text as of the last change, each break a paragraph separator.
    QString m_strTracked;
};

template <class TitleAction, class ContentAction>
void ApplyToControl(QWidget* pControl, TitleAction title, ContentAction content)
{
    if (auto* pTitle = qobject_cast<QLineEdit*>(pControl))
        title(*pTitle);
    else if (auto* pContent = qobject_cast<QTextEdit*>(pControl))
        content(*pContent);
}

} // namespace

CEntityEdit::CEntityEdit(CVantorelView* pView, const CRect& rect, CEntity* pItem, int nKind)
    : m_pView(pView), m_nKind(nKind)
{
    // The outline's face at 11 points: the editor opens only at zoom step 0.
    m_font = QFont(CQtDrawContext::OutlineFamily());
    m_font.setPixelSize(CQtDrawContext::PixelSizeOfPointTenths(110));
    m_font.setKerning(false);
    m_font.setStyleHint(QFont::TypeWriter);

    QWidget* pParent = pView->viewport();
    const QRect geometry(rect.left, rect.top, std::max(rect.Width(), 1), std::max(rect.Height(), 1));
    if (nKind == 2) {
        m_strOriginal = pItem->GetTitle();
        m_strShown = BreaksToMarks(Cp932::ToUnicode(m_strOriginal));
        auto* pControl = new CTitleControl(this, pParent, m_font);
        pControl->setGeometry(geometry);
        pControl->SetInitialText(m_strShown);
        m_pControl = pControl;
    } else {
        m_strOriginal = pItem->GetContent();
        const QString stored = Cp932::ToUnicode(m_strOriginal);
        m_strShown = ShownContent(stored);
        auto* pControl = new CContentControl(this, pParent, m_font);
        pControl->setGeometry(geometry);
        pControl->SetInitialText(stored);
        m_pControl = pControl;
    }
    m_pControl->show();
    m_pControl->raise();
    m_pControl->setFocus(Qt::OtherFocusReason);
}

CEntityEdit::~CEntityEdit()
{
    QObject::disconnect(m_focusWatch);
    if (!m_pControl)
        return;
    if (auto* pTitle = dynamic_cast<CTitleControl*>(m_pControl.data()))
        pTitle->Detach();
    else if (auto* pContent = dynamic_cast<CContentControl*>(m_pControl.data()))
        pContent->Detach();
    m_pControl->hide();
    // The control may be the one whose key or focus handler ended the edit.
    m_pControl->deleteLater();
}

CString CEntityEdit::GetText() const
{
    if (!m_pControl)
        return m_strOriginal;
    QString text;
    ApplyToControl(
        m_pControl,
        [&](QLineEdit& e) {
            if (e.text() != m_strShown)
                text = MarksToBreaks(e.text());
        },
        [&](QTextEdit& e) {
            if (e.toPlainText() != m_strShown)
                text = static_cast<CContentControl&>(e).StoredText();
        });
    if (text.isNull())
        return m_strOriginal;
    CString bytes;
    if (Cp932::FromUnicode(text, bytes))
        return bytes;
    // Only replacement characters of bytes that were never valid text can
    // remain here; the editor lets nothing else in.
    return Cp932::FromUnicodeLossy(text);
}

bool CEntityEdit::HasFocus() const
{
    return m_pControl && m_pControl->hasFocus();
}

void CEntityEdit::MoveBy(int dx, int dy)
{
    if (m_pControl)
        m_pControl->move(m_pControl->pos() + QPoint(dx, dy));
}

void CEntityEdit::Undo()
{
    ApplyToControl(m_pControl, [](QLineEdit& e) { e.undo(); }, [](QTextEdit& e) { e.undo(); });
}

void CEntityEdit::Cut()
{
    ApplyToControl(m_pControl, [](QLineEdit& e) { e.cut(); }, [](QTextEdit& e) { e.cut(); });
}

void CEntityEdit::Copy()
{
    ApplyToControl(m_pControl, [](QLineEdit& e) { e.copy(); }, [](QTextEdit& e) { e.copy(); });
}

void CEntityEdit::Paste()
{
    ApplyToControl(
        m_pControl, [&](QLineEdit&) { InsertIntoTitle(QGuiApplication::clipboard()->text(), false); },
        [](QTextEdit& e) { e.paste(); });
}

void CEntityEdit::InsertIntoTitle(const QString& text, bool bDrop)
{
    auto* pTitle = qobject_cast<QLineEdit*>(m_pControl.data());
    if (!pTitle || text.isEmpty())
        return;
    // Marks copied out of a title stand for its line breaks again.
    const std::optional<QString> accepted = AcceptInserted(MarksToBreaks(text), bDrop);
    if (accepted)
        pTitle->insert(BreaksToMarks(*accepted));
}

bool CEntityEdit::CheckTyped(const QString& text)
{
    const QList<char32_t> refused = Cp932::UnstorableCharacters(text);
    if (refused.isEmpty())
        return true;
    QApplication::beep();
    // Travels up to the main window's status bar.
    QStatusTipEvent tip(QStringLiteral("%1 は保存できない文字のため入力できません。").arg(NameCharacters(refused)));
    QCoreApplication::sendEvent(m_pView, &tip);
    return false;
}

std::optional<QString> CEntityEdit::AcceptInserted(const QString& text, bool bDrop)
{
    const QList<char32_t> refused = Cp932::UnstorableCharacters(text);
    if (refused.isEmpty())
        return text;
    const QString question =
        QStringLiteral("%1文字列には、保存できない文字が含まれています:\n%2\n\n"
                       "これらの文字を「?」(全角など同じ文字の保存できる形があるときはその形) に置き換えて%3か?")
            .arg(bDrop ? QStringLiteral("ドロップされた") : QStringLiteral("貼り付ける"), NameCharacters(refused),
                 bDrop ? QStringLiteral("挿入します") : QStringLiteral("貼り付けます"));
    QPointer<QWidget> pControl = m_pControl;
    m_bAsking = true;
    const auto answer = QMessageBox::question(pControl, QGuiApplication::applicationName(), question,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The box runs its own event loop: the edit may have ended meanwhile,
    // and this object with it.
    if (!pControl)
        return std::nullopt;
    m_bAsking = false;
    pControl->setFocus(Qt::OtherFocusReason);
    if (answer != QMessageBox::Yes)
        return std::nullopt;
    return Cp932::ReplaceUnstorable(text);
}

bool CEntityEdit::OnKeyDown(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape) {
        // Ends the edit, keeping the text: this object is gone afterwards.
        m_pView->EndEdit();
        return true;
    }
    if (IsEnterKey(pEvent)) {
        if (m_nKind == 2)
            return true; // a title stays one line and the edit goes on
        // One line taller before the line break goes in, also beyond the
        // bottom of the window.
        QRect r = m_pControl->geometry();
        r.setHeight(r.height() + kLineGrowth);
        m_pControl->setGeometry(r);
        m_pControl->raise();
    }
    return false;
}

void CEntityEdit::OnKillFocus()
{
    m_pView->EndEdit();
}

void CEntityEdit::OnFocusToMenu()
{
    if (m_focusWatch)
        return;
    m_focusWatch = QObject::connect(qApp, &QApplication::focusChanged, m_pControl, [this](QWidget*, QWidget* pNow) {
        if (!pNow || qobject_cast<QMenu*>(pNow) || qobject_cast<QMenuBar*>(pNow))
            return; // still in the menus, or away from the program for now
        QObject::disconnect(m_focusWatch);
        m_focusWatch = {};
        if (pNow != m_pControl)
            OnKillFocus();
    });
}
