#pragma once

#include "model/CString.h"
#include "view/Geometry.h"

#include <QString>

#include <cstddef>

class CEntity;

// What the commands of an outline window need of the window itself, beyond
// what the outline view needs of its host: the in-place editor, the find
// dialog, the pointer during a drag and the user's attention. The widget
// implements every one of them, and so does each window a test builds in
// memory; a window that leaves one out does not compile.
class ICommandWindow
{
public:
    // The text operations the in-place editor offers the Edit menu.
    enum class EditorCommand { Undo, Cut, Copy, Paste };

    // ---- the in-place editor ------------------------------------------------
    virtual bool IsEditorOpen() const = 0;
    virtual void SendToEditor(EditorCommand command) = 0;
    // Shows an editor over rectClient for pItem's title (kind 2) or content
    // (kind 3) and gives it the focus; false when there is none to show.
    virtual bool OpenEditor(const CRect& rectClient, CEntity* pItem, int nKind) = 0;
    // Destroys the editor and gives back its text.
    virtual CString CloseEditor() = 0;

    // ---- find ----------------------------------------------------------------
    // Asks for the text to find: true with the confirmed text, false when the
    // user cancelled.
    virtual bool AskFindText(CString& strFind) = 0;
    // Tells the user that no item holds the text.
    virtual void ReportNotFound(const CString& strFind) = 0;

    // ---- the pointer during a drag ---------------------------------------------
    // The drag timer (100 ms) and what it polls: the pointer in client
    // coordinates and the left button, wherever the pointer is.
    virtual void StartDragTimer() = 0;
    virtual void StopDragTimer() = 0;
    virtual CPoint GetCursorClientPos() const = 0;
    virtual bool IsLeftButtonDown() const = 0;
    virtual void ShowArrowCursor() = 0;

    // ---- the user --------------------------------------------------------------
    // Tells the user why a command did nothing, and waits until it is read.
    virtual void ShowCommandMessage(const QString& strText) = 0;
    // The memory the system can still give the program, in bytes; the paste
    // refuses copies that would not fit. SIZE_MAX when it cannot be told.
    virtual size_t GetAvailableMemory() const = 0;

protected:
    ~ICommandWindow() = default;
};
