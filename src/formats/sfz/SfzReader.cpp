#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzComments.h"
#include "formats/sfz/SfzDefinedNames.h"

#include "fileio/BackupCopies.h"
#include "fileio/ContentDigest.h"
#include "fileio/FileIo.h"
#include "fileio/Reasons.h"
#include "formats/sfz/SfzLineHelpers.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzOpenReport.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzParseState.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "formats/sfz/SfzTextSurvey.h"
#include "formats/wav/WavReader.h"
#include "model/WavValues.h"
#include "model/WavZoneRefresh.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "model/TextDecoding.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

const QLatin1String kCrLf("\r\n");
// Clears the update flag on every way out of the open.
struct ClearUpdateFlagOnExit {
    Instrument& ins;
    ~ClearUpdateFlagOnExit() { ins.GeraedeLaeuftUpdate = false; }
};

} // namespace

namespace {

// " opcode=value" and CR LF.
void addLine(QString& text, QStringView opcode, QStringView value)
{
    text += u' ';
    text += opcode;
    text += u'=';
    text += value;
    text += kCrLf;
}

// A kept section at the place the section being read stands.
SfzKeptSection keptHere(const SfzParseState& st, QString text)
{
    SfzKeptSection kept;
    kept.text = std::move(text);
    kept.group = static_cast<qint64>(st.ins->mapGroups.size()) - 1;
    if (kept.group >= 0)
        kept.regionsBefore = static_cast<qint64>(st.ins->ZoneSamples.size() - st.firstZoneOfGroup);
    return kept;
}

// An opcode of <control> that no field holds (set_cc, label_cc, ...): players
// start the instrument from it, so it stays as text in a <control> of its
// own where the section stood. One in front of every group stays in front
// of the default_path the writer puts there.
void keptControlLine(SfzParseState& st, QStringView opcode, QStringView value)
{
    std::vector<SfzKeptSection>& sections = st.ins->keptSfzSections;
    if (st.keptControl < 0) {
        SfzKeptSection kept = keptHere(st, QStringLiteral("<control>\r\n"));
        kept.beforeControl = kept.group < 0;
        st.keptControl = static_cast<qint64>(sections.size());
        sections.push_back(std::move(kept));
    }
    addLine(sections[static_cast<size_t>(st.keptControl)].text, opcode, value);
}

void controlLine(SfzParseState& st, QStringView opcode, QStringView value)
{
    if (opcode == QLatin1String("default_path")) {
        st.defaultPathPrefix = Instrument::strCorrectWinMacPathDirs(value.toString());
    } else if (opcode == QLatin1String("octave_offset")) {
        // Beyond ten octaves every key is clamped anyway; keep the sum small.
        double octaves = 0;
        sfzEntryNumber(sfzEntryOf(SfzOpField::OctaveOffset), value, octaves);
        st.octaveOffset = TruncateToInt64(std::clamp(octaves * 12.0, -1280.0, 1280.0));
    } else if (opcode == QLatin1String("note_offset")) {
        // Players add it to the octave offset, key by key.
        double notes = 0;
        sfzEntryNumber(sfzEntryOf(SfzOpField::NoteOffset), value, notes);
        st.noteOffset = TruncateToInt64(std::clamp(notes, -1280.0, 1280.0));
    } else {
        keptControlLine(st, opcode, value);
    }
}

// An opcode of "<global>" or "<master>": the groups below inherit it, in a
// field where they have one, else as text; a sample becomes the sample of
// the regions that name none, keys and a one-shot loop mode the defaults
// of those regions, as a group's own lines would be.
void inheritedLine(SfzParseState& st, QString& text, QString& sample, std::vector<SfzOpcodeItem>& fields,
                   std::vector<SfzKeyLine>& keys, QString& loopMode, QStringView opcode, QStringView value)
{
    const SfzOpcodeEntry* entry = sfzOpcodeEntry(opcode);
    if (entry && entry->field == SfzOpField::Sample) {
        sample = value.toString();
        return;
    }
    st.inheritedStale = true;
    if (sfzLevelKeyLine(keys, opcode, value, st.writtenValue))
        return;
    if (entry && entry->field == SfzOpField::LoopMode) {
        // The last loop mode of the section is the one that applies.
        sfzDropKeptItems(text, *entry);
        loopMode = value.toString();
        if (sfzEntryWord(*entry, value) == sfzword::OneShot)
            return;
    }
    if (sfzGroupHasField(opcode)) {
        fields.push_back({opcode.toString(), value.toString()});
        return;
    }
    if (text.isEmpty())
        text = kCrLf;
    addLine(text, opcode, value);
}

void headerLine(SfzParseState& st, QStringView header)
{
    sfzEndRegion(st);
    st.keptControl = -1;
    auto is = [header](QStringView h) { return equalsIgnoringCase(header, h); };
    if (is(u"<control>")) {
        st.section = SfzSection::Control;
        st.controlSeen = true;
        // default_path starts again; the key offsets hold until a <control>
        // sets them again, as players keep them.
        st.defaultPathPrefix.clear();
    } else if (is(u"<global>")) {
        // A global section also ends the master before it.
        st.section = SfzSection::Global;
        ++st.globalHeaders;
        st.globalText.clear();
        st.globalSample.clear();
        st.globalFields.clear();
        st.globalKeyLines.clear();
        st.globalLoopMode.clear();
        st.masterText.clear();
        st.masterSample.clear();
        st.masterFields.clear();
        st.masterKeyLines.clear();
        st.masterLoopMode.clear();
        st.inheritedStale = true;
        st.groupEnded = true;
    } else if (is(u"<master>")) {
        st.section = SfzSection::Master;
        ++st.masterHeaders;
        st.masterText.clear();
        st.masterSample.clear();
        st.masterFields.clear();
        st.masterKeyLines.clear();
        st.masterLoopMode.clear();
        st.inheritedStale = true;
        st.groupEnded = true;
    } else if (is(u"<group>")) {
        sfzGroupHeader(st);
    } else if (is(u"<region>")) {
        sfzRegionHeader(st);
    } else {
        // A section of its own, also behind a control section: its opcodes
        // are no control opcodes. A region behind it still belongs to the
        // group before it.
        SfzKeptSection kept;
        kept.text = header.toString() + kCrLf;
        kept.group = static_cast<qint64>(st.ins->mapGroups.size()) - 1;
        if (kept.group >= 0)
            kept.regionsBefore = static_cast<qint64>(st.ins->ZoneSamples.size() - st.firstZoneOfGroup);
        kept.beforeControl = !st.controlSeen;
        st.ins->keptSfzSections.push_back(std::move(kept));
        st.section = SfzSection::Kept;
    }
}

// Embedded data as it is kept: its lines as they stand, but for the blanks
// that begin them (the writer leaves those out), with CR LF line breaks;
// the line break behind the "=", if any, stays.
QString keptData(QStringView value)
{
    QString out;
    out.reserve(value.size() + value.size() / 32 + 2);
    bool lineStart = true;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r' || c == u'\n') {
            out += kCrLf;
            if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            lineStart = true;
        } else if (!(lineStart && (c == u' ' || c == u'\t'))) {
            out += c;
            lineStart = false;
        }
    }
    return out;
}

// An opcode of a kept section; rest: the line behind the "=", untrimmed.
void keptLine(SfzParseState& st, QStringView opcode, QStringView rest)
{
    if (st.ins->keptSfzSections.back().asWritten)
        return; // its text as written came first
    QString& text = st.ins->keptSfzSections.back().text;
    if (rest.contains(u'\n') || rest.contains(u'\r'))
        addLine(text, opcode, keptData(rest));
    else
        addLine(text, opcode, trimmedQuickly(rest));
}

// The values of <global> and <master> read before the first #define, which
// held a "$": players expanded each name there as nothing, as no #define
// stood before it. A save writes the #define lines in front of the groups
// that take these values, so they become what players read.
void expandBeforeFirstDefine(SfzParseState& st)
{
    const QHash<QString, QString> none;
    auto expand = [&](const char* label, QString& value, QStringView opcode) {
        if (!value.contains(u'$'))
            return;
        bool undefined = false;
        const QString was = value;
        qsizetype noGrowth = 0;
        value = sfzExpandNames(none, value, undefined, noGrowth);
        st.undefinedNameUses += kCrLf;
        st.undefinedNameUses += QLatin1String(label);
        st.undefinedNameUses += QLatin1String(": ");
        if (!opcode.isEmpty()) {
            st.undefinedNameUses += opcode;
            st.undefinedNameUses += u'=';
        }
        st.undefinedNameUses += QStringView(was).trimmed();
        st.inheritedStale = true;
    };
    auto level = [&](const char* label, QString& sample, QString& text, std::vector<SfzOpcodeItem>& fields,
                     std::vector<SfzKeyLine>& keys, QString& loopMode) {
        expand(label, sample, sfzEntryOf(SfzOpField::Sample).name);
        if (text.contains(u'$')) {
            // Each item of the text stands on a line of its own, its name as
            // written: one whose name expanded into another is read again, as
            // it may name a value of the level now ("hicc6$=6" is hicc6=6).
            const QString was = std::exchange(text, QString());
            for (QStringView item : QStringView(was).tokenize(kCrLf, Qt::SkipEmptyParts)) {
                const qsizetype eq = item.indexOf(u'=');
                const QStringView name = item.left(std::max<qsizetype>(eq, 0)).trimmed();
                QString line = item.toString();
                expand(label, line, {});
                const qsizetype expandedEq = line.indexOf(u'=');
                const QStringView expandedName = QStringView(line).left(std::max<qsizetype>(expandedEq, 0)).trimmed();
                // A value the names made a comment mark or a header is kept
                // as it stood, which players read as before.
                const QStringView written = eq < 0 ? QStringView() : item.mid(eq + 1).trimmed();
                const QStringView expanded =
                    expandedEq < 0 ? QStringView() : QStringView(line).mid(expandedEq + 1).trimmed();
                const bool keepWritten = sfzValueEndsEarlyAt(expanded) >= 0 && sfzValueEndsEarlyAt(written) < 0;
                if (expandedName.isEmpty() || expandedName == name) {
                    if (text.isEmpty())
                        text = kCrLf;
                    text += keepWritten ? item : QStringView(line);
                    text += kCrLf;
                    continue;
                }
                QString lowered;
                const QStringView opcode = sfzOpcodeNameLowered(expandedName, lowered);
                inheritedLine(st, text, sample, fields, keys, loopMode, opcode, expanded);
                if (keepWritten) [[unlikely]]
                    sfzKeepWrittenItemIn(&text, opcode, expanded, written);
            }
        }
        for (SfzOpcodeItem& f : fields)
            expand(label, f.value, f.name);
        for (SfzKeyLine& k : keys) {
            if (k.value.contains(u'$') || k.written.contains(u'$')) {
                expand(label, k.value, {});
                k.written.clear();
            }
        }
        expand(label, loopMode, sfzEntryOf(SfzOpField::LoopMode).name);
    };
    level("Global", st.globalSample, st.globalText, st.globalFields, st.globalKeyLines, st.globalLoopMode);
    level("Master", st.masterSample, st.masterText, st.masterFields, st.masterKeyLines, st.masterLoopMode);
}

// maybeUpper: the text before the "=" may hold an upper-case letter.
// True when players pass over the rest of the input line behind it: its
// name expands into no opcode name (a "$" name that no #define before it
// defines is nothing), so that they skip to the line end.
bool opcodeLine(SfzParseState& st, QStringView line, qsizetype eq, bool maybeUpper)
{
    const SfzOpcodeLine split = sfzOpcodeLineAt(line, eq);
    QString lowered;
    QStringView name = split.name;
    QStringView value = split.value;
    // Defined names are expanded where the line is read, as players do:
    // the fields show and a save writes what they play. A kept section
    // stays as written, behind the #define lines that stood before it.
    QString expandedName, expandedValue;
    bool keepWritten = false;
    if (st.usesDefines && st.section != SfzSection::Kept &&
        (name.contains(u'$') || value.contains(u'$'))) [[unlikely]] {
        bool undefined = false;
        expandedName = sfzExpandNames(st.defines, name, undefined, st.expansionLeft);
        expandedValue = sfzExpandNames(st.defines, value, undefined, st.expansionLeft);
        if (undefined)
            sfzNoteUndefinedName(st, name, value);
        // A name that expands into no opcode name: players pass the opcode over.
        bool opcodeName = !expandedName.isEmpty();
        for (QChar c : expandedName)
            opcodeName = opcodeName && isSfzNameChar(c);
        if (!opcodeName) {
            st.passedOverText += kCrLf;
            st.passedOverText += sfzSectionLabel(st);
            st.passedOverText += QLatin1String(": ");
            st.passedOverText += line;
            return true;
        }
        // Players trim what the names gave ("a.wav $UNDEFINED" is "a.wav").
        name = trimmedQuickly(expandedName);
        value = trimmedQuickly(expandedValue);
        maybeUpper = true;
        st.writtenValue = split.value;
        keepWritten = sfzValueEndsEarlyAt(value) >= 0 && sfzValueEndsEarlyAt(split.value) < 0;
    } else if (st.section != SfzSection::Kept && value.contains(u'$')) [[unlikely]] {
        // A "$" that begins no name is nothing to players, whatever #define
        // follows; a name stays as written until one gives it a meaning.
        for (qsizetype k = 0; k < value.size(); ++k)
            if (value[k] != u'$' || (k + 1 < value.size() && isSfzNameChar(value[k + 1])))
                expandedValue += value[k];
        if (expandedValue.size() != value.size()) {
            sfzNoteUndefinedName(st, name, value);
            value = trimmedQuickly(expandedValue);
            st.writtenValue = split.value;
            keepWritten = sfzValueEndsEarlyAt(value) >= 0 && sfzValueEndsEarlyAt(split.value) < 0;
        }
    }
    const QStringView opcode = maybeUpper ? sfzOpcodeNameLowered(name, lowered) : name;
    if (name == u"base64data" && st.section != SfzSection::Kept) [[unlikely]] {
        // A save would write its run behind what follows it in the section.
        constexpr qsizetype kShown = 40;
        const QString shown = value.left(kShown).toString().simplified();
        st.embeddedDataLeftOut += kCrLf;
        st.embeddedDataLeftOut += sfzSectionLabel(st);
        st.embeddedDataLeftOut += QLatin1String(": base64data=");
        st.embeddedDataLeftOut += value.size() > kShown ? shown + QStringLiteral("…") : shown;
        return false;
    }
    switch (st.section) {
    case SfzSection::Region:
        sfzRegionLine(st, opcode, value);
        break;
    case SfzSection::Group:
        sfzGroupLine(st, opcode, value);
        break;
    case SfzSection::Control:
        controlLine(st, opcode, value);
        break;
    case SfzSection::Global:
        inheritedLine(st, st.globalText, st.globalSample, st.globalFields, st.globalKeyLines, st.globalLoopMode, opcode,
                      value);
        break;
    case SfzSection::Master:
        inheritedLine(st, st.masterText, st.masterSample, st.masterFields, st.masterKeyLines, st.masterLoopMode, opcode,
                      value);
        break;
    case SfzSection::Kept:
        keptLine(st, opcode, line.mid(eq + 1));
        break;
    case SfzSection::None:
        addLine(st.ins->GlobalAdditionals, opcode, value);
        break;
    }
    if (keepWritten) [[unlikely]]
        sfzKeepWrittenItem(st, opcode, value, split.value);
    st.writtenValue = {};
    // Kept as text as before (no #define gave a meaning yet), all the same.
    return !st.usesDefines && st.section != SfzSection::Kept && name.startsWith(u'$');
}

// A #define line stays where it stood, among the sections kept as text, so
// that a save holds it in front of the values that use its name; one before
// the first group goes in front of everything.
size_t keepDefine(SfzParseState& st, QStringView line)
{
    if (!st.usesDefines)
        expandBeforeFirstDefine(st);
    st.usesDefines = true;
    QString name, value;
    if (sfzDefineLine(line, name, value))
        st.defines.insert(name, value);
    SfzKeptSection kept;
    kept.text = line.toString() + kCrLf;
    kept.group = static_cast<qint64>(st.ins->mapGroups.size()) - 1;
    if (kept.group >= 0)
        kept.regionsBefore = static_cast<qint64>(st.ins->ZoneSamples.size() - st.firstZoneOfGroup);
    kept.beforeControl = kept.group < 0;
    std::vector<SfzKeptSection>& sections = st.ins->keptSfzSections;
    // A <control> setting behind it may use the name as it gives it: it
    // goes into a <control> of its own behind the line.
    if (st.section == SfzSection::Control)
        st.keptControl = -1;
    if (st.section == SfzSection::Kept) {
        // Inside a kept section it stands behind what was read of it, and
        // the section's further opcodes go on behind it, as a part without
        // a header: a save writes it where it stood, and so does every
        // save after it.
        SfzKeptSection rest = sections.back();
        rest.text.clear();
        rest.commentsBefore.clear();
        rest.asWritten = false;
        sections.push_back(std::move(kept));
        sections.push_back(std::move(rest));
        return sections.size() - 2;
    }
    sections.push_back(std::move(kept));
    return sections.size() - 1;
}

// Every line of the normalised text, as the normaliser hands it on.
class LineDispatch : public SfzLineSink {
public:
    explicit LineDispatch(SfzParseState& st) : m_st(st), m_comments(st) {}
    // The comments of source, the text whose lines are handed on, are
    // kept with what follows them.
    void keepCommentsOf(QStringView source)
    {
        m_source = source;
        // Names may grow a large file as much as its own lines use them.
        m_st.expansionLeft = (1 << 16) + 16 * source.size();
        wantsPassedOver = true;
    }
    void passedOver(SfzPassedOver kind, qsizetype from, qsizetype to) override
    {
        m_comments.passedOver(kind, m_source, from, to);
    }
    void commentsAtEnd() { m_comments.atEnd(m_st); }
    void line(QStringView line) override
    {
        m_st.sourceLine = sourceLine;
        if (sourceLine == m_passedOverLine) [[unlikely]] {
            passedOverRest(line);
            return;
        }
        const SfzLineKind kind = sfzLineKind(line);
        if (kind != SfzLineKind::Empty)
            m_comments.lineRead(kind == SfzLineKind::Directive);
        switch (kind) {
        case SfzLineKind::Empty:
            return;
        case SfzLineKind::Directive:
            if (sfzDirectiveNameLength(line) == 7) {
                const size_t kept = m_st.ins->keptSfzSections.size();
                const size_t at = keepDefine(m_st, line);
                m_comments.afterDefine(m_st, kept, at);
            } else {
                m_st.usesDirectives = true;
            }
            return;
        case SfzLineKind::Header: {
            sawEquals = sawEquals || line.contains(u'=');
            if (!headerInOtherCase.isEmpty()) [[unlikely]]
                m_st.otherCaseHeaders.emplace_back(headerInOtherCase.toString(),
                                                   static_cast<qint64>(m_st.ins->ZoneSamples.size()));
            const size_t kept = m_st.ins->keptSfzSections.size();
            headerLine(m_st, line);
            m_comments.afterHeader(m_st, kept);
            return;
        }
        case SfzLineKind::Other:
            // A kept section's text holds the comments in front of its lines.
            if (m_st.section == SfzSection::Kept && !m_comments.idle()) [[unlikely]]
                m_comments.beforeOpcode(m_st);
            break;
        }
        // Lines are short: a plain loop costs less than the call of a search.
        qsizetype eq = 0;
        bool maybeUpper = false;
        for (; eq < line.size() && line[eq] != u'='; ++eq) {
            const char16_t c = line[eq].unicode();
            maybeUpper |= (char16_t(c - u'A') < 26) | (c >= 0x80);
        }
        if (eq < line.size()) {
            sawEquals = true;
            if (!m_comments.idle()) [[unlikely]]
                m_comments.beforeOpcode(m_st, sfzOpcodeLineAt(line, eq).name);
            const qsizetype named = m_st.passedOverText.size();
            if (opcodeLine(m_st, line, eq, maybeUpper)) [[unlikely]] {
                m_passedOverLine = sourceLine;
                m_joinNamed = m_st.passedOverText.size() > named;
            }
        }
    }
    // The section's text as the file has it takes the place of its opcode
    // lines; a part behind an #include (which a plain save refuses) joins it.
    void keptAsWritten(QStringView text) override
    {
        std::vector<SfzKeptSection>& sections = m_st.ins->keptSfzSections;
        if (sections.empty() || m_st.section != SfzSection::Kept)
            return;
        SfzKeptSection& kept = sections.back();
        if (!kept.asWritten && text.isEmpty())
            return; // a part behind a directive that held comments alone: they went with what follows
        if (!kept.asWritten) {
            kept.text = toCrLf(text.toString());
            kept.asWritten = true;
        } else if (!text.isEmpty()) {
            kept.text += kCrLf + toCrLf(text.toString());
        }
    }
    // Named where it holds an "=" or a header, as players would have read
    // an opcode or begun a section there otherwise; a line of other words
    // goes without a word, as always.
    void notAnOpcode(QStringView text) override
    {
        // In a section kept as written it stays where it stood, and so do
        // the comments in front of it. Its own line stays its own, but what
        // runs on over line ends of a CR alone, or over a header, takes in
        // lines and sections a reader of the file sees standing apart.
        const bool kept = m_st.section == SfzSection::Kept && !leftOutOfKept;
        if (kept && !m_comments.idle())
            m_comments.beforeOpcode(m_st);
        const bool header = holdsHeader(text);
        if (!(header || text.contains(u'=')) || (kept && !header && !text.contains(u'\r')))
            return;
        QString& named = kept ? m_st.keptPassedOverText : m_st.passedOverText;
        named += kCrLf;
        named += sfzSectionLabel(m_st);
        named += QLatin1String(": ");
        if (text.contains(u'\r')) [[unlikely]] // the lines up to an LF that players skip
            named += text.trimmed().toString().replace(u'\r', u' ');
        else
            named += text.trimmed();
    }
    bool sawEquals = false; // a text without "=" loads nothing

private:
    static bool holdsHeader(QStringView text)
    {
        for (qsizetype k = text.indexOf(u'<'); k >= 0; k = text.indexOf(u'<', k + 1))
            if (sfzHeaderEnd(text, k) > k)
                return true;
        return false;
    }

    // What follows on an input line that players skip to its end: headers
    // and directives among it. Named with the item in front where that was.
    void passedOverRest(QStringView line)
    {
        if (line.isEmpty())
            return;
        if (m_joinNamed) {
            m_st.passedOverText += u' ';
        } else {
            m_st.passedOverText += kCrLf;
            m_st.passedOverText += sfzSectionLabel(m_st);
            m_st.passedOverText += QLatin1String(": ");
            m_joinNamed = true;
        }
        m_st.passedOverText += line;
    }

    SfzParseState& m_st;
    QStringView m_source;
    SfzCommentKeeper m_comments;
    qint64 m_passedOverLine = -1;
    bool m_joinNamed = false;
};

// The folder all sample names share moves into the offset path.
void moveCommonFolder(SfzParseState& st)
{
    Instrument& ins = *st.ins;
    const qint64 n = ins.BisWohinIstPfadGleich();
    QString offset;
    if (n > 0) {
        for (const mp_Zones& z : ins.ZoneSamples)
            if (!Instrument::isGeneratorZone(z)) {
                offset = z.Samplename.left(n);
                break;
            }
        for (mp_Zones& z : ins.ZoneSamples)
            if (!Instrument::isGeneratorZone(z))
                z.Samplename.remove(0, n);
    } else if (!st.defaultPathPrefix.trimmed().isEmpty()) {
        // The offset path takes the prefix when every file's name got it
        // (a default_path applies only to the regions behind it); it comes
        // out of the names, so that no complete path holds it twice. A
        // prefix without its closing "/" joins the names as they stand and
        // is no folder. Otherwise every name keeps the prefix it got.
        const QString& prefix = st.defaultPathPrefix;
        bool onePrefix = prefix.endsWith(u'/');
        for (size_t i = 0; i < ins.ZoneSamples.size() && onePrefix; ++i) {
            const mp_Zones& z = ins.ZoneSamples[i];
            if (!z.Samplename.isEmpty() && !Instrument::isGeneratorZone(z))
                onePrefix = st.ZoneNamePrefix[i] == prefix;
        }
        if (onePrefix) {
            offset = prefix.trimmed();
            for (size_t i = 0; i < ins.ZoneSamples.size(); ++i) {
                mp_Zones& z = ins.ZoneSamples[i];
                if (!st.ZoneNamePrefix[i].isEmpty())
                    z.Samplename = z.Samplename.mid(prefix.size());
            }
        }
    }
    offset = offset.trimmed();
    if (!offset.isEmpty() && !offset.endsWith(u'/'))
        offset += u'/';
    // An absolute offset path, or an absolute name without one, leaves the
    // instrument's folder out where the complete path is joined
    // (Instrument::isAbsoluteSamplePath).
    ins.setOffsetPath(offset);
}

// What follows the parse of every text: a text of control or global opcodes
// alone still gets its group; groups get their names, open key ranges grow.
void settleGroupsAndKeys(SfzParseState& st, const QStringList& groupHeaderComments)
{
    Instrument& ins = *st.ins;
    if (ins.mapGroups.empty())
        sfzAppendGroup(st, -1);
    WidenOpenKeyRanges(ins, st.ZoneLacksLokey, st.ZoneLacksHikey, st.ZoneHadKey);
    BenenneGruppenKorrekt(ins, groupHeaderComments, st.headerOfGroup);
}

// The root key of each zone that takes it from its sample
// (pitch_keycenter=sample), where the file can be read and its header gives
// one; elsewhere the zone keeps the key its lines give, and its text the item.
void rootKeysFromSamples(SfzParseState& st)
{
    Instrument& ins = *st.ins;
    for (size_t i : st.rootFromSampleZones) {
        if (i >= ins.ZoneSamples.size() || Instrument::isGeneratorZone(ins.ZoneSamples[i]))
            continue;
        const QString path = ins.GetCompleteSamplePath(static_cast<qint64>(i));
        const QFileInfo file(path);
        if (path.isEmpty() || !file.isFile() || !hasWavName(file.fileName()))
            continue;
        const qint64 key = GetRootKeyFromFolderitem(path);
        if (key >= 0 && key <= 127)
            ins.ZoneSamples[i].RootKey = key;
    }
}

void reserveZones(SfzParseState& st, size_t zones)
{
    st.ins->ZoneSamples.reserve(zones);
    st.ZoneNamePrefix.reserve(zones);
    st.ZoneHadKey.reserve(zones);
    st.ZoneLacksLokey.reserve(zones);
    st.ZoneLacksHikey.reserve(zones);
}

} // namespace

namespace {

// survey: what was found in the whole text; read: the file it was read
// from as the open found it, where there was one.
bool openSurveyedText(Instrument& ins, const QString& path, const QString& text, const SfzTextSurvey& survey,
                      const Preferences& prefs, const SeenFile* read = nullptr, bool windows1252 = false)
{
    ClearUpdateFlagOnExit guard{ins};
    const QFileInfo info(path);
    const QString fileName = info.fileName();

    // A binary file read as text: its NULs show it is no SFZ, whatever "="
    // its bytes happen to hold.
    if (survey.holdsNul) {
        ins.host().showMessage(QStringLiteral("The file \"%1\" is not an SFZ text file. Nothing was loaded.")
                                   .arg(fileName));
        return false;
    }

    QString folder = info.absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';

    // Parse into a scratch instrument: the file is taken only when it loads
    // something, and until then the instrument stays as it was.
    Instrument scratch;
    scratch.OriginalSFZPath = folder;
    SfzParseState st(scratch);
    reserveZones(st, static_cast<size_t>(survey.regionHeaders));
    LineDispatch dispatch(st);
    dispatch.keepCommentsOf(text);
    SfzNormalisedInfo found = normaliseSfzInto(text, false, dispatch);
    sfzEndParse(st);
    dispatch.commentsAtEnd();
    if (!dispatch.sawEquals) {
        ins.host().showMessage(QStringLiteral("The file \"%1\" holds no SFZ opcodes. Nothing was loaded.")
                                   .arg(fileName),
                               sfzExplanationAfterDirectives(
                                   text.contains(QLatin1String("#include"), Qt::CaseInsensitive), {}));
        return false;
    }
    if (scratch.ZoneSamples.empty()) {
        // What the reader could not take may be why (regions it did not reach).
        ins.host().showMessage(
            QStringLiteral("The file \"%1\" holds no regions. Nothing was loaded.").arg(fileName),
            sfzExplanationAfterDirectives(st.usesDirectives, {}));
        return false;
    }

    ins.FrageMerkDirDieAntwort.clear();
    // Whatever becomes of the working folder, the document stays this file.
    ins.OriginalOpenSFZFile = info.absoluteFilePath();
    ins.OriginalOpenSFZFileSeen = read ? *read : SeenFile();
    ins.OriginalSFZPath = folder;
    QString name = fileName;
    if (name.right(4).toLower() == QLatin1String(".sfz"))
        name.chop(4);
    ins.setInstrumentName(name);
    ins.OriginalSFZFileText = found.crLfOnly ? text : toCrLf(text);
    ins.OriginalSFZFileWindows1252 = windows1252;
    ins.GruppenNamenNurBeimImport = std::move(found.groupHeaderComments);
    ins.host().setWindowTitle(ins.host().strAppNameAndVersion() + QLatin1String(" - ") + fileName);

    ins.GeraedeLaeuftUpdate = true;
    ins.SelectNone();
    ins.SelectedGroup = 0;
    ins.mapGroups = std::move(scratch.mapGroups);
    ins.ZoneSamples = std::move(scratch.ZoneSamples);
    ins.GlobalAdditionals = std::move(scratch.GlobalAdditionals);
    ins.keptSfzSections = std::move(scratch.keptSfzSections);
    ins.openingComments = std::move(scratch.openingComments);
    ins.closingComments = std::move(scratch.closingComments);
    st.ins = &ins;

    settleGroupsAndKeys(st, ins.GruppenNamenNurBeimImport);
    moveCommonFolder(st);
    rootKeysFromSamples(st);
    sfzShowOpenReport(st);

    // Sample ends and loops from the WAV headers, when the settings ask.
    AktualisiereAlleWerteAusWAVDateien(ins, prefs);

    ins.GeraedeLaeuftUpdate = false;
    ins.host().CheckGroupsUndPasseFelderAn();
    return true;
}

} // namespace

struct SfzTextReading::State {
    Instrument ins;
    SfzParseState st{ins};
    LineDispatch dispatch{st};
};

SfzTextReading::SfzTextReading(const QString& folder, qsizetype zones) : m(std::make_unique<State>())
{
    m->ins.OriginalSFZPath = folder;
    reserveZones(m->st, static_cast<size_t>(std::max<qsizetype>(zones, 0)));
}

SfzTextReading::~SfzTextReading() = default;

SfzLineSink& SfzTextReading::lines()
{
    return m->dispatch;
}

void SfzTextReading::keepCommentsOf(const QString& text)
{
    m->dispatch.keepCommentsOf(text);
}

const Instrument& SfzTextReading::finish(const SfzNormalisedInfo& found)
{
    sfzEndParse(m->st);
    m->dispatch.commentsAtEnd();
    settleGroupsAndKeys(m->st, found.groupHeaderComments);
    return m->ins;
}

bool OpenSFZText(Instrument& ins, const QString& path, const QString& text, const Preferences& prefs)
{
    SfzTextSurvey survey;
    survey.advance(text, true);
    return openSurveyedText(ins, path, text, survey, prefs);
}

bool OpenSFZFile(Instrument& ins, const QString& path, const Preferences& prefs)
{
    if (path.isEmpty()) {
        ins.GeraedeLaeuftUpdate = false;
        return false;
    }
    const QFileInfo info(path);
    // Only a regular file is opened, told from the descriptor: a pipe or
    // device put at the path would block the open or never end.
    struct stat st {};
    int error = 0;
    fileio::UniqueFd fd = fileio::openFile(AT_FDCWD, QFile::encodeName(path).constData(), O_RDONLY, st, error);
    QFile file(path);
    if (!fd.valid()) {
        const bool folder = error == fileio::kNotARegularFile && info.isDir();
        ins.host().showMessage(QStringLiteral("The file \"%1\" could not be read.").arg(info.fileName()),
                               folder ? QStringLiteral("It is a folder.") : fileio::reasonText(error));
        return false;
    }
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ins.host().showMessage(QStringLiteral("The file \"%1\" could not be read.").arg(info.fileName()),
                               file.errorString());
        return false;
    }
    fd.release();
    QString text;
    // Surveyed as it is decoded, while each piece is still in the cache.
    SfzTextSurvey survey;
    const QChar* surveyed = nullptr;
    auto decoded = [&survey, &surveyed](QStringView soFar, bool complete) {
        if (soFar.data() != surveyed) {
            survey = SfzTextSurvey(); // the text moved, or was read anew
            surveyed = soFar.data();
        }
        survey.advance(soFar, complete);
    };
    bool windows1252 = false;
    fileio::ContentDigest bytesRead;
    if (!readTextFile(file, text, decoded, &bytesRead, &windows1252) || file.error() != QFileDevice::NoError) {
        ins.host().showMessage(QStringLiteral("The file \"%1\" could not be read.").arg(info.fileName()),
                               file.errorString());
        return false;
    }
    file.close();
    // A save into the file that did not finish left its old contents beside it.
    if (const fileio::LeftNotice left = fileio::leftBehindNotice(info.fileName(), fileio::leftBeside(path));
        !left.title.isEmpty())
        ins.host().showMessage(left.title, left.explanation);
    // As the open found it, before the read: a change while it was read
    // shows at the next save.
    const SeenFile seen = SeenFile::of(st, bytesRead.result());
    if (!openSurveyedText(ins, path, text, survey, prefs, &seen, windows1252))
        return false;
    // And so may saves with samples have left the samples. Most folders hold
    // nothing of that: their zones' paths are not formed.
    const auto sample = [&ins](qsizetype zone) {
        return ins.isGeneratorZone(zone) ? QString() : ins.GetCompleteSamplePath(zone);
    };
    const auto sameFolder = [&ins](qsizetype zone) { return ins.sampleFolderAsZoneBefore(zone); };
    if (const fileio::LeftNotice left = fileio::leftBesideSamplesNotice(
            fileio::leftBesideEach(static_cast<qsizetype>(ins.ZoneSamples.size()), sample, sameFolder));
        !left.title.isEmpty())
        ins.host().showMessage(left.title, left.explanation);
    return true;
}
