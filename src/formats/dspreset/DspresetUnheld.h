#pragma once

// What of a zone's sound the DecentSampler preset cannot hold, so that it
// plays otherwise there than SFZ players play it: named by kind in the
// export's message, with how the zone's text gives it.
// Internal to the export.

#include "model/Records.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class Instrument;

struct DspresetUnheld {
    QString kind;
    QString detail;
};

// A zone's keyswitch of its own that is not its group's (the preset switches
// whole groups), the keyswitches of other kinds, the key and velocity
// crossfades. Empty when the preset holds them all.
std::vector<DspresetUnheld> dspresetUnheldSwitchesAndFades(const mp_Zones& z, const mp_Groups& g, qint64 groupKey);

// The start values <control> gives the controllers (set_cc, set_hdcc,
// set_realcc), by controller: the last item of each, as written.
QHash<qint64, QString> dspresetControllerStarts(const Instrument& in);

// What else of a zone's sound the preset has no place for: the amplitude
// envelope's stages it has no attribute for, a sustain loop (the preset
// loops on after the key is let go), ranges of the controllers' fine values
// (lohdccN, lorealccN), and the start value of the controller its group's
// range depends on.
std::vector<DspresetUnheld> dspresetUnheldSound(const mp_Zones& z, const mp_Groups& g, int loopMode,
                                                const QHash<qint64, QString>& controllerStarts);

// Each opcode the zone plays with (its own items, then its group's of names
// it does not restate) that the export has no row for: one by opcode, with
// the items. Empty where the preset holds them all.
std::vector<DspresetUnheld> dspresetUnheldOpcodes(const mp_Zones& z, const mp_Groups& g);

// Where players square the velocity (no amp_velcurve_N of the zone's text or
// its group's gives a curve) and the preset tracks it in a straight line, so
// that soft notes play louder there: with how far below full velocity half
// velocity plays in each. track: the zone's in percent, as players hold it;
// presetTrack: its group's in the preset. None where either tracks none.
std::optional<DspresetUnheld> dspresetUnheldVelocityCurve(const mp_Zones& z, const mp_Groups& g, double track,
                                                          double presetTrack);
