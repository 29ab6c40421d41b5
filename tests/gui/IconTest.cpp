// The toolbar's and windows' icons: the hand-drawn bitmaps at scale 1, the
// drawings at every other scale, drawn at the screen's own resolution.
#include "app/VectorIcon.h"

#include <QApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

namespace {

const char* const kButtons[] = {"new", "open", "save", "cut", "copy", "paste", "print", "about"};

QImage Rendered(const QString& strDrawing, QSize size)
{
    QSvgRenderer renderer(strDrawing);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// The device pixels of a pixmap, whatever its pixel ratio.
QImage Pixels(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    return image;
}

// The picture as a toolbar shows it, on the button face's grey.
QImage OnFace(const QImage& image)
{
    QImage face(image.size(), QImage::Format_RGB32);
    face.fill(QColor(212, 208, 200));
    QPainter painter(&face);
    painter.drawImage(0, 0, image);
    painter.end();
    return face;
}

int MaxChannelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

class IconTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(vantorel); }

    void toolbarButton_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* pszName : kButtons)
            QTest::newRow(pszName) << QString::fromLatin1(pszName);
    }

    void toolbarButton()
    {
        QFETCH(QString, name);
        const QIcon icon = ToolbarIcon(name);
        const QImage bitmap(QStringLiteral(":/toolbar/%1.png").arg(name));
        QCOMPARE(bitmap.size(), QSize(16, 15));
        QCOMPARE(icon.actualSize(QSize(16, 15)), QSize(16, 15));

        // Scale 1 shows the bitmap itself, pixel for pixel.
        const QImage one = icon.pixmap(QSize(16, 15), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(one, bitmap.convertToFormat(QImage::Format_ARGB32));

        // Scaled screens get the drawing at their own resolution, not the
        // bitmap stretched.
        const QString strDrawing = QStringLiteral(":/toolbar/%1.svg").arg(name);
        for (const qreal dScale : {1.5, 2.0, 3.0}) {
            const QPixmap pixmap = icon.pixmap(QSize(16, 15), dScale);
            const QSize device = (QSizeF(16, 15) * dScale).toSize();
            QCOMPARE(pixmap.size(), device);
            QCOMPARE(pixmap.devicePixelRatio(), dScale);
            QCOMPARE(Pixels(pixmap), Rendered(strDrawing, device));
        }

        // The drawing looks like the bitmap: at the bitmap's size, nearly
        // every pixel matches it; only the slopes the bitmap steps and the
        // drawing smooths may differ.
        const QImage drawn = OnFace(Rendered(strDrawing, QSize(16, 15)));
        const QImage expected = OnFace(bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        int nDiffering = 0;
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (MaxChannelDifference(drawn.pixel(x, y), expected.pixel(x, y)) > 96)
                    ++nDiffering;
            }
        }
        QVERIFY2(nDiffering <= 16, qPrintable(QStringLiteral("%1 of 240 pixels differ").arg(nDiffering)));

        // A disabled button is greyed at every scale.
        const QImage disabled = Pixels(icon.pixmap(QSize(16, 15), 2.0, QIcon::Disabled));
        QCOMPARE(disabled.size(), QSize(32, 30));
        QVERIFY(disabled != Pixels(icon.pixmap(QSize(16, 15), 2.0)));
    }

    void windowIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("program") << QStringLiteral("vantorel");
        QTest::newRow("document") << QStringLiteral("document");
    }

    // Small sizes come from the drawing made on a 16-pixel grid, the rest
    // from the 32-pixel one; both at the screen's resolution.
    void windowIcons()
    {
        QFETCH(QString, name);
        const QIcon icon = name == u"vantorel" ? ProgramIcon() : DocumentIcon();
        const QString strSmall = QStringLiteral(":/icons/%1-16.svg").arg(name);
        const QString strLarge = QStringLiteral(":/icons/%1.svg").arg(name);
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        const struct
        {
            QSize logical;
            qreal dScale;
            QString strDrawing;
        } cases[] = {
            {{16, 16}, 1.0, strSmall}, {{16, 16}, 1.5, strSmall}, {{16, 16}, 2.0, strLarge},
            {{32, 32}, 1.0, strLarge}, {{32, 32}, 2.0, strLarge}, {{20, 20}, 1.0, strSmall},
        };
        for (const auto& c : cases) {
            const QPixmap pixmap = icon.pixmap(c.logical, c.dScale);
            const QSize device = (QSizeF(c.logical) * c.dScale).toSize();
            QCOMPARE(pixmap.size(), device);
            QCOMPARE(Pixels(pixmap), Rendered(c.strDrawing, device));
        }
    }

    void missingDrawingIsNull()
    {
        QVERIFY(VectorIcon({QStringLiteral(":/toolbar/none.svg"), QStringLiteral(":/toolbar/none.png")}).isNull());
        QVERIFY(VectorIcon({}).isNull());
    }
};

QTEST_MAIN(IconTest)
#include "IconTest.moc"
