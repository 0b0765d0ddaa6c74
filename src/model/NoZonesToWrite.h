#pragma once

#include "model/Instrument.h"

// A save or export of an instrument without zones writes no file; this says
// so, so that the command is not taken for done. group: negative for the
// whole instrument, otherwise the one group a command writes. Whether there
// was nothing to write (and the message was shown).
bool TellNoZonesToWrite(const Instrument& instrument, Host& host, qint64 group = -1);
