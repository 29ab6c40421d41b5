#include "model/Cp932.h"
#include "model/VantorelDoc.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    CVantorelDoc doc;
    doc.OnNewDocument();
    QLabel label(QStringLiteral("Vantorel: ") + Cp932::ToUnicode(doc.GetFirstItem()->GetTitle()));
    label.setWindowTitle(QStringLiteral("Vantorel"));
    label.resize(320, 120);
    label.show();
    return app.exec();
}
