#pragma once

#include "view/OutlineView.h"

// The commands of one outline window without the window: what the menus,
// the keys and the mouse ask of the view. Nothing here needs a widget, so
// every command runs and is tested on a view with fixed metrics.
class CViewCommands : public COutlineView
{
public:
    explicit CViewCommands(CVantorelDoc* pDoc);
    ~CViewCommands() override;

    // ---- Edit menu -----------------------------------------------------------
    // While the in-place editor is open, these act on the editor's text.
    void OnEditUndo();
    bool OnUpdateEditUndo() const;
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    bool OnUpdateEditPaste() const;

protected:
    // The text operations the in-place editor offers the Edit menu.
    enum class EditorCommand { Undo, Cut, Copy, Paste };
    // The window answers these once it has an in-place editor.
    virtual bool IsEditorOpen() const { return false; }
    virtual void SendToEditor(EditorCommand) {}
};
