#pragma once

#include <QMdiSubWindow>

class CDocManager;
class CVantorelDoc;
class CVantorelView;

// The frame of one document window: an MDI child holding one outline view.
// Closing the last frame of a document asks to save it first.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT

public:
    CChildFrame(CDocManager* pManager, CVantorelDoc* pDoc, QWidget* pParent = nullptr);
    ~CChildFrame() override;

    CVantorelView* GetView() const { return m_pView; }
    CVantorelDoc* GetDocument() const { return m_pDoc; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    CDocManager* m_pManager;
    CVantorelDoc* m_pDoc;
    CVantorelView* m_pView;
};
