#pragma once

#include "model/CString.h"
#include "view/Geometry.h"

#include <QFont>
#include <QPointer>
#include <QString>

class CEntity;
class CVantorelView;
class QKeyEvent;
class QWidget;

// The in-place editor of one title (a single line) or one content (wrapped
// lines) over the outline window. It behaves like the platform's plain edit
// control without automatic scrolling: a title takes no more text than its
// width shows, a content no more lines than its height shows, and only text
// that code page 932 can hold goes in, checked on committed text (typed,
// composed through an input method, pasted or dropped), never on text that
// is still being composed. The window stores the text when the edit ends.
class CEntityEdit
{
public:
    // rect is in the window's client coordinates; nKind 2 is a title, 3 a
    // content. The editor shows at once and takes the keyboard focus.
    CEntityEdit(CVantorelView* pView, const CRect& rect, CEntity* pItem, int nKind);
    // Destroys the control without storing anything.
    ~CEntityEdit();
    CEntityEdit(const CEntityEdit&) = delete;
    CEntityEdit& operator=(const CEntityEdit&) = delete;

    CVantorelView* m_pView;
    int m_nKind;
    QFont m_font;

    // The text as code page 932; a content's line breaks as CR LF. Text the
    // user did not change gives back the item's bytes exactly as they were.
    CString GetText() const;
    QWidget* GetControl() const { return m_pControl; }
    bool HasFocus() const;
    void MoveBy(int dx, int dy);

    // The Edit menu's commands on the editor's text and the system clipboard.
    void Undo();
    void Cut();
    void Copy();
    void Paste();

    // Called by the control. True when the key is consumed here.
    bool OnKeyDown(QKeyEvent* pEvent);
    void OnKillFocus();

    // The extra height a content editor gets before each line break.
    static constexpr int kLineGrowth = 18;

private:
    QPointer<QWidget> m_pControl;
    CString m_strOriginal;
    // The original text as the control shows it.
    QString m_strShown;
};
