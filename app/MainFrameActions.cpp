// The actions of the main window, the menus of its two states, the
// accelerators and the toolbar.
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/OutlineCommands.h"
#include "app/StringTable.h"
#include "app/VectorIcon.h"

#include <QAction>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

// Registers one command. The window owns the action, and choosing it from a menu or the toolbar
// ends in OnCommand with its id. The action is kept in m_actions under that id, so a second call
// with the same id would replace the entry while the first action lived on as a child of the
// window.
QAction* CMainFrame::AddAction(int nId, const QString& strText)
{
    auto* pAction = new QAction(strText, this);
    pAction->setData(nId);
    pAction->setObjectName(QStringLiteral("ID_%1").arg(nId));
    pAction->setStatusTip(StringTable::Prompt(nId));
    pAction->setToolTip(StringTable::ToolTip(nId));
    // The menu shows the key after the tab of the text; the key itself is
    // handled by the accelerator table, which wants exact modifiers.
    pAction->setShortcutContext(Qt::WidgetShortcut);
    // The lambda holds its own copy of the id, so one handler serves every command without asking
    // who sent the signal.
    connect(pAction, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
    m_actions[nId] = pAction;
    return pAction;
}

// Has to run before BuildMenus and CreateToolBar, which fetch the actions by id. The two menu sets
// and the toolbar share these objects, so enabling, renaming or hiding an action takes effect
// wherever it appears.
void CMainFrame::CreateActions()
{
    AddAction(ID_FILE_NEW, QStringLiteral("新規作成\tCtrl+N(&N)"))->setIcon(ToolbarIcon(QStringLiteral("new")));
    AddAction(ID_FILE_OPEN, QStringLiteral("開く...\tCtrl+O(&O)"))->setIcon(ToolbarIcon(QStringLiteral("open")));
    AddAction(ID_FILE_CLOSE, QStringLiteral("閉じる(&C)"));
    AddAction(ID_FILE_SAVE, QStringLiteral("上書き保存\tCtrl+S(&S)"))
        ->setIcon(ToolbarIcon(QStringLiteral("save")));
    AddAction(ID_FILE_SAVE_AS, QStringLiteral("名前を付けて保存(&A)..."));
    AddAction(ID_FILE_EXPORT, QStringLiteral("エクスポート(&E)..."));
    AddAction(ID_FILE_IMPORT, QStringLiteral("インポート(&I)..."));
    AddAction(ID_FILE_PRINT, QStringLiteral("印刷...\tCtrl+P(&P)"))->setIcon(ToolbarIcon(QStringLiteral("print")));
    AddAction(ID_FILE_PRINT_PREVIEW, QStringLiteral("印刷プレビュー(&V)"));
    AddAction(ID_FILE_PRINT_SETUP, QStringLiteral("プリンタの設定(&R)..."));
    AddAction(ID_APP_EXIT, QStringLiteral("アプリケーションの終了(&X)"));
    // One action per recent-file id, both ends included, hidden and without text until
    // UpdateRecentFileMenu has a path for it. The ids must run without gaps, because that method
    // and OnCommand convert between id and list position by plain addition and subtraction.
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id)
        AddAction(id, QString())->setVisible(false);
    AddAction(ID_EDIT_REDO, QStringLiteral("やり直し\tCtrl+Y(&R)"));
    AddAction(ID_EDIT_UNDO, QStringLiteral("元に戻す\tCtrl+Z(&U)"));
    AddAction(ID_EDIT_CUT, QStringLiteral("切り取り\tCtrl+X(&T)"))->setIcon(ToolbarIcon(QStringLiteral("cut")));
    AddAction(ID_EDIT_COPY, QStringLiteral("コピー\tCtrl+C(&C)"))->setIcon(ToolbarIcon(QStringLiteral("copy")));
    AddAction(ID_EDIT_PASTE, QStringLiteral("貼り付け\tCtrl+V(&P)"))
        ->setIcon(ToolbarIcon(QStringLiteral("paste")));
    AddAction(ID_EDIT_PASTE_TEXT, QStringLiteral("テキストとして貼り付け(&L)"));
    // On a click Qt flips the check mark itself, while OnCommand flips the bar according to
    // whether it is showing, not according to the mark.
    AddAction(ID_VIEW_TOOLBAR, QStringLiteral("ツール バー(&T)"))->setCheckable(true);
    AddAction(ID_VIEW_STATUS_BAR, QStringLiteral("ステータス バー(&S)"))->setCheckable(true);
    AddAction(ID_WINDOW_NEW, QStringLiteral("新しいウィンドウを開く(&N)"));
    AddAction(ID_WINDOW_CASCADE, QStringLiteral("重ねて表示(&C)"));
    AddAction(ID_WINDOW_TILE_HORZ, QStringLiteral("並べて表示(&T)"));
    AddAction(ID_WINDOW_ARRANGE, QStringLiteral("アイコンの整列(&A)"));
    AddAction(ID_HOME_PAGE, QStringLiteral("最新版URL\t(&1)"));
    AddAction(ID_APP_ABOUT, QStringLiteral("バージョン情報 Vantorel(&A)..."))
        ->setIcon(ToolbarIcon(QStringLiteral("about")));
    AddAction(ID_NEXT_PANE, QString());
    AddAction(ID_PREV_PANE, QString());
    // No menu or toolbar holds the two pane commands, so they are attached to the window itself.
    // Their keys, F6 and Shift+F6, are in the table below.
    addAction(GetAction(ID_NEXT_PANE));
    addAction(GetAction(ID_PREV_PANE));
    // Named for the layout whenever the menus are brought up to date.
    for (const COutlineCommand& command : OutlineCommands())
        AddAction(command.nId, OutlineMenuText(command, false));

    // A command may have several keys, but a key with its modifiers should stand here once. The
    // modifiers matter: Ctrl+Z undoes while Ctrl+Shift+Z redoes, and Shift+Delete cuts while plain
    // Delete is the outline's own key for deleting an item. The outline's keys are left out
    // because the view handles them; Ctrl+Shift+V, for one, must not be taken for Ctrl+V.
    m_accelerators = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_N), ID_FILE_NEW},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_O), ID_FILE_OPEN},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_S), ID_FILE_SAVE},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_P), ID_FILE_PRINT},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Z), ID_EDIT_UNDO},
        {QKeyCombination(Qt::AltModifier, Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Y), ID_EDIT_REDO},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z), ID_EDIT_REDO},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_X), ID_EDIT_CUT},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete), ID_EDIT_CUT},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_C), ID_EDIT_COPY},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Insert), ID_EDIT_COPY},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_V), ID_EDIT_PASTE},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeyCombination(Qt::NoModifier, Qt::Key_F6), ID_NEXT_PANE},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_F6), ID_PREV_PANE},
    };
}

// Builds both menu sets once; ShowMenus later only chooses between them. The actions must exist by
// now, and until this has run the placeholders and m_pWindowMenu are null, so UpdateRecentFileMenu
// and UpdateWindowList must not be called earlier.
void CMainFrame::BuildMenus()
{
    // Adds the placeholder and then all the recent-file actions. The actions are shared by both
    // File menus, but each menu gets a placeholder of its own, which is why the caller stores the
    // returned pointer.
    auto addMru = [this](QMenu* pMenu) {
        QAction* pPlaceholder = pMenu->addAction(QStringLiteral("最近使ったファイル"));
        // The placeholder borrows the first recent-file id for its data and status text only. It
        // is not entered in m_actions and has no connection to OnCommand.
        pPlaceholder->setData(static_cast<int>(ID_FILE_MRU_FIRST));
        pPlaceholder->setEnabled(false);
        pPlaceholder->setStatusTip(StringTable::Prompt(ID_FILE_MRU_FIRST));
        for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id)
            pMenu->addAction(GetAction(id));
        return pPlaceholder;
    };
    auto menu = [this](const QString& title) {
        auto* pMenu = new QMenu(title, this);
        // Enabling follows the handlers at the moment a menu opens.
        connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        return pMenu;
    };

    // No document window.
    QMenu* pFile = menu(QStringLiteral("ファイル(&F)"));
    pFile->addAction(GetAction(ID_FILE_NEW));
    pFile->addAction(GetAction(ID_FILE_OPEN));
    pFile->addAction(GetAction(ID_FILE_IMPORT));
    pFile->addSeparator();
    pFile->addAction(GetAction(ID_FILE_PRINT_SETUP));
    pFile->addSeparator();
    m_pMruPlaceholderNoDoc = addMru(pFile);
    pFile->addSeparator();
    pFile->addAction(GetAction(ID_FILE_CLOSE));
    pFile->addAction(GetAction(ID_APP_EXIT));
    QMenu* pView = menu(QStringLiteral("表示(&V)"));
    pView->addAction(GetAction(ID_VIEW_TOOLBAR));
    pView->addAction(GetAction(ID_VIEW_STATUS_BAR));
    QMenu* pHelp = menu(QStringLiteral("ヘルプ(&H)"));
    pHelp->addAction(GetAction(ID_HOME_PAGE));
    pHelp->addAction(GetAction(ID_APP_ABOUT));
    // Stored before the local pointers are reused for the second set. The order in the vector is
    // the order on the menu bar.
    m_menusNoDoc = {pFile, pView, pHelp};

    // A document window is active.
    pFile = menu(QStringLiteral("ファイル(&F)"));
    pFile->addAction(GetAction(ID_FILE_NEW));
    pFile->addAction(GetAction(ID_FILE_OPEN));
    pFile->addAction(GetAction(ID_FILE_CLOSE));
    pFile->addAction(GetAction(ID_FILE_SAVE));
    pFile->addAction(GetAction(ID_FILE_SAVE_AS));
    pFile->addAction(GetAction(ID_FILE_EXPORT));
    pFile->addAction(GetAction(ID_FILE_IMPORT));
    pFile->addSeparator();
    pFile->addAction(GetAction(ID_FILE_PRINT));
    pFile->addAction(GetAction(ID_FILE_PRINT_PREVIEW));
    pFile->addAction(GetAction(ID_FILE_PRINT_SETUP));
    pFile->addSeparator();
    m_pMruPlaceholderDoc = addMru(pFile);
    pFile->addSeparator();
    pFile->addAction(GetAction(ID_APP_EXIT));
    QMenu* pEdit = menu(QStringLiteral("編集(&E)"));
    pEdit->addAction(GetAction(ID_EDIT_UNDO));
    pEdit->addAction(GetAction(ID_EDIT_REDO));
    pEdit->addSeparator();
    pEdit->addAction(GetAction(ID_EDIT_CUT));
    pEdit->addAction(GetAction(ID_EDIT_COPY));
    pEdit->addAction(GetAction(ID_EDIT_PASTE));
    pEdit->addAction(GetAction(ID_EDIT_PASTE_TEXT));
    pView = menu(QStringLiteral("表示(&V)"));
    pView->addAction(GetAction(ID_VIEW_TOOLBAR));
    pView->addAction(GetAction(ID_VIEW_STATUS_BAR));
    QMenu* pOutline = menu(QStringLiteral("アウトライン(&O)"));
    // The submenu is made by the same helper, so opening it brings the commands up to date as
    // well.
    FillOutlineMenu(pOutline, menu(QStringLiteral("選択の移動(&S)")));
    QMenu* pWindow = menu(QStringLiteral("ウィンドウ(&W)"));
    pWindow->addAction(GetAction(ID_WINDOW_NEW));
    pWindow->addAction(GetAction(ID_WINDOW_CASCADE));
    pWindow->addAction(GetAction(ID_WINDOW_TILE_HORZ));
    pWindow->addAction(GetAction(ID_WINDOW_ARRANGE));
    m_pWindowMenu = pWindow;
    // This is the second slot on the signal. Qt calls slots in the order they were connected, so
    // UpdateCommandUI runs first and the window list is rebuilt after it, before the menu appears.
    connect(pWindow, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowList);
    pHelp = menu(QStringLiteral("ヘルプ(&H)"));
    pHelp->addAction(GetAction(ID_HOME_PAGE));
    pHelp->addAction(GetAction(ID_APP_ABOUT));
    m_menusDoc = {pFile, pEdit, pView, pOutline, pWindow, pHelp};
}

// Each id listed here needs a row in the table of OutlineCommands.cpp, since CreateActions makes
// the Outline actions from that table. A new row there gets an action but shows in no menu until
// its id is added to one of these lists.
void CMainFrame::FillOutlineMenu(QMenu* pOutline, QMenu* pSelect)
{
    // 0 separates groups.
    auto addAll = [this](QMenu* pMenu, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0)
                pMenu->addSeparator();
            else
                pMenu->addAction(GetAction(id));
        }
    };
    // The closing 0 puts a separator between the last group and the submenu added at the end.
    addAll(pOutline, {ID_OUTLINE_INSERT, ID_OUTLINE_DELETE, ID_OUTLINE_EDIT_TITLE, ID_OUTLINE_EDIT_CONTENT, 0,
                      ID_OUTLINE_MOVE_UP, ID_OUTLINE_MOVE_DOWN, ID_OUTLINE_MOVE_LEFT, ID_OUTLINE_MOVE_RIGHT, 0,
                      ID_OUTLINE_TOGGLE_EXPAND, ID_OUTLINE_EXPAND, ID_OUTLINE_EXPAND_BRANCH,
                      ID_OUTLINE_COLLAPSE_BRANCH, 0, ID_OUTLINE_LAYOUT, ID_OUTLINE_NUMBERING, ID_OUTLINE_SPACING, 0,
                      ID_OUTLINE_FIND, ID_OUTLINE_PASTE_REFERENCE, 0});
    addAll(pSelect, {ID_OUTLINE_SELECT_FIRST, ID_OUTLINE_SELECT_LAST, ID_OUTLINE_SELECT_UP, ID_OUTLINE_SELECT_DOWN,
                     ID_OUTLINE_SELECT_LEFT, ID_OUTLINE_SELECT_RIGHT});
    pOutline->addMenu(pSelect);
}

// Puts one of the two menu sets on the bar, and leaves the bar untouched when that set is already
// there.
void CMainFrame::ShowMenus(bool bDocument)
{
    // m_bMenusShown covers the first call. m_bDocumentMenus starts as false, so without it a first
    // ShowMenus(false) would look like no change and leave the bar empty.
    if (m_bMenusShown && bDocument == m_bDocumentMenus)
        return;
    m_bMenusShown = true;
    m_bDocumentMenus = bDocument;
    // Clearing only takes the menus off the bar. They are children of the window, so the set
    // removed now stays alive for the next switch.
    menuBar()->clear();
    for (QMenu* pMenu : bDocument ? m_menusDoc : m_menusNoDoc)
        menuBar()->addMenu(pMenu);
}

// Matches the shared actions to the list of paths. With three paths, positions 0 to 2 are shown
// with their text, the others are hidden, and both placeholders disappear.
void CMainFrame::UpdateRecentFileMenu()
{
    const int nCount = static_cast<int>(m_recentFiles.GetPaths().size());
    for (int i = 0; i < CRecentFileList::kMaxEntries; ++i) {
        // The action is used without a null test, so the recent-file ids must number at least
        // kMaxEntries.
        QAction* pAction = GetAction(ID_FILE_MRU_FIRST + i);
        pAction->setVisible(i < nCount);
        // Text is asked for only where a path exists. A hidden action keeps its old text until its
        // position is filled again.
        if (i < nCount)
            pAction->setText(m_recentFiles.GetMenuText(i));
    }
    // The greyed placeholder stands in for an empty list.
    m_pMruPlaceholderNoDoc->setVisible(nCount == 0);
    m_pMruPlaceholderDoc->setVisible(nCount == 0);
}

// Throws away the entries of the last opening and builds new ones, so windows opened, closed or
// renamed since then are listed correctly.
void CMainFrame::UpdateWindowList()
{
    // Below the window commands, one entry per document window, the active
    // one checked.
    for (QAction* pAction : m_windowListActions) {
        // The list holds the separator as well as the window entries, so this loop removes
        // everything added last time and leaves the four fixed commands in place.
        m_pWindowMenu->removeAction(pAction);
        delete pAction;
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = GetMdiArea()->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListActions.push_back(m_pWindowMenu->addSeparator());
    int n = 0;
    for (QMdiSubWindow* pWindow : windows) {
        QString title = pWindow->windowTitle();
        // A single & would mark a shortcut letter, so it is doubled: the title A&B becomes "&1
        // A&&B" and is drawn as "1 A&B" with the 1 underlined. The title is filled in last, so a
        // %1 within it is not taken for a place marker.
        title.replace(u'&', QStringLiteral("&&"));
        QAction* pAction = m_pWindowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(title));
        pAction->setCheckable(true);
        pAction->setChecked(pWindow == GetMdiArea()->currentSubWindow());
        // The entry keeps a plain pointer to its window. Rebuilding the list at each opening keeps
        // the pointers in step with the windows that exist.
        connect(pAction, &QAction::triggered, this, [this, pWindow] { GetMdiArea()->setActiveSubWindow(pWindow); });
        m_windowListActions.push_back(pAction);
    }
}

// Needs the actions from CreateActions. No step here reports failure, so the result is true in
// every case.
bool CMainFrame::CreateToolBar()
{
    m_pToolBar = new QToolBar(this);
    // Qt's saveState and restoreState recognise a toolbar by its object name.
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setIconSize(QSize(16, 15));
    m_pToolBar->setMovable(true);
    m_pToolBar->setFloatable(true);
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    // A 0 stands for a separator, as in FillOutlineMenu. The list type is written out so that the
    // ids and the 0 are all taken as int. The commands chosen are the ones that CreateActions
    // gives an icon.
    for (int id : std::initializer_list<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0,
                   ID_FILE_PRINT, ID_APP_ABOUT}) {
        if (id == 0)
            m_pToolBar->addSeparator();
        else
            m_pToolBar->addAction(GetAction(id));
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    return true;
}
