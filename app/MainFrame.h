#pragma once

#include "app/RecentFileList.h"

#include <QKeyCombination>
#include <QMainWindow>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

class CChildFrame;
class CDocManager;
class CExchangeCommands;
class CLockKeyWatcher;
class CPrintService;
class CVantorelDoc;
class CVantorelView;
class IUserPrompts;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

// The main window: the MDI area with the document windows, the menus of
// the two states (no document window, a document window active), the
// accelerators, the toolbar and the status bar. Commands are routed to the
// active view, the active document or the program, and enabled as their
// handlers allow.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // Builds the toolbar, the status bar and the menus. False if any fails.
    bool OnCreate();

    QAction* GetAction(int nId) const;
    CDocManager& GetDocManager() const { return *m_pDocManager; }
    CPrintService& GetPrintService() const { return *m_pPrint; }
    // Export, import, dropped files to import and paste as text (ExportImport.cpp).
    CExchangeCommands& GetExchange();
    CRecentFileList& GetRecentFiles() { return m_recentFiles; }
    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    CChildFrame* GetActiveFrame() const;
    CVantorelView* GetActiveView() const;
    CVantorelDoc* GetActiveDocument() const;
    QToolBar* GetToolBar() const { return m_pToolBar; }

    // Tests answer the prompts themselves.
    void SetPrompts(std::unique_ptr<IUserPrompts> pPrompts);
    IUserPrompts& GetPrompts() const { return *m_pPrompts; }

    // Brings the menus, their enabling, the toolbar and the titles up to
    // date, as an idle pass does.
    void UpdateCommandUI();
    // The command of an accelerator (exact modifiers), or 0.
    int CommandOfKey(QKeyCombination key) const;
    // Files dropped on the window open as with File > Open, text, Markdown
    // and OPML files as with File > Import; other addresses are ignored.
    void OpenDroppedFiles(const QList<QUrl>& urls);
    // Runs a command if it is enabled; true if it ran.
    bool RunCommand(int nId);

protected:
    bool event(QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Actions, menus and toolbar (MainFrameActions.cpp).
    void CreateActions();
    QAction* AddAction(int nId, const QString& strText);
    void BuildMenus();
    void FillOutlineMenu(QMenu* pOutline, QMenu* pSelect);
    // Names the entries for the view's layout and enables them where their
    // keys would act.
    void UpdateOutlineMenu(CVantorelView* pView);
    void ShowMenus(bool bDocument);
    void UpdateRecentFileMenu();
    void UpdateWindowList();
    bool CreateToolBar();
    bool CreateStatusBar();
    void UpdateIndicators();
    void UpdateTitle();
    void ScheduleUpdate();

    // Command handlers (MainFrameCommands.cpp).
    void OnCommand(int nId);
    void OnAppAbout();
    void OnHomePage();
    void OnWindowArrange();
    void OnWindowTileHorz();

    std::unique_ptr<IUserPrompts> m_pPrompts;
    CRecentFileList m_recentFiles;
    QMdiArea* m_pMdiArea = nullptr;
    std::unique_ptr<CDocManager> m_pDocManager;
    std::unique_ptr<CPrintService> m_pPrint;
    std::unique_ptr<CExchangeCommands> m_pExchange;
    std::map<int, QAction*> m_actions;
    std::vector<std::pair<QKeyCombination, int>> m_accelerators;
    // The two menu bars' menus; the bar shows one set at a time.
    std::vector<QMenu*> m_menusNoDoc;
    std::vector<QMenu*> m_menusDoc;
    QAction* m_pMruPlaceholderNoDoc = nullptr;
    QAction* m_pMruPlaceholderDoc = nullptr;
    QMenu* m_pWindowMenu = nullptr;
    std::vector<QAction*> m_windowListActions;
    bool m_bDocumentMenus = false;
    bool m_bMenusShown = false;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pIndicators[3] = {};
    QTimer* m_pUpdateTimer = nullptr;
    std::unique_ptr<CLockKeyWatcher> m_pLockKeyWatcher;
    // The caption UpdateTitle composed; it stays whatever Qt writes.
    QString m_strCaption;
};
