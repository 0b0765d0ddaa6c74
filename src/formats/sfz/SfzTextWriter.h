#pragma once

// The writer of an instrument's SFZ text, shared by the files that write
// its parts: the whole text and its groups (SfzWriter.cpp), each region's
// line (SfzRegionWriter.cpp).
#include "formats/sfz/SfzKeptSections.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "formats/sfz/SfzSamplePaths.h"
#include "formats/sfz/SfzSharedVoices.h"
#include "formats/sfz/SfzTextOut.h"
#include "formats/sfz/SfzTextReadBack.h"
#include "formats/sfz/SfzWriterReadBack.h"
#include "model/Instrument.h"
#include "model/SavedFields.h"
#include "settings/Preferences.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <deque>
#include <utility>
#include <vector>

namespace sfzwriter {

// The sample of a region line as it is written.
struct SampleValue {
    QStringView text;
    QStringView name; // what it is to read back as
    bool generator;   // written as it stands: no "//" run goes
};

class Writer {
public:
    // overrides: the flags the extra text clears, when they are still set in
    // the instrument (a text-only run); null when they are cleared already.
    // host: null in a text-only run, which shows nothing and reads nothing back.
    Writer(const Instrument& in, const Preferences& prefs, Host* host,
           const Instrument::FlagOverrides* overrides = nullptr)
        : m_in(in), m_prefs(prefs), m_host(host), m_readsBack(host != nullptr), m_overrides(overrides)
    {
    }

    QString build(SamplePaths paths, qint64 groupIndex);
    // In a save: each sample name, path or kept text written that will not
    // read back, with the reason.
    const QStringList& unreadableNames() const { return m_unreadable; }
    // In a save: what it leaves out, the text holding nothing of it (zones
    // without a sample, opcodes the open took nowhere).
    const QStringList& leftOut() const { return m_leftOut; }
    // In a save: whether File > Open would refuse the finished text as a
    // whole (it holds a NUL, or no region reads back).
    bool refusedByOpen() const { return m_refusedByOpen; }
    // In a save of a file read as Windows-1252: the zones whose sample names
    // change their bytes as UTF-8 and whose files are not found by the new ones.
    const QStringList& namesInOtherBytes() const { return m_otherBytes; }

private:
    void noteOtherBytes(qint64 zoneIndex, QStringView name, QStringView path);
    void header();
    void loopTuneWarning();
    // Comments kept from the file read, on lines of their own (of a
    // record's CommentsInside, those). withCarried: in front of a group, a
    // region or the end, where those of a group that wrote no opcode go
    // first (m_carried), read as what follows.
    void comments(const QString& text, bool withCarried = false);
    // A record's comments that stood behind its header on its line, behind
    // the header just written.
    void headerComments(const QString& inside);
    // Its comments that stood on its opcodes' lines, put back behind (or in
    // front of) the opcodes written from header on. headerLineEnded: a
    // group's name ends the header's line, and the comments behind the
    // header go in front of the first opcode.
    void tiedComments(qsizetype header, const QString& inside, bool headerLineEnded = false);
    // A group's comments once its opcodes are written: those on lines of
    // their own (written from ownFrom to ownTo) and those of its opcodes' lines.
    void groupComments(qsizetype header, qsizetype ownFrom, qsizetype ownTo, const QString& inside, bool named);
    // sets: what the headers in front of it give the group on the open.
    void groupLine(qint64 groupIndex, SfzSharedVoices::Sets sets);
    void regionLine(qint64 zoneIndex, const mp_Groups& g, bool groupSetsKeys);
    // The keys of a zone no note plays: whether it is one.
    bool noNoteKeys(const mp_Zones& z, bool groupSetsKeys, SfzWrittenZone& written);
    SampleValue sampleText(qint64 zoneIndex);
    // header: where the region's "<region>" stands.
    void sampleValue(const SampleValue& sample, qsizetype header);
    // oneBlank: a group's text (as sfzGroupTextLines gives it) or a zone's, its
    // items one blank apart. ownHeaders: the text may hold section headers
    // (the instrument's, a kept section's).
    void extraText(QStringView text, bool oneBlank, bool ownHeaders);
    // Writes the kept sections not written yet up to that place
    // (KeptSectionPlace); whether there was one.
    bool keptSections(qint64 group, qint64 region)
    {
        return m_keptWritten < m_kept.size() && m_kept[m_keptWritten].notAfter(group, region) &&
               writeKeptSections(group, region);
    }
    bool writeKeptSections(qint64 group, qint64 region);
    // "default_path=" with the folder every sample name is written under, in
    // the control section whose "<control>" stands at header.
    void defaultPathLine(qsizetype header);
    bool m_defaultPathWritten = false;
    // Where the "<control>" of the kept section written last stands, when
    // it is one; -1 otherwise.
    qsizetype m_lastKeptControl = -1;
    // The names of the #define lines written in front of every group, each
    // defined once, whose value is a key.
    void keyNamesInFront();
    // A sample's text with the names the #define lines written so far give
    // put back where their values would carry a header, an opcode or a
    // comment into the saved text; null when that does not make it read as
    // one value.
    QString withDefinedNames(QStringView text);
    // The region of the group in front of which the next kept section
    // stands; -1 when it stands elsewhere or there is none.
    qint64 nextKeptRegion(qint64 group) const
    {
        if (m_keptWritten >= m_kept.size() || m_kept[m_keptWritten].group != group)
            return -1;
        return m_kept[m_keptWritten].region;
    }
    // A value by its opcode's table entry (SavedRule::ByEntry): written
    // where it is a value other than the opcode's default, marked stated.
    // whole: written as a whole number whatever the field holds.
    template <class Field>
    void byEntry(const Field& f, double value, SfzStated& stated, bool whole = false)
    {
        const SfzOpcodeEntry& entry = sfzEntryOf(f.opcode);
        // Below a range whose bottom is the default, a field holds none.
        if (value == entry.byDefault || (value < entry.lo && entry.byDefault <= entry.lo))
            return;
        m_out.opcode(entry.name);
        if (whole || savedHoldsWhole(f))
            m_out.number(static_cast<qint64>(value));
        else
            m_out.decimal(value);
        stated.mark(f.id);
    }
    // A word of the opcode's list.
    void word(SfzOpField field, int index)
    {
        const SfzOpcodeEntry& entry = sfzEntryOf(field);
        m_out.opcode(entry.name);
        m_out.plain(entry.words[index]);
    }
    void value(SfzOpField field, qint64 v)
    {
        m_out.opcode(sfzEntryOf(field).name);
        m_out.number(v);
    }
    // An opcode of a number in its name ("locc&" of 64: " locc64=").
    void numberedOpcode(SfzOpField field, qint64 number, qint64 value)
    {
        const QStringView name = sfzEntryOf(field).name;
        m_out.plain(u' ');
        m_out.plain(name.chopped(1));
        m_out.number(number);
        m_out.plain(u'=');
        m_out.number(value);
    }
    // The "$" name the zone's key (lokey, hikey, pitch_keycenter) was given
    // by, where it still gives that key and its #define is written in front
    // of every group, the only one of that name; empty otherwise.
    QString keyName(const mp_Zones& z, QStringView opcode, qint64 key) const
    {
        if (z.KeyNames.isEmpty() || m_keyNames.isEmpty()) [[likely]]
            return {};
        const QStringView name = sfzLastItemValue(z.KeyNames, opcode);
        const auto it = name.size() > 1 ? m_keyNames.constFind(name.mid(1).toString()) : m_keyNames.constEnd();
        return it != m_keyNames.constEnd() && it.value() == key ? name.toString() : QString();
    }
    // A key opcode of the zone: the "$" name its key was given by (that of
    // the key centre for "key"), else a note name or number.
    void keyOpcode(SfzOpField field, const mp_Zones& z, qint64 key)
    {
        const SfzOpField namedBy = field == SfzOpField::Key ? SfzOpField::PitchKeycenter : field;
        const QString name = keyName(z, sfzEntryOf(namedBy).name, key);
        m_out.opcode(sfzEntryOf(field).name);
        if (!name.isEmpty()) {
            m_out.plain(name);
            return;
        }
        // A key without a name still has to say which key it is.
        if (!m_prefs.prefs_usenotenumbersnotnames && key >= 0 && key < 128 &&
            !m_noteNames[static_cast<size_t>(key)].isEmpty())
            m_out.plain(m_noteNames[static_cast<size_t>(key)]);
        else
            m_out.number(key);
    }

    const Instrument& m_in;
    const Preferences& m_prefs;
    Host* m_host; // null in a text-only run: nothing is shown
    // A save: the finished text is read back once and what it loses named.
    const bool m_readsBack;
    const Instrument::FlagOverrides* m_overrides;
    SamplePaths m_paths;
    std::vector<KeptSectionPlace> m_kept;
    size_t m_keptWritten = 0;
    std::array<QString, 128> m_noteNames; // when keys are written as names
    QHash<QString, qint64> m_keyNames;    // the defined names a key may be written by, with their keys
    QHash<QString, QString> m_defined; // the names of the #define lines written so far, with their values
    std::vector<std::pair<QString, QString>> m_textNames; // of them: "$" and name, value; the longest value first
    bool m_textNamesStale = false;
    SfzTextOut m_out;
    // Comments of a group that writes no opcode, written in front of what follows.
    QString m_carried;
    // Where the text stands once the heading and the instrument's comments are written.
    qsizetype m_afterOpening = -1;
    // Behind a kept section that holds embedded data, which players run on
    // to the next header or directive; -1 otherwise. Whether a group's
    // regions are being written.
    qsizetype m_dataRunsOnFrom = -1;
    bool m_inGroup = false;
    // Sample values the writer made (a file behind "./"): the read-back holds
    // views of them until the text is done.
    std::deque<QString> m_fileNames;
    SfzTextReadBack m_readBack; // in a save: what the finished text is to read back as
    SfzWritten m_written;       // in a save: the groups and zones it holds
    QStringList m_unreadable;
    QStringList m_otherBytes;
    QStringList m_leftOut;
    bool m_refusedByOpen = false;
};

} // namespace sfzwriter
