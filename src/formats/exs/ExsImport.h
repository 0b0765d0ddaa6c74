#pragma once

#include <QByteArray>
#include <QString>

class Instrument;

namespace exs {

inline constexpr const char* kNoValidExsMessage =
    "This seems to be no valid exs file format? Please recheck your file!";
inline constexpr const char* kNoZonesMessage = "This exs file contains no zones or samples.";
inline constexpr const char* kLoopTuneMessage =
    "Your original EXS-Instrument uses the parameter loop_tune. This parameter is unsupported in "
    "sfz-format! You should open every soundfile in a loop-editor and define correct sustain-loops "
    "without using different tunings in the sustain loop. Zones using this hidden parameter are "
    "marked with red color!";

// Replaces the instrument with the content of an EXS24 file. A file that is
// missing, a folder or unreadable is passed over silently; a file that is
// refused, or that yields no zone that can play, says so and leaves the
// instrument and its bookkeeping as they were. The timer is off while it runs.
// Whether it took the file.
bool OpenEXSFileEndian(Instrument& instrument, const QString& path);

// The same on bytes already read; fileName names the window and instrument.
bool importExsBytes(Instrument& instrument, const QByteArray& bytes, const QString& fileName);

// Tells the user once when any zone uses a loop tune, which SFZ cannot hold.
void TesteAufLoopTune(Instrument& instrument);

} // namespace exs
