// What the commands of the main window do, routed to the active view, the
// active document or the program.
#include "app/AboutDlg.h"
#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/DocManager.h"
#include "app/ExportImport.h"
#include "app/HomePage.h"
#include "app/MainFrame.h"
#include "app/OutlineCommands.h"
#include "app/Printing.h"
#include "app/Settings.h"
#include "app/UserPrompts.h"
#include "interaction/VantorelView.h"

#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

// Handles a command in stages: recent files, commands that work without a document window, Outline
// commands, and last the commands that need a view. The view and document are read before anything
// runs, so they are the ones that were active when the command was chosen, even if it opens
// another.
void CMainFrame::OnCommand(int nId)
{
    CVantorelView* pView = GetActiveView();
    CVantorelDoc* pDoc = GetActiveDocument();
    // The distance from the first id is the position in the list: ID_FILE_MRU_FIRST + 2 opens
    // entry 2, the third one.
    if (nId >= ID_FILE_MRU_FIRST && nId <= ID_FILE_MRU_LAST) {
        m_pDocManager->OpenRecentFile(nId - ID_FILE_MRU_FIRST);
        return;
    }
    switch (nId) {
    case ID_FILE_NEW:
        m_pDocManager->OnFileNew();
        break;
    case ID_FILE_OPEN:
        m_pDocManager->OnFileOpen();
        break;
    case ID_FILE_PRINT_SETUP:
        m_pPrint->PrintSetup(this);
        break;
    case ID_FILE_IMPORT:
        GetExchange().OnFileImport();
        break;
    case ID_APP_EXIT:
        close();
        break;
    case ID_APP_ABOUT:
        OnAppAbout();
        break;
    case ID_VIEW_TOOLBAR:
        // isVisibleTo asks whether the bar would show if the window did. Plain isVisible would say
        // no while the window itself is hidden, and the toggle would then go the wrong way.
        m_pToolBar->setVisible(!m_pToolBar->isVisibleTo(this));
        break;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(!statusBar()->isVisibleTo(this));
        break;
    default:
        break;
    }
    // The code below uses pView without testing it, so this check has to stay ahead of it.
    if (!pView)
        return;
    // The table row supplies the key to replay. ID_OUTLINE_PASTE_REFERENCE, for example, arrives
    // at the view as V with Ctrl and Shift.
    if (const COutlineCommand* pCommand = FindOutlineCommand(nId)) {
        // Through the key dispatcher: one undo step and one refresh, as the key.
        pView->OnKeyDown(pCommand->nChar, pCommand->bCtrl, pCommand->bShift);
        ScheduleUpdate();
        return;
    }
    switch (nId) {
    case ID_FILE_CLOSE:
        m_pDocManager->OnFileClose(pDoc);
        break;
    case ID_FILE_SAVE:
        m_pDocManager->DoFileSave(pDoc);
        break;
    case ID_FILE_SAVE_AS:
        m_pDocManager->DoSave(pDoc, true);
        break;
    case ID_FILE_PRINT:
        m_pPrint->Print(*pView, this);
        break;
    case ID_FILE_PRINT_PREVIEW:
        m_pPrint->Preview(*pView, this);
        break;
    case ID_EDIT_UNDO:
        pView->OnEditUndo();
        break;
    case ID_EDIT_REDO:
        pView->OnEditRedo();
        break;
    case ID_EDIT_CUT:
        pView->OnEditCut();
        break;
    case ID_EDIT_COPY:
        pView->OnEditCopy();
        break;
    case ID_EDIT_PASTE:
        pView->OnEditPaste();
        break;
    case ID_EDIT_PASTE_TEXT:
        GetExchange().OnEditPasteText();
        break;
    case ID_FILE_EXPORT:
        GetExchange().OnFileExport();
        break;
    case ID_HOME_PAGE:
        OnHomePage();
        break;
    case ID_WINDOW_NEW:
        m_pDocManager->CreateNewFrame(pDoc);
        break;
    case ID_WINDOW_CASCADE:
        m_pMdiArea->cascadeSubWindows();
        break;
    case ID_WINDOW_TILE_HORZ:
        OnWindowTileHorz();
        break;
    case ID_WINDOW_ARRANGE:
        OnWindowArrange();
        break;
    case ID_NEXT_PANE:
        m_pMdiArea->activateNextSubWindow();
        break;
    case ID_PREV_PANE:
        m_pMdiArea->activatePreviousSubWindow();
        break;
    default:
        break;
    }
    ScheduleUpdate();
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dialog(this);
    dialog.exec();
}

void CMainFrame::OnHomePage()
{
    // Nothing is reported when the address cannot be opened.
    if (const QUrl url = HomePageToOpen(GetHomePageUrl()); !url.isEmpty())
        QDesktopServices::openUrl(url);
}

void CMainFrame::OnWindowArrange()
{
    // Minimised windows in a row along the bottom of the area.
    int x = 0;
    // Subwindows are placed in the coordinates of the viewport, so its height is the bottom edge
    // to align to.
    const int nBottom = m_pMdiArea->viewport()->height();
    for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList()) {
        if (!pWindow->isMinimized())
            continue;
        const QSize size = pWindow->size();
        if (x > 0 && x + size.width() > m_pMdiArea->viewport()->width())
            x = 0;
        // The position is the top left corner, so the height is taken off: in an area 600 high, a
        // window 30 high goes to y = 570.
        pWindow->move(x, nBottom - size.height());
        x += size.width();
    }
}

void CMainFrame::OnWindowTileHorz()
{
    // One above the other, each the full width of the area, in the order the
    // windows were opened; minimised windows keep their place.
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList()) {
        if (pWindow->isVisible() && !pWindow->isMinimized())
            windows.push_back(pWindow);
    }
    if (windows.empty())
        return;
    const QRect area = m_pMdiArea->viewport()->rect();
    const int nCount = static_cast<int>(windows.size());
    for (int i = 0; i < nCount; ++i) {
        QMdiSubWindow* pWindow = windows[static_cast<size_t>(i)];
        // Leaves the maximised state first, so that the geometry set below applies to a normal
        // window.
        if (pWindow->isMaximized())
            pWindow->showNormal();
        // Spread the rest of the division over the windows, none a pixel short of the bottom.
        const int nTop = area.height() * i / nCount;
        // Each bottom is computed like the next window's top, so there are no gaps or overlaps.
        // For a height of 100 and three windows the edges are 0, 33, 66 and 100, giving heights of
        // 33, 33 and 34.
        const int nBottom = area.height() * (i + 1) / nCount;
        pWindow->setGeometry(area.left(), area.top() + nTop, area.width(), nBottom - nTop);
    }
}

// Without a view the entries take their chart names and are all disabled.
void CMainFrame::UpdateOutlineMenu(CVantorelView* pView)
{
    const bool bList = pView && pView->m_layout == LayoutStyle::List;
    for (const COutlineCommand& command : OutlineCommands()) {
        QAction* pAction = GetAction(command.nId);
        pAction->setText(OutlineMenuText(command, bList));
        // Asks the view about the same key, Ctrl and Shift that OnCommand would send it, so an
        // entry is enabled by the rule for its key.
        pAction->setEnabled(pView && pView->OnUpdateKeyCommand(command.nChar, command.bCtrl, command.bShift));
    }
}
