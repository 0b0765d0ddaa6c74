#include "ui/main/AppPictures.h"

#include <QHash>

static void initPictureResources()
{
    // The pictures live in a static library; their resource needs this call.
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

QPixmap cached(const char* name)
{
    static QHash<QString, QPixmap> loaded;
    const QString key = QString::fromLatin1(name);
    const auto it = loaded.constFind(key);
    if (it != loaded.constEnd())
        return *it;
    QPixmap pic = PictureOpenFromApp(key);
    if (!pic.isNull())
        loaded.insert(key, pic);
    return pic;
}

} // namespace

QPixmap PictureOpenFromApp(const QString& name)
{
    initPictureResources();
    return QPixmap(QStringLiteral(":/pictures/") + name, "PNG");
}

QPixmap Picturei() { return cached("Picturei"); }
QPixmap selectnone() { return cached("selectnone"); }
QPixmap imagebb() { return cached("imagebb"); }
QPixmap btnExtendedDeactive() { return cached("btnExtendedDeactive"); }
QPixmap btnGroupActive() { return cached("btnGroupActive"); }
QPixmap btnGroupDeactive() { return cached("btnGroupDeactive"); }
QPixmap btnInstrumentActive() { return cached("btnInstrumentActive"); }
QPixmap btnInstrumentDeactive() { return cached("btnInstrumentDeactive"); }
QPixmap btnZoneActive() { return cached("btnZoneActive"); }
QPixmap btnZoneDeactive() { return cached("btnZoneDeactive"); }
QPixmap btnplaynoloop() { return cached("btnplaynoloop"); }
QPixmap btnstop() { return cached("btnstop"); }
QPixmap loops() { return cached("loops"); }
QPixmap loope() { return cached("loope"); }
QPixmap Zonaris_v1_64x64() { return cached("Zonaris_v1_64x64"); }
QPixmap attention() { return cached("attention"); }
