#pragma once

#include "interaction/ViewCommands.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <memory>

class CEntityEdit;
class QPrinter;

// The outline window: a scroll area whose viewport shows one outline view of
// a document. It supplies what the view needs of a window (scrolling, the
// client area, repainting, a measuring context) and turns Qt's events into
// the view's. Keys, the in-place editor and the mouse's left button are
// added by overriding the event handlers below.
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
    // The program's find dialog (VantorelViewFind.cpp).
    bool AskFindText(CString& strFind) override;

    // ---- events ------------------------------------------------------------
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

    // ---- in-place editor and drag (VantorelViewEdit.cpp, VantorelViewMouse.cpp)
    bool IsEditorOpen() const override;
    void SendToEditor(EditorCommand command) override;
    bool OpenEditor(const CRect& rectClient, CEntity* pItem, int nKind) override;
    CString CloseEditor() override;
    void StartDragTimer() override;
    void StopDragTimer() override;
    CPoint GetCursorClientPos() const override;
    bool IsLeftButtonDown() const override;
    void ShowWidthCursor() override;
    void ShowArrowCursor() override;

private:
    void UpdateScrollBars();
    // Has the document store its items in tree order, when no command is
    // under way; else tries again later.
    void TidyItemStorage();

    // How long the user must pause before a scattered outline is tidied:
    // it takes a moment on a large one.
    static constexpr int kTidyDelayMs = 1500;

    CSize m_sizeTotal;
    std::unique_ptr<CEntityEdit> m_pEdit;
    QBasicTimer m_timerDrag;
    QBasicTimer m_timerTidy;
};
