#pragma once

#include "interaction/CommandWindow.h"
#include "view/OutlineView.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

class COutlineImport;

// The commands of one outline window without the window: what the menus,
// the keys and the mouse ask of the view. Nothing here needs a widget, so
// every command runs and is tested on a view with fixed metrics; the window
// supplies what the commands need of it through ICommandWindow.
class CViewCommands : public COutlineView, protected ICommandWindow
{
public:
    explicit CViewCommands(CVantorelDoc* pDoc);
    ~CViewCommands() override;

    // ---- running a command -------------------------------------------------------
    // How the window follows a command that changed the document.
    enum class RefreshAnchor {
        // Not at all: the command repaints what it changed itself.
        None,
        // Laid out afresh, the current item scrolled into view.
        Reveal,
        // As Reveal, but the current item first keeps the place in the window
        // it had where the command noted it (NotePlace) before changing the
        // outline; without a noted place for it, as Reveal.
        KeepPlace,
    };
    // Whether the command is a step of the undo history, or no step at all:
    // Undo and Redo walk the history themselves, and a plain click or a copy
    // changes nothing that is kept.
    enum class UndoStep { Record, None };

    // A command: runs, and tells whether it changed the document. Refers to
    // a callable that lives at least as long as the call it is passed to.
    class CCommandRef
    {
    public:
        template <class F>
            requires(!std::is_same_v<std::remove_cvref_t<F>, CCommandRef>)
        CCommandRef(F&& command) // implicit, like a function reference
            : m_pCommand(const_cast<void*>(static_cast<const void*>(std::addressof(command)))),
              m_call([](void* p) -> bool { return (*static_cast<std::remove_reference_t<F>*>(p))(); })
        {
        }
        bool operator()() const { return m_call(m_pCommand); }

    private:
        void* m_pCommand;
        bool (*m_call)(void*);
    };

    // Runs one command of this window: opens the undo scope (with
    // UndoStep::Record), runs the command, and when it reports a change,
    // refreshes the view as anchor says and marks the document modified. A
    // command that changed nothing leaves no undo step and the modified flag
    // as it was. Running out of memory ends only the command: the document
    // is as it was before it, and the user is told. Run inside another
    // command on the document, it is a part of that one. Returns whether the
    // command changed the document.
    bool RunCommand(RefreshAnchor anchor, CCommandRef command, UndoStep step = UndoStep::Record);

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
    // Runs the bound command as one undo step followed by a refresh, also
    // when it found nothing to do. False for an unbound key, which then has
    // no effect at all.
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
    // Inserts branches read from text after the current item, as a paste
    // places one item, as one undo step, and selects the first of them. False
    // when there is no current item or nothing to insert, or memory ran out.
    bool PasteImported(const COutlineImport& import);

    // What the system reports it can still give the program, in bytes, or
    // SIZE_MAX when it reports nothing.
    static size_t SystemAvailableMemory();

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
    // nPixels is measured in dc's current font. False when the font gives
    // nothing to measure by, and nothing changed.
    bool SetBoxWidth(int nPixels, IDrawContext& dc);

protected:
    // Notes where pItem stands now, measured as rects, for a command that is
    // about to change the outline and wants pItem to keep that place.
    void NotePlace(const CEntity* pItem, const CDrawRect& rects);

    // How much memory one more item costs, with its share of the undo
    // history and of the window's layout, and what a paste holds while it
    // runs (README: "Memory").
    static constexpr size_t kBytesPerItem = 1536;

private:
    bool RunInScope(RefreshAnchor anchor, CCommandRef command, UndoStep step);
    void RecoverFromOutOfMemory();
    bool CutSelection();
    bool PasteClipboard();
    bool DoubleClick(CPoint point);
    void PressOn(const CPressHit& hit);
    bool DropInListAt(CPoint ptClient);
    bool DropInChartAt(CPoint ptClient);

    void OpenEditorOn(CEntity* pItem, int nKind);
    void StoreEditorText();
    // True when pItem is pBranch or lies below it, folded or not.
    static bool IsInBranch(const CEntity* pItem, const CEntity* pBranch);

    // The item the open editor edits, by id: an Undo in another window of the
    // document replaces every item object while the editor stays open.
    NodeId m_nEditItem = kNoNode;
    int m_nEditKind = 0; // 0 none, 2 title, 3 content
    // The place the running command noted for the refresh that ends it.
    std::optional<CItemPlace> m_notedPlace;

    void InitKeyMaps();
    void SelectOnly(CEntity* pTarget);
    void SetBranchExpanded(char bExpanded);
};
