// Renders a scalable drawing into a PNG of a given size, so that the
// installed icon sizes are made from the same drawings the program shows.
// A drawing smaller than the picture is drawn at the largest whole multiple
// of its size that fits, centred on whole pixels: lines drawn on its pixel
// grid stay sharp. A larger one is scaled down to fit.
//
// usage: vantorel-render-icon IN.svg OUT.png WIDTH [HEIGHT]
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 4 && argc != 5) {
        std::fputs("usage: vantorel-render-icon IN.svg OUT.png WIDTH [HEIGHT]\n", stderr);
        return 2;
    }
    const int nWidth = std::atoi(argv[3]);
    const int nHeight = argc == 5 ? std::atoi(argv[4]) : nWidth;
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 4096 || nHeight > 4096) {
        std::fputs("vantorel-render-icon: the size must be 1 to 4096 pixels\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "vantorel-render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QSize natural = renderer.defaultSize();
    QRect target(0, 0, nWidth, nHeight);
    if (!natural.isEmpty() && natural.width() <= nWidth && natural.height() <= nHeight) {
        const int nFactor = std::min(nWidth / natural.width(), nHeight / natural.height());
        const QSize drawn = natural * nFactor;
        target = QRect(QPoint((nWidth - drawn.width()) / 2, (nHeight - drawn.height()) / 2), drawn);
    }
    QPainter painter(&image);
    renderer.render(&painter, QRectF(target));
    painter.end();
    if (!image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "vantorel-render-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
