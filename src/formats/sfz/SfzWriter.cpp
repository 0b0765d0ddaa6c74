#include "formats/sfz/SfzWriter.h"

#include "formats/sfz/SfzComments.h"
#include "formats/sfz/SfzKeptSections.h"
#include "formats/sfz/SfzKeys.h"
#include "formats/sfz/SfzNameReadBack.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "formats/sfz/SfzSamplePaths.h"
#include "formats/sfz/SfzSharedVoices.h"
#include "formats/sfz/SfzTextOut.h"
#include "formats/sfz/SfzTextReadBack.h"
#include "formats/sfz/SfzWriterReadBack.h"
#include "model/ExtendedParamsEdit.h"
#include "model/ProductInfo.h"
#include "model/SavedFields.h"
#include "notenames/RootkeyNameConv.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <deque>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// A sum of two doubles as a whole number, truncated toward zero; clamped into
// the 64-bit range first (NaN counts as 0).
qint64 truncatedSum(double a, double b)
{
    const double s = std::trunc(a + b);
    if (std::isnan(s))
        return 0;
    constexpr double kMax = 9.2e18;
    if (s >= kMax)
        return static_cast<qint64>(kMax);
    if (s <= -kMax)
        return -static_cast<qint64>(kMax);
    return static_cast<qint64>(s);
}

// Whether an extra text holds a key opcode (key, lokey, hikey,
// pitch_keycenter): in a group line it gives the group's zones their keys on
// the next open, unless each region states its own.
bool setsKeys(QStringView text)
{
    bool sets = false;
    forEachSfzWord(text, [&sets](QStringView word) {
        QString lowered;
        SfzKeyOp op;
        sets = sets || sfzKeyOpOf(sfzOpcodeNameLowered(sfzWordOpcode(word), lowered), op);
    });
    return sets;
}

// Where the first line of the text that begins with "<" starts; the size
// of the text when none does.
qsizetype firstHeaderLine(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        if (text.mid(start, end - start).trimmed().startsWith(u'<'))
            return start;
        start = end + 1;
    }
    return text.size();
}

// A region's own line of a value at its default stays in its text where its
// group gives another (the reader keeps it so); once the field holds a value
// of its own, the line states that and the item goes. An item of another
// value is the user's and stays. The text without such
// items, or a null string when it holds none.
QString withoutOverriddenItems(const QString& text, const SfzStated& stated)
{
    // The zone field an item's opcode goes into, by its table entry (both
    // names of a value of two).
    const auto fieldOf = [](QStringView name, ZoneField& field) {
        const SavedZoneField* f = sfzRegionDefaultLineField(name);
        if (f)
            field = f->id;
        return f != nullptr;
    };
    QString out;
    forEachSfzWord(text, [&](QStringView word) {
        const QStringView name = sfzWordOpcode(word);
        ZoneField field;
        if (name.isEmpty() || !fieldOf(name, field))
            return;
        if (stated.has(field) && sfzRegionItemAtDefault(name, word.mid(name.size() + 1))) {
            const QString from = out.isNull() ? text : out;
            out = RemoveOpcode(from, name.toString() + u'=');
        }
    });
    return out;
}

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
    // Comments kept from the file read, on lines of their own.
    void comments(const QString& text);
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

const QString& dashLine()
{
    return sfzOwnDashLine();
}

void Writer::header()
{
    const QString nameAndVersion = m_in.host().strAppNameAndVersion();
    m_out.plain(dashLine());
    m_out.plain(u'\n');
    if (m_prefs.prefs_unifyplugingurumode) {
        m_out.plain(kSfzOwnHeadline);
        m_out.plain(u" with Unify / ");
        m_out.text(ProductInfo::unifyVendorDomain());
        m_out.plain(u" compatibility\n");
    } else {
        m_out.plain(kSfzOwnHeadline);
        m_out.plain(u'\n');
    }
    m_out.plain(kSfzOwnVersion);
    m_out.plain(u'\n');
    m_out.plain(kSfzOwnCreatedBy);
    m_out.text(nameAndVersion);
    m_out.plain(u"  -  ");
    m_out.text(ProductInfo::makerWebAddress());
    m_out.plain(u'\n');
    m_out.plain(dashLine());
    m_out.plain(u'\n');
}

void Writer::loopTuneWarning()
{
    for (const mp_Zones& z : m_in.ZoneSamples) {
        if (z.looptune == 0)
            continue;
        m_out.plain(u'\n');
        m_out.plain(dashLine());
        m_out.plain(u"\n//\n");
        m_out.plain(kSfzOwnLoopTuneWarning);
        m_out.plain(u'\n');
        m_out.plain(u"//\n");
        m_out.plain(dashLine());
        m_out.plain(u"\n\n");
        return;
    }
}

void Writer::comments(const QString& text)
{
    if (text.isEmpty())
        return;
    if (m_out.size() > 0 && m_out.since(m_out.size() - 1) != u"\n")
        m_out.plain(u'\n');
    // The indentation inside a block comment is its own.
    m_out.verbatim(text);
    if (!text.endsWith(u'\n'))
        m_out.plain(u'\n');
}

void Writer::groupLine(qint64 groupIndex, SfzSharedVoices::Sets sets)
{
    const mp_Groups& g = m_in.mapGroups[static_cast<size_t>(groupIndex)];
    m_out.plain(u"<group>");
    const QString name = sfzWrittenGroupName(g.Name);
    if (m_readsBack && name.contains(QChar(u'\0')))
        m_unreadable << QStringLiteral("\"%1\" (%2)").arg(name, QLatin1String(kSfzHoldsNul));
    if (!name.isEmpty()) {
        // A reader drops one blank on either side of an "=", the name's too.
        m_out.plain(u" //");
        m_out.text(QString(name).replace(QLatin1String(" ="), QLatin1String("  =")).replace(QLatin1String("= "), QLatin1String("=  ")));
        m_out.plain(u'\n');
    }
    // In front of the group's opcodes, where the next open finds them again.
    comments(g.CommentsInside);
    SfzWrittenGroup written{groupIndex, {}, m_prefs.prefs_unifyplugingurumode, sets.master, sets.global};
    SfzStated& stated = written.stated;
    if (m_readsBack)
        m_written.groups.push_back(written);
    if (written.valuesInZones)
        return; // the group values go into the regions

    // In the order of the saved fields: the controller trigger before the
    // keyswitch, as a group of both opens with both again only in this
    // order (a keyswitch read first leaves a controller range to the text).
    for (const SavedGroupField& f : kSavedGroupFields) {
        if (f.rule == SavedRule::ByEntry) {
            byEntry(f, savedNumber(g, f), stated);
            continue;
        }
        switch (f.id) {
        case GroupField::ReleaseTrigger:
            if (g.TriggerOnRelease && !(m_overrides && m_overrides->trigger[static_cast<size_t>(groupIndex)])) {
                word(SfzOpField::Trigger, sfzword::Release);
                stated.mark(f.id);
            }
            break;
        case GroupField::Controller:
            if (g.sw_controllernr >= 0) {
                numberedOpcode(SfzOpField::LoCC, g.sw_controllernr, g.sw_controllerlow);
                numberedOpcode(SfzOpField::HiCC, g.sw_controllernr, g.sw_controllerhigh);
                stated.mark(GroupField::Controller);
                stated.mark(GroupField::ControllerLow);
                stated.mark(GroupField::ControllerHigh);
            }
            break;
        case GroupField::LoRand:
        case GroupField::HiRand:
            // The number, not the text it was read from: whatever follows it
            // in the text would read as opcodes or sections of its own.
            if (const std::optional<double> bound =
                    sfzWrittenRandomBound(g.*std::get<QString mp_Groups::*>(f.member))) {
                m_out.opcode(sfzEntryOf(f.opcode).name);
                m_out.decimal(*bound);
                stated.mark(f.id);
            }
            break;
        case GroupField::ExtraText:
            if (!QStringView(g.ExtendedParameters).trimmed().isEmpty()) {
                const bool lineStart = m_out.size() == 0 || m_out.since(m_out.size() - 1) == u"\n";
                const QString lines = sfzGroupTextLines(g.ExtendedParameters, lineStart);
                if (!lines.startsWith(u'\n'))
                    m_out.plain(u' ');
                extraText(lines, true, false);
                stated.mark(GroupField::ExtraText);
            }
            break;
        default:
            break; // the name and the comments, written above
        }
    }
    if (m_readsBack)
        m_written.groups.back().stated = stated;
}

void Writer::extraText(QStringView text, bool oneBlank, bool ownHeaders)
{
    // What the next open would read as something else is told, not
    // changed: written as it stands, it is the user's to mend.
    const qsizetype from = m_out.size();
    // An item ending in "=" (an empty value) would take in the item behind
    // it: it gets a line break. Blanks as a reader's line split knows them:
    // blank and tab.
    const qsizetype n = text.size();
    auto isBlank = [&](qsizetype i) { return text[i] == u' ' || text[i] == u'\t'; };
    // An opcode's name and its "=" at w, where players see one inside a line.
    auto itemAt = [&](qsizetype w) { return sfzOpcodeNameAt(text, w); };
    // Players pass over the rest of a line behind a name that begins with
    // "$" where it expands into no opcode's name: the item behind it goes
    // on a line of its own, as it stood in the file read.
    bool dollarLine = false;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'\n' || text[i] == u'\r') {
            qsizetype w = i + 1;
            while (w < n && (isBlank(w) || text[w] == u'\n' || text[w] == u'\r'))
                ++w;
            dollarLine = w < n && text[w] == u'$';
            continue;
        }
        if (!isBlank(i))
            continue;
        qsizetype w = i;
        while (w < n && isBlank(w))
            ++w;
        const bool afterEmptyValue = i > 0 && text[i - 1] == u'=' && itemAt(w);
        // A name that begins with "$" inside a line is part of the value
        // in front of it for players, and stays so: the reader gives an
        // item of that name a line of its own.
        if (afterEmptyValue || (dollarLine && itemAt(w))) {
            dollarLine = false;
            m_out.text(text.mid(copied, i - copied));
            m_out.plain(u'\n');
            copied = w;
        } else if (oneBlank && w - i > 1 && itemAt(w)) {
            // One blank between items, as the text reads back (a removed
            // inherited item leaves two).
            m_out.text(text.mid(copied, i - copied));
            m_out.plain(u' ');
            copied = w;
        }
        i = w - 1;
    }
    m_out.text(text.mid(copied));
    if (text.trimmed().endsWith(u'='))
        m_out.plain(u'\n');
    if (m_readsBack)
        m_readBack.keptText(from, m_out.size(), ownHeaders);
}

void Writer::defaultPathLine(qsizetype header)
{
    const QStringView defaultPath = QStringView(m_paths.defaultPath).trimmed();
    m_out.plain(u"default_path=");
    const qsizetype from = m_out.size();
    // Written by defined names where what they gave would end it early;
    // read back as written, as the reader expands them again.
    const QString& named = m_fileNames.emplace_back(withDefinedNames(defaultPath));
    writeSfzName(m_out, named.isNull() ? defaultPath : QStringView(named), false);
    if (m_readsBack)
        m_readBack.defaultPath(header, from, m_out.size(), named.isNull() ? m_paths.defaultPath : named);
    m_out.plain(u'\n');
}

bool Writer::writeKeptSections(qint64 group, qint64 region)
{
    const size_t first = m_keptWritten;
    for (; m_keptWritten < m_kept.size() && m_kept[m_keptWritten].notAfter(group, region); ++m_keptWritten) {
        const QString& text = m_kept[m_keptWritten].section->text;
        comments(m_kept[m_keptWritten].section->commentsBefore);
        m_lastKeptControl = -1;
        const bool asWritten = m_kept[m_keptWritten].section->asWritten;
        if (text.startsWith(u'#') && !asWritten) {
            // A #define line, as it stood: players read it as one.
            m_out.text(text);
            QString name, value;
            if (sfzDefineLine(text, name, value)) {
                m_defined.insert(name, value);
                m_textNamesStale = true;
            }
            continue;
        }
        const qsizetype header = m_out.size();
        if (asWritten) {
            // It reads as it did where it stood: it holds its own comments
            // and ends on a line of its own.
            if (m_out.size() > 0 && m_out.since(m_out.size() - 1) != u"\n")
                m_out.plain(u'\n');
            m_out.verbatim(text);
            m_out.plain(u'\n');
            continue;
        }
        const qsizetype asItStands = keptTextAsItStands(text);
        extraText(QStringView(text).left(asItStands), false, true);
        m_out.text(QStringView(text).mid(asItStands));
        if (!text.startsWith(QLatin1String("<control>")))
            continue;
        if (!m_out.since(header).endsWith(u'\n'))
            m_out.plain(u'\n');
        m_lastKeptControl = header;
        // Players start default_path again at every <control>: the regions
        // behind it still take the folder of the one written before.
        if (m_defaultPathWritten)
            defaultPathLine(header);
    }
    return m_keptWritten > first;
}

SampleValue Writer::sampleText(qint64 zoneIndex)
{
    const mp_Zones& z = m_in.ZoneSamples[static_cast<size_t>(zoneIndex)];
    if (m_paths.complete.isGenerator(zoneIndex))
        return {QStringView(z.Samplename).trimmed(), z.Samplename, true}; // no folder: players take it as it stands
    const QStringView path = m_paths.complete[zoneIndex];
    qsizetype nameStart = path.size();
    while (nameStart > 0 && path[nameStart - 1] != u'/')
        --nameStart;
    const QStringView fileName = path.mid(nameStart);
    const QStringView name = sampleBelowDefaultPath(m_paths, path, z.Samplename);
    const QStringView sample = name.trimmed();
    if (m_readsBack && m_in.OriginalSFZFileWindows1252) [[unlikely]]
        noteOtherBytes(zoneIndex, sample, path);
    if (m_host) {
        const QStringView end = sample.right(fileName.size());
        if (end != fileName && end.compare(fileName, Qt::CaseInsensitive) != 0)
            m_host->showMessage(fileName.toString() +
                                QStringLiteral("\n\nThere was an error while determining the file path!\n\n"
                                               "Please check the saved file, possibly the file paths and / "
                                               "or the file names are incorrect."));
    }
    // A file whose name begins with "*" would read as a generator; "./"
    // names the same file.
    if (Instrument::isGeneratorName(name)) {
        const QString& file = m_fileNames.emplace_back(QStringLiteral("./") + name.toString());
        return {QStringView(file).trimmed(), file, false};
    }
    return {sample, name, false};
}

void Writer::noteOtherBytes(qint64 zoneIndex, QStringView name, QStringView path)
{
    // Players look a file up by the bytes of its name, which change beyond
    // ASCII; a name the file is found by as written now loses nothing.
    auto beyondAscii = [](QStringView s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x80; });
    };
    if ((beyondAscii(name) || beyondAscii(m_paths.defaultPath)) && !QFileInfo::exists(path.toString()))
        m_otherBytes << sfzZoneWho(m_in, zoneIndex);
}

void Writer::sampleValue(const SampleValue& given, qsizetype header)
{
    SampleValue sample = given;
    if (!sample.generator) [[likely]] {
        if (QString named = withDefinedNames(sample.text); !named.isNull()) {
            // Read back as written: the reader expands the names again.
            const QString& kept = m_fileNames.emplace_back(std::move(named));
            sample = {kept, kept, false};
        } else if (m_readsBack && !m_defined.isEmpty() && sample.text.contains(u'$')) [[unlikely]] {
            // A "$" read where no #define stood before it, now behind one.
            m_unreadable << QStringLiteral("\"%1\" (holds a \"$\", which the #define lines written in front of it "
                                           "make SFZ files read as a defined name)")
                                .arg(sample.name);
        }
    }
    const qsizetype from = m_out.size();
    const bool asItStands = writeSfzName(m_out, sample.text, sample.generator) &&
                            sample.text.size() == sample.name.size() &&
                            Instrument::isGeneratorName(sample.name) == sample.generator;
    if (m_readsBack)
        m_readBack.sample(header, from, m_out.size(), sample.name, sample.generator, asItStands);
}

bool Writer::noNoteKeys(const mp_Zones& z, bool groupSetsKeys, SfzWrittenZone& written)
{
    const QStringView noNote = Instrument::noNoteKeyLine(z);
    if (noNote.isEmpty()) [[likely]]
        return false;
    written.noNote = true;
    // Its text says so behind the keys: behind a hikey line the low key and
    // the key centre stay as they are, a key line gives all three.
    QString lowered;
    const SfzOpcodeEntry* line = sfzOpcodeEntry(sfzOpcodeNameLowered(noNote, lowered));
    if (!line || line->field != SfzOpField::Hikey)
        return true;
    if (groupSetsKeys || z.RootKey != sfzEntryOf(SfzOpField::PitchKeycenter).byDefault) {
        keyOpcode(SfzOpField::PitchKeycenter, z, z.RootKey);
        written.root = z.RootKey;
    }
    if (groupSetsKeys || z.KeyLow != sfzEntryOf(SfzOpField::Lokey).byDefault) {
        keyOpcode(SfzOpField::Lokey, z, z.KeyLow);
        written.low = true;
    }
    return true;
}

void Writer::regionLine(qint64 zoneIndex, const mp_Groups& g, bool groupSetsKeys)
{
    const mp_Zones& z = m_in.ZoneSamples[static_cast<size_t>(zoneIndex)];
    const bool unify = m_prefs.prefs_unifyplugingurumode;
    comments(z.CommentsBefore);
    const qsizetype header = m_out.size();
    m_out.plain(u"<region>");
    // In front of the region's opcodes, where the next open finds them again.
    comments(z.CommentsInside);

    // Sample and keys.
    const SampleValue sample = sampleText(zoneIndex);
    if (!unify) {
        m_out.plain(u" sample=");
        sampleValue(sample, header);
    }
    SfzWrittenZone written{zoneIndex, static_cast<qint64>(m_written.groups.size()) - 1, {}, false, false, false, {}};
    SfzStated& stated = written.stated;
    // A zone no note plays states only the keys its text leaves as they are.
    const bool keysPlay = !noNoteKeys(z, groupSetsKeys, written);
    if (keysPlay && !m_prefs.prefs_alwaysignorekeyonexport) {
        keyOpcode(SfzOpField::Key, z, z.RootKey);
        written.root = z.RootKey;
        written.keyOpcode = true;
    }
    if (keysPlay &&
        (m_prefs.prefs_alwayswritepitchkeycenter || (groupSetsKeys && m_prefs.prefs_alwaysignorekeyonexport))) {
        written.root = z.RootKey;
        if (unify && m_prefs.prefs_usenotenumbersnotnames) {
            // The transpose is carried by the key centre in this mode.
            qint64 d = 0;
            if (__builtin_sub_overflow(z.RootKey, z.SemitoneOffset, &d))
                d = z.SemitoneOffset < 0 ? 127 : 0;
            if (d >= 128)
                d = 127;
            if (d < 0)
                d = 0;
            value(SfzOpField::PitchKeycenter, d);
            written.root = d;
        } else {
            keyOpcode(SfzOpField::PitchKeycenter, z, z.RootKey);
        }
    }
    // Keys from the group's extra text would win over those that only "key" gives.
    if (keysPlay && (m_prefs.prefs_writealwayshilokey || groupSetsKeys || z.KeyHigh != z.RootKey)) {
        keyOpcode(SfzOpField::Hikey, z, z.KeyHigh);
        written.high = true;
    }
    if (keysPlay && (m_prefs.prefs_writealwayshilokey || groupSetsKeys || z.KeyLow != z.RootKey)) {
        keyOpcode(SfzOpField::Lokey, z, z.KeyLow);
        written.low = true;
    }
    // Velocity, tuning and level.
    if (unify) {
        // The group's values go into its regions.
        written.combined = true;
        written.veloLow = std::max(z.VeloLow, g.VeloLow);
        written.veloHigh = std::min(z.VeloHigh, g.VeloHigh);
        written.volume = static_cast<double>(truncatedSum(g.Volume, z.Volume));
        written.pan = static_cast<double>(std::clamp<qint64>(truncatedSum(g.Pan, z.pan), -50, 50));
        for (const SavedZoneField& f : kSavedZoneFields) {
            if (f.rule != SavedRule::ByEntry || f.id == ZoneField::Transpose)
                continue; // the key centre carries the transpose
            byEntry(f, sfzWrittenValue(written, f.id, savedNumber(z, f)), stated, true);
        }
    } else {
        for (const SavedZoneField& f : kSavedZoneFields)
            if (f.rule == SavedRule::ByEntry)
                byEntry(f, savedNumber(z, f), stated);
    }

    // Playback, sample points and extra text.
    const size_t zi = static_cast<size_t>(zoneIndex);
    if (z.OneShot && !(m_overrides && m_overrides->oneShot[zi])) {
        word(SfzOpField::LoopMode, sfzword::OneShot);
        stated.mark(ZoneField::OneShot);
    }
    if (z.ConstantPitch && !(m_overrides && m_overrides->constantPitch[zi])) {
        value(SfzOpField::PitchKeytrack, 0);
        stated.mark(ZoneField::ConstantPitch);
    }
    if (!m_prefs.prefs_deleteloopinfos) {
        // A sample point of -1 is none; an offset of 0 plays from the start, as none does.
        if (z.Samplestart > 0) {
            value(SfzOpField::Offset, z.Samplestart);
            stated.mark(ZoneField::Offset);
        }
        if (z.Sampleend >= 0) {
            value(SfzOpField::End, z.Sampleend);
            stated.mark(ZoneField::End);
        }
        if (z.loopstart >= 0) {
            value(SfzOpField::LoopStart, z.loopstart);
            stated.mark(ZoneField::LoopStart);
        }
        if (z.loopend >= 0) {
            value(SfzOpField::LoopEnd, z.loopend);
            stated.mark(ZoneField::LoopEnd);
        }
    }
    const bool ownText = !QStringView(z.ExtendedParameters).trimmed().isEmpty();
    if (m_prefs.prefs_skipextendedparams && ownText) {
        // Left out but for what keeps a zone no note plays so, and the
        // controller that starts it (in Unify, its group's too: the group
        // line carries no text there).
        const QString kept = ExtendedParamsEdit::keptOfNoNoteZone(z, unify ? &g : nullptr);
        if (!kept.isEmpty()) {
            m_out.plain(u' ');
            m_fileNames.push_back(kept);
            extraText(m_fileNames.back(), false, false);
        }
        // Stated, so that the read-back names what the setting leaves out.
        stated.mark(ZoneField::ExtraText);
    }
    if (!m_prefs.prefs_skipextendedparams && ownText) {
        m_out.plain(u' ');
        // Its items one blank apart, as the open joins them: a removed item
        // leaves two.
        const QString own = withoutOverriddenItems(z.ExtendedParameters, stated);
        if (own.isNull()) {
            extraText(z.ExtendedParameters, true, false);
        } else {
            // Held until the text is read back.
            m_fileNames.push_back(own);
            extraText(m_fileNames.back(), true, false);
        }
        stated.mark(ZoneField::ExtraText);
    }
    if (m_readsBack)
        m_written.zones.push_back(written);
    if (unify) {
        m_out.plain(u" sample=");
        sampleValue(sample, header);
    }
    if (z.looptune != 0) {
        m_out.plain(u"\n// unsupported loop_tune=");
        m_out.number(z.looptune);
        m_out.plain(u"\n\n");
    }
    m_out.plain(u'\n');
}

void Writer::keyNamesInFront()
{
    QHash<QString, int> definitions;
    QString name, value;
    for (const SfzKeptSection& kept : m_in.keptSfzSections)
        if (sfzDefineLine(kept.text, name, value))
            ++definitions[name];
    if (definitions.isEmpty())
        return;
    for (const KeptSectionPlace& place : m_kept) {
        qint64 key = 0;
        if (place.group < 0 && sfzDefineLine(place.section->text, name, value) && definitions.value(name) == 1 &&
            Instrument::readKeyValue(value, key) == Instrument::KeyReading::Key)
            m_keyNames.insert(name, key);
    }
}

QString Writer::withDefinedNames(QStringView text)
{
    if (m_defined.isEmpty() || text.contains(u'$') || sfzValueEndsEarlyAt(text) < 0) [[likely]]
        return {};
    if (m_textNamesStale) {
        m_textNamesStale = false;
        m_textNames.clear();
        // Players take the shortest defined name the characters behind a
        // "$" begin with: a name with a shorter one in front of it is not
        // written.
        auto shadowed = [&](const QString& n) {
            for (qsizetype k = 1; k < n.size(); ++k)
                if (m_defined.contains(n.left(k)))
                    return true;
            return false;
        };
        static const QRegularExpression kMayEndAValue(QStringLiteral("[<=/#*]"));
        for (auto it = m_defined.cbegin(); it != m_defined.cend(); ++it)
            if (!it.value().contains(u'$') && it.value().contains(kMayEndAValue) && !shadowed(it.key()))
                m_textNames.emplace_back(u'$' + it.key(), it.value());
        std::sort(m_textNames.begin(), m_textNames.end(), [](const auto& a, const auto& b) {
            return a.second.size() != b.second.size() ? a.second.size() > b.second.size() : a.first < b.first;
        });
    }
    // Each "$" name stands for its value alone, as none holds a "$" or has a
    // shorter name in front of it: the text reads back as it is.
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const auto it = std::find_if(m_textNames.begin(), m_textNames.end(),
                                     [&](const auto& d) { return text.mid(i).startsWith(d.second); });
        if (it == m_textNames.end()) {
            out += text[i++];
        } else {
            out += it->first;
            i += it->second.size();
        }
    }
    return sfzValueEndsEarlyAt(out) < 0 ? out : QString();
}

QString Writer::build(SamplePaths paths, qint64 groupIndex)
{
    if (m_in.ZoneSamples.empty())
        return {};
    m_paths = std::move(paths);
    if (m_paths.complete.size() != static_cast<qsizetype>(m_in.ZoneSamples.size()))
        m_paths.complete = m_in.GetCompleteSamplePaths();
    if (!m_prefs.prefs_usenotenumbersnotnames)
        for (size_t k = 0; k < m_noteNames.size(); ++k)
            m_noteNames[k] = RootkeyNameConv::SfzNoteNr2NoteName(static_cast<qint64>(k));
    m_out.reserve(static_cast<qsizetype>(m_in.ZoneSamples.size()) * 160 + 2048);
    if (m_readsBack) // a sample and some kept text a zone
        m_readBack.reserve(2 * static_cast<qsizetype>(m_in.ZoneSamples.size()) + 16);

    header();
    loopTuneWarning();
    m_out.plain(u'\n');
    if (!m_in.openingComments.isEmpty()) {
        comments(m_in.openingComments);
        m_out.plain(u'\n');
    }

    // Opcodes that stood before the first section of the file stay there,
    // where they belong to no region; the other sections follow the groups.
    const bool extraText = !m_prefs.prefs_skipextendedparams;
    if (!extraText && m_readsBack) {
        // The setting's loss is named like any other, first.
        qint64 zones = 0;
        for (const mp_Zones& z : m_in.ZoneSamples)
            if ((groupIndex < 0 || z.GroupNumber == groupIndex) && !z.Samplename.isEmpty() &&
                !QStringView(z.ExtendedParameters).trimmed().isEmpty())
                ++zones;
        const bool instrument =
            !QStringView(m_in.GlobalAdditionals).trimmed().isEmpty() || !m_in.keptSfzSections.empty();
        // One whole clause for what goes, whichever of the two it names.
        QStringList of;
        if (zones > 0)
            of << QStringLiteral("%1 zone(s)").arg(zones);
        if (instrument)
            of << QStringLiteral("the instrument (sections kept as text too)");
        if (!of.isEmpty())
            m_unreadable << QStringLiteral("setting \"Ignore extended parameters\": the extra opcode text is left "
                                           "out of %1; a zone no note plays keeps the key line that says so and the "
                                           "controller trigger that starts it")
                                .arg(of.join(QLatin1String(" and of ")));
    }
    const QStringView additionals(m_in.GlobalAdditionals);
    const qsizetype firstHeader = firstHeaderLine(additionals);
    const QStringView loose = additionals.left(firstHeader);
    const QStringView sections = additionals.mid(firstHeader);
    if (extraText && !loose.trimmed().isEmpty()) {
        m_written.looseText = loose;
        this->extraText(loose, false, true);
        m_out.plain(u'\n');
    }
    // The zones of each group in their stored order, found in one pass.
    // Those without a sample are not written, but where there are kept
    // sections they count for their places.
    const bool keptPlaces = extraText && !m_in.keptSfzSections.empty();
    const qint64 groupCount = static_cast<qint64>(m_in.mapGroups.size());
    std::vector<std::vector<qint64>> zonesOf(m_in.mapGroups.size());
    for (qint64 i = 0; i < static_cast<qint64>(m_in.ZoneSamples.size()); ++i) {
        const mp_Zones& z = m_in.ZoneSamples[static_cast<size_t>(i)];
        if (z.GroupNumber >= 0 && z.GroupNumber < groupCount && (keptPlaces || !z.Samplename.isEmpty()))
            zonesOf[static_cast<size_t>(z.GroupNumber)].push_back(i);
    }
    if (keptPlaces) {
        // Zones without a sample at a group's end are not written: a section
        // in front of them stands behind its last region, as the text reads.
        std::vector<qint64> zoneCounts;
        zoneCounts.reserve(zonesOf.size());
        for (const std::vector<qint64>& zones : zonesOf) {
            qint64 written = static_cast<qint64>(zones.size());
            while (written > 0 && m_in.ZoneSamples[static_cast<size_t>(zones[static_cast<size_t>(written - 1)])]
                                      .Samplename.isEmpty())
                --written;
            zoneCounts.push_back(written);
        }
        m_kept = keptSectionPlaces(m_in.keptSfzSections, zoneCounts, groupIndex);
        keyNamesInFront();
    }
    const bool keptInFront = keptSections(-1, 0);
    const bool writesDefaultPath = !QStringView(m_paths.defaultPath).trimmed().isEmpty();
    // A kept <control> written last takes the folder, as one section.
    const bool intoKeptControl = keptInFront && writesDefaultPath && m_lastKeptControl >= 0;
    // With no <control> written, the sections that stood behind one follow
    // those in front as one run: the reopen reads them all as in front.
    const qint64 firstGroup = groupIndex >= 0 ? groupIndex : 0;
    const bool frontRunsOn = !writesDefaultPath && groupCount > 0 && m_keptWritten < m_kept.size() &&
                             m_kept[m_keptWritten].notAfter(firstGroup, -1);
    if (keptInFront && !intoKeptControl && !frontRunsOn)
        m_out.plain(u'\n');
    if (writesDefaultPath) {
        qsizetype header = m_lastKeptControl;
        if (!intoKeptControl) {
            header = m_out.size();
            m_out.plain(u"<control>\n");
        }
        defaultPathLine(header);
        m_out.plain(u'\n');
        m_defaultPathWritten = true;
    }

    SfzSharedVoices sharedVoices(m_in);
    for (qint64 gi = 0; gi < groupCount; ++gi) {
        if (groupIndex >= 0 && groupIndex != gi)
            continue;
        const mp_Groups& g = m_in.mapGroups[static_cast<size_t>(gi)];
        if (keptSections(gi, -1))
            m_out.plain(u'\n');
        comments(g.CommentsBefore);
        // In Unify the group's values go into its regions, none into a header above.
        groupLine(gi, m_prefs.prefs_unifyplugingurumode ? SfzSharedVoices::Sets{} : sharedVoices.inFront(gi, m_out));
        m_out.plain(u'\n');
        const bool groupSetsKeys = !m_prefs.prefs_unifyplugingurumode && setsKeys(g.ExtendedParameters);
        const std::vector<qint64>& zones = zonesOf[static_cast<size_t>(gi)];
        if (!keptPlaces) {
            for (qint64 zi : zones)
                regionLine(zi, g, groupSetsKeys);
        } else {
            qint64 keptAt = nextKeptRegion(gi);
            for (size_t k = 0; k < zones.size(); ++k) {
                if (static_cast<qint64>(k) == keptAt) {
                    keptSections(gi, keptAt);
                    keptAt = nextKeptRegion(gi);
                }
                if (!m_in.ZoneSamples[static_cast<size_t>(zones[k])].Samplename.isEmpty())
                    regionLine(zones[k], g, groupSetsKeys);
            }
        }
        m_out.plain(u'\n');
    }

    // Behind the groups: the kept sections that stood there, then those of
    // the instrument text.
    const bool instrumentSections = extraText && !sections.trimmed().isEmpty();
    if (m_keptWritten < m_kept.size() || instrumentSections) {
        m_out.plain(u'\n');
        keptSections(groupCount, -1);
        if (instrumentSections)
            this->extraText(sections, false, true);
        m_out.plain(u'\n');
    }
    comments(m_in.closingComments);
    m_leftOut += sharedVoices.apart();
    QString text = m_out.take();
    if (m_readsBack) {
        // One read of the text: its values checked as they stand, and the
        // instrument it opens as compared with this one.
        SfzTextReading reading(QString(), static_cast<qsizetype>(m_written.zones.size()));
        reading.keepCommentsOf(text);
        SfzNormalisedInfo found;
        m_unreadable += m_readBack.differences(text, &reading.lines(), &found);
        const Instrument& read = reading.finish(found);
        // A text that opens with no zone is not written: nothing of it reads back.
        if (!read.ZoneSamples.empty())
            m_unreadable += sfzInstrumentDifferences(m_in, read, m_written);
        // Zones without a sample are not written (those of no group are told
        // by themselves).
        for (qint64 i = 0; i < static_cast<qint64>(m_in.ZoneSamples.size()); ++i) {
            const mp_Zones& z = m_in.ZoneSamples[static_cast<size_t>(i)];
            const bool inAGroup = z.GroupNumber >= 0 && z.GroupNumber < groupCount;
            if (z.Samplename.isEmpty() && inAGroup && (groupIndex < 0 || z.GroupNumber == groupIndex))
                m_leftOut << sfzZoneWho(m_in, i) + QStringLiteral(": has no sample, left out");
        }
        m_refusedByOpen = text.contains(QChar(u'\0')) || read.ZoneSamples.empty();
    }
    return text;
}

void reportZonesWithoutGroup(const Instrument& in, Host& host)
{
    const qint64 groupCount = static_cast<qint64>(in.mapGroups.size());
    QStringList lost;
    for (qint64 i = 0; i < static_cast<qint64>(in.ZoneSamples.size()); ++i) {
        const mp_Zones& z = in.ZoneSamples[static_cast<size_t>(i)];
        if (z.GroupNumber < 0 || z.GroupNumber >= groupCount)
            lost << QString::number(i) + QStringLiteral(": ") +
                        (z.Samplename.isEmpty() ? QStringLiteral("(no sample)") : z.Samplename);
    }
    if (lost.isEmpty())
        return;
    // The whole list: the message box shortens a long one itself.
    host.showMessage(QString::number(lost.size()) +
                         QStringLiteral(" zone(s) belong to no group and were not written to the SFZ file."),
                     lost.join(u'\n'));
}

} // namespace

QString SaveSFZFile(Instrument& instrument, const Preferences& prefs, const QString& targetFile, qint64 groupIndex)
{
    SamplePaths paths;
    if (!targetFile.isEmpty()) {
        // A flag its own line's text overrides is cleared, so that the
        // instrument shows what the saved file opens with.
        instrument.UeberArbeiteTriggerConstantPitch();
        paths = decideSamplePaths(instrument, targetFile, &instrument.host(), &instrument.FrageMerkDirDieAntwort);
    }
    if (groupIndex < 0)
        reportZonesWithoutGroup(instrument, instrument.host());
    Writer writer(instrument, prefs, &instrument.host());
    QString text = writer.build(std::move(paths), groupIndex);
    if (writer.refusedByOpen()) {
        // The file that is there stays: one that cannot be opened would lose the instrument.
        QStringList why = writer.unreadableNames() + writer.leftOut();
        std::stable_partition(why.begin(), why.end(), [](const QString& line) { return line.contains(kSfzHoldsNul); });
        if (why.isEmpty())
            why << QStringLiteral("no zone with a sample");
        instrument.host().showMessage(
            QStringLiteral("The SFZ file was not written: it could not be opened again, and the file that is "
                           "there is left as it was. These make it unreadable:"),
            why.join(u'\n'));
        return {};
    }
    // Each list under the heading that says what it is.
    const QString leftOutHeading = QStringLiteral("The SFZ file is written without these:");
    const QStringList& differ = writer.unreadableNames();
    const QStringList& leftOut = writer.leftOut();
    if (!differ.isEmpty())
        instrument.host().showMessage(
            QStringLiteral("Some sample names, folders, extra opcode texts, groups or zones cannot be written so "
                           "that the SFZ file reads them back. The file is written, but these will not open as they "
                           "are now:"),
            differ.join(u'\n') +
                (leftOut.isEmpty() ? QString() : QStringLiteral("\n\n") + leftOutHeading + u'\n' + leftOut.join(u'\n')));
    else if (!leftOut.isEmpty())
        instrument.host().showMessage(leftOutHeading, leftOut.join(u'\n'));
    if (!writer.namesInOtherBytes().isEmpty())
        instrument.host().showMessage(
            QStringLiteral("The SFZ file was read as Windows-1252 text and is written as UTF-8, in which these sample "
                           "names are other bytes: players that found the files by the old bytes do not find them "
                           "by the new ones:"),
            writer.namesInOtherBytes().join(u'\n'));
    return text;
}

QString SFZTextOnly(const Instrument& instrument, const Preferences& prefs, const QString& targetFile,
                    qint64 groupIndex)
{
    if (targetFile.isEmpty())
        return Writer(instrument, prefs, nullptr).build({}, groupIndex);
    // The override as a save would run it, left to the writer: the
    // instrument stays as it is.
    const Instrument::FlagOverrides overrides = instrument.TriggerConstantPitchOverrides();
    QString notRemembered;
    SamplePaths paths = decideSamplePaths(instrument, targetFile, nullptr, &notRemembered);
    return Writer(instrument, prefs, nullptr, &overrides).build(std::move(paths), groupIndex);
}

QString ErzeugeSFZFile(const Instrument& instrument, const Preferences& prefs)
{
    return SFZTextOnly(instrument, prefs, instrument.OriginalOpenSFZFile, -1);
}

QString TrimLineStarts(const QString& text)
{
    if (text.isEmpty())
        return text;
    SfzTextOut out;
    out.text(text);
    return out.take();
}

TextFileWrite WriteSFZFile(const QString& path, const QString& text, Host& host, const fileio::MayReplace& mayReplace)
{
    return WriteTextFileSafely(path, text, host, QStringLiteral("The SFZ file could not be written."), mayReplace);
}
