/*
 * Builds icons that choose one of several pictures for each request and draw it at the pixels
 * needed. The engine reads its sources once and drops the unusable ones. Painting and both pixmap
 * calls meet in DevicePixmap, which fits the size asked for, lets SourceFor choose the source, and
 * returns a cached picture or renders a new one. The functions at the end only supply source
 * lists, whose order settles which of two equal sizes is shown.
 */
#include "app/VectorIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <memory>
#include <vector>

namespace {

struct CIconSource
{
    QString strPath;
    QSize size;
    std::shared_ptr<QSvgRenderer> pRenderer; // null for a bitmap
};

class CVectorIconEngine : public QIconEngine
{
public:
    explicit CVectorIconEngine(const QStringList& sources)
    {
        // List order is kept, as SourceFor takes the first exact match. A source that cannot be
        // read is left out, so one missing picture does no harm while another remains; with none
        // left, isNull() is true.
        for (const QString& strPath : sources) {
            CIconSource source{strPath, QSize(), nullptr};
            if (strPath.endsWith(u".svg", Qt::CaseInsensitive)) {
                source.pRenderer = std::make_shared<QSvgRenderer>(strPath);
                if (!source.pRenderer->isValid())
                    continue;
                source.size = source.pRenderer->defaultSize();
            } else {
                source.size = QPixmap(strPath).size();
            }
            if (!source.size.isEmpty())
                m_sources.push_back(std::move(source));
        }
    }

    QIconEngine* clone() const override { return new CVectorIconEngine(*this); }
    QString key() const override { return QStringLiteral("vantorel-vector"); }
    bool isNull() override { return m_sources.empty(); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The picture keeps its proportions inside the size asked for.
        if (m_sources.empty())
            return QSize();
        // A 16x16 source asked for at 24x20 gives 20x20, so the result can be larger than the
        // source.
        return SourceFor(size).size.scaled(size, Qt::KeepAspectRatio);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const CIconSource& source : m_sources) {
            if (!sizes.contains(source.size))
                sizes.append(source.size);
        }
        return sizes;
    }

    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dRatio = pPainter->device() ? pPainter->device()->devicePixelRatioF() : 1.0;
        // Works in device pixels and converts back: a 24x24 rect at ratio 1.5 asks for 36x36
        // pixels, which are shown 24 wide again. Setting the ratio changes this copy alone, not
        // the pixmap in the cache.
        QPixmap pixmap = DevicePixmap((QSizeF(rect.size()) * dRatio).toSize(), mode, state);
        pixmap.setDevicePixelRatio(dRatio);
        const QSize shown = pixmap.deviceIndependentSize().toSize();
        pPainter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2,
                                                           (rect.height() - shown.height()) / 2),
                                   shown),
                             pixmap);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return DevicePixmap(size, mode, state);
    }

    // size is in device pixels, as QIcon asks for a scaled screen.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal dScale) override
    {
        QPixmap pixmap = DevicePixmap(size, mode, state);
        pixmap.setDevicePixelRatio(dScale > 0 ? dScale : 1.0);
        return pixmap;
    }

private:
    // An exact size comes first, bitmap or drawing, then the widest drawing that fits, then the
    // narrowest one. With square drawings of 16 and 32, a request for 24 takes 16, 40 takes 32 and
    // 12 takes 16. There must be at least one source; actualSize checks that, and DevicePixmap
    // calls it first.
    const CIconSource& SourceFor(const QSize& size) const
    {
        const CIconSource* pExact = nullptr;
        const CIconSource* pBelow = nullptr;
        const CIconSource* pSmallest = nullptr;
        for (const CIconSource& source : m_sources) {
            if (source.size == size && !pExact)
                pExact = &source;
            if (!source.pRenderer)
                continue;
            const bool bFits = source.size.width() <= size.width() && source.size.height() <= size.height();
            if (bFits && (!pBelow || source.size.width() > pBelow->size.width()))
                pBelow = &source;
            if (!pSmallest || source.size.width() < pSmallest->size.width())
                pSmallest = &source;
        }
        if (pExact)
            return *pExact;
        if (pBelow)
            return *pBelow;
        // Without any drawing the first bitmap is used, and Render scales it.
        return pSmallest ? *pSmallest : m_sources.front();
    }

    QPixmap DevicePixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
    {
        const QSize device = actualSize(size, mode, state);
        if (device.isEmpty())
            return QPixmap();
        // Chosen by the size asked for, as in actualSize, so that this is the source whose
        // proportions device has.
        const CIconSource& source = SourceFor(size);
        // state is left out because it does not change the picture. The key holds the fitted size,
        // so requests for 24x20 and 20x20 can share one 20x20 entry.
        const QString strKey = QStringLiteral("vantorel-vector:%1:%2x%3:%4")
                                   .arg(source.strPath)
                                   .arg(device.width())
                                   .arg(device.height())
                                   .arg(static_cast<int>(mode));
        QPixmap pixmap;
        if (QPixmapCache::find(strKey, &pixmap))
            return pixmap;
        pixmap = Render(source, device);
        // Only a QApplication has the style and palette that the other modes' looks are made from;
        // without one the normal picture serves for every mode.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        QPixmapCache::insert(strKey, pixmap);
        return pixmap;
    }

    static QPixmap Render(const CIconSource& source, const QSize& device)
    {
        if (!source.pRenderer) {
            const QPixmap bitmap(source.strPath);
            return bitmap.size() == device ? bitmap
                                           : bitmap.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and a drawing need not cover them all.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        source.pRenderer->render(&painter);
        painter.end();
        return QPixmap::fromImage(image);
    }

    // The renderers are read once and shared by the copies QIcon makes.
    std::vector<CIconSource> m_sources;
};

} // namespace

QIcon VectorIcon(const QStringList& sources)
{
    return QIcon(new CVectorIconEngine(sources));
}

QIcon ToolbarIcon(const QString& strName)
{
    return VectorIcon({QStringLiteral(":/toolbar/%1.png").arg(strName), QStringLiteral(":/toolbar/%1.svg").arg(strName)});
}

QIcon ProgramIcon()
{
    // The -16 in the name plays no part in the choice; SourceFor goes by each drawing's default
    // size.
    return VectorIcon({QStringLiteral(":/icons/vantorel-16.svg"), QStringLiteral(":/icons/vantorel.svg")});
}

QIcon DocumentIcon()
{
    return VectorIcon({QStringLiteral(":/icons/document-16.svg"), QStringLiteral(":/icons/document.svg")});
}
