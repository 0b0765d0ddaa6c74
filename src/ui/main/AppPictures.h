#pragma once

#include <QPixmap>
#include <QString>

// The pictures stored with the application, loaded by name on first use and
// shared from then on: every call hands out the same picture. A picture that
// cannot be loaded comes back null and is tried again at the next call.
QPixmap PictureOpenFromApp(const QString& name);

QPixmap Picturei();
QPixmap selectnone();
QPixmap imagebb();
QPixmap btnExtendedDeactive();
QPixmap btnGroupActive();
QPixmap btnGroupDeactive();
QPixmap btnInstrumentActive();
QPixmap btnInstrumentDeactive();
QPixmap btnZoneActive();
QPixmap btnZoneDeactive();
QPixmap btnplaynoloop();
QPixmap btnstop();
QPixmap loops();
QPixmap loope();
QPixmap Zonaris_v1_64x64();
QPixmap attention();
