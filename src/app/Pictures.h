#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// The sixteen pictures stored with the application, each loaded by its name
// on first use and shared for the rest of the run: every call hands out the
// same picture (equal cacheKey). A picture that cannot be loaded is null and
// is tried again at the next call.
namespace Pictures {

QPixmap byName(const QString& name);
// Makes the white pixels of a loaded picture transparent, for every later
// user of it.
void setTransparent(const QString& name);
// The sixteen names, as the resource file stores them.
QStringList allNames();

inline QPixmap Picturei() { return byName(QStringLiteral("Picturei")); }
inline QPixmap selectnone() { return byName(QStringLiteral("selectnone")); }
inline QPixmap imagebb() { return byName(QStringLiteral("imagebb")); }
inline QPixmap btnExtendedDeactive() { return byName(QStringLiteral("btnExtendedDeactive")); }
inline QPixmap btnGroupActive() { return byName(QStringLiteral("btnGroupActive")); }
inline QPixmap btnGroupDeactive() { return byName(QStringLiteral("btnGroupDeactive")); }
inline QPixmap btnInstrumentActive() { return byName(QStringLiteral("btnInstrumentActive")); }
inline QPixmap btnInstrumentDeactive() { return byName(QStringLiteral("btnInstrumentDeactive")); }
inline QPixmap btnZoneActive() { return byName(QStringLiteral("btnZoneActive")); }
inline QPixmap btnZoneDeactive() { return byName(QStringLiteral("btnZoneDeactive")); }
inline QPixmap btnplaynoloop() { return byName(QStringLiteral("btnplaynoloop")); }
inline QPixmap btnstop() { return byName(QStringLiteral("btnstop")); }
inline QPixmap loops() { return byName(QStringLiteral("loops")); }
inline QPixmap loope() { return byName(QStringLiteral("loope")); }
inline QPixmap Zonaris_v1_64x64() { return byName(QStringLiteral("Zonaris_v1_64x64")); }
inline QPixmap attention() { return byName(QStringLiteral("attention")); }

} // namespace Pictures
