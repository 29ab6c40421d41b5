#pragma once

#include "model/CString.h"
#include "view/Geometry.h"

#include <QFont>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <optional>

class CEntity;
class CVantorelView;
class QKeyEvent;
class QWidget;

// The in-place editor of one title (a single line) or one content (wrapped
// lines) over the outline window. It behaves like the platform's plain edit
// control without automatic scrolling: a title takes no more text than its
// width shows, a content no more lines than its height shows (a paste makes
// it taller instead), and only text that code page 932 can hold goes in,
// checked on committed text (typed, composed through an input method, pasted
// or dropped), never on text that is still being composed. A typed character
// that cannot be stored is refused with a beep and a status message; pasted
// or dropped text holding such characters goes in only if the user agrees to
// their stand-ins. The window stores the text when the edit ends.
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

    // The text as code page 932. Text the user did not change gives back the
    // item's bytes exactly as they were; a line break the user did not touch
    // keeps its bytes (CR LF, a lone CR or a lone LF), a new one is CR LF.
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
    // The focus went to a menu, which may act on the editor and gives the
    // focus back; the edit ends only if the focus lands elsewhere.
    void OnFocusToMenu();

    // Typed or composed text that holds characters code page 932 cannot
    // store: refused, with a beep and a status message naming them. False
    // when text is refused.
    bool CheckTyped(const QString& text);
    // Text about to be pasted or dropped: as it is when it can be stored,
    // else with stand-ins if the user agrees, else nothing.
    std::optional<QString> AcceptInserted(const QString& text, bool bDrop);
    // Pastes or drops text into a title at the cursor.
    void InsertIntoTitle(const QString& text, bool bDrop);
    // While the editor asks the user, the focus leaves it without ending
    // the edit.
    bool IsAsking() const { return m_bAsking; }

    // The extra height a content editor gets before each line break.
    static constexpr int kLineGrowth = 18;

private:
    QPointer<QWidget> m_pControl;
    CString m_strOriginal;
    // The original text as the control shows it.
    QString m_strShown;
    QMetaObject::Connection m_focusWatch;
    bool m_bAsking = false;
};
