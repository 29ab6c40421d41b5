/*
 * Prints the outline by handing a QPrinter to the view's PrintOutline. Setup, Print and Preview
 * share the printer kept by the service, so settings made in one dialog are there in the next.
 * PrintDirect and PrintToPdf are static and make a printer for the one call, leaving the shared
 * one alone; they report failure through their result and strError.
 */
#include "app/Printing.h"

#include "app/Settings.h"
#include "interaction/VantorelView.h"

#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

CPrintService::CPrintService() : m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

// Defined here because the header only declares QPrinter, and unique_ptr needs the full type to
// delete it.
CPrintService::~CPrintService() = default;

void CPrintService::PrintSetup(QWidget* pParent)
{
    QPageSetupDialog dialog(m_pPrinter.get(), pParent);
    dialog.exec();
}

bool CPrintService::Print(CVantorelView& view, QWidget* pParent)
{
    // One page is all there is to print, so no page range is offered.
    QPrintDialog dialog(m_pPrinter.get(), pParent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setMinMax(1, 1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return view.PrintOutline(*m_pPrinter);
}

void CPrintService::Preview(CVantorelView& view, QWidget* pParent)
{
    QPrintPreviewDialog dialog(m_pPrinter.get(), pParent);
    // The dialog emits this whenever it needs the page drawn, possibly several times. The view is
    // held by reference, which is enough because the dialog ends with this method.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&view](QPrinter* pPrinter) { view.PrintOutline(*pPrinter); });
    // The preview widget is an inner child of the dialog and may not be found, so each use tests
    // the pointer.
    auto* pPreview = dialog.findChild<QPrintPreviewWidget*>();
    if (pPreview && GetPreviewPages() == 2)
        pPreview->setViewMode(QPrintPreviewWidget::FacingPagesView);
    dialog.exec();
    // Remembers whether the user looked at one page or two.
    if (pPreview)
        SetPreviewPages(pPreview->viewMode() == QPrintPreviewWidget::FacingPagesView ? 2 : 1);
}

QPrinterInfo CPrintService::FindPrinter(const QString& strPrinter, QString& strError)
{
    if (strPrinter.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            strError = QStringLiteral("No default printer is installed.");
        return info;
    }
    // The print system's names ignore case, so the shell's may too.
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        if (name.compare(strPrinter, Qt::CaseInsensitive) == 0)
            return QPrinterInfo::printerInfo(name);
    }
    strError = QStringLiteral("There is no printer named \"%1\".").arg(strPrinter);
    return {};
}

bool CPrintService::PrintDirect(CVantorelView& view, const QString& strPrinter, QString& strError)
{
    // On failure FindPrinter has already filled strError.
    const QPrinterInfo info = FindPrinter(strPrinter, strError);
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    if (!view.PrintOutline(printer)) {
        strError = QStringLiteral("Failed to print on %1.").arg(info.printerName());
        return false;
    }
    return true;
}

bool CPrintService::PrintToPdf(CVantorelView& view, const QString& strPdfPath, QString& strError)
{
    QPrinter printer(QPrinter::HighResolution);
    // Set explicitly so that the output is PDF whatever the suffix of the path.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(strPdfPath);
    if (!view.PrintOutline(printer)) {
        strError = QStringLiteral("Failed to write %1.").arg(strPdfPath);
        return false;
    }
    // The PDF engine reports some failures only by leaving no file.
    if (!QFileInfo(strPdfPath).isFile() || QFileInfo(strPdfPath).size() == 0) {
        strError = QStringLiteral("Failed to write %1.").arg(strPdfPath);
        return false;
    }
    return true;
}
