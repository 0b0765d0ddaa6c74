// Group and region opcodes of the SFZ reader.
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzParseState.h"
#include "formats/sfz/SfzReaderHelpers.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

qint64 keyReading(const SfzParseState& st, QStringView value)
{
    return OctOffset(RechneFelderInZahlenUm(value, 0, 127), st.keyOffset());
}

// Whether a value reads as a key: a number or a note name.
bool readsAsKey(QStringView value)
{
    bool number = false;
    ReadLeadingNumber(value, &number);
    return number || RootkeyNameConv::NoteName2NoteNr(value.trimmed().toString()) >= 0;
}

qint64 veloReading(QStringView value)
{
    return RechneFelderInZahlenUm(value, 0, 127);
}

// A value the range of its field changed: named in the open's report, with
// the value the zone (else the current group) shows and a save writes.
void noteChanged(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value, const QString& became)
{
    SfzParseState::OpenNote note;
    if (ofZone) {
        note.zone = static_cast<qint64>(st.ins->ZoneSamples.size()) - 1;
    } else {
        note.group = static_cast<qint64>(st.ins->mapGroups.size()) - 1;
        note.before = static_cast<qint64>(st.ins->ZoneSamples.size());
    }
    note.text = opcode.toString() + u'=' + value.trimmed().toString() + QLatin1String(" shown and saved as ") + became;
    st.notes.push_back(std::move(note));
}

// Whether the value is written as exactly that whole number: then the range
// held nothing in it (most values at an edge, lovel=0 and hivel=127, are so).
bool writtenAs(QStringView value, qint64 v)
{
    if (value.isEmpty() || value.size() > 4)
        return false;
    qint64 n = 0;
    qsizetype i = value[0] == u'-' ? 1 : 0;
    if (i == value.size())
        return false;
    for (; i < value.size(); ++i) {
        if (value[i] < u'0' || value[i] > u'9')
            return false;
        n = n * 10 + (value[i].unicode() - u'0');
    }
    return (value[0] == u'-' ? -n : n) == v;
}

// A field's reading of a value; only a number beyond the field's range
// is held in it (a note name lies inside).
qint64 fieldInteger(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value, qint64 lo, qint64 hi)
{
    const qint64 v = RechneFelderInZahlenUm(value, lo, hi);
    if ((v == lo || v == hi) && !writtenAs(value, v)) {
        bool number = false;
        const qint64 written = TruncateToInt64(ReadLeadingNumber(value, &number));
        if (number && (written < lo || written > hi)) [[unlikely]]
            noteChanged(st, ofZone, opcode, value, QString::number(v));
    }
    return v;
}

double fieldDecimal(SfzParseState& st, bool ofZone, QStringView opcode, QStringView value, double lo, double hi)
{
    const double v = RechneDoubleFelderInZahlenUm(value, lo, hi);
    if (v == lo || v == hi) {
        bool number = false;
        const double written = ReadLeadingNumber(value, &number);
        if (number && (written < lo || written > hi)) [[unlikely]]
            noteChanged(st, ofZone, opcode, value, QString::number(v, 'g', 15));
    }
    return v;
}

// The text without its key and hikey items that leave a region to no note:
// a later key or hikey line decides in their place.
void dropNoNoteItems(QString& text)
{
    if (!text.contains(QLatin1String("key="), Qt::CaseInsensitive))
        return;
    for (qsizetype i = 0; i < text.size();) {
        while (i < text.size() && isSfzBlankOrBreak(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !isSfzBlankOrBreak(text[i]))
            ++i;
        const QStringView word = QStringView(text).mid(start, i - start);
        const QStringView name = sfzWordOpcode(word);
        if (name.isEmpty() || !Instrument::decidesNotes(name) ||
            !Instrument::keyValuePlaysNoNote(word.mid(name.size() + 1)))
            continue;
        // The item with the blank in front of it.
        const qsizetype from = start > 0 ? start - 1 : start;
        text.remove(from, i - from);
        i = from;
    }
}

// Appends " opcode=value".
void addItem(QString& text, QStringView opcode, QStringView value)
{
    text += u' ';
    text += opcode;
    text += u'=';
    text += value;
}

// Notes the opcode names of the items a text holds (every word with an "="
// after its first character), in lower case.
void noteItemNames(QSet<QString>& names, QStringView text)
{
    forEachSfzWord(text, [&names](QStringView word) {
        if (const QStringView name = sfzWordOpcode(word); !name.isEmpty())
            names.insert(name.toString().toLower());
    });
}

// A group item; its names are noted so that a later line of the group finds
// out at once whether it restates one.
void addGroupItem(SfzParseState& st, mp_Groups& g, QStringView opcode, QStringView value)
{
    addItem(g.ExtendedParameters, opcode, value);
    st.groupItemNames.insert(opcode.toString());
    if (value.contains(u'='))
        noteItemNames(st.groupItemNames, value);
}

enum class GroupOp {
    PitchKeycenter, Key, Lokey, Hikey, Sample, Lovel, Hivel, Lorand, Hirand, Name,
    Volume, LoopMode, SwLast, Pan, Polyphony, Trigger
};

struct GroupName {
    QLatin1String name;
    GroupOp op;
};

const GroupName kGroupOps[] = {
    {QLatin1String("pitch_keycenter"), GroupOp::PitchKeycenter},
    {QLatin1String("key"), GroupOp::Key},
    {QLatin1String("lokey"), GroupOp::Lokey},
    {QLatin1String("hikey"), GroupOp::Hikey},
    {QLatin1String("sample"), GroupOp::Sample},
    {QLatin1String("lovel"), GroupOp::Lovel},
    {QLatin1String("hivel"), GroupOp::Hivel},
    {QLatin1String("lorand"), GroupOp::Lorand},
    {QLatin1String("hirand"), GroupOp::Hirand},
    {QLatin1String("name"), GroupOp::Name},
    {QLatin1String("volume"), GroupOp::Volume},
    {QLatin1String("loop_mode"), GroupOp::LoopMode},
    {QLatin1String("sw_last"), GroupOp::SwLast},
    {QLatin1String("loopmode"), GroupOp::LoopMode},
    {QLatin1String("pan"), GroupOp::Pan},
    {QLatin1String("polyphony"), GroupOp::Polyphony},
    {QLatin1String("trigger"), GroupOp::Trigger},
};

enum class RegionOp {
    Key, PitchKeycenter, Sample, Lokey, Hikey, LoopStart, LoopEnd, Offset, End, Lovel, Hivel,
    Tune, Volume, Pan, Transpose, LoopMode, PitchKeytrack
};

struct RegionName {
    QLatin1String name;
    RegionOp op;
};

const RegionName kRegionOps[] = {
    {QLatin1String("key"), RegionOp::Key},
    {QLatin1String("pitch_keycenter"), RegionOp::PitchKeycenter},
    {QLatin1String("sample"), RegionOp::Sample},
    {QLatin1String("lokey"), RegionOp::Lokey},
    {QLatin1String("hikey"), RegionOp::Hikey},
    {QLatin1String("loopstart"), RegionOp::LoopStart},
    {QLatin1String("loopend"), RegionOp::LoopEnd},
    {QLatin1String("loop_start"), RegionOp::LoopStart},
    {QLatin1String("loop_end"), RegionOp::LoopEnd},
    {QLatin1String("offset"), RegionOp::Offset},
    {QLatin1String("end"), RegionOp::End},
    {QLatin1String("lovel"), RegionOp::Lovel},
    {QLatin1String("hivel"), RegionOp::Hivel},
    {QLatin1String("tune"), RegionOp::Tune},
    {QLatin1String("volume"), RegionOp::Volume},
    {QLatin1String("pan"), RegionOp::Pan},
    {QLatin1String("transpose"), RegionOp::Transpose},
    {QLatin1String("loopmode"), RegionOp::LoopMode},
    {QLatin1String("loop_mode"), RegionOp::LoopMode},
    {QLatin1String("pitch_keytrack"), RegionOp::PitchKeytrack},
};

// The table entry of an opcode (already in lower case), or nullptr. The
// entries are looked up by length and first letter, so that a line costs a
// comparison or two whatever the table's size.
template <typename Entry, size_t N>
class OpTable {
public:
    explicit OpTable(const Entry (&table)[N]) : m_table(table)
    {
        m_first.fill(-1);
        m_next.fill(-1);
        for (int e = static_cast<int>(N) - 1; e >= 0; --e) {
            const QLatin1String name = table[e].name;
            Q_ASSERT(name.size() <= kLongest);
            std::copy(name.begin(), name.end(), m_names[static_cast<size_t>(e)].begin());
            const int b = bucket(name.size(), QLatin1Char(name.data()[0]));
            m_next[static_cast<size_t>(e)] = m_first[static_cast<size_t>(b)];
            m_first[static_cast<size_t>(b)] = e;
        }
    }

    const Entry* find(QStringView opcode) const
    {
        const qsizetype n = opcode.size();
        if (n == 0 || n > kLongest)
            return nullptr;
        for (int e = m_first[static_cast<size_t>(bucket(n, opcode[0]))]; e >= 0; e = m_next[static_cast<size_t>(e)]) {
            const Entry& entry = m_table[e];
            if (entry.name.size() == n && sameChars(opcode.utf16(), m_names[static_cast<size_t>(e)].data(), n))
                return &entry;
        }
        return nullptr;
    }

private:
    static constexpr qsizetype kLongest = 24;

    // Four characters at a time; names are short, a call to memcmp costs more.
    static bool sameChars(const char16_t* a, const char16_t* b, qsizetype n)
    {
        qsizetype k = 0;
        for (; k + 4 <= n; k += 4) {
            quint64 x, y;
            std::memcpy(&x, a + k, sizeof x);
            std::memcpy(&y, b + k, sizeof y);
            if (x != y)
                return false;
        }
        for (; k < n; ++k)
            if (a[k] != b[k])
                return false;
        return true;
    }
    static int bucket(qsizetype size, QChar first) { return static_cast<int>((size & 15) * 32 + (first.unicode() & 31)); }

    const Entry (&m_table)[N];
    std::array<std::array<char16_t, kLongest>, N> m_names{};
    std::array<int, 512> m_first;
    std::array<int, N> m_next;
};

// The zone's sample as a sample line gives it (SfzSampleName): a value
// beginning with "*" is a generator, any other a file. prefix receives the
// default_path prefix joined.
void readSample(const SfzParseState& st, QStringView value, mp_Zones& z, QString& prefix)
{
    z.SampleIsFile = !Instrument::isGeneratorName(value);
    if (z.SampleIsFile)
        prefix = st.defaultPathPrefix;
    else
        prefix.clear();
    z.Samplename = SfzSampleName(st.defaultPathPrefix, value);
}

// The text without its items of those opcodes ("loop_mode="): a later line
// of the same opcode replaces them.
void dropKeptItems(QString& text, std::initializer_list<const char*> heads)
{
    for (const char* head : heads)
        RemoveEveryOpcode(text, QString::fromLatin1(head));
}

// The value of the group's last kept item of that opcode (lower case); null
// when its text holds none.
QStringView groupItemValue(const SfzParseState& st, const mp_Groups& g, QStringView opcode)
{
    if (st.groupItemNames.isEmpty() || !st.groupItemNames.contains(opcode.toString()))
        return {};
    return sfzLastItemValue(g.ExtendedParameters, opcode);
}

// A region's own line of a value the model holds at its default: where its
// group gives that opcode another value, the zone's field cannot say that
// the region states the default, so the line stays in its text, where it
// wins over the group's as before. A later line of the opcode replaces it.
void ownDefaultLine(SfzParseState& st, QStringView opcode, QStringView value, bool atDefault, bool groupSetsOther)
{
    // Mostly the region's text holds no such item: nothing to build then.
    if (QStringView(st.regionExtra).contains(opcode, Qt::CaseInsensitive))
        RemoveEveryOpcode(st.regionExtra, QString(opcode.toString() + u'='));
    if (atDefault && groupSetsOther)
        addItem(st.regionExtra, opcode, value);
}

// A pitch_keycenter line of the region being read: "sample" (fromSample)
// or a key, which ends a "sample" the region had before.
void ownRoot(SfzParseState& st, bool fromSample)
{
    if (st.regionStatesRootFromSample && !fromSample) {
        dropKeptItems(st.regionExtra, {"pitch_keycenter="});
        st.regionStatesRootFromSample = false;
    }
    st.regionRootFromSample = fromSample;
}

// A zone given one key bound plays from the format's default for the
// other (0 below, 127 above), as players read it; only a zone given
// neither is left to the widening.
void takeDefaultBound(SfzParseState& st, size_t n, mp_Zones& z)
{
    if (st.ZoneLacksLokey[n] == st.ZoneLacksHikey[n])
        return;
    if (st.ZoneLacksLokey[n])
        z.KeyLow = 0;
    else
        z.KeyHigh = 127;
    st.ZoneLacksLokey[n] = false;
    st.ZoneLacksHikey[n] = false;
}

// Loop modes the model has no field for, kept as extra text.
bool keptLoopMode(QStringView value)
{
    return equalsIgnoringCase(value, u"loop_sustain") || equalsIgnoringCase(value, u"no_loop") ||
           equalsIgnoringCase(value, u"loop_continuous");
}

// The controller number of a locc or hicc opcode.
qint64 controllerOf(QStringView opcode, bool low)
{
    QString number = opcode.toString();
    number.remove(low ? QLatin1String("locc") : QLatin1String("hicc"), Qt::CaseInsensitive);
    return ReadLeadingInteger(number.trimmed());
}

// locc and hicc lines of a group: the controller trigger takes both bounds
// of one controller; players apply the range of every other controller to
// the same regions beside it, so that one stays as text.
void controllerTrigger(SfzParseState& st, mp_Groups& g, QStringView opcode, QStringView value,
                       bool low)
{
    const qint64 controller = controllerOf(opcode, low);
    const bool noteTrigger = st.triggerDefined && g.sw_controllernr == -1;
    if (noteTrigger || (g.sw_controllernr != -1 && controller != g.sw_controllernr)) {
        addGroupItem(st, g, opcode, value);
        return;
    }
    const bool bothSeen = st.loccSeen && st.hiccSeen;
    g.sw_controllernr = controller;
    if (low) {
        g.sw_controllerlow = ReadLeadingInteger(value);
        if (g.sw_controllerhigh == -1)
            g.sw_controllerhigh = 127;
        st.loccSeen = true;
    } else {
        g.sw_controllerhigh = ReadLeadingInteger(value);
        if (g.sw_controllerlow == -1)
            g.sw_controllerlow = 0;
        st.hiccSeen = true;
    }
    st.triggerDefined = st.triggerDefined || bothSeen;
}

const OpTable<GroupName, std::size(kGroupOps)>& groupTable()
{
    static const OpTable table(kGroupOps);
    return table;
}

const OpTable<RegionName, std::size(kRegionOps)>& regionTable()
{
    static const OpTable table(kRegionOps);
    return table;
}

// The controller trigger's opcodes, each with its controller number.
bool isControllerOpcode(QStringView opcode)
{
    return opcode.startsWith(QLatin1String("locc"), Qt::CaseInsensitive) ||
           opcode.startsWith(QLatin1String("hicc"), Qt::CaseInsensitive);
}

} // namespace

bool sfzIsOffsetKeyOpcode(QStringView opcode)
{
    // As players shift them: the keyswitches they read but sw_default and
    // the sw_lolast/sw_hilast range, the bounds of the keyswitch range
    // with the keyswitches, and the crossfade keys.
    static const QLatin1String kKeys[] = {
        QLatin1String("sw_last"),     QLatin1String("sw_lokey"),    QLatin1String("sw_hikey"),
        QLatin1String("sw_up"),       QLatin1String("sw_down"),     QLatin1String("sw_previous"),
        QLatin1String("xfin_lokey"),  QLatin1String("xfin_hikey"),  QLatin1String("xfout_lokey"),
        QLatin1String("xfout_hikey"),
    };
    if (!opcode.startsWith(QLatin1String("sw_")) && !opcode.startsWith(QLatin1String("xf")))
        return false;
    return std::any_of(std::begin(kKeys), std::end(kKeys), [opcode](QLatin1String k) { return opcode == k; });
}

bool sfzShiftedKeyValue(const SfzParseState& st, QStringView opcode, QStringView value, QString& shifted)
{
    if (st.keyOffset() == 0 || !sfzIsOffsetKeyOpcode(opcode) || !readsAsKey(value))
        return false;
    shifted = QString::number(keyReading(st, value));
    return true;
}

bool sfzRegionTakesOpcode(QStringView name)
{
    QString lowered;
    return regionTable().find(sfzOpcodeNameLowered(name, lowered)) != nullptr;
}

bool sfzRegionItemAtDefault(QStringView name, QStringView value)
{
    QString lowered;
    const RegionName* it = regionTable().find(sfzOpcodeNameLowered(name, lowered));
    if (!it)
        return false;
    switch (it->op) {
    case RegionOp::Lovel:
        return veloReading(value) == 0;
    case RegionOp::Hivel:
        return veloReading(value) == 127;
    case RegionOp::Volume:
        return RechneDoubleFelderInZahlenUm(value, -144, 50) == 0.0;
    case RegionOp::Pan:
        return RechneDoubleFelderInZahlenUm(value, -100, 100) == 0.0;
    case RegionOp::Tune:
        return RechneFelderInZahlenUm(value, -100, 100) == 0;
    case RegionOp::Transpose:
        return RechneFelderInZahlenUm(value, -127, 127) == 0;
    case RegionOp::Offset:
        return ReadLeadingInteger(value) <= 0;
    default:
        return false;
    }
}

bool sfzGroupTakesOpcode(QStringView name)
{
    QString lowered;
    return groupTable().find(sfzOpcodeNameLowered(name, lowered)) != nullptr || isControllerOpcode(name);
}

bool sfzGroupHasField(QStringView opcode)
{
    const GroupName* it = groupTable().find(opcode);
    if (!it)
        return isControllerOpcode(opcode);
    switch (it->op) {
    case GroupOp::PitchKeycenter:
    case GroupOp::Key:
    case GroupOp::Lokey:
    case GroupOp::Hikey:
    case GroupOp::Sample:
    case GroupOp::LoopMode:
        return false; // values of the zones
    case GroupOp::Lovel:
    case GroupOp::Hivel:
    case GroupOp::Lorand:
    case GroupOp::Hirand:
    case GroupOp::Name:
    case GroupOp::Volume:
    case GroupOp::SwLast:
    case GroupOp::Pan:
    case GroupOp::Polyphony:
    case GroupOp::Trigger:
        break;
    }
    return true;
}

namespace {

bool isGroupKeyOp(GroupOp op)
{
    return op == GroupOp::PitchKeycenter || op == GroupOp::Key || op == GroupOp::Lokey || op == GroupOp::Hikey;
}

// Whether a key line (bit) sets a key that lines kept as text (keys) set.
bool keysOverlap(unsigned bit, unsigned keys)
{
    return bit == kSfzKeyBit ? keys != 0 : (keys & (kSfzKeyBit | bit)) != 0;
}

unsigned groupKeyBit(GroupOp op)
{
    return op == GroupOp::Key     ? kSfzKeyBit
           : op == GroupOp::Lokey ? kSfzLokeyBit
           : op == GroupOp::Hikey ? kSfzHikeyBit
                                  : kSfzRootBit;
}

// Whether a level's key line stays as text: it uses a defined name, or it
// sets a key that a line kept so at its level or above sets.
bool keyLineAsText(const SfzParseState& st, const SfzParseState::InheritedKeys& keys, unsigned bit,
                   QStringView value)
{
    unsigned kept = keys.textKeys | st.globalKeys.textKeys;
    if (&keys == &st.groupKeys)
        kept |= st.masterKeys.textKeys;
    return keysOverlap(bit, kept) || sfzHoldsDefineName(value);
}

// A key line of a level above the regions into that level's keys; false for
// an opcode that sets no key.
bool readKeyLine(SfzParseState& st, SfzParseState::InheritedKeys& keys, GroupOp op, QStringView value)
{
    if (isGroupKeyOp(op) && keyLineAsText(st, keys, groupKeyBit(op), value)) [[unlikely]] {
        const QStringView name = op == GroupOp::PitchKeycenter ? u"pitch_keycenter"
                                 : op == GroupOp::Key          ? u"key"
                                 : op == GroupOp::Lokey        ? u"lokey"
                                                               : u"hikey";
        addItem(keys.text, name, value);
        keys.textKeys |= groupKeyBit(op);
        return true;
    }
    if (op == GroupOp::Key || op == GroupOp::Hikey) {
        // The last key or hikey line of the level decides whether a note
        // plays the regions below (a lokey never does). One that names no
        // key sets the bound a player then takes, or nothing.
        if (Instrument::keyValuePlaysNoNote(value)) {
            keys.notes = -1;
            keys.noNote = (op == GroupOp::Key ? QStringLiteral("key=") : QStringLiteral("hikey=")) + value.toString();
            if (op == GroupOp::Hikey) {
                keys.hi = keyReading(st, u"127");
                keys.rawHi = 127;
            } else {
                keys.root = keys.lo = keys.hi = keyReading(st, u"60");
                keys.rawLo = keys.rawHi = 60;
            }
            return true;
        }
        keys.notes = 1;
        keys.noNote.clear();
    } else if (op == GroupOp::Lokey && Instrument::keyValuePlaysNoNote(value)) [[unlikely]] {
        // No key: players take the default bound.
        keys.lo = keyReading(st, u"0");
        keys.rawLo = 0;
        return true;
    }
    if (op == GroupOp::Lokey || op == GroupOp::Key)
        keys.rawLo = RechneFelderInZahlenUm(value, 0, 127);
    if (op == GroupOp::Hikey || op == GroupOp::Key)
        keys.rawHi = RechneFelderInZahlenUm(value, 0, 127);
    switch (op) {
    case GroupOp::PitchKeycenter:
        keys.fromSample = sfzRootFromSample(value) ? 1 : 0;
        if (keys.fromSample == 0)
            keys.root = keyReading(st, value);
        return true;
    case GroupOp::Key:
        // Both bounds and the root, over the lines before it, as players read it.
        keys.root = keys.lo = keys.hi = keyReading(st, value);
        return true;
    case GroupOp::Lokey:
        keys.lo = keyReading(st, value);
        return true;
    case GroupOp::Hikey:
        keys.hi = keyReading(st, value);
        return true;
    default:
        return false;
    }
}

} // namespace

bool sfzInheritedKeyLine(SfzParseState& st, SfzParseState::InheritedKeys& keys, QStringView opcode,
                         QStringView value)
{
    const GroupName* it = groupTable().find(opcode);
    return it && readKeyLine(st, keys, it->op, value);
}

namespace {

// The global text without the opcodes the master restates, then the master
// text: a group gets each opcode once, with the value nearest to it.
void refreshInheritedText(SfzParseState& st)
{
    st.inheritedText = st.globalText;
    if (!st.masterText.isEmpty() || !st.masterLoopMode.isEmpty()) {
        QSet<QString> masterNames;
        noteItemNames(masterNames, st.masterText);
        if (!st.masterLoopMode.isEmpty())
            masterNames << QStringLiteral("loop_mode") << QStringLiteral("loopmode");
        QSet<QString> globalNames;
        noteItemNames(globalNames, st.globalText);
        for (const QString& name : std::as_const(masterNames)) {
            if (!globalNames.contains(name))
                continue;
            RemoveEveryOpcode(st.inheritedText, QString(name + u'='));
        }
        if (st.inheritedText.isEmpty())
            st.inheritedText = st.masterText;
        else
            st.inheritedText += QStringView(st.masterText).mid(2); // without its leading CR LF
    }
    st.inheritedItemNames.clear();
    noteItemNames(st.inheritedItemNames, st.inheritedText);
    // The same for the field opcodes: the master's value wins.
    st.inheritedFields.clear();
    QSet<QString> masterFieldNames;
    for (const SfzOpcodeItem& item : st.masterFields)
        masterFieldNames.insert(item.name);
    for (const SfzOpcodeItem& item : st.globalFields)
        if (!masterFieldNames.contains(item.name))
            st.inheritedFields.push_back(item);
    st.inheritedFields.insert(st.inheritedFields.end(), st.masterFields.begin(), st.masterFields.end());
    const QString& loopMode = st.masterLoopMode.isEmpty() ? st.globalLoopMode : st.masterLoopMode;
    st.inheritedOneShot = equalsIgnoringCase(loopMode, u"one_shot");
    st.inheritedStale = false;
}

// The trigger opcodes: a group takes one note or controller trigger.
bool isTriggerOpcode(QStringView opcode)
{
    return opcode == QLatin1String("sw_last") || isControllerOpcode(opcode);
}

void groupLine(SfzParseState& st, QStringView opcode, QStringView value);

// The group's inherited field opcodes, read as its own lines would be
// after those it has: a value it sets itself wins. Where it sets a trigger
// of its own, an inherited one of another opcode still applies, as text.
void takeInheritedFields(SfzParseState& st)
{
    if (st.pendingFields.empty())
        return;
    const std::vector<SfzOpcodeItem> items = std::move(st.pendingFields);
    st.pendingFields.clear();
    for (const SfzOpcodeItem& item : items) {
        if (st.groupOwnNames.contains(item.name))
            continue;
        // A bound of the group's own controller still joins its range.
        mp_Groups& g = st.ins->mapGroups.back();
        const bool low = item.name.startsWith(QLatin1String("locc"));
        const bool ownController = isControllerOpcode(item.name) && g.sw_controllernr != -1 &&
                                   controllerOf(item.name, low) == g.sw_controllernr;
        if (st.groupSetsTrigger && isTriggerOpcode(item.name) && !ownController)
            addGroupItem(st, g, item.name, item.value);
        else
            groupLine(st, item.name, item.value);
    }
    st.groupOwnNames.clear();
}

} // namespace

void sfzAppendGroup(SfzParseState& st, qint64 headerIndex)
{
    takeInheritedFields(st); // the group before has no more lines
    mp_Groups g = Instrument::defaultGroup();
    g.Name.clear(); // named after the parse
    if (st.inheritedStale)
        refreshInheritedText(st);
    g.ExtendedParameters = st.inheritedText;
    st.groupItemNames = st.inheritedItemNames;
    st.groupEnded = false;
    st.ins->mapGroups.push_back(std::move(g));
    st.firstZoneOfGroup = st.ins->ZoneSamples.size();
    st.headerOfGroup.push_back(headerIndex);
    st.groupKeys = {};
    st.defaultSample.clear();
    // A group's loop mode ends with it, also where a <master> or <global>
    // ends it without a <group> header.
    st.oneShotDefault = st.inheritedOneShot;
    st.triggerDefined = false;
    st.loccSeen = false;
    st.hiccSeen = false;
    st.pendingFields = st.inheritedFields;
    st.groupOwnNames.clear();
    st.groupSetsTrigger = false;
    // A group without a header has no lines of its own.
    if (headerIndex < 0)
        takeInheritedFields(st);
}

void sfzGroupHeader(SfzParseState& st)
{
    sfzAppendGroup(st, st.groupHeadersSeen++);
    st.section = SfzSection::Group;
}

void sfzEndParse(SfzParseState& st)
{
    sfzEndRegion(st);
    takeInheritedFields(st);
}

void sfzGroupLine(SfzParseState& st, QStringView opcode, QStringView value)
{
    if (!st.pendingFields.empty()) {
        st.groupOwnNames.insert(opcode.toString());
        st.groupSetsTrigger = st.groupSetsTrigger || isTriggerOpcode(opcode);
    }
    groupLine(st, opcode, value);
}

namespace {

// Whether a group opcode takes a value that uses a defined name where it
// takes any other: a text field, or a key line (kept as text by its level).
bool takesDefinedNames(const GroupName* it)
{
    return it && (isGroupKeyOp(it->op) || it->op == GroupOp::Sample || it->op == GroupOp::Name ||
                  it->op == GroupOp::Lorand || it->op == GroupOp::Hirand);
}

void groupLine(SfzParseState& st, QStringView opcode, QStringView value)
{
    mp_Groups& g = st.ins->mapGroups.back();
    // A group that restates an inherited global opcode no longer inherits it,
    // and the last line of an extra opcode wins.
    // Only a text holding an item of that name can lose one: the names seen
    // are kept, so that a group of many lines is not searched for each.
    if (!opcode.isEmpty() && st.groupItemNames.contains(opcode.toString()))
        g.ExtendedParameters = RemoveOpcode(g.ExtendedParameters, opcode.toString() + u'=');

    const GroupName* it = groupTable().find(opcode);
    if ((sfzHoldsDefineName(value) || sfzHoldsDefineName(opcode)) && !takesDefinedNames(it)) [[unlikely]] {
        addGroupItem(st, g, opcode, value);
        return;
    }
    if (!it) {
        if (opcode.startsWith(QLatin1String("locc"), Qt::CaseInsensitive))
            controllerTrigger(st, g, opcode, value, true);
        else if (opcode.startsWith(QLatin1String("hicc"), Qt::CaseInsensitive))
            controllerTrigger(st, g, opcode, value, false);
        else
            addGroupItem(st, g, opcode, value);
        return;
    }
    switch (it->op) {
    case GroupOp::PitchKeycenter:
    case GroupOp::Key:
    case GroupOp::Lokey:
    case GroupOp::Hikey:
        readKeyLine(st, st.groupKeys, it->op, value);
        break;
    case GroupOp::Sample:
        st.defaultSample = value.toString();
        break;
    case GroupOp::Lovel:
        g.VeloLow = fieldInteger(st, false, opcode, value, 0, 127);
        break;
    case GroupOp::Hivel:
        g.VeloHigh = fieldInteger(st, false, opcode, value, 0, 127);
        break;
    case GroupOp::Lorand:
        g.lorand = value.toString();
        break;
    case GroupOp::Hirand:
        g.hirand = value.toString();
        break;
    case GroupOp::Name:
        g.Name = value.toString();
        if (g.VeloHigh == 0)
            g.VeloHigh = 127;
        break;
    case GroupOp::Volume:
        g.Volume = fieldDecimal(st, false, opcode, value, -144, 50);
        break;
    case GroupOp::LoopMode:
        st.oneShotDefault = equalsIgnoringCase(value, u"one_shot");
        if (keptLoopMode(value))
            addGroupItem(st, g, opcode, value);
        break;
    case GroupOp::SwLast:
        if (value.trimmed().isEmpty()) {
            // No note: no trigger either (reading it as note 0 would make a
            // key switch out of nothing); kept as it stands.
            addGroupItem(st, g, opcode, value);
        } else if (!st.triggerDefined) {
            // A note name is as good as a number here, as for every key opcode.
            g.sw_last_notenr = RechneFelderInZahlenUm(value, 0, 127);
            st.triggerDefined = true;
        } else {
            g.sw_last_notenr = -1;
            addGroupItem(st, g, opcode, value);
        }
        break;
    case GroupOp::Pan:
        g.Pan = fieldDecimal(st, false, opcode, value, -100, 100);
        break;
    case GroupOp::Polyphony:
        g.Voices = fieldInteger(st, false, opcode, value, 0, 100);
        break;
    case GroupOp::Trigger: {
        const QString v = value.toString().toLower().trimmed();
        g.TriggerOnRelease = v == QLatin1String("release");
        if (v == QLatin1String("first") || v == QLatin1String("legato"))
            addGroupItem(st, g, opcode, value);
        break;
    }
    }
}

// A key bound that a line kept as text names: the zone takes the format's
// default for it (0 below, 127 above), as players do without that line, so
// that it is not widened and its other bound takes its default too. Behind
// a key line (of the region or kept as text) the zone has its keys.
void boundInText(SfzParseState& st, bool low)
{
    const size_t n = st.ins->ZoneSamples.size() - 1;
    mp_Zones& z = st.ins->ZoneSamples[n];
    if (st.ZoneHadKey[n])
        return;
    if (low && st.ZoneLacksLokey[n]) {
        z.KeyLow = 0;
        st.ZoneLacksLokey[n] = false;
    } else if (!low && st.ZoneLacksHikey[n]) {
        z.KeyHigh = 127;
        st.ZoneLacksHikey[n] = false;
    }
}

} // namespace

void sfzEndRegion(SfzParseState& st)
{
    // A range over the whole keyboard is one players do not shift; a bound
    // not given is the format's default.
    const bool given = st.regionRawLo != -1 || st.regionRawHi != -1;
    if (given && st.regionRawLo <= 0 && (st.regionRawHi == -1 || st.regionRawHi == 127) && st.keyOffset() != 0)
        [[unlikely]] {
        st.ins->ZoneSamples.back().KeyLow = 0;
        st.ins->ZoneSamples.back().KeyHigh = 127;
    }
    st.regionRawLo = st.regionRawHi = -1;
    if (!st.regionNoNote.isEmpty()) {
        st.notes.push_back({static_cast<qint64>(st.ins->ZoneSamples.size()) - 1, -1, 0,
                            QLatin1String("no note plays it (") + st.regionNoNote + u')'});
        st.regionNoNote.clear();
    }
    if (st.regionRootFromSample) {
        // Where the region takes the root key from its sample, its line says so.
        if (!st.regionStatesRootFromSample)
            addItem(st.regionExtra, u"pitch_keycenter", u"sample");
        st.rootFromSampleZones.push_back(st.ins->ZoneSamples.size() - 1);
        st.regionRootFromSample = false;
        st.regionStatesRootFromSample = false;
    }
    if (st.regionExtra.isEmpty())
        return;
    // Regions mostly repeat the extra text of the one before: they share it.
    if (st.regionExtra != st.lastRegionExtra)
        st.lastRegionExtra = QString(st.regionExtra.constData(), st.regionExtra.size());
    st.ins->ZoneSamples.back().ExtendedParameters = st.lastRegionExtra;
    st.regionExtra.truncate(0); // keeps its room for the next region
}

void sfzRegionHeader(SfzParseState& st)
{
    Instrument& ins = *st.ins;
    // Regions before any "<group>" header get a group of their own at once,
    // so that every zone names an existing group.
    if (ins.mapGroups.empty() || st.groupEnded)
        sfzAppendGroup(st, -1);
    // The group's own lines are all read: its fields take what it inherits,
    // so that its regions' lines see the values it gives them.
    takeInheritedFields(st);
    mp_Zones& z = ins.ZoneSamples.emplace_back();
    // Each key the group does not set comes from the master, else the global section.
    auto nearest = [](qint64 group, qint64 master, qint64 global) {
        return group != -1 ? group : master != -1 ? master : global;
    };
    const qint64 root = nearest(st.groupKeys.root, st.masterKeys.root, st.globalKeys.root);
    st.regionRootFromSample =
        nearest(st.groupKeys.fromSample, st.masterKeys.fromSample, st.globalKeys.fromSample) == 1;
    st.regionStatesRootFromSample = false;
    z.RootKey = root >= 0 ? root : std::clamp<qint64>(60 + st.keyOffset(), 0, 127);
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    z.pathtosample = ins.OriginalSFZPath;
    bool lacksLo = true, lacksHi = true;
    // The sample of the group, master or global section, read as a region's
    // own sample line would be: the file that a save writes for the region.
    const QString& inherited = !st.defaultSample.isEmpty()  ? st.defaultSample
                               : !st.masterSample.isEmpty() ? st.masterSample
                                                            : st.globalSample;
    QString namePrefix;
    if (!inherited.isEmpty())
        readSample(st, inherited, z, namePrefix);
    const qint64 lo = nearest(st.groupKeys.lo, st.masterKeys.lo, st.globalKeys.lo);
    const qint64 hi = nearest(st.groupKeys.hi, st.masterKeys.hi, st.globalKeys.hi);
    if (lo != -1) {
        z.KeyLow = lo;
        lacksLo = false;
    }
    if (hi != -1) {
        z.KeyHigh = hi;
        lacksHi = false;
    }
    auto levelOf = [&st](qint64 SfzParseState::InheritedKeys::*bound) -> const SfzParseState::InheritedKeys& {
        return st.groupKeys.*bound != -1 ? st.groupKeys : st.masterKeys.*bound != -1 ? st.masterKeys : st.globalKeys;
    };
    st.regionRawLo = levelOf(&SfzParseState::InheritedKeys::lo).rawLo;
    st.regionRawHi = levelOf(&SfzParseState::InheritedKeys::hi).rawHi;
    z.VeloLow = 0;
    z.VeloHigh = 127;
    z.GroupNumber = static_cast<qint64>(ins.mapGroups.size()) - 1;
    st.ZoneLacksLokey.push_back(lacksLo);
    st.ZoneLacksHikey.push_back(lacksHi);
    st.ZoneHadKey.push_back(false);
    st.ZoneNamePrefix.push_back(std::move(namePrefix));
    // Key lines of the levels above that stay as text: the region states
    // them first, as players take them before its own lines.
    st.regionTextKeys = st.globalKeys.textKeys | st.masterKeys.textKeys | st.groupKeys.textKeys;
    st.regionNamesText = st.regionTextKeys != 0;
    if (st.regionTextKeys != 0) [[unlikely]] {
        st.regionExtra = st.globalKeys.text + st.masterKeys.text + st.groupKeys.text;
        if (st.regionTextKeys & kSfzKeyBit)
            st.ZoneHadKey.back() = true;
        if (st.regionTextKeys & kSfzLokeyBit)
            boundInText(st, true);
        if (st.regionTextKeys & kSfzHikeyBit)
            boundInText(st, false);
    }
    takeDefaultBound(st, ins.ZoneSamples.size() - 1, z);
    st.regionSetLoopMode = false;
    // The nearest level with a key line decides whether a note plays the
    // region, until a key line of its own; the zone's text says so.
    const SfzParseState::InheritedKeys& keyed = st.groupKeys.notes != 0    ? st.groupKeys
                                                : st.masterKeys.notes != 0 ? st.masterKeys
                                                                           : st.globalKeys;
    if (keyed.notes < 0) {
        st.regionNoNote = keyed.noNote;
        st.regionExtra += u' ';
        st.regionExtra += keyed.noNote;
    }
    st.section = SfzSection::Region;
}

namespace {

bool isKeyOp(RegionOp op)
{
    return op == RegionOp::Key || op == RegionOp::PitchKeycenter || op == RegionOp::Lokey || op == RegionOp::Hikey;
}

// A region line where a defined name may be in play: one that uses a name
// stays as text (nullptr), and so does a key line behind a key line kept so;
// any other line replaces the items of its opcode kept before it.
const RegionName* definedNameLine(SfzParseState& st, const RegionName* it, QStringView opcode, QStringView value)
{
    const bool keyOp = isKeyOp(it->op);
    const unsigned bit = !keyOp                      ? 0u
                         : it->op == RegionOp::Key   ? unsigned(kSfzKeyBit)
                         : it->op == RegionOp::Lokey ? unsigned(kSfzLokeyBit)
                         : it->op == RegionOp::Hikey ? unsigned(kSfzHikeyBit)
                                                     : unsigned(kSfzRootBit);
    if (sfzHoldsDefineName(value) || sfzHoldsDefineName(opcode) ||
        (keyOp && keysOverlap(bit, st.regionTextKeys))) {
        st.regionNamesText = true;
        st.regionTextKeys |= bit;
        if (bit == kSfzKeyBit)
            st.ZoneHadKey.back() = true; // it sets all its keys: no room to grow into
        else if (bit == kSfzLokeyBit || bit == kSfzHikeyBit)
            boundInText(st, bit == kSfzLokeyBit);
        return nullptr;
    }
    if (!keyOp && st.regionNamesText)
        RemoveEveryOpcode(st.regionExtra, QString(opcode.toString() + u'='));
    return it;
}

// The bounds a key line gives before the key offset, as its handler
// takes them into the zone.
void noteRawBounds(SfzParseState& st, RegionOp op, QStringView value)
{
    const qint64 raw = RechneFelderInZahlenUm(value, 0, 127);
    if (op == RegionOp::Lokey || op == RegionOp::Key)
        st.regionRawLo = raw;
    if (op == RegionOp::Hikey || op == RegionOp::Key)
        st.regionRawHi = raw;
}

} // namespace

void sfzRegionLine(SfzParseState& st, QStringView opcode, QStringView value)
{
    Instrument& ins = *st.ins;
    const size_t n = ins.ZoneSamples.size() - 1;
    mp_Zones& z = ins.ZoneSamples[n];
    z.GroupNumber = static_cast<qint64>(ins.mapGroups.size()) - 1;
    const mp_Groups& g = ins.mapGroups.back();

    const RegionName* it = regionTable().find(opcode);
    // A sample is a name, not a number: it is taken as it stands. A table
    // name holds no "$"; values are short, a loop costs less than a search.
    if (it && it->op != RegionOp::Sample && (st.regionNamesText || sfzHoldsDefineName(value))) [[unlikely]]
        it = definedNameLine(st, it, opcode, value);
    bool noNoteLine = false;
    if (it && (it->op == RegionOp::Key || it->op == RegionOp::Hikey)) {
        // The region's last key or hikey line decides whether a note plays
        // it; a lokey never does.
        if (!st.regionNoNote.isEmpty()) {
            dropNoNoteItems(st.regionExtra);
            st.regionNoNote.clear();
        }
        noNoteLine = Instrument::keyValuePlaysNoNote(value);
        if (noNoteLine) {
            st.regionNoNote = opcode.toString() + u'=' + value.toString();
            addItem(st.regionExtra, opcode, value);
        }
    }
    // A lokey that names no key: players take the default bound.
    const bool noLowKey = it && it->op == RegionOp::Lokey && Instrument::keyValuePlaysNoNote(value);
    if (!noNoteLine && it && st.keyOffset() != 0 && isKeyOp(it->op)) [[unlikely]]
        noteRawBounds(st, it->op, noLowKey ? u"0" : value);
    if (noNoteLine) {
        // Its item stays; its bounds as a player then takes them, the
        // default key for a key (a later hikey may make it play from there).
        if (it->op == RegionOp::Key) {
            z.KeyLow = z.KeyHigh = keyReading(st, u"60");
            if (!st.regionRootFromSample)
                z.RootKey = z.KeyLow;
            st.ZoneLacksLokey[n] = false;
            st.ZoneLacksHikey[n] = false;
            st.ZoneHadKey[n] = true;
            if (st.keyOffset() != 0) [[unlikely]]
                noteRawBounds(st, it->op, u"60");
        } else if (it->op == RegionOp::Hikey) {
            st.ZoneLacksHikey[n] = false;
            z.KeyHigh = keyReading(st, u"127");
            if (st.keyOffset() != 0) [[unlikely]]
                noteRawBounds(st, it->op, u"127");
        }
    } else if (!it) {
        addItem(st.regionExtra, opcode, value);
    } else {
        switch (it->op) {
        case RegionOp::Key:
            // Both bounds and the root, over the lines before it; a root
            // from the sample stays, as players keep it.
            z.RootKey = z.KeyLow = z.KeyHigh = keyReading(st, value);
            st.ZoneLacksLokey[n] = false;
            st.ZoneLacksHikey[n] = false;
            st.ZoneHadKey[n] = true;
            break;
        case RegionOp::PitchKeycenter:
            if (sfzRootFromSample(value)) {
                // Kept at its place; the field shows the key the header gives,
                // once the samples are found (rootKeysFromSamples).
                ownRoot(st, true);
                addItem(st.regionExtra, opcode, value);
                st.regionStatesRootFromSample = true;
            } else {
                ownRoot(st, false);
                z.RootKey = keyReading(st, value);
                // A number no key has is held at the nearest key.
                if (Instrument::keyValuePlaysNoNote(value)) [[unlikely]]
                    noteChanged(st, true, opcode, value, QString::number(z.RootKey));
                // Behind a key line that leaves the region to no note, which
                // a save writes after the keys and which sets the root too,
                // the root is stated again.
                if (st.regionNoNote.startsWith(u"key=")) [[unlikely]]
                    addItem(st.regionExtra, opcode, QString::number(z.RootKey));
            }
            break;
        case RegionOp::Sample:
            readSample(st, value, z, st.ZoneNamePrefix[n]);
            if (z.VeloHigh == 0)
                z.VeloHigh = 127;
            break;
        case RegionOp::Lokey:
            st.ZoneLacksLokey[n] = false;
            z.KeyLow = keyReading(st, noLowKey ? u"0" : value);
            if (noLowKey) [[unlikely]]
                noteChanged(st, true, opcode, value, QString::number(z.KeyLow));
            break;
        case RegionOp::Hikey:
            st.ZoneLacksHikey[n] = false;
            z.KeyHigh = keyReading(st, value);
            break;
        case RegionOp::LoopStart:
            z.loopstart = ReadLeadingInteger(value);
            break;
        case RegionOp::LoopEnd:
            z.loopend = ReadLeadingInteger(value);
            break;
        case RegionOp::Offset: {
            z.Samplestart = ReadLeadingInteger(value);
            const QStringView group = groupItemValue(st, g, u"offset");
            ownDefaultLine(st, opcode, value, z.Samplestart <= 0, !group.isNull() && ReadLeadingInteger(group) > 0);
            break;
        }
        case RegionOp::End:
            if (ReadLeadingNumber(value) < 0) {
                sfzDropOpcode(st, QLatin1String("Region"), QLatin1String("<region>"), opcode, value);
            } else {
                z.Sampleend = ReadLeadingInteger(value);
            }
            break;
        case RegionOp::Lovel:
            z.VeloLow = fieldInteger(st, true, opcode, value, 0, 127);
            ownDefaultLine(st, opcode, value, z.VeloLow == 0, g.VeloLow != 0);
            break;
        case RegionOp::Hivel:
            z.VeloHigh = fieldInteger(st, true, opcode, value, 0, 127);
            ownDefaultLine(st, opcode, value, z.VeloHigh == 127, g.VeloHigh != 127);
            break;
        case RegionOp::Tune: {
            z.TuneOffset = fieldInteger(st, true, opcode, value, -100, 100);
            const QStringView group = groupItemValue(st, g, u"tune");
            ownDefaultLine(st, opcode, value, z.TuneOffset == 0,
                           !group.isNull() && RechneFelderInZahlenUm(group, -100, 100) != 0);
            break;
        }
        case RegionOp::Volume:
            z.Volume = fieldDecimal(st, true, opcode, value, -144, 50);
            ownDefaultLine(st, opcode, value, z.Volume == 0.0, g.Volume != 0.0);
            break;
        case RegionOp::Pan:
            z.pan = fieldDecimal(st, true, opcode, value, -100, 100);
            ownDefaultLine(st, opcode, value, z.pan == 0.0, g.Pan != 0.0);
            break;
        case RegionOp::Transpose: {
            z.SemitoneOffset = fieldInteger(st, true, opcode, value, -127, 127);
            const QStringView group = groupItemValue(st, g, u"transpose");
            ownDefaultLine(st, opcode, value, z.SemitoneOffset == 0,
                           !group.isNull() && RechneFelderInZahlenUm(group, -127, 127) != 0);
            break;
        }
        case RegionOp::LoopMode:
            // The region's last loop mode wins, over its group's too.
            dropKeptItems(st.regionExtra, {"loop_mode=", "loopmode="});
            if (keptLoopMode(value))
                addItem(st.regionExtra, opcode, value);
            z.OneShot = equalsIgnoringCase(value, u"one_shot");
            st.regionSetLoopMode = true;
            break;
        case RegionOp::PitchKeytrack:
            // Any tracking but none is kept as text: it wins over a group's
            // as the flag does.
            dropKeptItems(st.regionExtra, {"pitch_keytrack="});
            z.ConstantPitch = value == QLatin1String("0");
            if (!z.ConstantPitch)
                addItem(st.regionExtra, opcode, value);
            break;
        }
    }

    // A zone given no bound follows its root key until the widening places it.
    takeDefaultBound(st, n, z);
    if (st.ZoneLacksLokey[n])
        z.KeyLow = z.RootKey;
    if (st.ZoneLacksHikey[n])
        z.KeyHigh = z.RootKey;
    if (st.oneShotDefault && !st.regionSetLoopMode)
        z.OneShot = true;
}

QString SfzSampleName(const QString& defaultPathPrefix, QStringView value)
{
    if (Instrument::isGeneratorName(value))
        return value.toString();
    QString name;
    name.reserve(defaultPathPrefix.size() + value.size());
    name += defaultPathPrefix;
    name += value;
    name.replace(u'\\', u'/');
    return name;
}
