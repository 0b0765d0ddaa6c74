#pragma once

#include <QtGlobal>

class Instrument;
struct Preferences;

// After an SFZ open: refreshes every zone's sample end and loop points from the
// headers of its WAV file, under prefs_alwaysupdateloopinfofromwavfiles and
// prefs_alwaysimportnewloopsfromwav. When it walks the zones it deselects them
// all and sets ins.GeraedeLaeuftUpdate, which the caller clears before it
// redisplays. Writes no file and shows nothing.
void AktualisiereAlleWerteAusWAVDateien(Instrument& ins, const Preferences& prefs);

// After a zone was given another sample file. takeHeaderValues (the setting
// to always read loop information) takes the sample end and the first loop
// from the new file's header where found, for that zone and for every other
// selected zone of any group, each from its own file. Either way an end or
// loop point past the new file's last frame is cleared (-1): it belonged to
// the old file. Only a WAV file is read; a FLAC, a missing or unreadable
// file leaves its zone as it is.
void AktualisiereWerteNachSampleWechsel(Instrument& ins, qint64 zoneIndex, bool takeHeaderValues);
