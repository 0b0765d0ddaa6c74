// Each value a save writes by its opcode's table entry, against that entry
// and the tests' own player: a new value of an opcode needs its record, its
// table entry and its saved-field entry, and these fail where one of them is
// missing or says otherwise than the others.
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzWriter.h"
#include "model/SampleImportRules.h"
#include "model/SavedFields.h"

#include "SfzEffective.h"
#include "SfzOpenAndSave.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>

namespace {

const QString kFile = QStringLiteral("/nowhere/i.sfz");

// A value of the field other than its opcode's default, inside its range;
// with a fraction where the field holds decimals.
template <class Field>
double another(const Field& f)
{
    const SfzOpcodeEntry& e = sfzEntryOf(f.opcode);
    double v = e.byDefault == e.hi ? e.hi - 3 : std::min(e.hi, std::max(e.lo, e.byDefault) + 3);
    return savedHoldsWhole(f) ? v : v + 0.5;
}

QString number(double v)
{
    return QString::number(v);
}

// What the tests' player plays of an opcode in the text's first region.
QString played(const QString& text, QStringView opcode)
{
    const std::vector<sfzeffective::Opcodes> regions = sfzeffective::effectiveRegions(text);
    if (regions.empty())
        return QStringLiteral("(no region)");
    const QString name = sfzeffective::playersName(opcode.toString());
    QString v = regions.front().value(name);
    if (v.isNull())
        if (const sfzeffective::ValueRule* rule = sfzeffective::valueRule(name))
            v = rule->byDefault;
    bool isNumber = false;
    const double d = v.toDouble(&isNumber);
    return isNumber ? number(d) : v;
}

template <class Fields, class Each>
void forEachByEntry(const Fields& fields, Each each)
{
    for (const auto& f : fields)
        if (f.rule == SavedRule::ByEntry) {
            SCOPED_TRACE(f.caption);
            each(f, sfzEntryOf(f.opcode));
        }
}

} // namespace

// A field of an opcode is read at the level of its record, and an opcode the
// reader takes into a field has a saved field that writes it again.
TEST(FieldEntries, EachFieldOfAnOpcodeIsTheOpcodesAtItsLevel)
{
    for (const SavedZoneField& f : kSavedZoneFields) {
        EXPECT_TRUE(f.rule == SavedRule::Own || f.opcode != SfzOpField::Kept) << f.caption;
        EXPECT_TRUE(f.opcode == SfzOpField::Kept || sfzEntryOf(f.opcode).atRegion()) << f.caption;
    }
    for (const SavedGroupField& f : kSavedGroupFields) {
        EXPECT_TRUE(f.rule == SavedRule::Own || f.opcode != SfzOpField::Kept) << f.caption;
        EXPECT_TRUE(f.opcode == SfzOpField::Kept || sfzEntryOf(f.opcode).atGroup()) << f.caption;
    }
    for (int k = 0; k < static_cast<int>(SfzOpField::Kept); ++k) {
        const SfzOpField field = static_cast<SfzOpField>(k);
        const SfzOpcodeEntry& entry = sfzEntryOf(field);
        SCOPED_TRACE(entry.name.toString().toStdString());
        EXPECT_EQ(entry.field, field);
        // "key" gives the three key fields; a group's locc and hicc its controller trigger.
        const bool zone = savedFieldOf(kSavedZoneFields, field) || field == SfzOpField::Key;
        const bool group = savedFieldOf(kSavedGroupFields, field) || field == SfzOpField::LoCC ||
                           field == SfzOpField::HiCC;
        EXPECT_TRUE(!entry.atRegion() || zone);
        EXPECT_TRUE(!entry.atGroup() || group || zone);
        // The quick look for keyswitches and crossfades finds every one.
        EXPECT_TRUE(!entry.keyShifted() || sfzMayHoldSwitchOrFade(entry.name));
    }
    // Kept, which no opcode states alone, reads as an entry of no opcode.
    EXPECT_EQ(sfzEntryOf(SfzOpField::Kept).field, SfzOpField::Kept);
    EXPECT_TRUE(sfzEntryOf(SfzOpField::Kept).name.isEmpty());
}

// A zone and a group that no line gives a value hold the opcode's default,
// which is the one the tests' player takes; so do the zones and groups the
// model makes (a new zone, an import's group).
TEST(FieldEntries, WhatNoLineGivesIsTheOpcodesDefault)
{
    auto o = open(kFile, QStringLiteral("<region> sample=a.wav"));
    ASSERT_EQ(o->in.ZoneSamples.size(), 1u);
    const mp_Zones& z = o->in.ZoneSamples[0];
    const mp_Groups& g = o->in.mapGroups[0];
    const mp_Groups fresh = Instrument::defaultGroup();
    Instrument made = o->in;
    made.LegeNeueZoneAn(QStringLiteral("/s/"), QStringLiteral("b.wav"), 60, 0, 127, false);
    SampleImport::CheckIfNewGroupAndCreate(made);
    const mp_Zones& newZone = made.ZoneSamples.back();
    const mp_Groups& importGroup = made.mapGroups.back();
    // What players take where no line gives the opcode: the tests' player
    // knows each such opcode, or the test names it with the player's default
    // here; where players take none (no limit, no key), the table's default
    // is the field's none, at or below its range.
    const auto playersDefault = [](const SfzOpcodeEntry& e) {
        static const QHash<QString, QString> unknownToThePlayer{{QStringLiteral("sw_last"), QString()}};
        const QString name = e.name.toString();
        const sfzeffective::ValueRule* rule = sfzeffective::valueRule(name);
        if (!rule && !unknownToThePlayer.contains(name))
            return QStringLiteral("(an opcode the tests' player does not read)");
        const QString players = rule ? rule->byDefault : unknownToThePlayer.value(name);
        if (players.isNull())
            return e.byDefault <= e.lo ? number(e.byDefault) : QStringLiteral("(none, where the table has a value)");
        return players;
    };
    forEachByEntry(kSavedZoneFields, [&](const SavedZoneField& f, const SfzOpcodeEntry& e) {
        EXPECT_EQ(savedNumber(z, f), e.byDefault);
        EXPECT_EQ(savedNumber(Instrument::defaultZone(), f), e.byDefault);
        EXPECT_EQ(savedNumber(newZone, f), e.byDefault);
        EXPECT_EQ(playersDefault(e), number(e.byDefault));
    });
    forEachByEntry(kSavedGroupFields, [&](const SavedGroupField& f, const SfzOpcodeEntry& e) {
        EXPECT_EQ(savedNumber(g, f), e.byDefault);
        EXPECT_EQ(savedNumber(fresh, f), e.byDefault);
        EXPECT_EQ(savedNumber(importGroup, f), e.byDefault);
        EXPECT_EQ(playersDefault(e), number(e.byDefault));
    });
}

// Each value other than the default is written by its opcode, plays so and
// opens again as itself; at the default the line leaves it out.
TEST(FieldEntries, EachValueIsWrittenByItsOpcode)
{
    auto o = open(kFile, QStringLiteral("<region> sample=a.wav"));
    ASSERT_EQ(o->in.ZoneSamples.size(), 1u);
    const QString plain = SFZTextOnly(o->in, Preferences{}, QString(), -1);
    const auto check = [&](const Instrument& changed, QStringView name, double value, auto readBack) {
        const QString text = SFZTextOnly(changed, Preferences{}, QString(), -1);
        EXPECT_EQ(played(text, name), number(value)) << text.toStdString();
        EXPECT_FALSE(plain.contains(name.toString() + u'=')) << plain.toStdString();
        auto again = open(kFile, text);
        EXPECT_EQ(readBack(again->in), value) << text.toStdString();
    };
    forEachByEntry(kSavedZoneFields, [&](const SavedZoneField& f, const SfzOpcodeEntry& e) {
        Instrument changed = o->in;
        setSavedNumber(changed.ZoneSamples[0], f, another(f));
        check(changed, e.name, another(f), [&f](const Instrument& in) { return savedNumber(in.ZoneSamples[0], f); });
    });
    forEachByEntry(kSavedGroupFields, [&](const SavedGroupField& f, const SfzOpcodeEntry& e) {
        Instrument changed = o->in;
        setSavedNumber(changed.mapGroups[0], f, another(f));
        check(changed, e.name, another(f), [&f](const Instrument& in) { return savedNumber(in.mapGroups[0], f); });
    });
}

// A region's own line of the default wins over its group's value of the
// opcode, whether the group has a field of it or keeps it as text: the save
// plays as the file, and the reopened zone shows the default.
TEST(FieldEntries, ARegionsOwnDefaultWinsOverItsGroupsValue)
{
    forEachByEntry(kSavedZoneFields, [&](const SavedZoneField& f, const SfzOpcodeEntry& e) {
        const QString name = e.name.toString();
        const QString text = QStringLiteral("<group> %1=%2 <region> sample=a.wav %1=%3\n<region> sample=b.wav")
                                 .arg(name, number(another(f)), number(e.byDefault));
        SCOPED_TRACE(text.toStdString());
        auto o = open(kFile, text);
        ASSERT_EQ(o->in.ZoneSamples.size(), 2u);
        SavedAndReopened s = saveAndReopen(*o);
        EXPECT_EQ(played(s.text, name), number(e.byDefault)) << s.text.toStdString();
        EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
        EXPECT_EQ(savedNumber(s.again->in.ZoneSamples[0], f), e.byDefault);
        // The region of no line of its own plays the group's.
        const std::vector<sfzeffective::Opcodes> regions = sfzeffective::effectiveRegions(s.text);
        ASSERT_EQ(regions.size(), 2u);
        EXPECT_EQ(number(regions[1].value(sfzeffective::playersName(name)).toDouble()), number(another(f)))
            << s.text.toStdString();
    });
}
