#include "interaction/EntityEdit.h"

#include "interaction/VantorelView.h"
#include "model/Cp932.h"
#include "model/Entity.h"
#include "platform/QtDrawContext.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>

#include <algorithm>

namespace {

// A one-pixel border and no padding, like the platform's edit control with
// a border: the title editor is only one text line tall.
const char* const kTitleStyle = "QLineEdit { border: 1px solid palette(window-text); padding: 0px; margin: 0px; }";
const char* const kContentStyle = "QTextEdit { border: 1px solid palette(window-text); padding: 0px; margin: 0px; }";

bool IsEnterKey(const QKeyEvent* pEvent)
{
    return pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
}

// The control ends the edit when it loses the focus, except to a popup (a
// menu or its own context menu), which gives the focus back and is how the
// Edit menu reaches the editor.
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
        if (m_pOwner && pEvent->reason() != Qt::PopupFocusReason)
            m_pOwner->OnKillFocus();
    }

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
    void SetInitialText(const QString& text)
    {
        document()->setUndoRedoEnabled(false);
        setPlainText(text);
        FixLineHeights();
        document()->setUndoRedoEnabled(true);
        moveCursor(QTextCursor::Start);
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
        if (!pEvent->text().isEmpty() && !Cp932::CanEncode(pEvent->text()))
            return;
        Guarded([&] { QTextEdit::keyPressEvent(pEvent); });
    }

    void inputMethodEvent(QInputMethodEvent* pEvent) override
    {
        if (pEvent->commitString().isEmpty() && pEvent->replacementLength() == 0) {
            QTextEdit::inputMethodEvent(pEvent); // composing only
            return;
        }
        if (!Cp932::CanEncode(pEvent->commitString())) {
            QInputMethodEvent withoutCommit(pEvent->preeditString(), pEvent->attributes());
            QTextEdit::inputMethodEvent(&withoutCommit);
            return;
        }
        Guarded([&] { QTextEdit::inputMethodEvent(pEvent); });
    }

    bool canInsertFromMimeData(const QMimeData* pSource) const override { return pSource->hasText(); }

    void insertFromMimeData(const QMimeData* pSource) override
    {
        if (!pSource->hasText() || !Cp932::CanEncode(pSource->text()))
            return;
        QMimeData plain;
        plain.setText(pSource->text());
        Guarded([&] { QTextEdit::insertFromMimeData(&plain); });
    }

private:
    // Runs one change and takes it back when it needs more lines than the
    // editor shows (or than it already needed, for a content that was
    // longer than its editor from the start).
    template <class Change>
    void Guarded(Change change)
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
        if (document()->availableUndoSteps() > nCommandsBefore && NeededHeight() > std::max(ShownHeight(), dBefore)) {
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
};

QString ShownContent(const QString& stored)
{
    QString text = stored;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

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
        m_strShown = Cp932::ToUnicode(m_strOriginal);
        auto* pControl = new CTitleControl(this, pParent, m_font);
        pControl->setGeometry(geometry);
        pControl->SetInitialText(m_strShown);
        m_pControl = pControl;
    } else {
        m_strOriginal = pItem->GetContent();
        m_strShown = ShownContent(Cp932::ToUnicode(m_strOriginal));
        auto* pControl = new CContentControl(this, pParent, m_font);
        pControl->setGeometry(geometry);
        pControl->SetInitialText(m_strShown);
        m_pControl = pControl;
    }
    m_pControl->show();
    m_pControl->raise();
    m_pControl->setFocus(Qt::OtherFocusReason);
}

CEntityEdit::~CEntityEdit()
{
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
        m_pControl, [&](QLineEdit& e) { text = e.text(); }, [&](QTextEdit& e) { text = e.toPlainText(); });
    if (text == m_strShown)
        return m_strOriginal;
    if (m_nKind == 3)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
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
    ApplyToControl(m_pControl, [](QLineEdit& e) { e.paste(); }, [](QTextEdit& e) { e.paste(); });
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
