#pragma once

#include "view/OutlineView.h"

#include <array>
#include <map>
#include <new>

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
    // Takes back what Undo undid. The editor has no redo of its own, so it is
    // off while an edit is open.
    void OnEditRedo();
    bool OnUpdateEditRedo() const;
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    bool OnUpdateEditPaste() const;

    // ---- keys ------------------------------------------------------------------
    using KeyCommand = void (CViewCommands::*)();
    // Index shift + 2 x ctrl; keyed by virtual-key code (interaction/VirtualKeys.h).
    std::array<std::map<unsigned, KeyCommand>, 4> m_keyMaps;
    // Runs the bound command as one undo step followed by a refresh. False
    // for an unbound key, which then has no effect at all.
    bool OnKeyDown(unsigned nChar, bool bCtrl, bool bShift);
    // True when the key would reach the view (no editor open) and its
    // command would find something to act on, for the menus that list keys.
    bool OnUpdateKeyCommand(unsigned nChar, bool bCtrl, bool bShift) const;

    // Selection, navigation and folding.
    void OnSelectFirst();
    void OnSelectLast();
    void OnSelectUp();
    void OnSelectDown();
    void OnSelectLeft();
    void OnSelectRight();
    void OnToggleExpand();
    void OnExpandItem();
    void OnExpandBranch();
    void OnCollapseBranch();
    void OnToggleLayout();
    void OnToggleNumbering();
    void OnToggleSpacing();

    // Structural editing.
    void OnInsertItem();
    void OnMoveItemUp();
    void OnMoveItemDown();
    void OnMoveItemLeft();
    void OnMoveItemRight();
    void OnDeleteItems();
    void IndentItem(CEntity* pItem);

    // In-place editor, find and paste as reference copy.
    void OnEditTitle();
    void OnEditContent();
    void OnFind();
    void OnPasteAsReference();
    // Stores the open editor's text into its item as one undo step (nested
    // in the caller's step when one is open).
    void EndEdit() override;

    // ---- mouse (client coordinates) ---------------------------------------------
    // What a press at a point meets on the layout as it stands: the item by
    // id, the point in document coordinates and the hit zone.
    struct CPressHit
    {
        NodeId nItem = kNoNode;
        CPoint ptDoc;
        int nZone = 0;
    };
    CPressHit HitTestPress(CPoint point);
    void OnLButtonDown(CPoint point);
    // A press hit-tested earlier, on the layout the user saw then.
    void OnLButtonDownHit(const CPressHit& hit);
    // The button went up where the view does not hear it.
    void EndDragWithoutDrop();
    void OnLButtonDblClk(CPoint point);
    void OnLButtonUp(CPoint point);
    void OnTimer();
    void DropInList(CPoint ptClient);
    void DropInChart(CPoint ptClient);
    // nPixels is measured in dc's current font.
    void SetBoxWidth(int nPixels, IDrawContext& dc);

protected:
    // The text operations the in-place editor offers the Edit menu.
    enum class EditorCommand { Undo, Cut, Copy, Paste };
    // The window answers these once it has an in-place editor.
    virtual bool IsEditorOpen() const { return m_nEditKind != 0; }
    virtual void SendToEditor(EditorCommand) {}
    // Asks the user for the text to find: true with the confirmed text, false
    // when cancelled. Without a window there is nobody to ask.
    virtual bool AskFindText(CString& /*strFind*/) { return false; }
    // Tells the user that no item holds the text.
    virtual void ReportNotFound(const CString& /*strFind*/) {}

    // The in-place editor's window: OpenEditor shows one over rectClient for
    // pItem's title (kind 2) or content (kind 3) and gives it the focus, or
    // returns false when there is no window to show it in; CloseEditor
    // destroys it and gives back its text.
    virtual bool OpenEditor(const CRect& /*rectClient*/, CEntity* /*pItem*/, int /*nKind*/) { return false; }
    virtual CString CloseEditor() { return {}; }

    // The drag timer (100 ms) and what it polls: the pointer in client
    // coordinates and the left button, wherever the pointer is.
    virtual void StartDragTimer() {}
    virtual void StopDragTimer() {}
    virtual CPoint GetCursorClientPos() const { return {}; }
    virtual bool IsLeftButtonDown() const { return false; }
    virtual void ShowArrowCursor() {}

    // Tells the user why a command did nothing, and waits until it is read.
    virtual void ShowCommandMessage(const QString& /*strText*/) {}
    // The memory the system can still give the program, in bytes; the paste
    // refuses copies that would not fit. SIZE_MAX when it cannot be told.
    virtual size_t GetAvailableMemory() const;

    // How much memory one more item costs, with its share of the undo
    // history and of the window's layout, and what a paste holds while it
    // runs (README: "Memory").
    static constexpr size_t kBytesPerItem = 1536;

private:
    // Runs one command so that running out of memory ends only that command:
    // its undo scope has already put the document back as it was.
    template <class Command>
    void RunGuarded(Command command)
    {
        try {
            command();
        } catch (const std::bad_alloc&) {
            RecoverFromOutOfMemory();
        }
    }
    void RecoverFromOutOfMemory();
    void CutSelection();
    void PasteClipboard();
    void DoubleClick(CPoint point);
    void PressOn(const CPressHit& hit);

    void OpenEditorOn(CEntity* pItem, int nKind);
    // True when pItem is pBranch or lies below it, folded or not.
    static bool IsInBranch(const CEntity* pItem, const CEntity* pBranch);

    // The item the open editor edits, by id: an Undo in another window of the
    // document replaces every item object while the editor stays open.
    NodeId m_nEditItem = kNoNode;
    int m_nEditKind = 0; // 0 none, 2 title, 3 content

    void InitKeyMaps();
    void SelectOnly(CEntity* pTarget);
    void SetBranchExpanded(char bExpanded);
};
