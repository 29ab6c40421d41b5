/*
 * Builds a fixed-size modal box entirely in its constructor. Positions are given in dialog units
 * and turned into pixels by the dialog font's metrics, while the icon stays 32 pixels square.
 */
#include "app/AboutDlg.h"

#include "app/VectorIcon.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {

// The box is laid out in dialog units: a quarter of the font's average
// character width across, an eighth of its height down.
struct CDialogUnits
{
    int nBaseX;
    int nBaseY;
    QRect Map(int x, int y, int cx, int cy) const
    {
        // Integer division cuts fractions off: with bases 6 and 12, Map(40, 10, 119, 8) gives x
        // 60, y 15, width 178 and height 12.
        return {x * nBaseX / 4, y * nBaseY / 8, cx * nBaseX / 4, cy * nBaseY / 8};
    }
};

} // namespace

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("バージョン情報 Vantorel"));
    setModal(true);
    QFont font(QStringLiteral("MS UI Gothic"));
    font.setPointSize(9);
    setFont(font);
    const QFontMetrics metrics(font);
    const CDialogUnits units{std::max(1, metrics.averageCharWidth()), std::max(1, metrics.height())};

    auto* pIcon = new QLabel(this);
    const QRect rectIcon = units.Map(11, 17, 20, 20);
    pIcon->setGeometry(rectIcon.topLeft().x(), rectIcon.top(), 32, 32);
    pIcon->setPixmap(ProgramIcon().pixmap(32, 32));

    auto* pText = new QLabel(QStringLiteral("Vantorel Version 0.11"), this);
    pText->setGeometry(units.Map(40, 10, 119, 8));

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setGeometry(units.Map(178, 7, 50, 16));
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

    const QRect rectBox = units.Map(0, 0, 235, 55);
    // The icon does not shrink with the font, so its bottom plus 4 pixels is the least height: at
    // nBaseY 6 the box would be 41 high, but 12 + 36 = 48 wins.
    setFixedSize(rectBox.width(), std::max(rectBox.height(), rectIcon.top() + 32 + 4));
}
