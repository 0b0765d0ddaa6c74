#pragma once

#include "model/CompleteSamplePaths.h"

#include <QString>

class Host;
class Instrument;

// How the sample paths of one text are written.
struct SamplePaths {
    QString defaultPath;  // behind default_path=, untrimmed
    QString commonFolder; // cut from the front of every complete sample path
    // The instrument offset path is kept as default_path: each region then
    // names its sample below that offset path.
    bool keepOffsetPath = false;
    CompleteSamplePaths complete; // when already formed
};

// A region's sample value (untrimmed) for the zone's complete path: below a
// kept offset path the zone's own name, sub-folders and all, else the path
// less the common folder.
QStringView sampleBelowDefaultPath(const SamplePaths& paths, QStringView completePath, const QString& sampleName);

// The answers of the path question: "Adjust relatively" gives adjusted (the
// relative folder as the default path); "Keep original" the offset path,
// each sample named below it.
SamplePaths keptOffsetPaths(const Instrument& in, const SamplePaths& adjusted);
// Whether both write the same text: the same default path and every sample
// named alike (the complete paths are adjusted's). Then there is nothing to ask.
bool answersWriteAlike(const Instrument& in, const SamplePaths& adjusted, const SamplePaths& kept);

// How the sample paths are written for a text meant for targetFile: the
// folder the files are written relative to, or the offset path kept, asking
// the user (once, remembered in rememberedAnswer) when samples are missing.
// In a text-only run (host null) nothing is asked and nothing remembered.
SamplePaths decideSamplePaths(const Instrument& in, const QString& targetFile, Host* host,
                              QString* rememberedAnswer);
