#pragma once

#include <QString>

#include <memory>

class Instrument;
class SfzLineSink;
struct SfzNormalisedInfo;
struct Preferences;

// Opens an .sfz file into the instrument: zones, groups, their extra opcodes
// and the instrument-level text; what cannot be taken is reported in the
// original-SFZ viewer and blocks a plain save. A file that cannot be read or
// loads nothing (no "=") leaves the instrument and its opened-file
// bookkeeping as they were and tells the user. Returns whether it loaded.
bool OpenSFZFile(Instrument& ins, const QString& path, const Preferences& prefs);

// The same on a text already read; path names the file (title, instrument
// name, sample folder). Used by OpenSFZFile and by tests.
bool OpenSFZText(Instrument& ins, const QString& path, const QString& text, const Preferences& prefs);

// The instrument a text in memory gives as OpenSFZText takes it, from the
// lines the normaliser hands on: groups named, open key ranges widened, names
// still holding their default_path and folders (the common folder has not
// moved into the offset path) and no WAV header read. Shows and asks
// nothing; a check of written text uses it to see what the text opens as.
class SfzTextReading {
public:
    // folder: the text's folder, with its closing "/"; zones: room to make.
    SfzTextReading(const QString& folder, qsizetype zones);
    ~SfzTextReading();
    SfzLineSink& lines();
    // The comments of text, the text whose lines are handed on, are read
    // too (the sink then wants to hear what is passed over).
    void keepCommentsOf(const QString& text);
    // Once every line has been handed on; found: what the normaliser found.
    const Instrument& finish(const SfzNormalisedInfo& found);

private:
    struct State;
    std::unique_ptr<State> m;
};
