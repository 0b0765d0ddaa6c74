/*
 * Runs the header tools on WAV files built in a temporary folder: values read from headers into
 * zones, the list of files that can take a root key, and the key written into a file.
 * SchreibeRootKeyInSample either returns its result at once or leaves the last steps to a
 * PendingSyncs object, under a slot number; finish() then gives the outcomes by slot. Seams make
 * syncs fail or throw, swap files around an open, refuse threads or lower the descriptor limit.
 * The tests check the zones, the bytes on disk and the reason given.
 */
#include "formats/wav/PendingSyncs.h"
#include "model/WavHeaderUpdate.h"
#include "model/WavRootKeys.h"

#include "formats/wav/WavReader.h"
#include "model/Instrument.h"

#include "AnotherUser.h"
#include "FileSeams.h"
#include "OpenWatch.h"
#include "PipeAtName.h"
#include "RefusedThreads.h"
#include "RemovableAtEnd.h"
#include "ScriptedHost.h"
#include "WavBuilder.h"
#include "WavTestSupport.h"
#include "ProcUnmounted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// Records whether the update flag was held whenever a message was shown.
class FlagHost : public ScriptedHost {
public:
    // Has to point to the instrument before the first message, as showMessage reads the flag
    // through it; the fixture's SetUp sees to that.
    Instrument* ins = nullptr;
    QList<bool> flagAtMessage;
    std::function<void()> atMessage; // what other code does while the box is open
    void showMessage(const QString& text, const QString& explanation = {}) override
    {
        // Noted before atMessage runs and before the clear below, so the entry tells what the
        // caller held, not what happened while the box was open.
        flagAtMessage << ins->updateInProgress();
        if (atMessage)
            atMessage();
        // A nested redraw that sets and clears the flag on its own.
        ins->GeraedeLaeuftUpdate = false;
        ScriptedHost::showMessage(text, explanation);
    }
};

struct WavTools : ::testing::Test {
    QTemporaryDir dir;
    FlagHost host;
    // Members are destroyed in reverse order, so the host outlives the instrument that was given
    // its address.
    Instrument ins{&host};

    void SetUp() override
    {
        host.ins = &ins;
        ins.mapGroups = {Instrument::defaultGroup(), Instrument::defaultGroup()};
        ins.SelectedGroup = 0;
    }
    // A failed write marks the test as failed without stopping it; the full path is returned
    // either way.
    QString file(const QString& name, const WavBuilder& b)
    {
        EXPECT_TRUE(b.writeTo(dir.filePath(name)));
        return dir.filePath(name);
    }
    // Adds a zone whose fields start at values that the test files do not give, such as start 512
    // and tune 12, so that a field left alone can be told from one that was read. The reference
    // points into the vector and is good only until the next zone is added.
    mp_Zones& zone(const QString& name, qint64 group = 0, qint64 rootKey = 60)
    {
        mp_Zones z;
        z.Samplename = name;
        z.pathtosample = dir.path();
        z.GroupNumber = group;
        z.RootKey = rootKey;
        z.Sampleend = -1;
        z.Samplestart = 512;
        z.loopstart = -1;
        z.loopend = -1;
        z.TuneOffset = 12;
        ins.ZoneSamples.push_back(z);
        return ins.ZoneSamples.back();
    }
    // Three digits with leading zeros. The sync hooks get the number back by dropping the k:
    // "k007" gives 7.
    static QString walkName(int i) { return QStringLiteral("k%1.wav").arg(i, 3, 10, QLatin1Char('0')); }
    // Files walkName(0) upward, each with a zone on key(i); every
    // plainEvery-th file has no smpl chunk.
    void walkFiles(int count, int plainEvery, const std::function<qint64(int)>& key)
    {
        // File 0 has no smpl chunk whatever plainEvery is, as 0 % n is 0. With 50, files 0, 50,
        // 100 and so on go without; a value above count leaves just file 0 plain.
        for (int i = 0; i < count; ++i) {
            file(walkName(i), i % plainEvery == 0 ? WavBuilder().fmt(1, 44100, 16).data(10)
                                                  : WavBuilder().fmt(1, 44100, 16).data(10).smpl(40).inst(40));
            zone(walkName(i), 0, key(i));
        }
    }
    // A file that cannot be opened gives an empty array, not an error.
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// 800 frames of 16-bit mono, a loop 500..900, unity 64, 30 cents.
WavBuilder looped()
{
    // 1600 bytes at 2 bytes a frame make 800 frames, so the last one is 799. The fraction
    // 1288490189 of 2^32 is 0.3 of a semitone. The loop end of 900 lies past the last frame, and
    // the tests expect it to be taken as it stands.
    return WavBuilder().fmt(1, 44100, 16).data(1600).smpl(64, 1288490189u, {{500, 900}});
}

} // namespace

TEST_F(WavTools, GroupReadTakesWhatTheBoxesSayFromTheZonesInScope)
{
    file("a.wav", looped());
    file("b.WAV", looped());
    QDir(dir.path()).mkdir(QStringLiteral("folder.wav"));
    file("c.flac", looped());
    // Zone 0 is in the shown group and zone 1 in the other, which tells the two scopes apart. The
    // zones after them give no header, each for another cause.
    zone("a.wav", 0).Selected = true;
    zone("b.WAV", 1);
    zone("folder.wav", 0);
    zone("c.flac", 0);
    zone("missing.wav", 0);

    struct Case {
        const char* what;
        HeaderReadChoice choice;
        bool allGroups;
        // zone 0 and zone 1: start, end, loop start, loop end, root key, tune
        std::array<qint64, 6> z0, z1;
    };
    // A new choice has sample end, loop start and loop end on and the rest off, as the form
    // defaults case shows, so clearing these three leaves nothing to read.
    HeaderReadChoice none;
    none.sampleEnd = none.loopStart = none.loopEnd = false;
    HeaderReadChoice all;
    all.rootKey = all.tune = all.sampleStart = true;
    all.fineTuneSource = 1;
    HeaderReadChoice onlyLoopEnd = none;
    onlyLoopEnd.loopEnd = true;
    const Case cases[] = {
        {"form defaults", HeaderReadChoice(), false, {512, 799, 500, 900, 60, 12}, {512, -1, -1, -1, 60, 12}},
        {"nothing ticked", none, true, {512, -1, -1, -1, 60, 12}, {512, -1, -1, -1, 60, 12}},
        {"everything, all groups", all, true, {0, 799, 500, 900, 64, 30}, {0, 799, 500, 900, 64, 30}},
        {"loop end only", onlyLoopEnd, false, {512, -1, -1, 900, 60, 12}, {512, -1, -1, -1, 60, 12}},
    };
    // A read changes the zones and drops the selection, so each case begins from this copy.
    const std::vector<mp_Zones> start = ins.ZoneSamples;
    for (const Case& c : cases) {
        ins.ZoneSamples = start;
        updateGroupZonesFromHeaders(ins, c.choice, 0, c.allGroups);
        for (int i = 0; i < 2; ++i) {
            const mp_Zones& z = ins.ZoneSamples[size_t(i)];
            const std::array<qint64, 6> got = {z.Samplestart, z.Sampleend, z.loopstart, z.loopend, z.RootKey, z.TuneOffset};
            EXPECT_EQ(got, i == 0 ? c.z0 : c.z1) << c.what << " zone " << i;
        }
        EXPECT_FALSE(ins.ZoneSamples[0].Selected) << "the group read deselects";
        // A folder, a FLAC file and a missing file: nothing but the start.
        EXPECT_EQ(ins.ZoneSamples[2].Sampleend, -1);
        // The start needs no header: when it is ticked, the missing .wav file's zone still goes to
        // 0, while the zone of the FLAC file keeps its 512.
        EXPECT_EQ(ins.ZoneSamples[3].Samplestart, 512) << c.what;
        EXPECT_EQ(ins.ZoneSamples[4].Samplestart, c.choice.sampleStart ? 0 : 512) << c.what;
        EXPECT_EQ(ins.ZoneSamples[4].Sampleend, -1);
        EXPECT_FALSE(ins.updateInProgress());
    }
}

TEST_F(WavTools, SelectedReadTakesSelectedZonesOfEveryGroupAndKeepsTheSelection)
{
    file("a.wav", looped());
    // No smpl chunk here, and a file with a loop is read before it: values left over from that
    // file would show up in this zone.
    file("b.wav", WavBuilder().fmt(2, 44100, 16).data(400));
    zone("a.wav", 1).Selected = true;
    zone("a.wav", 0);
    zone("b.wav", 0).Selected = true;
    // Not selected, so the 7 has to survive although the selected zone before it reads the same
    // file.
    zone("b.wav", 0).loopstart = 7;
    ins.ZoneSamples[2].looptune = 5;
    updateSelectedZonesFromHeaders(ins, HeaderReadChoice());
    EXPECT_EQ(ins.ZoneSamples[0].Sampleend, 799);
    EXPECT_EQ(ins.ZoneSamples[0].loopstart, 500);
    EXPECT_TRUE(ins.ZoneSamples[0].Selected);
    EXPECT_EQ(ins.ZoneSamples[1].Sampleend, -1) << "not selected";
    EXPECT_EQ(ins.ZoneSamples[2].Sampleend, 99) << "100 frames of 16-bit stereo";
    EXPECT_EQ(ins.ZoneSamples[2].loopstart, -1) << "no smpl chunk: nothing of zone 0's loop";
    EXPECT_EQ(ins.ZoneSamples[2].looptune, 5);
    EXPECT_EQ(ins.ZoneSamples[3].loopstart, 7);
}

TEST_F(WavTools, FineTuneAndRootKeyFollowTheSourceTheCarryAndTheNoteRange)
{
    // The smpl chunk holds the fine tuning as a 32-bit fraction of a semitone: 50 cents become
    // 2147483647, about half of the range.
    const auto fraction = [](qint64 cents) { return quint32(double(cents) / 100.0 * 4294967295.0); };
    struct Case {
        const char* what;
        // 0 and 1 take the fraction of the smpl chunk, 2 takes the signed cents of the inst chunk.
        // From inst, -50 is used as it is, while 51, -128 and a missing chunk give a tune of 0.
        qint64 source;
        bool rootBox;
        // Written as the file's root key. Outside 0 to 127 it is ignored, and the fraction is then
        // not carried: unity 200 with 70 cents leaves key 60 and a tune of 70.
        qint32 unity;
        qint64 cents;
        // Left empty, the file is written without an inst chunk.
        std::optional<qint8> instFine;
        qint64 rootBefore;
        qint64 rootAfter, tuneAfter;
        bool warned;
    };
    // More than 50 cents are carried into the next key: unity 60 with 75 cents is key 61 at -25.
    // With the root box off, the zone's key moves only from 60 to 61, or stays if it is 61
    // already. At 64 or 59 it is kept, the tune still becomes -25, and a warning says so. At unity
    // 127 there is no next key, so 80 cents stay 80.
    const Case cases[] = {
        {"50 cents: no carry", 1, false, 60, 50, {}, 60, 60, 50, false},
        {"carry at the zone's key", 1, false, 60, 75, {}, 60, 61, -25, false},
        {"already carried", 1, false, 60, 75, {}, 61, 61, -25, false},
        {"carry refused", 1, false, 60, 75, {}, 64, 64, -25, true},
        {"one below refused too", 1, false, 60, 75, {}, 59, 59, -25, true},
        {"root box carries", 1, true, 60, 80, {}, 64, 61, -20, false},
        {"source 0 reads like 1", 0, true, 59, 60, {}, 10, 60, -40, false},
        {"no carry past 127", 1, true, 127, 80, {}, 127, 127, 80, false},
        {"unity 0 is taken", 1, true, 0, 0, {}, 60, 0, 0, false},
        {"unity 0 carries to 1", 1, true, 0, 90, {}, 60, 1, -10, false},
        {"unity above 127 ignored", 1, true, 200, 0, {}, 60, 60, 0, false},
        {"unity above 127, big fraction", 1, true, 200, 70, {}, 60, 60, 70, false},
        {"negative unity ignored", 1, true, -1, 0, {}, 60, 60, 0, false},
        {"inst -50", 2, false, 60, 75, qint8(-50), 60, 60, -50, false},
        {"inst 51", 2, false, 60, 75, qint8(51), 60, 60, 0, false},
        {"inst -128", 2, true, 72, 0, qint8(-128), 60, 72, 0, false},
        {"inst source, no inst chunk", 2, false, 60, 30, {}, 60, 60, 0, false},
    };
    for (const Case& c : cases) {
        ins.ZoneSamples.clear();
        host.messages.clear();
        host.flagAtMessage.clear();
        WavBuilder b = WavBuilder().fmt(1, 44100, 16).data(8).smpl(c.unity, fraction(c.cents));
        if (c.instFine)
            b.inst(90, *c.instFine);
        file("t.wav", b);
        // The folder "sub" does not exist, so the system would not resolve this path as written;
        // it has to be cleaned as text first. The warning still shows the name as the zone has it.
        zone("sub/../t.wav", 0, c.rootBefore);
        HeaderReadChoice choice;
        choice.tune = true;
        choice.rootKey = c.rootBox;
        choice.fineTuneSource = c.source;
        updateGroupZonesFromHeaders(ins, choice, 0, false);
        EXPECT_EQ(ins.ZoneSamples[0].RootKey, c.rootAfter) << c.what;
        EXPECT_EQ(ins.ZoneSamples[0].TuneOffset, c.tuneAfter) << c.what;
        // An ASSERT, because the lines below read messages[0], which needs the entry to be there.
        ASSERT_EQ(host.messages.size(), c.warned ? 1 : 0) << c.what;
        if (c.warned) {
            EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("There is a problem with fine tuning in your file: sub/../t.wav\n\nThe MIDI")));
            EXPECT_EQ(host.flagAtMessage, QList<bool>{true}) << "the flag is held while the box is open";
        }
        EXPECT_FALSE(ins.updateInProgress());
    }
}

// The files are read before the zones are updated; a zone that names
// another file by the time its turn comes is updated from that file.
TEST_F(WavTools, AZoneWhoseFileChangedDuringTheWalkIsReadFromItsNewFile)
{
    // 3221225472 is three quarters of 2^32, so 75 cents above key 60. A zone with key 40 is
    // neither at 60 nor at 61, which brings up the box that the hook below uses.
    file("w.wav", WavBuilder().fmt(1, 44100, 16).data(8).smpl(60, 3221225472u)); // warns for key 40
    file("a.wav", WavBuilder().fmt(1, 44100, 16).data(8).smpl(50, 0));          // 4 frames
    file("b.wav", WavBuilder().fmt(1, 44100, 16).data(16).smpl(70, 0));         // 8 frames
    zone("w.wav", 0, 40);
    zone("a.wav", 0, 50);
    zone("a.wav", 0, 50);
    // Runs while zone 0 is being handled, before the turn of zone 1, which by then names b.wav.
    host.atMessage = [&] { ins.ZoneSamples[1].Samplename = QStringLiteral("b.wav"); };
    HeaderReadChoice choice;
    choice.tune = true;
    choice.fineTuneSource = 1;
    choice.sampleEnd = true;
    updateGroupZonesFromHeaders(ins, choice, 0, false);
    ASSERT_EQ(host.messages.size(), 1);
    // The last of b.wav's 8 frames. Had the values read earlier for a.wav been used, this would be
    // 3, as it rightly is for zone 2.
    EXPECT_EQ(ins.ZoneSamples[1].Sampleend, 7);
    EXPECT_EQ(ins.ZoneSamples[2].Sampleend, 3);
}

// While the fine-tune warning is open, the zone read may go or name another
// file: what its file gave goes into no other zone.
TEST_F(WavTools, AZoneThatNamesAnotherFileAfterTheWarningTakesNothingOfTheFileRead)
{
    // Either change leaves a zone naming a.wav at index 0: the second zone moves up, or the first
    // one takes the name.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"the zone removed", [&] { ins.ZoneSamples.erase(ins.ZoneSamples.begin()); }},
        {"the zone renamed", [&] { ins.ZoneSamples[0].Samplename = QStringLiteral("a.wav"); }},
    };
    for (const auto& [what, change] : changes) {
        ins.ZoneSamples.clear();
        host.messages.clear();
        file("w.wav", WavBuilder().fmt(1, 44100, 16).data(8).smpl(60, 3221225472u, {{1, 2}})); // warns for key 40
        file("a.wav", WavBuilder().fmt(1, 44100, 16).data(16).smpl(50, 0));
        zone("w.wav", 0, 40);
        zone("a.wav", 0, 50);
        // The erase moves the later zones down one place, so a reference or an index kept across
        // the open box would reach the wrong zone.
        host.atMessage = change;
        HeaderReadChoice choice;
        choice.tune = true;
        choice.fineTuneSource = 1;
        updateGroupZonesFromHeaders(ins, choice, 0, false);
        ASSERT_EQ(host.messages.size(), 1) << what;
        // The file read has 4 frames and a loop from 1 to 2. None of this may turn up here, so the
        // three fields keep the -1 they were made with.
        const mp_Zones& now = ins.ZoneSamples[0];
        EXPECT_EQ(now.Samplename, QStringLiteral("a.wav")) << what;
        EXPECT_EQ(now.Sampleend, -1) << what;
        EXPECT_EQ(now.loopstart, -1) << what;
        EXPECT_EQ(now.loopend, -1) << what;
    }
}

TEST_F(WavTools, TheFlagStaysHeldFromTheFirstZoneToTheLastAcrossWarnings)
{
    // 75 cents above unity 60, for zones whose keys are neither 60 nor 61.
    file("w.wav", WavBuilder().fmt(1, 44100, 16).data(8).smpl(60, 3221225472u));
    zone("w.wav", 0, 40);
    zone("w.wav", 0, 41);
    HeaderReadChoice choice;
    choice.tune = true;
    choice.fineTuneSource = 1;
    // The same files and choice that warn in the next call: without a selection there is not even
    // a message.
    updateSelectedZonesFromHeaders(ins, choice); // none selected: nothing read
    EXPECT_TRUE(host.messages.isEmpty());
    updateGroupZonesFromHeaders(ins, choice, 0, false);
    // One warning for each zone, though both use the same file. The host clears the plain flag
    // after the first box, so the second true in flagAtMessage can only come from the count of
    // holds.
    EXPECT_EQ(host.messages.size(), 2);
    EXPECT_EQ(host.flagAtMessage, (QList<bool>{true, true})) << "a redraw inside the first box does not end the hold";
    EXPECT_FALSE(ins.updateInProgress());
    // The warning concerns the key alone; the tune is set all the same.
    EXPECT_EQ(ins.ZoneSamples[1].TuneOffset, -25);
}

// A pipe, and a link to a device: left out of the list, refused by the
// key writer, and never opened, for writing or at all.
TEST_F(WavTools, OnlyRegularFilesAreReadOrWritten)
{
    const QString fifo = dir.filePath(QStringLiteral("p.wav"));
    const QString device = dir.filePath(QStringLiteral("d.wav"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0644), 0);
    // The link leads to something that exists and can be opened, so looking for existence is not
    // enough to refuse it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    zone("p.wav");
    zone("d.wav");
    OpenWatch watch(fifo);
    // The open below proves that the watch counts, or the 0 at the end would mean nothing. It uses
    // O_NONBLOCK because opening a pipe to read otherwise waits for a writer.
    ASSERT_TRUE(watch.watching());
    ::close(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_EQ(watch.opens(), 1) << "the watch sees the test's own open";

    updateGroupZonesFromHeaders(ins, HeaderReadChoice(), 0, false); // would block on the pipe
    EXPECT_EQ(ins.ZoneSamples[0].Sampleend, -1);
    const RootKeyFileList list = listRootKeyFiles(ins, 0, false);
    EXPECT_TRUE(list.files.empty());
    EXPECT_EQ(list.leftOut, (std::vector<std::pair<QString, WavWriteResult>>{{fifo, WavWriteResult::NoFile},
                                                                             {device, WavWriteResult::NoFile}}));
    // Both ways of writing have to refuse, the patch in place and the one that puts the chunks
    // into order.
    for (qint64 z : {0, 1}) {
        for (bool reorder : {false, true})
            EXPECT_EQ(SchreibeRootKeyInSample(ins, z, reorder, false), WavWriteResult::NoFile) << z << reorder;
    }
    EXPECT_EQ(watch.opens(), 0) << "the pipe was opened";
}

// The list's look at a file is no guard: a pipe put at the name right after
// it is never opened (the window would wait on it for a writer), and without
// /proc no file is opened. Either way the file is left out, saying why.
TEST_F(WavTools, TheFileListOpensOnlyTheRegularFileItsOpenFinds)
{
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QByteArray native = QFile::encodeName(path);
    zone("a.wav");
    struct Case {
        const char* what;
        bool pipe;
        WavWriteResult why;
        const char* problem;
    };
    const Case cases[] = {
        {"a pipe put at the name", true, WavWriteResult::NoFile, "it is not a regular file"},
        {"no /proc", false, WavWriteResult::ReadFailed, "the file could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(native.constData());
        // The round before may have left a pipe at this name, and opening a pipe for writing can
        // wait for a reader, so the unlink has to come first.
        file("a.wav", looped());
        int acts = 0;
        const auto act = [&](const QByteArray&) {
            // Acts at the first open alone. The count goes on regardless, so that a second try at
            // the name would be noticed below.
            if (acts++ == 0 && c.pipe) {
                ASSERT_TRUE(putPipeAt(native));
            }
        };
        // One of the two is filled in each round. Being local to the loop, it is lifted again
        // before the next round sets up its file.
        std::optional<ActBeforeOpen> pipe;
        std::optional<WithoutProc> noProc;
        if (c.pipe)
            pipe.emplace(act);
        else
            noProc.emplace(act);
        // An empty result means that the call did not come back in time, so a list waiting on the
        // pipe fails the test and does not hang it.
        const std::optional<RootKeyFileList> list
            = withinTime(native, [&] { return listRootKeyFiles(ins, 0, false); });
        ASSERT_TRUE(list) << "the list waited on the pipe";
        EXPECT_EQ(acts, 1);
        EXPECT_TRUE(list->files.empty());
        ASSERT_EQ(list->leftOut, (std::vector<std::pair<QString, WavWriteResult>>{{path, c.why}}));
        EXPECT_EQ(rootKeyFileProblem(path, c.why), QLatin1String(c.problem));
    }
}

// Another program's file renamed over the name right after the list opened
// it: the list reads the file it opened, through its descriptor, and never
// meets the other one, a pipe (which would block the window) or a sound of
// another key.
TEST_F(WavTools, TheFileListReadsTheFileItOpenedNotWhatTheNameHoldsNext)
{
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    const QByteArray native = QFile::encodeName(path);
    zone("a.wav");
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a sound of key 70");
        ::unlink(native.constData());
        file("a.wav", looped());
        int acts = 0;
        // Called for opened files in general, so it picks out the name under test and swaps once.
        // The count goes up for that name only.
        const ActAfterOpen swap([&](const QByteArray& name) {
            if (name != native || acts++ > 0)
                return;
            if (pipe) {
                ASSERT_TRUE(putPipeAt(native));
            } else {
                // Written under a side name and renamed over the first, so the name leads to a
                // whole file at each moment and the list cannot meet a half-written one.
                ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(10).smpl(70).writeTo(path + QStringLiteral(".new")));
                ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), native.constData()),
                          0);
            }
        });
        const std::optional<RootKeyFileList> list
            = withinTime(native, [&] { return listRootKeyFiles(ins, 0, false); });
        ASSERT_TRUE(list) << "the list waited on the pipe";
        // A second open by name would raise the count to 2 and would have met the other file.
        EXPECT_EQ(acts, 1);
        ASSERT_EQ(list->files.size(), 1u);
        // The key that looped() writes; 70 would mean the file renamed into its place was read.
        EXPECT_EQ(list->files[0].fileKey, 64);
        EXPECT_TRUE(list->leftOut.empty());
    }
}

// The real thing, as root: /proc unmounted in a mount namespace of a
// child's own, where the list opens no file and leaves it out.
TEST_F(WavTools, WithProcUnmountedTheFileListOpensNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can unmount /proc in a namespace of its own";
    const QString path = file("a.wav", looped());
    zone("a.wav");
    // The check runs in the child, where a failed expectation would not count for this process, so
    // it comes down to a single bool.
    EXPECT_HOLDS_WITH_PROC_UNMOUNTED(
        "the file was opened, or left out for another reason",
        [&] {
            const RootKeyFileList list = listRootKeyFiles(ins, 0, false);
            const std::vector<std::pair<QString, WavWriteResult>> leftOut{{path, WavWriteResult::ReadFailed}};
            return list.files.empty() && list.leftOut == leftOut;
        });
}

// A zone whose ".wav" file gives no header is named with the reason, in zone
// order; zones that are no WAV file (another type, a generator) are not.
TEST_F(WavTools, HeaderReadsNameTheZonesWhoseFilesGaveNothing)
{
    file("a.wav", looped());
    QDir(dir.path()).mkdir(QStringLiteral("folder.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("p.wav"))).constData(), 0644), 0);
    QFile junk(dir.filePath(QStringLiteral("junk.wav")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write("not a wave file") == 15);
    // Closing writes out the buffered text, so that the read below finds it in the file.
    junk.close();
    file("c.flac", looped());
    zone("a.wav");
    zone("missing.wav");
    zone("folder.wav");
    zone("p.wav");
    zone("junk.wav");
    zone("c.flac");
    zone("*sine");
    // The leading star makes it a generator even though the name ends in ".wav".
    zone("*noise.wav");
    zone("gone.wav", 1); // another group
    // One line of text per failure: the zone's index, the file name without its folder, and the
    // reason.
    const auto named = [](const std::vector<HeaderReadFailure>& failures) {
        QStringList out;
        for (const HeaderReadFailure& f : failures)
            out << QString::number(f.zone) + u' ' + QFileInfo(f.path).fileName() + QStringLiteral(": ") + f.reason;
        return out;
    };
    // The numbers are zone indexes. Zones 5 to 7, the FLAC file and the two generators, are passed
    // over; zone 8 is in the other group and joins the list only when all groups are read.
    const QStringList inGroup = {
        "1 missing.wav: the file is missing",
        "2 folder.wav: it is a folder",
        "3 p.wav: it is not a regular file",
        "4 junk.wav: it is no RIFF/WAVE file with a data chunk",
    };
    EXPECT_EQ(named(updateGroupZonesFromHeaders(ins, HeaderReadChoice(), 0, false)), inGroup);
    EXPECT_EQ(named(updateGroupZonesFromHeaders(ins, HeaderReadChoice(), 0, true)),
              inGroup + QStringList{"8 gone.wav: the file is missing"});
    EXPECT_EQ(ins.ZoneSamples[0].Sampleend, 799);

    // One good file, one missing and both generators: only the missing one may be named.
    for (const int i : {0, 1, 6, 7})
        ins.ZoneSamples[size_t(i)].Selected = true;
    EXPECT_EQ(named(updateSelectedZonesFromHeaders(ins, HeaderReadChoice())),
              QStringList{"1 missing.wav: the file is missing"});
    EXPECT_TRUE(host.messages.isEmpty()) << "the caller names them";
}

// What another user meets in a folder of root's that it may not write: files
// of root's it may read but not write, one it may not read, one of its own.
// The tools run in a child that is that user.
TEST_F(WavTools, AnotherUserIsToldOfTheFilesItMayNotWriteOrRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make files that another user may not write";
    const RemovableAtEnd removable(dir.path());
    // QTemporaryDir makes its folder for the owner alone, and without this mode the other user
    // could not even reach the files inside.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("roots"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const auto put = [&](const char* name, mode_t mode, uid_t owner) {
        const QString path = folder + u'/' + QLatin1String(name);
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(8).writeTo(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
    };
    put("ro1.wav", 0644, 0);
    put("ro2.wav", 0644, 0);
    put("secret.wav", 0600, 0);
    put("mine.wav", 0644, kAnotherUser);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    for (const char* name : {"ro1.wav", "ro2.wav", "secret.wav", "mine.wav", "gone.wav"})
        zone(QStringLiteral("roots/") + QLatin1String(name));

    // The zones changed in the child stay there, so what was found comes back as lines of text.
    const std::optional<QStringList> found = asAnotherUser([&] {
        QStringList out;
        const RootKeyFileList list = listRootKeyFiles(ins, 0, false);
        for (const RootKeyFile& f : list.files)
            out << QStringLiteral("listed ") + QFileInfo(f.path).fileName();
        for (const auto& [path, why] : list.leftOut)
            out << QStringLiteral("left out ") + QFileInfo(path).fileName() + QStringLiteral(": ")
                       + rootKeyFileProblem(path, why);
        for (const HeaderReadFailure& f : updateGroupZonesFromHeaders(ins, HeaderReadChoice(), 0, false))
            out << QStringLiteral("not read ") + QFileInfo(f.path).fileName() + QStringLiteral(": ") + f.reason;
        return out;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The folder's mode is put back before this check, because a failed ASSERT leaves the test at
    // once and the folder must still be removable.
    ASSERT_TRUE(found);
    // The same file can have two reasons: secret.wav is read-only to the list, which needs to
    // write, but not readable to the header read. ro1.wav and ro2.wav are read without a failure.
    EXPECT_EQ(*found, (QStringList{
        "listed mine.wav",
        "left out ro1.wav: the file is read-only",
        "left out ro2.wav: the file is read-only",
        "left out secret.wav: the file is read-only",
        "left out gone.wav: the file is missing",
        "not read secret.wav: the file could not be read (" + qt_error_string(EACCES) + ")",
        "not read gone.wav: the file is missing",
    }));
}

TEST_F(WavTools, TheFileListShowsEachWriteableWavOnceAndNamesTheOthers)
{
    file("a.wav", looped());
    file("b.wav", WavBuilder().fmt(1, 44100, 16).data(8));
    const QString locked = file("ro.wav", looped());
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    file("A.wav", looped());
    // Zone numbers follow the order of these calls, from 0 for x.flac to 7 for the generator. The
    // file a.wav belongs to zone 1 in group 1 and to zone 3 in group 0.
    zone("x.flac");
    zone("a.wav", 1, 50);
    zone("b.wav", 0, 40);
    zone("a.wav", 0, 70);
    zone("ro.wav");
    zone("gone.wav");
    zone("A.wav", 0, 71);
    zone("*noise.wav"); // a sound the player makes: no file, nor one left out

    const RootKeyFileList shown = listRootKeyFiles(ins, 0, false);
    ASSERT_EQ(shown.files.size(), 3u);
    EXPECT_EQ(shown.files[0].zone, 2);
    // -1 stands for a file without a smpl chunk, and so without a key of its own.
    EXPECT_EQ(shown.files[0].fileKey, -1);
    EXPECT_EQ(shown.files[1].zone, 3);
    EXPECT_EQ(shown.files[1].zoneKey, 70);
    EXPECT_EQ(shown.files[1].fileKey, 64);
    EXPECT_EQ(shown.files[2].sampleName, QStringLiteral("A.wav")) << "paths differing in case are two files";
    // ro.wav and gone.wav. The FLAC file and the generator appear in neither list.
    ASSERT_EQ(shown.leftOut.size(), 2u);
    EXPECT_EQ(shown.leftOut[0], std::make_pair(locked, WavWriteResult::Locked));
    EXPECT_EQ(shown.leftOut[1].second, WavWriteResult::NoFile);

    // Across all groups the file shared with group 1 goes under its lower zone.
    const RootKeyFileList all = listRootKeyFiles(ins, 0, true);
    EXPECT_EQ(all.files[0].zone, 1);
    EXPECT_EQ(all.files[0].zoneKey, 50);
    EXPECT_EQ(all.files.size(), 3u);
}

TEST_F(WavTools, RootKeysReachTheFilesWithTheSampleDataUnchanged)
{
    struct Case {
        const char* what;
        WavBuilder wav;
        bool reorder, smplBefore;
        // Bytes the file gains. A smpl chunk without loops is 36 bytes behind an 8-byte chunk
        // header, which makes 44; where the chunk is there already, the size stays.
        qint64 grows;
    };
    const Case cases[] = {
        {"smpl and inst", WavBuilder().fmt(1, 44100, 16).data(10).smpl(40).inst(40), false, false, 0},
        {"no smpl: a default one added", WavBuilder().fmt(1, 44100, 16).data(10).inst(40), false, false, 44},
        {"no chunks at all", WavBuilder().fmt(1, 44100, 16).data(10), false, false, 44},
        {"reordered before data", WavBuilder().fmt(1, 44100, 16).data(10).chunk("LIST", "abc"), true, true, 44},
        {"reordered after data", WavBuilder().smpl(1).data(10).fmt(1, 44100, 16), true, false, 0},
    };
    for (const Case& c : cases) {
        ins.ZoneSamples.clear();
        const QString path = file("k.wav", c.wav);
        const QByteArray before = bytesOf(path);
        // The samples begin 8 bytes after the chunk's name, behind its 4-byte id and 4-byte size.
        const QByteArray samples = before.mid(before.indexOf("data") + 8, 10);
        zone("k.wav", 0, 67);
        EXPECT_EQ(SchreibeRootKeyInSample(ins, 0, c.reorder, c.smplBefore), WavWriteResult::Done) << c.what;
        const QByteArray after = bytesOf(path);
        EXPECT_EQ(after.size(), before.size() + c.grows) << c.what;
        EXPECT_EQ(GetRootKeyFromFolderitem(path), 67) << c.what;
        EXPECT_EQ(after.mid(after.indexOf("data") + 8, 10), samples) << c.what;
        // The RIFF size at offset 4 counts what follows it, so it is the file's size less 8. It
        // has to grow together with an added chunk.
        EXPECT_EQ(qFromLittleEndian<quint32>(after.constData() + 4), quint32(after.size() - 8)) << c.what;
        qint64 pos, note, fine, gain, a, b, d, e;
        GetInstHeaderInfosFromFolderItem(path, pos, note, fine, gain, a, b, d, e);
        // A negative position means that the file has no inst chunk. None is added then; the
        // growth of 44 leaves room for the smpl chunk alone.
        if (pos >= 0) {
            EXPECT_EQ(note, 67) << c.what;
        }
        if (c.reorder) {
            EXPECT_EQ(after.indexOf("smpl") < after.indexOf("data"), c.smplBefore) << c.what;
        }
    }
}

TEST_F(WavTools, FilesThatCannotTakeTheKeyAreLeftAsTheyWereWithTheReason)
{
    const QString text = dir.filePath(QStringLiteral("t.wav"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a wave at all");
    }
    const QString ro = file("ro.wav", looped());
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner));
    // A sound file with nothing wrong in it: the refusal comes from the zone's key 128, one above
    // the highest MIDI note.
    const QString high = file("h.wav", looped());
    const QString broken = file("m.wav", WavBuilder().fmt(1, 44100, 16).data(10).size(900));
    zone("t.wav");
    zone("ro.wav");
    zone("h.wav", 0, 128);
    zone("m.wav");
    zone("gone.wav");
    const WavWriteResult expected[] = {WavWriteResult::NotWav, WavWriteResult::Locked, WavWriteResult::OutOfRange,
                                       WavWriteResult::Malformed, WavWriteResult::NoFile};
    const QByteArray before[] = {bytesOf(text), bytesOf(ro), bytesOf(high), bytesOf(broken)};
    // Asked with reordering on, which ends in a rename. A rename needs permission on the folder,
    // not on the file, so a read-only file is kept only if it is refused beforehand.
    for (qint64 i = 0; i < 5; ++i)
        EXPECT_EQ(SchreibeRootKeyInSample(ins, i, true, false), expected[i]) << i;
    EXPECT_EQ(bytesOf(text), before[0]);
    EXPECT_EQ(bytesOf(ro), before[1]);
    EXPECT_EQ(bytesOf(high), before[2]);
    EXPECT_EQ(bytesOf(broken), before[3]);
    // An index past the last zone gives a result as well, not a read outside the vector.
    EXPECT_EQ(SchreibeRootKeyInSample(ins, 9, false, false), WavWriteResult::NoFile);
}

TEST_F(WavTools, AKeyIntoAnExistingChunkIsWrittenInPlace)
{
    const QString path = file("p.wav", WavBuilder().fmt(1, 44100, 16).data(3000).smpl(40).inst(40));
    // A second name for the same file. It shows the new key only if the bytes were changed in
    // place; a new file renamed over the first name would leave this one with the old content.
    const QString link = dir.filePath(QStringLiteral("link.wav"));
    ASSERT_EQ(::link(path.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    const QByteArray before = bytesOf(path);
    zone("p.wav", 0, 0x45);
    ASSERT_EQ(SchreibeRootKeyInSample(ins, 0, false, false), WavWriteResult::Done);
    const QByteArray after = bytesOf(path);
    ASSERT_EQ(after.size(), before.size());
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed << i;
    // Two bytes in all. The unity note is the fourth 32-bit field of smpl, 12 bytes into the chunk
    // behind its 8-byte header, and the inst note is the first byte of its chunk. Going from 40 to
    // 69 changes just the lowest byte.
    EXPECT_EQ(changed, (QList<qsizetype>{before.indexOf("smpl") + 8 + 12, before.indexOf("inst") + 8}));
    EXPECT_EQ(bytesOf(link), after);

    // A smpl chunk met before the walk breaks: refused, not a byte written.
    const QString broken = file("b.wav", WavBuilder().smpl(40).data(10).size(900));
    zone("b.wav", 0, 70);
    const QByteArray was = bytesOf(broken);
    EXPECT_EQ(SchreibeRootKeyInSample(ins, 1, false, false), WavWriteResult::Malformed);
    EXPECT_EQ(bytesOf(broken), was);
}

namespace {

// System is needed to list entries that lead to pipes, sockets and the like. The listing holds a
// descriptor of its own, which is in each count alike, so differences between counts come out
// right.
qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

} // namespace

// The syncs of a walk run beside it: every file still gets its own outcome,
// a failed sync puts back only its own file, and only a few files are open
// at any time.
TEST_F(WavTools, AWalkSyncsItsFilesAsItGoesAndKeepsEachOutcome)
{
    constexpr int kFiles = 300;
    const auto name = [](int i) { return QStringLiteral("k%1.wav").arg(i, 3, 10, QLatin1Char('0')); };
    constexpr int kBig = 5, kLocked = 10, kHigh = 20, kNoSmpl = 30, kReordered = 40;
    // The failures cover a plain patch (7, 150 and the last file), an added chunk and a reordered
    // file, so the put-back is checked for each way of writing. The last file also shows that a
    // failure at the very end is still reported.
    const QSet<int> failing = {7, kNoSmpl, kReordered, 150, kFiles - 1};
    std::vector<QByteArray> before;
    for (int i = 0; i < kFiles; ++i) {
        WavBuilder b = i == kNoSmpl       ? WavBuilder().fmt(1, 44100, 16).data(10)
            : i == kReordered           ? WavBuilder().fmt(1, 44100, 16).smpl(40).inst(40).data(10)
                                        : WavBuilder().fmt(1, 44100, 16).data(i == kBig ? 200000 : 10).smpl(40).inst(40);
        before.push_back(bytesOf(file(name(i), b)));
        // Keys run from 41 to 120: valid, and different from the 40 in the files, so a key that
        // was not written shows.
        zone(name(i), 0, i == kHigh ? 128 : 41 + i % 80);
    }
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(name(kLocked)), QFileDevice::ReadOwner));

    // Taken once the test files are closed and before the walk starts, so it is the level to
    // return to.
    const qsizetype baseline = openDescriptors();
    // The sync hook may be called from several threads at once.
    std::mutex mutex;
    qsizetype mostOpen = 0;
    FailingSync sync([&](const QString& path) {
        // Counted inside the hook, as this is the moment when files wait open for their sync.
        const qsizetype open = openDescriptors();
        {
            const std::lock_guard lock(mutex);
            mostOpen = std::max(mostOpen, open);
        }
        return failing.contains(QFileInfo(path).baseName().mid(1).toInt());
    });
    std::vector<WavWriteOutcome> out;
    {
        // One slot per file. The last argument of each call names the slot, and finish() gives the
        // outcomes in that order, whichever sync ended first.
        wav::PendingSyncs syncs(kFiles);
        for (int i = 0; i < kFiles; ++i)
            SchreibeRootKeyInSample(ins, i, i == kReordered, false, syncs, size_t(i));
        out = syncs.finish();
    }
    EXPECT_LT(mostOpen - baseline, kFiles / 2) << "a descriptor held for every file";
    // No file may stay open after finish(), failed and refused ones included.
    EXPECT_EQ(openDescriptors(), baseline);

    for (int i = 0; i < kFiles; ++i) {
        const QString path = dir.filePath(name(i));
        const WavWriteOutcome& o = out[size_t(i)];
        if (failing.contains(i)) {
            EXPECT_EQ(o.result, WavWriteResult::WriteFailed) << i;
            EXPECT_EQ(o.reason, qt_error_string(EIO)) << i;
        } else if (i == kLocked || i == kHigh) {
            EXPECT_EQ(o.result, i == kLocked ? WavWriteResult::Locked : WavWriteResult::OutOfRange) << i;
        } else {
            EXPECT_EQ(o.result, WavWriteResult::Done) << i;
            EXPECT_TRUE(o.reason.isEmpty()) << i;
            EXPECT_EQ(GetRootKeyFromFolderitem(path), 41 + i % 80) << i;
            EXPECT_EQ(bytesOf(path).size(), before[size_t(i)].size() + (i == kNoSmpl ? 44 : 0)) << i;
            continue;
        }
        // Reached by the failed and the refused files, since the written ones went on to the next
        // round above. They have to equal their old bytes in full, length included.
        EXPECT_EQ(bytesOf(path), before[size_t(i)]) << i;
    }
}

// A write whose last step throws, out of memory or otherwise, ends as that
// file's outcome with the reason; the walk ends and every other file is
// written. A walk that hangs fails the test instead of holding it.
TEST_F(WavTools, AThrowingJobEndsTheWalkWithItsOutcome)
{
    constexpr int kFiles = 200;
    // 101 % 4 is 1, so this file is not one of those that throw bad_alloc, and its own exception
    // can be told apart.
    constexpr int kGone = 101;
    const auto throws = [](int i) { return i % 4 == 3 || i == kGone; };
    walkFiles(kFiles, kFiles + 1, [](int i) { return 41 + i % 80; });
    struct ThrowingSync {
        ThrowingSync(std::function<bool(int)> throws)
        {
            fileio::setSyncFailureForTesting([throws = std::move(throws)](const QString& path) -> int {
                const int i = QFileInfo(path).baseName().mid(1).toInt();
                // Asked first, because throws() is true for this file as well.
                if (i == kGone)
                    throw std::runtime_error("the disk went away");
                if (throws(i))
                    throw std::bad_alloc();
                return 0;
            });
        }
        // The hook is global to the process, so it is taken out again even when an ASSERT ends the
        // test early.
        ~ThrowingSync() { fileio::setSyncFailureForTesting({}); }
    } sync(throws);

    // Shared with the walking thread, which may still be running when this test gives up. The
    // future of a promise does not wait when it is destroyed, unlike one from std::async.
    auto walk = std::make_shared<std::promise<std::vector<WavWriteOutcome>>>();
    std::future<std::vector<WavWriteOutcome>> walked = walk->get_future();
    std::thread([this, walk] {
        try {
            wav::PendingSyncs syncs(kFiles);
            for (int i = 0; i < kFiles; ++i)
                SchreibeRootKeyInSample(ins, i, false, false, syncs, size_t(i));
            walk->set_value(syncs.finish());
        } catch (...) {
            // An exception that leaves the walk itself would end the process from this thread;
            // passed on here, it comes out of get() below.
            walk->set_exception(std::current_exception());
        }
    }).detach();
    ASSERT_EQ(walked.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the walk never ends";
    const std::vector<WavWriteOutcome> out = walked.get();

    for (int i = 0; i < kFiles; ++i) {
        const WavWriteOutcome& o = out[size_t(i)];
        if (throws(i)) {
            EXPECT_EQ(o.result, WavWriteResult::WriteFailed) << i;
            // A bad_alloc is reported with the system's text for ENOMEM, another exception with
            // its own message.
            EXPECT_EQ(o.reason, i == kGone ? QStringLiteral("the disk went away") : qt_error_string(ENOMEM)) << i;
        } else {
            EXPECT_EQ(o.result, WavWriteResult::Done) << i;
            EXPECT_EQ(GetRootKeyFromFolderitem(dir.filePath(walkName(i))), 41 + i % 80) << i;
        }
    }
}

// Several paths to one file: each write waits until the one before it is
// complete, so that a put-back never undoes a later key, and opens the file
// again, as a rename may have put another in its place.
TEST_F(WavTools, SeveralPathsToOneFileAreWrittenOneAfterTheOther)
{
    enum Links { HardLink, SymbolicLinks };
    struct Case {
        const char* what;
        WavBuilder wav;
        Links links;
        bool firstIsTheFile; // the first zone names the file, not a link
        bool reorder;
        int failing; // the zone whose first sync fails, -1 none
    };
    // In the first case the file starts at key 40, zone 0 writes 61 and fails, and zone 1 writes
    // 62. Were the put-back to come after the second write, it would bring back 40. In the second
    // case the third key, 63, has to outlast the put-back of the second in the same way.
    const Case cases[] = {
        {"patches; the first sync fails, the second patch stays",
         WavBuilder().fmt(1, 44100, 16).data(10).smpl(40).inst(40), HardLink, true, false, 0},
        // The first adds the chunk in place, the other two patch the key.
        {"a chunk, then patches; the second sync fails, the third key stays",
         WavBuilder().fmt(1, 44100, 16).data(100), SymbolicLinks, true, false, 1},
        // Each key through a new file, renamed over the one the link names.
        {"Optimize on: every path finds the file the one before it put there",
         WavBuilder().fmt(1, 44100, 16).data(100), SymbolicLinks, false, true, -1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ins.ZoneSamples.clear();
        // Each round has names of its own, so links left by an earlier round are not in the way.
        const QString prefix = QStringLiteral("r%1-").arg(round++);
        const QString path = file(prefix + QStringLiteral("real.wav"), c.wav);
        QStringList names;
        if (c.firstIsTheFile)
            names << prefix + QStringLiteral("real.wav");
        // Two names for the hard link case, three for the symbolic ones. Where the first is not
        // the file itself, all three are links and no zone names the file directly.
        while (names.size() < (c.links == HardLink ? 2 : 3)) {
            const QString name = prefix + QStringLiteral("l%1.wav").arg(names.size());
            const QByteArray target = QFile::encodeName(dir.filePath(name));
            if (c.links == HardLink)
                ASSERT_EQ(::link(QFile::encodeName(path).constData(), target.constData()), 0);
            else
                ASSERT_TRUE(QFile::link(path, dir.filePath(name)));
            names << name;
        }
        for (int i = 0; i < names.size(); ++i)
            zone(names[i], 0, 61 + i);
        const QString failingPath = c.failing < 0 ? QString() : dir.filePath(names[c.failing]);
        // Matches the path as the zone gives it, so one name fails while the other names of the
        // same file go through.
        FailingSync sync([&](const QString& p) { return p == failingPath; });
        std::vector<WavWriteOutcome> out;
        {
            wav::PendingSyncs syncs(size_t(names.size()));
            for (int i = 0; i < names.size(); ++i)
                SchreibeRootKeyInSample(ins, i, c.reorder, true, syncs, size_t(i));
            out = syncs.finish();
        }
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_EQ(out[size_t(i)].result, i == c.failing ? WavWriteResult::WriteFailed : WavWriteResult::Done)
                << i << " " << out[size_t(i)].reason.toStdString();
            EXPECT_TRUE(out[size_t(i)].note.isEmpty()) << i;
        }
        // The key of the last zone, 62 with two names and 63 with three: the writes took effect in
        // the order they were handed in.
        EXPECT_EQ(GetRootKeyFromFolderitem(path), 61 + names.size() - 1);
        if (c.reorder) {
            const QByteArray after = bytesOf(path);
            EXPECT_LT(after.indexOf("smpl"), after.indexOf("data")) << "put into order";
            // The new file has to take the place of the file behind the link. Renamed over the
            // link's own name, it would leave the link gone and the real file with its old
            // content.
            for (const QString& name : names)
                EXPECT_EQ(QFileInfo(dir.filePath(name)).symLinkTarget(), path);
        }
    }
}

// A name near the longest a folder entry may have still gets its new file.
TEST_F(WavTools, AKeyIntoAFileWithALongNameGoesThroughItsNewFile)
{
    // 254 characters, one short of the 255 that common Linux file systems allow, so a new file's
    // name cannot be this one with an ending added.
    const QString name = QString(250, u'a') + QStringLiteral(".wav");
    const QString path = file(name, WavBuilder().fmt(1, 44100, 16).data(100));
    zone(name, 0, 61);
    // Gives 0 if the file cannot be looked at. A changed number means that another file now stands
    // at the name.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t was = inode();
    QString reason;
    EXPECT_EQ(SchreibeRootKeyInSample(ins, 0, true, true, &reason), WavWriteResult::Done) << qPrintable(reason);
    EXPECT_TRUE(reason.isEmpty()) << qPrintable(reason);
    EXPECT_NE(inode(), was) << "a new file took its place";
    EXPECT_EQ(GetRootKeyFromFolderitem(path), 61);
    const QByteArray after = bytesOf(path);
    EXPECT_LT(after.indexOf("smpl"), after.indexOf("data"));
    // Hidden files are included, so a leftover whose name starts with a dot would be seen too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name}) << "no new file left";
}

namespace {

// While it lives, the process may hold no more than `limit` open files.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_was);
        // Lowers the soft limit and keeps the hard one, so the destructor may raise it again
        // without special rights. Files already open stay open; it is the next open that is
        // refused.
        struct rlimit low = m_was;
        low.rlim_cur = limit;
        // A constructor has no result to return, so the test asks set() before it relies on the
        // limit.
        m_set = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_was); }
    // A copy would put the old limit back a second time, and too early for the one still alive.
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;
    bool set() const { return m_set; }

private:
    struct rlimit m_was {};
    bool m_set = false;
};

} // namespace

// A walk keeps the files it holds open within the limit, so every file is
// written; a file that cannot be opened at all says so with the system's reason.
TEST_F(WavTools, AWalkStaysWithinTheOpenFileLimit)
{
    constexpr int kFiles = 400;
    const auto name = walkName;
    // Every fiftieth file has no smpl chunk and gets one added, and below the file after each of
    // these is reordered. The three ways of writing thus share the limit.
    walkFiles(kFiles, 50, [](int i) { return 41 + i % 80; });
    std::vector<WavWriteOutcome> out;
    {
        // Slow syncs, so that the pool fills up.
        FailingSync slow([](const QString&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return false;
        });
        // Counted from what is open now, which leaves room for about two dozen more, against 400
        // files to write. Declared before the syncs, the limit also outlasts them.
        OpenFileLimit limit(rlim_t(openDescriptors() + 24));
        ASSERT_TRUE(limit.set());
        wav::PendingSyncs syncs(kFiles);
        for (int i = 0; i < kFiles; ++i)
            SchreibeRootKeyInSample(ins, i, i % 50 == 1, false, syncs, size_t(i));
        out = syncs.finish();
    }
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_EQ(out[size_t(i)].result, WavWriteResult::Done) << i << " " << out[size_t(i)].reason.toStdString();
        EXPECT_EQ(GetRootKeyFromFolderitem(dir.filePath(name(i))), 41 + i % 80) << i;
    }

    const QByteArray before = bytesOf(dir.filePath(name(0)));
    // Differs from the 41 written above, so a write that got through would change the bytes.
    ins.ZoneSamples[0].RootKey = 90;
    QString reason;
    WavWriteResult result;
    {
        OpenFileLimit limit(rlim_t(openDescriptors() + 8));
        ASSERT_TRUE(limit.set());
        // Every descriptor left taken: not one file more can be opened.
        std::vector<int> taken;
        // Opens until the system refuses. The number of descriptors left need not be known, and
        // not one is free for the call that follows.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken.push_back(fd);
        result = SchreibeRootKeyInSample(ins, 0, false, false, &reason);
        // Given back before the checks, as reading the file again needs a descriptor of its own.
        for (int fd : taken)
            ::close(fd);
    }
    EXPECT_EQ(result, WavWriteResult::ReadFailed);
    // The system's text for too many open files in this process, not a general message.
    EXPECT_EQ(reason, qt_error_string(EMFILE));
    EXPECT_EQ(bytesOf(dir.filePath(name(0))), before);
}

// Threads are an optimisation: with none to be had, or only a few, the walk
// takes the last steps itself and every file is still written, and a file
// whose sync fails there still gets its outcome and its old key back.
TEST_F(WavTools, AWalkWritesEveryFileWhenThreadsAreRefused)
{
    constexpr int kFiles = 60;
    // 7 % 3 is 1, so this file has a smpl chunk and goes through the patch in place.
    constexpr int kFailing = 7;
    const auto name = walkName;
    walkFiles(kFiles, 3, [](int) { return 60; });
    // From 1 on, no thread is to be had; from 3 on, two start and the rest are refused.
    for (int refusedFrom : {1, 3}) {
        // The keys differ between the rounds, so a second round that wrote nothing would not pass
        // on the first one's keys. The highest is 41 + 59 + 3 = 103, still a valid note.
        for (int i = 0; i < kFiles; ++i)
            ins.ZoneSamples[size_t(i)].RootKey = 41 + i + refusedFrom;
        const QByteArray failingBefore = bytesOf(dir.filePath(name(kFailing)));
        // Both seams are declared before the syncs and so are destroyed after them: no last step
        // can run once a seam is lifted.
        RefusedThreads refused(refusedFrom);
        FailingSync failing([&](const QString& path) { return path == dir.filePath(name(kFailing)); });
        wav::PendingSyncs syncs(kFiles);
        for (int i = 0; i < kFiles; ++i)
            SchreibeRootKeyInSample(ins, i, false, false, syncs, size_t(i));
        const std::vector<WavWriteOutcome>& out = syncs.finish();
        for (int i = 0; i < kFiles; ++i) {
            if (i == kFailing) {
                EXPECT_EQ(out[size_t(i)].result, WavWriteResult::WriteFailed) << refusedFrom;
                EXPECT_EQ(out[size_t(i)].reason, qt_error_string(EIO)) << refusedFrom;
                // The put-back has to work on the calling thread as well. The file still has its
                // first key in the second round, since the first round failed on it too.
                EXPECT_EQ(bytesOf(dir.filePath(name(i))), failingBefore) << refusedFrom;
                continue;
            }
            EXPECT_EQ(out[size_t(i)].result, WavWriteResult::Done) << refusedFrom << " " << i;
            EXPECT_EQ(GetRootKeyFromFolderitem(dir.filePath(name(i))), 41 + i + refusedFrom) << refusedFrom << " " << i;
        }
    }
}
