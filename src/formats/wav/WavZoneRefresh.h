#pragma once

class Instrument;
struct Preferences;

// After an SFZ open: refreshes every zone's sample end and loop points from the
// headers of its WAV file, under prefs_alwaysupdateloopinfofromwavfiles and
// prefs_alwaysimportnewloopsfromwav. When it walks the zones it deselects them
// all and sets ins.GeraedeLaeuftUpdate, which the caller clears before it
// redisplays. Writes no file and shows nothing.
void AktualisiereAlleWerteAusWAVDateien(Instrument& ins, const Preferences& prefs);
