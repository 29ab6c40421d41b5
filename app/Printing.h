#pragma once

#include <QPrinterInfo>
#include <QString>

#include <memory>

class CVantorelView;
class QPrinter;
class QWidget;

// Printing of the outline: the printer the program keeps between prints
// (chosen in Print Setup), the print dialog, the preview, and printing
// without a dialog from the command line. Every print is one page holding
// the whole outline.
class CPrintService
{
public:
    CPrintService();
    ~CPrintService();

    QPrinter& GetPrinter() { return *m_pPrinter; }

    void PrintSetup(QWidget* pParent);
    // Asks with the print dialog, then prints. False if nothing was printed.
    bool Print(CVantorelView& view, QWidget* pParent);
    void Preview(CVantorelView& view, QWidget* pParent);

    // The named printer (empty: the default one), without a dialog; false
    // with strError set when there is none or it fails.
    static bool PrintDirect(CVantorelView& view, const QString& strPrinter, QString& strError);
    // The printer of that name, the default one for an empty name; null with
    // strError set when there is none.
    static QPrinterInfo FindPrinter(const QString& strPrinter, QString& strError);
    static bool PrintToPdf(CVantorelView& view, const QString& strPdfPath, QString& strError);

private:
    std::unique_ptr<QPrinter> m_pPrinter;
};
