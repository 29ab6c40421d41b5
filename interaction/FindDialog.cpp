#include "interaction/FindDialog.h"

#include "model/Cp932.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

CFindDialog* CFindDialog::s_pInstance = nullptr;

namespace {

// The box is drawn in dialog units: a quarter of the dialog font's average
// letter width across, an eighth of its height down.
class CDialogUnits
{
public:
    explicit CDialogUnits(const QFont& font)
    {
        const QFontMetrics metrics(font);
        const int nLetters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        m_nBaseX = std::max(1, (nLetters / 26 + 1) / 2);
        m_nBaseY = std::max(1, metrics.height());
    }
    int X(int n) const { return n * m_nBaseX / 4; }
    int Y(int n) const { return n * m_nBaseY / 8; }
    QRect Rect(int x, int y, int cx, int cy) const { return {X(x), Y(y), X(cx), Y(cy)}; }

private:
    int m_nBaseX;
    int m_nBaseY;
};

// Takes no character that the outline's code page 932 texts cannot hold, so
// the confirmed text is exactly what was typed.
class CCp932Validator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return Cp932::CanEncode(input) ? Acceptable : Invalid;
    }
};

} // namespace

CFindDialog::CFindDialog(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("検索"));
    setModal(true);
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    setFont(font);
    const CDialogUnits units(font);

    m_pEdit = new QLineEdit(this);
    m_pEdit->setGeometry(units.Rect(15, 15, 100, 14));
    m_pEdit->setValidator(new CCp932Validator(m_pEdit));

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setGeometry(units.Rect(129, 7, 50, 14));
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* pCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    pCancel->setGeometry(units.Rect(129, 24, 50, 14));
    pCancel->setAutoDefault(false);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(units.X(186), units.Y(90));
}

int CFindDialog::DoModal(QWidget* pOwner)
{
    // Lent to the owner's window while it runs, for placement and stacking;
    // the dialog outlives every window.
    const Qt::WindowFlags flags = windowFlags();
    if (pOwner)
        setParent(pOwner->window(), flags);
    m_pEdit->setText(Cp932::ToUnicode(m_strFind));
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    const int nResult = exec();
    if (pOwner)
        setParent(nullptr, flags);
    return nResult;
}

void CFindDialog::accept()
{
    // The validator lets nothing else in; the check guards the bytes anyway.
    CString strText;
    if (!Cp932::FromUnicode(m_pEdit->text(), strText)) {
        QApplication::beep();
        return;
    }
    m_strFind = strText;
    QDialog::accept();
}

CFindDialog& CFindDialog::GetInstance()
{
    if (!s_pInstance) {
        s_pInstance = new CFindDialog;
        // Widgets must go before the application object does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &CFindDialog::DestroyInstance);
    }
    return *s_pInstance;
}

void CFindDialog::DestroyInstance()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}
