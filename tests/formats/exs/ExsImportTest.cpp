#include "formats/exs/ExsImport.h"

#include "model/Instrument.h"
#include "model/SavedFields.h"

#include "fileio/Reasons.h"

#include "AnotherUser.h"
#include "ExsBuilder.h"
#include "FileSeams.h"
#include "PipeAtName.h"
#include "QtPrint.h"
#include "ScriptedHost.h"
#include "ProcUnmounted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>

using namespace exs;

namespace {

QString describe(const mp_Zones& z)
{
    return QStringLiteral("%1|%2|g%3 r%4 k%5-%6 v%7-%8 t%9/%10 vol%11 pan%12 s%13-%14 l%15-%16 lt%17 %18%19")
        .arg(z.pathtosample, z.Samplename)
        .arg(z.GroupNumber)
        .arg(z.RootKey)
        .arg(z.KeyLow)
        .arg(z.KeyHigh)
        .arg(z.VeloLow)
        .arg(z.VeloHigh)
        .arg(z.SemitoneOffset)
        .arg(z.TuneOffset)
        .arg(z.Volume)
        .arg(z.pan)
        .arg(z.Samplestart)
        .arg(z.Sampleend)
        .arg(z.loopstart)
        .arg(z.loopend)
        .arg(z.looptune)
        .arg(z.OneShot ? "o" : "-")
        .arg(z.ConstantPitch ? "c" : "-");
}

QString describe(const mp_Groups& g)
{
    return QStringLiteral("%1 v%2-%3 vol%4 pan%5 voices%6 rel%7 note%8 cc%9:%10-%11 k%12-%13")
        .arg(g.Name)
        .arg(g.VeloLow)
        .arg(g.VeloHigh)
        .arg(g.Volume)
        .arg(g.Pan)
        .arg(g.Voices)
        .arg(g.TriggerOnRelease)
        .arg(g.sw_last_notenr)
        .arg(g.sw_controllernr)
        .arg(g.sw_controllerlow)
        .arg(g.sw_controllerhigh)
        .arg(g.KeyLow)
        .arg(g.KeyHi);
}

// A piano of two groups and three samples, as either byte order stores it.
ExsBuilder piano(bool little)
{
    ExsBuilder b(little);
    b.instrument(4, 2, 3);
    b.zone({.flags = 0x0B, .root = 48, .keyLow = 36, .keyHigh = 59, .veloLow = 1, .veloHigh = 90,
            .end = 5000, .loopStart = 100, .loopEnd = 200, .group = 0, .sample = 0});
    b.zone({.root = 60, .fine = -7, .pan = -50, .volume = -3, .keyLow = 60, .keyHigh = 71, .end = 999,
            .loopStart = 300, .loopEnd = 200, .coarse = -2, .group = 1, .sample = 1});
    b.zone({.root = 72, .keyLow = 72, .keyHigh = 96, .end = 998, .group = -1, .sample = 2});
    b.zone({.root = 84, .group = 1, .sample = 1});
    b.group({.name = "Soft", .volume = -6, .pan = 50, .voices = 8, .veloLow = 0, .veloHigh = 100});
    b.group({.name = "Loud", .volume = 2, .release = 1, .selectBy = 1, .noteAt75 = 24, .keyLow = 0,
             .keyHigh = 80});
    b.sample({.name = "p48.wav", .length = 1000, .path = "HD:Samples:Piano:"});
    b.sample({.name = "p60.wav", .length = 1000, .path = "HD:Samples:Piano:"});
    b.sample({.name = "p72.wav", .length = 0, .path = "C:\\Samples\\Piano"});
    return b;
}

// An instrument with something in it, to see that a refused file leaves it.
void fillWithSomething(Instrument& ins)
{
    ins.mapGroups = {Instrument::defaultGroup(), Instrument::defaultGroup()};
    ins.mapGroups[1].Name = "Kept";
    mp_Zones z;
    z.Samplename = "kept.wav";
    z.GroupNumber = 1;
    ins.ZoneSamples = {z, z};
    ins.SelectedGroup = 1;
    ins.setInstrumentName("Before");
    ins.OriginalOpenSFZFile = "/tmp/before.sfz";
    ins.FrageMerkDirDieAntwort = "relative";
}

void expectUntouched(const Instrument& ins, const ScriptedHost& host)
{
    ASSERT_EQ(ins.ZoneSamples.size(), 2u);
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "kept.wav");
    ASSERT_EQ(ins.mapGroups.size(), 2u);
    EXPECT_EQ(ins.mapGroups[1].Name, "Kept");
    EXPECT_EQ(ins.SelectedGroup, 1);
    EXPECT_EQ(ins.instrumentName(), "Before");
    EXPECT_EQ(ins.OriginalOpenSFZFile, "/tmp/before.sfz");
    EXPECT_EQ(ins.FrageMerkDirDieAntwort, "relative");
    EXPECT_TRUE(host.titles.isEmpty());
    EXPECT_EQ(host.groupRebuilds, 0);
}

} // namespace

TEST(ExsImport, PianoInEitherByteOrder)
{
    ScriptedHost leHost, beHost;
    Instrument le(&leHost), be(&beHost);
    importExsBytes(le, piano(true).bytes(), "Piano.exs");
    importExsBytes(be, piano(false).bytes(), "Piano.exs");

    ASSERT_EQ(be.ZoneSamples.size(), 4u);
    ASSERT_EQ(be.mapGroups.size(), 3u);
    // Paths differ by the colon rule only.
    for (size_t i = 0; i < 4; ++i) {
        mp_Zones z = le.ZoneSamples[i];
        z.pathtosample.replace(':', '/');
        EXPECT_EQ(describe(z), describe(be.ZoneSamples[i])) << i;
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(describe(le.mapGroups[i]), describe(be.mapGroups[i])) << i;

    // Zone 0: group "Soft" (index 0 of the file, 1 of the model), one-shot,
    // constant pitch, velocities from the record, end clamped to the sample.
    const mp_Zones& z0 = be.ZoneSamples[0];
    EXPECT_EQ(be.mapGroups[static_cast<size_t>(z0.GroupNumber)].Name, "Soft");
    EXPECT_EQ(z0.pathtosample, "HD/Samples/Piano/");
    EXPECT_EQ(le.ZoneSamples[0].pathtosample, "HD:Samples:Piano:");
    EXPECT_EQ(z0.Samplename, "p48.wav");
    EXPECT_TRUE(z0.OneShot);
    EXPECT_TRUE(z0.ConstantPitch);
    EXPECT_EQ(z0.Sampleend, 999);
    EXPECT_EQ(z0.loopstart, 100);
    EXPECT_EQ(z0.loopend, 199);
    // Folded, then lifted back as the only zone of its group: velocities
    // 1..90 inside 0..100, pan 50 and volume -6 from the group.
    const mp_Groups& soft = be.mapGroups[1];
    EXPECT_EQ(soft.VeloLow, 1);
    EXPECT_EQ(soft.VeloHigh, 90);
    EXPECT_EQ(soft.Pan, 50);
    EXPECT_EQ(soft.Volume, -6);
    EXPECT_EQ(z0.VeloLow, 0);
    EXPECT_EQ(z0.VeloHigh, 127);
    EXPECT_EQ(z0.pan, 0);
    EXPECT_EQ(z0.Volume, 0);

    // Zone 1: group "Loud" keys 0..80, loop start above end stays.
    const mp_Zones& z1 = be.ZoneSamples[1];
    EXPECT_EQ(be.mapGroups[static_cast<size_t>(z1.GroupNumber)].Name, "Loud");
    EXPECT_EQ(z1.TuneOffset, -7);
    EXPECT_EQ(z1.SemitoneOffset, -2);
    EXPECT_EQ(z1.Sampleend, 999);
    EXPECT_EQ(z1.loopstart, 300);
    EXPECT_EQ(z1.loopend, 200);
    EXPECT_EQ(z1.VeloLow, 0) << "flags 0x00: 0..127";
    EXPECT_EQ(z1.VeloHigh, 127);

    // Zone 2: group -1 lands in "Group 01"; sample length 0 keeps the end.
    const mp_Zones& z2 = be.ZoneSamples[2];
    EXPECT_EQ(z2.GroupNumber, 0);
    EXPECT_EQ(z2.Sampleend, 998);
    EXPECT_EQ(z2.pathtosample, "C//Samples/Piano") << "big-endian: ':' then '\\'";
    EXPECT_EQ(le.ZoneSamples[2].pathtosample, "C:/Samples/Piano");

    // Zone 3 keeps keys 0..127 narrowed to the group's 0..80.
    EXPECT_EQ(be.ZoneSamples[3].KeyHigh, 80);

    const mp_Groups& loud = be.mapGroups[2];
    EXPECT_EQ(loud.Name, "Loud");
    EXPECT_TRUE(loud.TriggerOnRelease);
    EXPECT_EQ(loud.sw_last_notenr, 24);
    EXPECT_EQ(loud.sw_controllernr, -1);
    EXPECT_EQ(z1.Volume, -1) << "-3 dB and the group's +2 dB";
    EXPECT_EQ(z1.pan, -50);
    EXPECT_EQ(be.ZoneSamples[3].Volume, 2);
    EXPECT_EQ(loud.Volume, 0) << "its zones differ";
    EXPECT_EQ(loud.KeyLow, 0);
    EXPECT_EQ(loud.KeyHi, 127);
    EXPECT_EQ(be.mapGroups[1].Voices, 8);
    EXPECT_TRUE(be.mapGroups[1].lorand.isEmpty());
}

TEST(ExsImport, NamesTheWindowAndTheInstrument)
{
    for (const char* file : {"Piano.EXS", "Piano", "Piano.exs"}) {
        ScriptedHost host;
        Instrument ins(&host);
        importExsBytes(ins, piano(true).bytes(), file);
        ASSERT_FALSE(host.titles.isEmpty());
        EXPECT_EQ(host.titles.last(), QStringLiteral("Zonaris 1.0 - ") + file);
        EXPECT_EQ(ins.instrumentName(), "Piano") << file;
    }
}

TEST(ExsImport, ReplacesTheInstrumentAndItsBookkeeping)
{
    ScriptedHost host;
    Instrument ins(&host);
    fillWithSomething(ins);
    ins.ZoneSamples[0].Selected = true;
    importExsBytes(ins, piano(true).bytes(), "Piano.exs");
    EXPECT_EQ(ins.ZoneSamples.size(), 4u);
    EXPECT_EQ(ins.mapGroups[0].Name, "Group 01");
    EXPECT_TRUE(ins.OriginalOpenSFZFile.isEmpty());
    EXPECT_TRUE(ins.FrageMerkDirDieAntwort.isEmpty());
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(ins.SelectedGroup, 0);
    for (const mp_Zones& z : ins.ZoneSamples)
        EXPECT_FALSE(z.Selected);
    EXPECT_TRUE(host.messages.isEmpty());
    ASSERT_GE(host.timerStates.size(), 2);
    EXPECT_FALSE(host.timerStates.first());
    EXPECT_TRUE(host.timerStates.last());
    EXPECT_GE(host.groupRebuilds, 1);
}

TEST(ExsImport, ZonesGroupsAndSampleReferences)
{
    ExsBuilder b;
    b.instrument(6, 3, 2);
    // Samples first: references are resolved once the whole file is read.
    b.sample({.name = "gone.wav", .deleted = true});
    b.sample({.name = "s1.wav", .path = "/lib"});
    b.group({.name = "first"});
    b.group({.name = "ignored", .deleted = true});
    b.group({.name = "third"});
    b.zone({.root = 1, .group = 0, .sample = 1});
    b.zone({.root = 2, .group = 1, .sample = 1});  // into the deleted group's place
    b.zone({.root = 3, .group = 2, .sample = 1});
    b.zone({.root = 4, .group = 7, .sample = 1});  // beyond the file's groups
    b.zone({.root = 5, .group = -4, .sample = 1}); // below -1
    b.zone({.root = 6, .group = 0, .sample = -1}); // no sample: not imported
    b.zone({.root = 7, .group = 0, .sample = 0});  // a deleted sample: removed
    b.zone({.root = 8, .group = 0, .sample = 5});  // no such sample: removed
    b.zone({.root = 9, .group = 0, .sample = 1, .deleted = true});
    ScriptedHost host;
    Instrument ins(&host);
    importExsBytes(ins, b.bytes(), "x.exs");

    ASSERT_EQ(ins.ZoneSamples.size(), 5u);
    QStringList groupOfRoot;
    for (const mp_Zones& z : ins.ZoneSamples) {
        ASSERT_GE(z.GroupNumber, 0);
        ASSERT_LT(z.GroupNumber, static_cast<qint64>(ins.mapGroups.size()));
        groupOfRoot << QString::number(z.RootKey) + ":" + ins.mapGroups[static_cast<size_t>(z.GroupNumber)].Name;
        EXPECT_EQ(z.Samplename, "s1.wav");
        EXPECT_EQ(z.pathtosample, "/lib");
        EXPECT_EQ(z.Samplenr4EXS, -1);
    }
    EXPECT_EQ(groupOfRoot, QStringList({"1:first", "2:(deleted)", "3:third", "4:Group 01", "5:Group 01"}));
}

// What the file does not state, an imported zone or group holds at the
// value a new one holds.
TEST(ExsImport, WhatTheFileDoesNotStateIsTheDefault)
{
    using Z = ZoneField;
    using G = GroupField;
    const std::set<ZoneField> zoneStated = {Z::Sample, Z::SampleIsFile, Z::Folder, Z::RootKey, Z::KeyLow,
                                            Z::KeyHigh, Z::Group, Z::VeloLow, Z::VeloHigh, Z::Tune,
                                            Z::Transpose, Z::Volume, Z::Pan, Z::OneShot, Z::ConstantPitch,
                                            Z::Offset, Z::End, Z::LoopStart, Z::LoopEnd, Z::LoopTune};
    const std::set<GroupField> groupStated = {G::Name, G::VeloLow, G::VeloHigh, G::Volume, G::Pan,
                                              G::Polyphony, G::ReleaseTrigger, G::NoteTrigger, G::Controller,
                                              G::ControllerLow, G::ControllerHigh};
    ScriptedHost host;
    Instrument ins(&host);
    ASSERT_TRUE(importExsBytes(ins, piano(true).bytes(), "Piano.exs"));
    ASSERT_FALSE(ins.ZoneSamples.empty());
    const auto expectDefaults = [](const auto& record, const auto& made, const auto& fields, const auto& stated) {
        for (const auto& f : fields)
            if (!stated.contains(f.id))
                std::visit([&](auto m) { EXPECT_EQ(record.*m, made.*m) << f.caption; }, f.member);
    };
    for (const mp_Zones& z : ins.ZoneSamples)
        expectDefaults(z, Instrument::defaultZone(), kSavedZoneFields, zoneStated);
    for (const mp_Groups& g : ins.mapGroups)
        expectDefaults(g, Instrument::defaultGroup(), kSavedGroupFields, groupStated);
}

TEST(ExsImport, LoopEndAndSampleEndRules)
{
    const struct {
        qint32 loopStart, loopEnd, end, length;
        qint64 wantLoopEnd, wantEnd;
    } cases[] = {
        {100, 200, 5000, 1000, 199, 999}, {0, 0, 999, 1000, 0, 999},    {300, 200, 998, 1000, 200, 998},
        {0, 1, 1000, 1000, 0, 999},       {5, 5, 5000, 0, 5, 5000},     {0, 0, 5000, -20, 0, 5000},
        {-10, -5, 0, 1, -6, 0},
    };
    for (const auto& c : cases) {
        ExsBuilder b;
        b.instrument(1, 0, 1);
        b.zone({.end = c.end, .loopStart = c.loopStart, .loopEnd = c.loopEnd});
        b.sample({.length = c.length});
        Instrument ins;
        importExsBytes(ins, b.bytes(), "x.exs");
        ASSERT_EQ(ins.ZoneSamples.size(), 1u);
        EXPECT_EQ(ins.ZoneSamples[0].loopend, c.wantLoopEnd) << c.loopStart << ".." << c.loopEnd;
        EXPECT_EQ(ins.ZoneSamples[0].Sampleend, c.wantEnd) << c.end << " of " << c.length;
    }
}

TEST(ExsImport, PansAreClampedBeforeFolding)
{
    ExsBuilder b;
    b.instrument(3, 3, 1);
    b.group({.name = "far right", .pan = 127});
    b.group({.name = "centre"});
    b.group({.name = "opposite", .pan = 127});
    b.zone({.group = 0});              // 127 would fold to a pan of 127
    b.zone({.pan = 120, .group = 1});  // 120 would stay 120
    b.zone({.pan = -128, .group = 2}); // both sides silent: can never play
    b.sample({});
    Instrument ins;
    importExsBytes(ins, b.bytes(), "x.exs");
    ASSERT_EQ(ins.ZoneSamples.size(), 2u);
    for (const mp_Zones& z : ins.ZoneSamples) {
        const mp_Groups& g = ins.mapGroups[static_cast<size_t>(z.GroupNumber)];
        EXPECT_EQ(g.Pan, 100) << g.Name.toStdString() << ": a single zone lifts its pan";
        EXPECT_EQ(z.pan, 0);
        EXPECT_EQ(z.Volume, 0);
        EXPECT_EQ(g.Volume, 0);
    }
}

TEST(ExsImport, LoopTuneWarnsOnce)
{
    ExsBuilder b;
    b.instrument(3, 1, 1);
    b.group({.keyLow = 60, .keyHigh = 127});
    b.zone({.keyLow = 0, .keyHigh = 10, .loopTune = 5, .group = 0}); // folded away
    b.zone({.keyLow = 60, .keyHigh = 70, .loopTune = -2, .group = 0});
    b.zone({.keyLow = 70, .keyHigh = 80, .loopTune = 9, .group = 0});
    b.sample({});
    ScriptedHost host;
    Instrument ins(&host);
    importExsBytes(ins, b.bytes(), "x.exs");
    EXPECT_EQ(ins.ZoneSamples.size(), 2u);
    EXPECT_EQ(host.messages, QStringList{QString::fromLatin1(kLoopTuneMessage)});

    ExsBuilder onlyFoldedAway;
    onlyFoldedAway.instrument(2, 1, 1);
    onlyFoldedAway.group({.keyLow = 60, .keyHigh = 127});
    onlyFoldedAway.zone({.keyLow = 0, .keyHigh = 10, .loopTune = 5, .group = 0});
    onlyFoldedAway.zone({.keyLow = 60, .keyHigh = 70, .group = 0});
    onlyFoldedAway.sample({});
    ScriptedHost quiet;
    Instrument other(&quiet);
    importExsBytes(other, onlyFoldedAway.bytes(), "x.exs");
    EXPECT_EQ(other.ZoneSamples.size(), 1u);
    EXPECT_TRUE(quiet.messages.isEmpty());
}

TEST(ExsImport, RefusedFilesLeaveEverything)
{
    ExsBuilder noZoneRecords;
    noZoneRecords.instrument(1, 0, 1, 16); // exactly 100 bytes, accepted, yet no zone
    ExsBuilder unmatched;
    unmatched.instrument(1, 0, 1);
    unmatched.zone({.sample = 3});
    unmatched.sample({});
    ExsBuilder samplesDeleted;
    samplesDeleted.instrument(1, 0, 1);
    samplesDeleted.zone({});
    samplesDeleted.sample({.deleted = true});
    ExsBuilder allFoldedAway;
    allFoldedAway.instrument(1, 1, 1);
    allFoldedAway.group({.veloLow = 100, .veloHigh = 127});
    allFoldedAway.zone({.flags = 0x08, .veloLow = 0, .veloHigh = 50, .group = 0});
    allFoldedAway.sample({});
    ExsBuilder minusOne(false);
    minusOne.instrument(1, 0, 1);
    minusOne.zone({});
    minusOne.sample({}).sizeField(-1);
    ExsBuilder truncated;
    truncated.instrument(1, 0, 1);
    truncated.zone({});
    truncated.sample({}).truncateData(100);
    ExsBuilder noCounts;
    noCounts.instrument(0, 1, 1);
    noCounts.zone({});

    QByteArray badMagic = piano(true).bytes();
    badMagic.replace(16, 4, "TBOs");

    const QString notExs = QString::fromLatin1(kNoValidExsMessage);
    const QString noZones = QString::fromLatin1(kNoZonesMessage);
    const struct {
        const char* what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"99 bytes", noZoneRecords.bytes().left(99), notExs},
        {"magic", badMagic, notExs},
        {"data size -1", minusOne.bytes(), notExs},
        {"truncated record", truncated.bytes(), notExs},
        {"zone count 0", noCounts.bytes(), noZones},
        {"no zone record", noZoneRecords.bytes(), noZones},
        {"no zone meets a sample", unmatched.bytes(), noZones},
        {"every sample deleted", samplesDeleted.bytes(), noZones},
        {"every zone folded away", allFoldedAway.bytes(), noZones},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost host;
        Instrument ins(&host);
        fillWithSomething(ins);
        importExsBytes(ins, c.bytes, "x.exs");
        EXPECT_EQ(host.messages, QStringList{c.message});
        EXPECT_EQ(host.timerStates, QList<bool>({false, true}));
        expectUntouched(ins, host);
    }
}

TEST(ExsImport, FromAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Grand.exs");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(piano(false).bytes());
    }
    ScriptedHost host;
    Instrument ins(&host);
    OpenEXSFileEndian(ins, path);
    EXPECT_EQ(ins.ZoneSamples.size(), 4u);
    EXPECT_EQ(ins.instrumentName(), "Grand");
    EXPECT_EQ(host.titles.last(), "Zonaris 1.0 - Grand.exs");

    // Nothing to read: a silent return that touches nothing, the timer included.
    for (const QString& nothing : {QString(), dir.filePath("missing.exs"), dir.path()}) {
        ScriptedHost quiet;
        Instrument kept(&quiet);
        fillWithSomething(kept);
        OpenEXSFileEndian(kept, nothing);
        expectUntouched(kept, quiet);
        EXPECT_TRUE(quiet.messages.isEmpty());
        EXPECT_TRUE(quiet.timerStates.isEmpty());
    }
}

// A file another user may not read: the import, as that user, says it could
// not read it and why, and leaves the instrument as it was.
TEST(ExsImport, AFileTheUserMayNotReadIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Grand.exs");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(piano(false).bytes());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // No one but root may read it: not its owner, not that user.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    const auto seen = asAnotherUser([&] {
        ScriptedHost host;
        Instrument ins(&host);
        fillWithSomething(ins);
        const bool opened = OpenEXSFileEndian(ins, path);
        return std::tuple(opened, host.messages, host.messageExplanations, qint64(ins.ZoneSamples.size()),
                          ins.instrumentName());
    });
    ASSERT_TRUE(seen);
    const auto& [opened, messages, explanations, zones, name] = *seen;
    EXPECT_FALSE(opened);
    EXPECT_EQ(messages, QStringList{"The file \"Grand.exs\" could not be read."});
    EXPECT_EQ(explanations, QStringList{qt_error_string(EACCES)});
    EXPECT_EQ(zones, 2);
    EXPECT_EQ(name, "Before");
}

// The look before the open is no guard: a pipe put at the name right after
// it is never opened (the import would wait on it for a writer), and without
// /proc nothing is opened. Either way the import says it could not read the
// file and leaves the instrument as it was.
TEST(ExsImport, OpensOnlyTheRegularFileItsOpenFinds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Grand.exs");
    const QByteArray native = QFile::encodeName(path);
    struct Case {
        const char* what;
        int reason;
    };
    for (const Case c : {Case{"a pipe put at the name", fileio::kNotARegularFile},
                         Case{"no /proc", fileio::kNoSafeOpen}}) {
        SCOPED_TRACE(c.what);
        ::unlink(native.constData());
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(piano(true).bytes());
        }
        int acts = 0;
        const auto act = [&](const QByteArray&) {
            if (acts++ == 0 && c.reason == fileio::kNotARegularFile) {
                ASSERT_TRUE(putPipeAt(native));
            }
        };
        std::optional<ActBeforeOpen> pipe;
        std::optional<WithoutProc> noProc;
        if (c.reason == fileio::kNotARegularFile)
            pipe.emplace(act);
        else
            noProc.emplace(act);
        ScriptedHost host;
        Instrument ins(&host);
        fillWithSomething(ins);
        const std::optional<bool> opened = withinTime(native, [&] { return OpenEXSFileEndian(ins, path); });
        ASSERT_TRUE(opened) << "the import waited on the pipe";
        EXPECT_FALSE(*opened);
        EXPECT_EQ(acts, 1);
        EXPECT_EQ(host.messages, QStringList{"The file \"Grand.exs\" could not be read."});
        EXPECT_EQ(host.messageExplanations, QStringList{fileio::reasonText(c.reason)});
        expectUntouched(ins, host);
    }
}

// The real thing, as root: /proc unmounted in a mount namespace of a
// child's own, where the import opens nothing and says why.
TEST(ExsImport, WithProcUnmountedNothingIsOpened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can unmount /proc in a namespace of its own";
    QTemporaryDir dir;
    const QString path = dir.filePath("Grand.exs");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(piano(true).bytes());
    }
    EXPECT_HOLDS_WITH_PROC_UNMOUNTED(
        "the file was opened, or refused for another reason",
        [&] {
            ScriptedHost host;
            Instrument ins(&host);
            const bool opened = OpenEXSFileEndian(ins, path);
            return !opened && host.messageExplanations == QStringList{fileio::reasonText(fileio::kNoSafeOpen)};
        });
}

TEST(ExsImport, ASampleNamedLikeAGeneratorIsAFile)
{
    ExsBuilder b;
    b.instrument(1, 1, 1);
    b.sample({.name = "*x.wav", .path = "/lib"});
    b.group({.name = "first"});
    b.zone({.root = 60, .group = 0, .sample = 0});
    ScriptedHost host;
    Instrument ins(&host);
    importExsBytes(ins, b.bytes(), "x.exs");
    ASSERT_EQ(ins.ZoneSamples.size(), 1u);
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "*x.wav");
    EXPECT_FALSE(ins.isGeneratorZone(0));
    EXPECT_EQ(ins.GetCompleteSamplePath(0), "/lib/*x.wav");
}
