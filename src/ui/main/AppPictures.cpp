#include "ui/main/AppPictures.h"

#include "app/Pictures.h"

// The pictures are the application's: one cache for every window.
QPixmap PictureOpenFromApp(const QString& name) { return Pictures::byName(name); }

QPixmap Picturei() { return Pictures::Picturei(); }
QPixmap selectnone() { return Pictures::selectnone(); }
QPixmap imagebb() { return Pictures::imagebb(); }
QPixmap btnExtendedDeactive() { return Pictures::btnExtendedDeactive(); }
QPixmap btnGroupActive() { return Pictures::btnGroupActive(); }
QPixmap btnGroupDeactive() { return Pictures::btnGroupDeactive(); }
QPixmap btnInstrumentActive() { return Pictures::btnInstrumentActive(); }
QPixmap btnInstrumentDeactive() { return Pictures::btnInstrumentDeactive(); }
QPixmap btnZoneActive() { return Pictures::btnZoneActive(); }
QPixmap btnZoneDeactive() { return Pictures::btnZoneDeactive(); }
QPixmap btnplaynoloop() { return Pictures::btnplaynoloop(); }
QPixmap btnstop() { return Pictures::btnstop(); }
QPixmap loops() { return Pictures::loops(); }
QPixmap loope() { return Pictures::loope(); }
QPixmap Zonaris_v1_64x64() { return Pictures::Zonaris_v1_64x64(); }
QPixmap attention() { return Pictures::attention(); }
