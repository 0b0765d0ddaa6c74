// Group lines of the SFZ reader, and what a group takes from <master> and
// <global>.
#include "formats/sfz/SfzLineHelpers.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzOpTable.h"
#include "formats/sfz/SfzParseState.h"
#include "formats/sfz/SfzReaderHelpers.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"

#include <QSet>

#include <iterator>
#include <utility>

namespace {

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

// A group item; its names are noted so that a later line of the group finds
// out at once whether it restates one.
void addGroupItem(SfzParseState& st, mp_Groups& g, QStringView opcode, QStringView value)
{
    sfzAddItem(g.ExtendedParameters, opcode, value);
    st.groupItemNames.insert(opcode.toString());
    if (value.contains(u'='))
        sfzNoteItemNames(st.groupItemNames, value);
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
    bool number = false;
    ReadLeadingNumber(value, &number);
    if (!number) [[unlikely]] {
        // No number: players set no condition on that controller.
        addGroupItem(st, g, opcode, value);
        sfzNoteValue(st, false, opcode, value, QStringLiteral("is no number; players set no condition, kept so"));
        return;
    }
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

// The controller trigger's opcodes, each with its controller number.
bool isControllerOpcode(QStringView opcode)
{
    return opcode.startsWith(QLatin1String("locc"), Qt::CaseInsensitive) ||
           opcode.startsWith(QLatin1String("hicc"), Qt::CaseInsensitive);
}

} // namespace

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
        if (!st.masterLoopMode.isEmpty())
            masterNames << QStringLiteral("loop_mode") << QStringLiteral("loopmode");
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
    st.inheritedItemNames.clear();
    sfzNoteItemNames(st.inheritedItemNames, st.inheritedText);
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

// The group's inherited field opcodes, read as its own lines would be
// after those it has: a value it sets itself wins. Where it sets a trigger
// of its own, an inherited one of another opcode still applies, as text.
} // namespace

void sfzTakeInheritedFields(SfzParseState& st)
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

void sfzAppendGroup(SfzParseState& st, qint64 headerIndex)
{
    sfzTakeInheritedFields(st); // the group before has no more lines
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
    st.groupKeyLines.clear();
    st.groupKeysShifted = false;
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
        sfzTakeInheritedFields(st);
}

void sfzGroupHeader(SfzParseState& st)
{
    sfzAppendGroup(st, st.groupHeadersSeen++);
    st.section = SfzSection::Group;
}

void sfzEndParse(SfzParseState& st)
{
    sfzEndRegion(st);
    sfzTakeInheritedFields(st);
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
        sfzLevelKeyLine(st.groupKeyLines, opcode, value, st.writtenValue);
        break;
    case GroupOp::Sample:
        st.defaultSample = value.toString();
        break;
    case GroupOp::Lovel:
        g.VeloLow = sfzFieldInteger(st, false, opcode, value, 0, 127, 0);
        break;
    case GroupOp::Hivel:
        g.VeloHigh = sfzFieldInteger(st, false, opcode, value, 0, 127, 127);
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
        g.Volume = sfzFieldDecimal(st, false, opcode, value, -144, 50);
        break;
    case GroupOp::LoopMode:
        st.oneShotDefault = equalsIgnoringCase(value, u"one_shot");
        if (sfzKeptLoopMode(value))
            addGroupItem(st, g, opcode, value);
        break;
    case GroupOp::SwLast: {
        qint64 key = 0;
        if (Instrument::readKeyValue(value, key) != Instrument::KeyReading::Key) {
            // No key: no trigger either (reading it as note 0 would make a
            // key switch out of nothing); kept as it stands.
            addGroupItem(st, g, opcode, value);
            sfzNoteValue(st, false, opcode, value, QStringLiteral("names no key; players set no keyswitch, kept so"));
        } else if (!st.triggerDefined) {
            // Shifted by the key offset at the group's first region.
            g.sw_last_notenr = key;
            st.triggerDefined = true;
        } else {
            g.sw_last_notenr = -1;
            addGroupItem(st, g, opcode, value);
        }
        break;
    }
    case GroupOp::Pan:
        g.Pan = sfzFieldDecimal(st, false, opcode, value, -100, 100);
        break;
    case GroupOp::Polyphony:
        g.Voices = sfzFieldInteger(st, false, opcode, value, 0, 100, 0);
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

} // namespace
