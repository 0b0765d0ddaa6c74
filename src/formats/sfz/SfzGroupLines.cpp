// Group lines of the SFZ reader, and what a group takes from <master> and
// <global>.
#include "formats/sfz/SfzLineHelpers.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzParseState.h"
#include "formats/sfz/SfzReaderHelpers.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "model/SavedFields.h"
#include "model/SfzWords.h"

#include <QHash>
#include <QSet>

#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QStringView kNumber = sfzEntryOf(SfzOpField::Group).name;

// A group item, on a line of its own where it begins a line of the input; its
// names are noted so that a later line of the group finds out at once whether
// it restates one.
void addGroupItem(SfzParseState& st, mp_Groups& g, QStringView opcode, QStringView value)
{
    if (st.groupItemBeginsLine && !opcode.startsWith(u'$')) {
        qsizetype end = g.ExtendedParameters.size();
        while (end > 0 && g.ExtendedParameters[end - 1] == u' ')
            --end;
        if (end == 0 || g.ExtendedParameters[end - 1] != u'\n')
            g.ExtendedParameters += u"\r\n";
    }
    sfzAddItem(g.ExtendedParameters, opcode, value);
    st.groupItemNames.insert(opcode.toString());
    if (value.contains(u'='))
        sfzNoteItemNames(st.groupItemNames, value);
}

// The table entry of an opcode a group's line takes into a group value (or the
// values of its zones), or null; number: the controller of locc and hicc.
const SfzOpcodeEntry* groupEntry(QStringView opcode, qint64* number = nullptr)
{
    const SfzOpcodeEntry* entry = sfzOpcodeEntry(opcode, number);
    return entry && entry->atGroup() ? entry : nullptr;
}

// locc and hicc lines of a group: the controller trigger takes both bounds
// of one controller; players apply the range of every other controller to
// the same regions beside it, so that one stays as text.
void controllerTrigger(SfzParseState& st, mp_Groups& g, QStringView opcode, QStringView value,
                       const SfzOpcodeEntry& entry, qint64 controller)
{
    const bool low = entry.field == SfzOpField::LoCC;
    double bound = 0;
    if (!sfzEntryNumber(entry, value, bound)) [[unlikely]] {
        // No number: players set no condition on that controller.
        addGroupItem(st, g, opcode, value);
        sfzNoteValue(st, false, opcode, value, QStringLiteral("is no number; players set no condition, kept so"));
        return;
    }
    const bool noteTrigger = st.triggerDefined && g.sw_controllernr == -1;
    if (noteTrigger || (g.sw_controllernr != -1 && controller != g.sw_controllernr)) {
        addGroupItem(st, g, opcode, value);
        return;
    }
    // Players take a bound as written: pitch bend (128), the bipolar random
    // number (136) and others of the controllers from 128 up run below 0,
    // which the field's 0 to 127 cannot hold. Such a range stays as text,
    // the bound the field held already with it.
    if (controller >= kSfzFirstPlayerController) {
        const bool inText = g.sw_controllernr == -1 &&
                            (sfzTextHoldsOpcode(g.ExtendedParameters, QStringLiteral("locc%1").arg(controller)) ||
                             sfzTextHoldsOpcode(g.ExtendedParameters, QStringLiteral("hicc%1").arg(controller)));
        if (inText || bound < entry.lo || bound > entry.hi) {
            if (g.sw_controllernr == controller) {
                const SfzOpcodeEntry& other = sfzEntryOf(low ? SfzOpField::HiCC : SfzOpField::LoCC);
                addGroupItem(st, g, other.name.toString().replace(u'&', QString::number(controller)),
                             QString::number(low ? g.sw_controllerhigh : g.sw_controllerlow));
                g.sw_controllernr = g.sw_controllerlow = g.sw_controllerhigh = -1;
            }
            addGroupItem(st, g, opcode, value);
            return;
        }
    }
    g.sw_controllernr = controller;
    if (low) {
        g.sw_controllerlow = sfzFieldInteger(st, false, opcode, value, entry);
        if (g.sw_controllerhigh == -1)
            g.sw_controllerhigh = 127;
    } else {
        g.sw_controllerhigh = sfzFieldInteger(st, false, opcode, value, entry);
        if (g.sw_controllerlow == -1)
            g.sw_controllerlow = 0;
    }
}

// A keyswitch that names no key clears the one an earlier line gave: the
// controller range it left to the text is the group's again, as the reopen
// of a save reads it (the save writes a range before the text).
void retakeControllerRange(SfzParseState& st, mp_Groups& g)
{
    if (g.sw_controllernr != -1 || g.ExtendedParameters.isEmpty())
        return;
    std::vector<SfzOpcodeItem> bounds; // each bound once: a later line replaced the earlier
    forEachSfzWord(g.ExtendedParameters, [&](QStringView word) {
        const QStringView name = sfzWordOpcode(word);
        const SfzOpcodeEntry* entry = name.isEmpty() ? nullptr : groupEntry(name);
        if (!entry || (entry->field != SfzOpField::LoCC && entry->field != SfzOpField::HiCC))
            return;
        const QStringView value = sfzLastItemValue(g.ExtendedParameters, name);
        double bound = 0;
        if (sfzEntryNumber(*entry, value, bound)) // one of no number sets no range
            bounds.push_back({name.toString(), value.toString()});
    });
    for (const SfzOpcodeItem& item : bounds) {
        g.ExtendedParameters = RemoveOpcode(g.ExtendedParameters, item.name + u'=');
        qint64 controller = -1;
        const SfzOpcodeEntry& entry = *groupEntry(item.name, &controller);
        controllerTrigger(st, g, item.name, item.value, entry, controller);
    }
}

} // namespace

bool sfzGroupTakesOpcode(QStringView name)
{
    QString lowered;
    return groupEntry(sfzOpcodeNameLowered(name, lowered)) != nullptr;
}

bool sfzGroupHasField(QStringView opcode)
{
    const SfzOpcodeEntry* it = groupEntry(opcode);
    if (!it)
        return false;
    switch (it->field) {
    case SfzOpField::PitchKeycenter:
    case SfzOpField::Key:
    case SfzOpField::Lokey:
    case SfzOpField::Hikey:
    case SfzOpField::Sample:
    case SfzOpField::LoopMode:
        return false; // values of the zones
    default:
        return true;
    }
}

bool sfzLevelKeyLine(std::vector<SfzKeyLine>& lines, QStringView opcode, QStringView value, QStringView written)
{
    SfzKeyOp op;
    if (!sfzKeyOpOf(opcode, op))
        return false;
    lines.push_back({op, value.toString(), written.toString()});
    return true;
}

namespace {

// The global text without the opcodes the master restates, then the master
// text: a group gets each opcode once, with the value nearest to it.
void refreshInheritedText(SfzParseState& st)
{
    st.inheritedText = st.globalText;
    if (!st.masterText.isEmpty() || !st.masterLoopMode.isEmpty()) {
        QSet<QString> masterNames;
        sfzNoteItemNames(masterNames, st.masterText);
        const SfzOpcodeEntry& loopMode = sfzEntryOf(SfzOpField::LoopMode);
        if (!st.masterLoopMode.isEmpty())
            for (const QStringView name : {loopMode.name, loopMode.otherName()})
                masterNames << name.toString();
        QSet<QString> globalNames;
        sfzNoteItemNames(globalNames, st.globalText);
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
    // Of an opcode a level states twice, the later line holds, as a group's
    // own later line does.
    QHash<QString, int> lines;
    forEachSfzWord(st.inheritedText, [&lines](QStringView word, bool lineStart) {
        if (const QStringView name = sfzWordOpcode(word, lineStart); !name.isEmpty())
            ++lines[name.toString().toLower()];
    });
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        for (int k = 1; k < it.value(); ++k)
            st.inheritedText = RemoveOpcode(st.inheritedText, it.key() + u'=');
    st.inheritedItemNames.clear();
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        st.inheritedItemNames.insert(it.key());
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
    st.inheritedOneShot = sfzEntryWord(sfzEntryOf(SfzOpField::LoopMode), loopMode) == sfzword::OneShot;
    st.inheritedStale = false;
}

// The name a group's own line of a value goes by: one for the two names of
// one value (gain and volume), so that the group's own wins over either.
QString ownName(QStringView opcode)
{
    const SfzOpcodeEntry* entry = groupEntry(opcode);
    if (entry && !entry->name.contains(u'&'))
        return sfzEntryOf(entry->field).name.toString();
    return opcode.toString();
}

// A random bound, kept as written where the number a save writes of it is
// the one players read; where a comma or an upper-case "E" ends their number
// ("0,5" is 0), the number they read, and the default where they read none
// (",5"): the save reads a comma as the decimal point, as typed into the field.
QString randomBound(QStringView value, const SfzOpcodeEntry& entry)
{
    double number = 0;
    if (!value.contains(u',') && !value.contains(u'E'))
        return value.toString();
    if (!sfzEntryNumber(entry, value, number))
        number = entry.byDefault;
    // Shown as the number players read, which plays as the text does.
    return QString::number(number, 'g', 15);
}

void groupLine(SfzParseState& st, QStringView opcode, QStringView value);

// The polyphony the field lines of a <master> or <global> give, as a group's
// field holds it (the last line wins): one of 0 or below is read as 0, which
// stops a voice at every note; none where players read no limit.
std::optional<qint64> levelVoices(const std::vector<SfzOpcodeItem>& fields)
{
    const SfzOpcodeEntry& entry = sfzEntryOf(SfzOpField::Polyphony);
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (it->name != entry.name)
            continue;
        double voices = 0;
        if (!sfzEntryNumber(entry, it->value, voices))
            return std::nullopt;
        return voices <= entry.lo ? qint64(0) : TruncateToInt64(sfzEntryFieldValue(entry, voices));
    }
    return std::nullopt;
}

// Players read a header's number (group=N) from its <master> and its own
// lines only: with none there, a header's polyphony limits its regions
// together, and a <global>'s number is only its regions'. The number goes
// into those regions' text, where it plays the same and the save keeps it,
// as in the header it would make the limit the number's.
void numbersIntoRegions(SfzParseState& st)
{
    std::vector<QString> numberItem(st.ins->mapGroups.size()); // empty: stays in the header
    bool any = false;
    for (size_t gi = 0; gi < st.ins->mapGroups.size() && gi < st.numberOfGlobalOnly.size(); ++gi) {
        mp_Groups& g = st.ins->mapGroups[gi];
        if (!st.numberOfGlobalOnly[gi] ||
            (g.Voices <= 0 && sfzLastItemValue(g.ExtendedParameters, sfzEntryOf(SfzOpField::Polyphony).name).isNull()))
            continue;
        const QStringView number = sfzLastItemValue(g.ExtendedParameters, kNumber);
        if (number.isNull())
            continue;
        numberItem[gi] = QStringLiteral(" group=") + number.toString();
        RemoveEveryOpcode(g.ExtendedParameters, QStringView(u"group="));
        any = true;
    }
    if (!any)
        return;
    for (mp_Zones& z : st.ins->ZoneSamples) {
        if (z.GroupNumber < 0 || z.GroupNumber >= static_cast<qint64>(numberItem.size()))
            continue;
        const QString& item = numberItem[static_cast<size_t>(z.GroupNumber)];
        if (item.isEmpty() || !sfzLastItemValue(z.ExtendedParameters, kNumber).isNull())
            continue;
        // A "$" name at the text's start begins an item only at a line's start.
        const bool dollarFirst = QStringView(z.ExtendedParameters).trimmed().startsWith(u'$');
        z.ExtendedParameters.prepend(dollarFirst ? item + QStringLiteral("\r\n") : item);
    }
}

} // namespace

// The group's inherited field opcodes, read as its own lines would be
// after those it has: a value it sets itself wins. Its keyswitch and
// controller range too, so that the group opens with the fields its save,
// which writes them in its own lines, opens with.
void sfzTakeInheritedFields(SfzParseState& st)
{
    if (st.pendingFields.empty())
        return;
    const std::vector<SfzOpcodeItem> items = std::move(st.pendingFields);
    st.pendingFields.clear();
    for (const SfzOpcodeItem& item : items) {
        if (!st.groupOwnNames.contains(ownName(item.name)))
            groupLine(st, item.name, item.value);
    }
    st.groupOwnNames.clear();
}

void sfzAppendGroup(SfzParseState& st, qint64 headerIndex)
{
    sfzTakeInheritedFields(st); // the group before has no more lines
    mp_Groups g = Instrument::defaultGroup();
    g.Name.clear(); // named after the parse
    // Players count the voices of every group of a <master> or <global> with
    // a polyphony against it together, beside the group's own limit.
    const std::optional<qint64> masterVoices = levelVoices(st.masterFields);
    g.MasterVoices = masterVoices.value_or(0);
    g.MasterVoicesSet = masterVoices ? st.masterHeaders : 0;
    const std::optional<qint64> globalVoices = levelVoices(st.globalFields);
    g.GlobalVoices = globalVoices.value_or(0);
    g.GlobalVoicesSet = globalVoices ? st.globalHeaders : 0;
    if (st.inheritedStale)
        refreshInheritedText(st);
    g.ExtendedParameters = st.inheritedText;
    st.groupItemNames = st.inheritedItemNames;
    st.groupEnded = false;
    st.ins->mapGroups.push_back(std::move(g));
    st.firstZoneOfGroup = st.ins->ZoneSamples.size();
    st.headerOfGroup.push_back(headerIndex);
    st.numberOfGlobalOnly.push_back(!sfzLastItemValue(st.globalText, kNumber).isNull() &&
                                    sfzLastItemValue(st.masterText, kNumber).isNull());
    st.groupKeyLines.clear();
    st.groupKeysShifted = false;
    st.defaultSample.clear();
    // A group's loop mode ends with it, also where a <master> or <global>
    // ends it without a <group> header.
    st.oneShotDefault = st.inheritedOneShot;
    st.triggerDefined = false;
    st.pendingFields = st.inheritedFields;
    st.groupOwnNames.clear();
    // A group without a header has no lines of its own.
    if (headerIndex < 0)
        sfzTakeInheritedFields(st);
}

void sfzGroupHeader(SfzParseState& st)
{
    sfzAppendGroup(st, st.groupHeadersSeen++);
    st.groupLineRead = st.sourceLine;
    st.section = SfzSection::Group;
}

void sfzEndParse(SfzParseState& st)
{
    sfzEndRegion(st);
    sfzTakeInheritedFields(st);
    numbersIntoRegions(st);
}

void sfzGroupLine(SfzParseState& st, QStringView opcode, QStringView value)
{
    // A polyphony of no number sets no limit of the group's own; under a
    // <master> or <global> whose limit it shares, that one holds, and the
    // group takes it, as the open of its save gives it.
    const mp_Groups& g = st.ins->mapGroups.back();
    double voices = 0;
    if ((g.MasterVoicesSet != 0 || g.GlobalVoicesSet != 0) && opcode == sfzEntryOf(SfzOpField::Polyphony).name &&
        !sfzEntryNumber(sfzEntryOf(SfzOpField::Polyphony), value, voices)) [[unlikely]]
        return;
    if (!st.pendingFields.empty())
        st.groupOwnNames.insert(ownName(opcode));
    if (opcode.compare(kNumber, Qt::CaseInsensitive) == 0)
        st.numberOfGlobalOnly.back() = false;
    st.groupItemBeginsLine = st.sourceLine != st.groupLineRead;
    st.groupLineRead = st.sourceLine;
    groupLine(st, opcode, value);
    st.groupItemBeginsLine = false;
}

namespace {

void groupLine(SfzParseState& st, QStringView opcode, QStringView value)
{
    mp_Groups& g = st.ins->mapGroups.back();
    // A group that restates an inherited global opcode no longer inherits it,
    // and the last line of an extra opcode wins.
    // Only a text holding an item of that name can lose one: the names seen
    // are kept, so that a group of many lines is not searched for each.
    if (!opcode.isEmpty() && st.groupItemNames.contains(opcode.toString()))
        g.ExtendedParameters = RemoveOpcode(g.ExtendedParameters, opcode.toString() + u'=');

    qint64 controller = -1;
    const SfzOpcodeEntry* it = groupEntry(opcode, &controller);
    if (!it) {
        addGroupItem(st, g, opcode, value);
        return;
    }
    switch (it->field) {
    case SfzOpField::PitchKeycenter:
    case SfzOpField::Key:
    case SfzOpField::Lokey:
    case SfzOpField::Hikey:
        sfzLevelKeyLine(st.groupKeyLines, opcode, value, st.writtenValue);
        break;
    case SfzOpField::Sample:
        if (!value.trimmed().isEmpty())
            st.defaultSample = value.toString();
        break;
    case SfzOpField::Lorand:
        g.lorand = randomBound(value, *it);
        break;
    case SfzOpField::Hirand:
        g.hirand = randomBound(value, *it);
        break;
    case SfzOpField::Name:
        // Trimmed as a name from the header's comment is, which the save writes.
        g.Name = value.trimmed().toString();
        break;
    case SfzOpField::LoopMode: {
        const int mode = sfzEntryWord(*it, value);
        st.oneShotDefault = mode == sfzword::OneShot;
        // A word players do not know leaves the sample's own loop, as it stays.
        if (mode != sfzword::OneShot)
            addGroupItem(st, g, opcode, value);
        if (mode < 0)
            sfzNoteValue(st, false, opcode, value,
                         QStringLiteral("is no loop mode players know; they play the sample's own loop, kept so"));
        break;
    }
    case SfzOpField::SwLast: {
        // The later line replaces the earlier, as players read it.
        double key = 0;
        if (!sfzEntryNumber(*it, value, key)) {
            // No key: no keyswitch either, whatever an earlier line gave
            // (reading it as note 0 would make a key switch out of nothing);
            // kept as it stands, so that the save sets none too.
            g.sw_last_notenr = -1;
            if (st.triggerDefined) {
                st.triggerDefined = false;
                retakeControllerRange(st, g);
            }
            addGroupItem(st, g, opcode, value);
            sfzNoteValue(st, false, opcode, value, QStringLiteral("names no key; players set no keyswitch, kept so"));
        } else {
            // Shifted by the key offset at the group's first region. A
            // controller range before it stays: the save writes the range
            // and then the keyswitch.
            g.sw_last_notenr = static_cast<qint64>(key);
            st.triggerDefined = true;
        }
        break;
    }
    case SfzOpField::Polyphony: {
        // Players hold a limit of none (0, and below it) where the field's
        // 0 means no limit: such a line stays as it stands.
        double voices = 0;
        if (!sfzEntryNumber(*it, value, voices)) {
            // Players take their whole voice count, the field's 0.
            g.Voices = 0;
            sfzNoteValue(st, false, opcode, value,
                         QStringLiteral("is no number; players read the default 256 voices, shown and saved as no "
                                        "limit"));
            break;
        }
        if (voices <= it->lo) {
            g.Voices = 0;
            addGroupItem(st, g, opcode, value);
            break;
        }
        g.Voices = sfzFieldInteger(st, false, opcode, value, *it);
        break;
    }
    case SfzOpField::Trigger: {
        // Only the exact words: any other is the default, attack, to players.
        const int trigger = sfzEntryWord(*it, value);
        g.TriggerOnRelease = trigger == sfzword::Release;
        if (trigger != sfzword::Release && trigger != sfzword::Attack)
            addGroupItem(st, g, opcode, value);
        if (trigger < 0)
            sfzNoteValue(st, false, opcode, value,
                         QStringLiteral("is no trigger players know; they play it on the note, kept so"));
        break;
    }
    case SfzOpField::LoCC:
    case SfzOpField::HiCC:
        controllerTrigger(st, g, opcode, value, *it, controller);
        break;
    default:
        const SavedGroupField* f = savedFieldOf(kSavedGroupFields, it->field);
        if (f && f->rule == SavedRule::ByEntry) {
            // volume and gain are one value: the later line wins.
            setSavedNumber(g, *f,
                           savedHoldsWhole(*f) ? static_cast<double>(sfzFieldInteger(st, false, opcode, value, *it))
                                               : sfzFieldDecimal(st, false, opcode, value, *it));
            break;
        }
        addGroupItem(st, g, opcode, value);
        break;
    }
}

} // namespace
