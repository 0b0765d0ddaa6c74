#include "app/Pictures.h"

#include <QHash>
#include <QImage>

static void initPictureResources()
{
    // The resources live in a static library: pull them in explicitly.
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

namespace Pictures {
namespace {

QHash<QString, QPixmap>& cache()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

} // namespace

QPixmap byName(const QString& name)
{
    const auto found = cache().constFind(name);
    if (found != cache().constEnd())
        return *found;
    initPictureResources();
    QPixmap picture(QStringLiteral(":/pictures/") + name);
    if (!picture.isNull())
        cache().insert(name, picture);
    return picture;
}

void setTransparent(const QString& name)
{
    QPixmap picture = byName(name);
    if (picture.isNull())
        return;
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00ffffffu) == 0x00ffffffu)
                line[x] = qRgba(255, 255, 255, 0);
    }
    cache().insert(name, QPixmap::fromImage(image));
}

QStringList allNames()
{
    return {QStringLiteral("Picturei"),
            QStringLiteral("selectnone"),
            QStringLiteral("imagebb"),
            QStringLiteral("btnExtendedDeactive"),
            QStringLiteral("btnGroupActive"),
            QStringLiteral("btnGroupDeactive"),
            QStringLiteral("btnInstrumentActive"),
            QStringLiteral("btnInstrumentDeactive"),
            QStringLiteral("btnZoneActive"),
            QStringLiteral("btnZoneDeactive"),
            QStringLiteral("btnplaynoloop"),
            QStringLiteral("btnstop"),
            QStringLiteral("loops"),
            QStringLiteral("loope"),
            QStringLiteral("Zonaris_v1_64x64"),
            QStringLiteral("attention")};
}

} // namespace Pictures
