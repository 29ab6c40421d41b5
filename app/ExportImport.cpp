/*
 * Carries outlines between open documents and foreign files or the clipboard. CExchangeCommands
 * runs each command and puts its questions and errors through IExchangePrompts, which
 * CExchangeDialogs answers with modal boxes. An export first ends the pending edit, then branches:
 * pictures are drawn from the view, while text goes through a QSaveFile that replaces the target
 * only at the final commit. Imports are read into an object of their own, and only after
 * AcceptImport agrees do they reach the document manager or the view.
 */
#include "app/ExportImport.h"

#include "app/CommandIds.h"
#include "app/DocManager.h"
#include "app/MainFrame.h"
#include "app/StringTable.h"
#include "interaction/SystemClipboard.h"
#include "interaction/VantorelView.h"
#include "model/VantorelDoc.h"
#include "platform/PictureExport.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>

namespace {

struct CExportKindInfo
{
    EExportKind kind;
    const char* pszFilter; // UTF-8
    const char* pszSuffix;
};

// In the order of the save dialog's file types; the first is the default.
constexpr CExportKindInfo s_kinds[] = {
    {EExportKind::Text, "テキスト (*.txt)", "txt"},
    {EExportKind::Markdown, "Markdown (*.md)", "md"},
    {EExportKind::Opml, "OPML (*.opml)", "opml"},
    {EExportKind::Html, "HTML (*.html)", "html"},
    {EExportKind::Svg, "SVG 画像 (*.svg)", "svg"},
    {EExportKind::Png, "PNG 画像 (*.png)", "png"},
};

// GetExportTarget looks the chosen filter up by its text, so the strings in the table must stay
// distinct.
QString FilterOf(const CExportKindInfo& info)
{
    return QString::fromUtf8(info.pszFilter);
}

// Covers the text formats only. Svg and Png would fall into the default and come out as Text, so
// Export has to branch off the pictures before calling this.
EOutlineFormat OutlineFormatOf(EExportKind kind)
{
    switch (kind) {
    case EExportKind::Markdown:
        return EOutlineFormat::Markdown;
    case EExportKind::Opml:
        return EOutlineFormat::Opml;
    case EExportKind::Html:
        return EOutlineFormat::Html;
    default:
        return EOutlineFormat::Text;
    }
}

QString CodePoint(char32_t ch)
{
    // Four is a minimum width padded with zeros: 0xE9 gives "U+00E9", while 0x1F600 keeps its five
    // digits as "U+1F600".
    return QStringLiteral("U+%1").arg(static_cast<uint>(ch), 4, 16, QLatin1Char('0')).toUpper();
}

// A question with a button for going on and one for cancelling.
bool AskToGoOn(QWidget* pParent, const QString& strText, const QString& strGoOn)
{
    QMessageBox box(QMessageBox::Warning, StringTable::Load(AFX_IDS_APP_TITLE), strText, QMessageBox::NoButton,
                    pParent);
    QPushButton* pGoOn = box.addButton(strGoOn, QMessageBox::AcceptRole);
    QPushButton* pCancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Enter, Esc or closing the box never
    // goes on by accident.
    box.setDefaultButton(pCancel);
    box.setEscapeButton(pCancel);
    box.exec();
    // The result of exec() is opaque for buttons added by hand, so the answer is found by
    // comparing the clicked button.
    return box.clickedButton() == pGoOn;
}

} // namespace

// ---- dialogs -----------------------------------------------------------------

QString UnconvertibleQuestion(const COutlineImportReport& report)
{
    // Held as UTF-32, so a character beyond U+FFFF is shown whole; fromUcs4 turns it into the
    // surrogate pair QString needs.
    const char32_t ch = report.chFirst;
    return QStringLiteral("読み込むテキストには、Shift_JIS (コード ページ 932) で表せない文字が %1 個あります。"
                          "最初の文字は %2 行目の「%3」(%4) です。\n\n"
                          "これらの文字を「?」に置き換えて読み込みますか?")
        .arg(report.nUnconvertible)
        .arg(report.nFirstLine)
        .arg(QString::fromUcs4(&ch, 1), CodePoint(ch));
}

std::optional<CExportChoice> CExchangeDialogs::GetExportTarget(const QString& strProposed)
{
    QStringList filters;
    for (const CExportKindInfo& info : s_kinds)
        filters.append(FilterOf(info));
    QFileDialog dialog(m_pParent, QStringLiteral("エクスポート"), strProposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // filterSelected reports only a change of type, so the suffix of the type shown at the start
    // is set here.
    dialog.setDefaultSuffix(QString::fromLatin1(s_kinds[0].pszSuffix));
    // A name typed without an extension gets the chosen type's.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
        // The list was filled from s_kinds in order, so a position in it is also an index into the
        // table.
        const qsizetype i = filters.indexOf(filter);
        if (i >= 0)
            dialog.setDefaultSuffix(QString::fromLatin1(s_kinds[i].pszSuffix));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A filter that is not found gives -1, which is raised to 0 and so means the default, Text.
    const qsizetype i = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
    // The selected type decides the format, not the typed extension: "notes.md" saved with the
    // text type selected is written as plain text.
    return CExportChoice{dialog.selectedFiles().constFirst(), s_kinds[i].kind};
}

QString CExchangeDialogs::GetImportFileName()
{
    const QString filter = QStringLiteral("テキスト、Markdown、OPML (*.txt *.text *.md *.markdown *.opml);;"
                                          "すべてのファイル (*)");
    QFileDialog dialog(m_pParent, QStringLiteral("インポート"), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool CExchangeDialogs::AskReplaceUnconvertible(const COutlineImportReport& report)
{
    return AskToGoOn(m_pParent, UnconvertibleQuestion(report), QStringLiteral("「?」に置き換える(&R)"));
}

bool CExchangeDialogs::AskWriteInexact(const COutlineExportReport& report)
{
    return AskToGoOn(m_pParent,
                     QStringLiteral("%1 個のテキストは正確には書き出せません (最初は「%2」)。\n\n"
                                    "変換できない部分を置き換えて書き出しますか?")
                         .arg(report.nUnconvertible)
                         .arg(report.strFirstText),
                     QStringLiteral("置き換えて書き出す(&W)"));
}

void CExchangeDialogs::ShowError(const QString& strText)
{
    QMessageBox::warning(m_pParent, StringTable::Load(AFX_IDS_APP_TITLE), strText);
}

// ---- commands ----------------------------------------------------------------

CExchangeCommands::CExchangeCommands(CMainFrame& frame)
    : m_frame(frame), m_pPrompts(std::make_unique<CExchangeDialogs>(&frame))
{
}

CExchangeCommands::~CExchangeCommands() = default;

void CExchangeCommands::SetPrompts(std::unique_ptr<IExchangePrompts> pPrompts)
{
    // Takes ownership and destroys the previous prompts. The commands use the pointer without a
    // check, so it must not be null.
    m_pPrompts = std::move(pPrompts);
}

bool CExchangeCommands::IsImportFileName(const QString& strPath)
{
    // False both for HTML, which can be exported but not read back, and for extensions that name
    // no format. Dropped files of these kinds are opened as documents, although ImportFile itself
    // would try to detect an unknown one.
    const std::optional<EOutlineFormat> format = OutlineFormatFromFileName(strPath);
    return format && *format != EOutlineFormat::Html;
}

void CExchangeCommands::OnFileExport()
{
    CVantorelView* pView = m_frame.GetActiveView();
    if (!pView)
        return;
    const CVantorelDoc* pDoc = pView->GetDocument();
    // Beside the document's file, named after it.
    const QFileInfo info(pDoc->GetPathName());
    // The extension is dropped so that the dialog can add the one of the chosen type:
    // "/work/plan.abc" proposes "/work/plan", which becomes "/work/plan.txt" by default. A
    // document without a path offers just its title.
    const QString strProposed = pDoc->GetPathName().isEmpty()
                                    ? pDoc->GetTitle()
                                    : info.absoluteDir().filePath(info.completeBaseName());
    if (const std::optional<CExportChoice> choice = m_pPrompts->GetExportTarget(strProposed))
        Export(*pView, *choice);
}

bool CExchangeCommands::Export(CVantorelView& view, const CExportChoice& choice)
{
    // What the editor holds belongs to the document, as for a save.
    view.EndEdit();
    QString strError;
    // Pictures need the view's layout rather than the outline alone, and they return before the
    // text path opens its file.
    if (choice.kind == EExportKind::Svg || choice.kind == EExportKind::Png) {
        const EPictureFormat format = choice.kind == EExportKind::Svg ? EPictureFormat::Svg : EPictureFormat::Png;
        if (!WriteOutlinePicture(view, format, choice.strPath, strError)) {
            m_pPrompts->ShowError(strError);
            return false;
        }
        return true;
    }
    // QSaveFile writes to a temporary file, so until commit() an existing file at this path keeps
    // its content, even when the export fails or the user declines.
    QSaveFile file(choice.strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_pPrompts->ShowError(QStringLiteral("%1 に書き込めません: %2").arg(choice.strPath, file.errorString()));
        return false;
    }
    COutlineExportOptions options;
    options.format = OutlineFormatOf(choice.kind);
    options.strTitle = view.GetDocument()->GetTitle();
    COutlineExportReport report;
    // The report is filled while writing, which is why the question about inexact texts can only
    // follow once the output is complete.
    if (!ExportOutline(*view.GetDocument(), file, options, report, strError)) {
        file.cancelWriting();
        m_pPrompts->ShowError(QStringLiteral("%1 に書き込めません: %2").arg(choice.strPath, strError));
        return false;
    }
    if (!report.IsExact() && !m_pPrompts->AskWriteInexact(report)) {
        file.cancelWriting();
        return false;
    }
    // Earlier write errors can surface here as well, so the export counts as done only after this
    // succeeds.
    if (!file.commit()) {
        m_pPrompts->ShowError(QStringLiteral("%1 に書き込めません: %2").arg(choice.strPath, file.errorString()));
        return false;
    }
    return true;
}

void CExchangeCommands::OnFileImport()
{
    const QString strPath = m_pPrompts->GetImportFileName();
    if (!strPath.isEmpty())
        ImportFile(strPath);
}

bool CExchangeCommands::ImportFile(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_pPrompts->ShowError(QStringLiteral("%1 を開けません: %2").arg(strPath, file.errorString()));
        return false;
    }
    // Three outcomes: a readable format is used as it is, HTML is refused, and no format at all
    // passes the HTML test and is detected from up to 64 KiB of content. peek() leaves the read
    // position alone, so ImportDocument still starts at the first byte.
    std::optional<EOutlineFormat> format = OutlineFormatFromFileName(strPath);
    if (format == EOutlineFormat::Html) {
        m_pPrompts->ShowError(QStringLiteral("%1: HTML は読み込めません。").arg(strPath));
        return false;
    }
    // An extension that names no format: the text tells.
    if (!format)
        format = DetectImportFormat(file.peek(64 * 1024));
    // Filled outside the document manager: when reading fails or the user declines, the unique_ptr
    // discards it and no window has appeared.
    auto pDoc = std::make_unique<CVantorelDoc>();
    COutlineImportReport report;
    QString strError;
    if (!ImportDocument(file, *format, *pDoc, report, strError)) {
        m_pPrompts->ShowError(QStringLiteral("%1 を読み込めません: %2").arg(strPath, strError));
        return false;
    }
    if (!AcceptImport(report))
        return false;
    // Ownership passes to the manager here; a null result is reported to the caller as a failed
    // import.
    return m_frame.GetDocManager().AddUntitledDocument(std::move(pDoc)) != nullptr;
}

void CExchangeCommands::OnEditPasteText()
{
    CVantorelView* pView = m_frame.GetActiveView();
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    // Nothing to paste is no error, as with the window's own clipboard.
    if (!pView || !pView->GetCurrentItem() || !HasOutlineText(pData))
        return;
    // Ends a pending edit before the paste, so that the imported items are inserted into a
    // document that already has the typed text.
    pView->EndEdit();
    COutlineImport import;
    QString strError;
    if (!ReadOutlineFromMimeData(*pData, import, strError)) {
        m_pPrompts->ShowError(QStringLiteral("クリップボードのテキストを読み込めません: %1").arg(strError));
        return;
    }
    // Asked before the view gets the import, so declining inserts nothing.
    if (!AcceptImport(import.m_report))
        return;
    // Running out of memory is the view's to tell, as for any command.
    pView->PasteImported(import);
}

bool CExchangeCommands::AcceptImport(const COutlineImportReport& report)
{
    // An exact import is accepted without a question. Otherwise the answer covers the import as a
    // whole: declining drops all of it, not just the affected characters.
    return report.IsExact() || m_pPrompts->AskReplaceUnconvertible(report);
}

CExchangeCommands& CMainFrame::GetExchange()
{
    // Created on first use and then kept, so prompts set on the returned object stay in force for
    // later commands.
    if (!m_pExchange)
        m_pExchange = std::make_unique<CExchangeCommands>(*this);
    return *m_pExchange;
}
