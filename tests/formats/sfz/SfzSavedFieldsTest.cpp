// The one list of what a save writes (SavedFields) against the writer itself:
// every value whose change changes the text is on it, the snapshot behind
// the save-first question sees each of them, and the save's read-back names
// each one that opens differently.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"
#include "formats/sfz/SfzWriterReadBack.h"
#include "model/InstrumentSnapshot.h"
#include "model/SavedFields.h"

#include "EveryValue.h"
#include "QtPrint.h"
#include "ScriptedHost.h"
#include "notenames/RootkeyNameConv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <type_traits>
#include <variant>

namespace {

template <class Record>
using Member = std::variant<QString Record::*, qint64 Record::*, double Record::*, bool Record::*>;

// Every data member of the records.
const Member<mp_Zones> kZoneMembers[] = {
    &mp_Zones::Samplename,   &mp_Zones::SampleIsFile, &mp_Zones::RootKey,        &mp_Zones::KeyLow,
    &mp_Zones::KeyHigh,      &mp_Zones::VeloLow,      &mp_Zones::VeloHigh,       &mp_Zones::Selected,
    &mp_Zones::GroupNumber,  &mp_Zones::HasCollision, &mp_Zones::TuneOffset,     &mp_Zones::SemitoneOffset,
    &mp_Zones::ConstantPitch, &mp_Zones::OneShot,     &mp_Zones::Volume,         &mp_Zones::pan,
    &mp_Zones::pathtosample, &mp_Zones::ExtendedParameters, &mp_Zones::loopstart, &mp_Zones::loopend,
    &mp_Zones::Samplestart,  &mp_Zones::Sampleend,    &mp_Zones::Samplenr4EXS,   &mp_Zones::looptune,
    &mp_Zones::NeverPlays,   &mp_Zones::KeyNames,     &mp_Zones::CommentsBefore, &mp_Zones::CommentsInside,
};
const Member<mp_Groups> kGroupMembers[] = {
    &mp_Groups::Name,           &mp_Groups::VeloLow,          &mp_Groups::VeloHigh,
    &mp_Groups::Volume,         &mp_Groups::Pan,              &mp_Groups::Voices,
    &mp_Groups::TriggerOnRelease, &mp_Groups::ExtendedParameters, &mp_Groups::sw_last_notenr,
    &mp_Groups::sw_controllernr, &mp_Groups::sw_controllerlow, &mp_Groups::sw_controllerhigh,
    &mp_Groups::KeyLow,         &mp_Groups::KeyHi,            &mp_Groups::lorand,
    &mp_Groups::hirand,         &mp_Groups::CommentsBefore,   &mp_Groups::CommentsInside,
    &mp_Groups::MasterVoices,   &mp_Groups::MasterVoicesSet,  &mp_Groups::GlobalVoices,
    &mp_Groups::GlobalVoicesSet,
};

// These do not build once a record gains or loses a member: the lists above
// are then to be told.
[[maybe_unused]] void everyZoneMemberIsListed(mp_Zones& z)
{
    [[maybe_unused]] auto& [a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20,
                            a21, a22, a23, a24, a25, a26, a27, a28] = z;
}
[[maybe_unused]] void everyGroupMemberIsListed(mp_Groups& g)
{
    [[maybe_unused]] auto& [a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19,
                            a20, a21, a22] = g;
}

// Another value of the member, of any type.
template <class Record>
void change(Record& record, const Member<Record>& member)
{
    std::visit(
        [&record](auto m) {
            auto& v = record.*m;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>)
                v += u'1';
            else if constexpr (std::is_same_v<V, bool>)
                v = !v;
            else if constexpr (std::is_same_v<V, double>)
                v += 0.5;
            else
                v += 1;
        },
        member);
}

template <class Fields, class Record>
const typename Fields::value_type* listed(const Fields& fields, const Member<Record>& member)
{
    for (const auto& f : fields)
        if (Member<Record>(f.member) == member)
            return &f;
    return nullptr;
}

struct Fixture {
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument in{&host};
    Preferences prefs;

    // Every value of the first group and its zone set to one the writer writes
    // (the note trigger's -1 written as 0 once changed).
    Fixture()
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        mp_Groups g = everyValueGroup();
        g.ExtendedParameters = QStringLiteral(" seq_length=2");
        // The second group shares the limits, so that a change of either's
        // splits them, and takes the <master>'s as its own, as the open gives it.
        mp_Groups second = Instrument::defaultGroup();
        second.Voices = g.MasterVoices;
        second.MasterVoices = g.MasterVoices;
        second.MasterVoicesSet = g.MasterVoicesSet;
        second.GlobalVoices = g.GlobalVoices;
        second.GlobalVoicesSet = g.GlobalVoicesSet;
        in.mapGroups = {g, second};
        mp_Zones z = everyValueZone(dir.path() + u'/');
        z.ExtendedParameters = QStringLiteral(" ampeg_release=0.4");
        in.ZoneSamples = {z};
    }
    QString text(const Instrument& i) const { return SFZTextOnly(i, prefs, QString(), -1); }
};

} // namespace

// A value whose change changes the text is on the list, and a value on the
// list changes the text.
TEST(SavedFields, TheListIsWhatTheWriterWrites)
{
    Fixture f;
    const QString before = f.text(f.in);
    for (size_t k = 0; k < std::size(kZoneMembers); ++k) {
        const Member<mp_Zones>& m = kZoneMembers[k];
        Instrument changed = f.in;
        change(changed.ZoneSamples[0], m);
        EXPECT_EQ(f.text(changed) != before, listed(kSavedZoneFields, m) != nullptr) << "zone member " << k;
    }
    for (size_t k = 0; k < std::size(kGroupMembers); ++k) {
        const Member<mp_Groups>& m = kGroupMembers[k];
        Instrument changed = f.in;
        change(changed.mapGroups[0], m);
        EXPECT_EQ(f.text(changed) != before, listed(kSavedGroupFields, m) != nullptr) << "group member " << k;
    }
}

// The save-first question asks after a change of any value on the list, and
// of no other.
TEST(SavedFields, TheSnapshotSeesEveryValueOnTheList)
{
    Fixture f;
    const InstrumentSnapshot snapshot(f.in);
    for (size_t k = 0; k < std::size(kZoneMembers); ++k) {
        const Member<mp_Zones>& m = kZoneMembers[k];
        Instrument changed = f.in;
        change(changed.ZoneSamples[0], m);
        EXPECT_EQ(snapshot.differsFrom(changed), listed(kSavedZoneFields, m) != nullptr) << "zone member " << k;
    }
    for (size_t k = 0; k < std::size(kGroupMembers); ++k) {
        const Member<mp_Groups>& m = kGroupMembers[k];
        Instrument changed = f.in;
        change(changed.mapGroups[0], m);
        EXPECT_EQ(snapshot.differsFrom(changed), listed(kSavedGroupFields, m) != nullptr) << "group member " << k;
    }
}

// Each value the list checks by value is named, by its caption, when the
// text opens with another value of it; one checked by its text or written as
// a comment is not (the text's own read-back speaks for it): the list's
// column says what the read-back does.
TEST(SavedFields, TheReadBackNamesEveryValueOnTheList)
{
    Fixture f;
    const QString text = f.text(f.in);
    ScriptedHost readerHost;
    Instrument read{&readerHost};
    ASSERT_TRUE(OpenSFZText(read, f.dir.path() + QStringLiteral("/i.sfz"), text, f.prefs)) << text.toStdString();
    ASSERT_EQ(read.ZoneSamples.size(), 1u);
    // As the writer records the fixture: its first group and zone state every
    // value, the second group its polyphony, both behind the first <global>
    // and <master>.
    const mp_Zones& z = f.in.ZoneSamples[0];
    SfzWritten written;
    SfzStated voices;
    voices.mark(GroupField::Polyphony);
    written.groups = {{0, SfzStated::all(), false, 1, 1}, {1, voices, false, 1, 1}};
    written.zones = {{0, 0, z.RootKey, true, true, true, SfzStated::all()}};
    ASSERT_EQ(sfzInstrumentDifferences(f.in, read, written), QStringList()) << text.toStdString();
    for (const SavedZoneField& field : kSavedZoneFields) {
        Instrument other = read;
        change(other.ZoneSamples[0], Member<mp_Zones>(field.member));
        const QStringList lines = sfzInstrumentDifferences(f.in, other, written);
        EXPECT_EQ(lines.join(u'\n').contains(QStringLiteral(": %1 ").arg(QLatin1String(field.caption))),
                  field.check == SavedCheck::Value)
            << field.caption << "\n" << lines.join(u'\n').toStdString();
    }
    for (const SavedGroupField& field : kSavedGroupFields) {
        EXPECT_EQ(field.check, SavedCheck::Value) << field.caption << ": a group has no text read back of its own";
        Instrument other = read;
        change(other.mapGroups[0], Member<mp_Groups>(field.member));
        const QStringList lines = sfzInstrumentDifferences(f.in, other, written);
        EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral(": %1 ").arg(QLatin1String(field.caption))))
            << field.caption << "\n" << lines.join(u'\n').toStdString();
    }
}
