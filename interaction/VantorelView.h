#pragma once

#include "interaction/ViewCommands.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <memory>
#include <optional>

class CEntityEdit;
class CStorageTidy;
class QPrinter;

// The outline window: a scroll area whose viewport shows one outline view of
// a document. It supplies what the view needs of its host (scrolling, the
// client area, repainting, a measuring context) and what the commands need
// of a window (ICommandWindow), and turns Qt's events into the view's.
// VantorelView.cpp holds the host, painting, printing and the keys;
// VantorelViewMouse.cpp the left button and the drag; VantorelViewEdit.cpp
// the in-place editor; VantorelViewPrompts.cpp the find dialog, messages and
// the memory a paste may take.
class CVantorelView : public QAbstractScrollArea, public CViewCommands
{
    Q_OBJECT

public:
    explicit CVantorelView(CVantorelDoc* pDoc, QWidget* pParent = nullptr);
    ~CVantorelView() override;

    // Prints the single page that holds the whole outline on printer (a
    // printer, a PDF file or the print preview). False when the printer
    // cannot be opened.
    bool PrintOutline(QPrinter& printer);

    // The scroll range's total size as the view last set it.
    CSize GetTotalSize() const { return m_sizeTotal; }

    // ---- host of the outline view ------------------------------------------
    CPoint GetScrollPosition() const override;
    CRect GetClientRect() const override;

protected:
    void SetScrollSizes(CSize total) override;
    void ScrollToPosition(CPoint pt) override;
    void InvalidateView(bool bErase) override;
    std::unique_ptr<IDrawContext> CreateMeasuringContext() override;
    void ShowWidthCursor() override;

    // ---- the window of the commands ------------------------------------------
    bool IsEditorOpen() const override;
    void SendToEditor(EditorCommand command) override;
    bool OpenEditor(const CRect& rectClient, CEntity* pItem, int nKind) override;
    CString CloseEditor() override;
    // The program's find dialog.
    bool AskFindText(CString& strFind) override;
    // Find's word when it finds nothing, in the status bar of the window
    // that holds this one.
    void ReportNotFound(const CString& strFind) override;
    void StartDragTimer() override;
    void StopDragTimer() override;
    CPoint GetCursorClientPos() const override;
    bool IsLeftButtonDown() const override;
    void ShowArrowCursor() override;
    // A warning box over this window.
    void ShowCommandMessage(const QString& strText) override;
    size_t GetAvailableMemory() const override;

    // ---- events ------------------------------------------------------------
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    // Sees the presses of the window system before Qt moves the focus.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    // Whether a point on the screen shows this view's own surface (not the
    // editor, a scroll bar or another window over it).
    bool ShowsSurfaceAt(const QPoint& ptGlobal) const;
    // A press that came while the editor was open, hit-tested before the
    // focus moved: the focus loss ends the edit and lays the outline out
    // anew, and the click means what the user saw.
    bool FilterPressWhileEditing(QMouseEvent* pEvent);

    CSize m_sizeTotal;
    std::unique_ptr<CEntityEdit> m_pEdit;
    QBasicTimer m_timerDrag;
    // The hit of the press that FilterPressWhileEditing saw last, and that
    // press's time stamp.
    std::optional<CPressHit> m_pendingPress;
    quint64 m_nPendingPressTime = 0;
    // The document's, shared with its other windows; null without one.
    std::shared_ptr<CStorageTidy> m_pTidy;
};
