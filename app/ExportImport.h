#pragma once

#include "storage/OutlineExchange.h"

#include <QString>

#include <memory>
#include <optional>

class CMainFrame;
class CVantorelDoc;
class CVantorelView;
class QWidget;

// What File Export can write: the text formats, and pictures of the view.
enum class EExportKind
{
    Text,
    Markdown,
    Opml,
    Html,
    Svg,
    Png,
};

struct CExportChoice
{
    QString strPath;
    EExportKind kind = EExportKind::Text;
};

// The questions of export and import. Behind an interface so that tests
// answer them without a modal loop.
class IExchangePrompts
{
public:
    virtual ~IExchangePrompts() = default;
    // The file and format of an export; nullopt when the user cancels.
    virtual std::optional<CExportChoice> GetExportTarget(const QString& strProposed) = 0;
    // The file to import; empty when the user cancels.
    virtual QString GetImportFileName() = 0;
    // Text with characters that have no code page 932 form: true to import
    // it with "?" in their place, false to cancel.
    virtual bool AskReplaceUnconvertible(const COutlineImportReport& report) = 0;
    // Texts an export cannot write exactly: true to write them anyway.
    virtual bool AskWriteInexact(const COutlineExportReport& report) = 0;
    virtual void ShowError(const QString& strText) = 0;
};

// The real dialogs.
class CExchangeDialogs : public IExchangePrompts
{
public:
    explicit CExchangeDialogs(QWidget* pParent) : m_pParent(pParent) {}
    std::optional<CExportChoice> GetExportTarget(const QString& strProposed) override;
    QString GetImportFileName() override;
    bool AskReplaceUnconvertible(const COutlineImportReport& report) override;
    bool AskWriteInexact(const COutlineExportReport& report) override;
    void ShowError(const QString& strText) override;

private:
    QWidget* m_pParent;
};

// The question AskReplaceUnconvertible puts, for the dialog and its tests.
QString UnconvertibleQuestion(const COutlineImportReport& report);

// File Export, File Import, files dropped to import and Edit > paste as
// text: the outline in and out of the program in other programs' formats.
class CExchangeCommands
{
public:
    explicit CExchangeCommands(CMainFrame& frame);
    ~CExchangeCommands();

    void SetPrompts(std::unique_ptr<IExchangePrompts> pPrompts);

    // Writes the active window's document (a picture: as the window lays it
    // out) to a file the user names.
    void OnFileExport();
    void OnFileImport();
    // Reads a text, Markdown or OPML file into a new untitled document.
    // False when it cannot be read or the user cancels.
    bool ImportFile(const QString& strPath);
    // Inserts what the system clipboard holds as text after the current item.
    void OnEditPasteText();

    // Whether a dropped file is imported rather than opened.
    static bool IsImportFileName(const QString& strPath);
    bool Export(CVantorelView& view, const CExportChoice& choice);

private:
    // The report's characters are in the import as "?"; asks whether to keep it.
    bool AcceptImport(const COutlineImportReport& report);

    CMainFrame& m_frame;
    std::unique_ptr<IExchangePrompts> m_pPrompts;
};
