#include "model/SampleRename.h"

#include "fileio/Reasons.h"
#include "notenames/RootkeyNameConv.h"

#include "AnotherUser.h"
#include "FileAttributes.h"
#include "QtPrint.h"
#include "RemovableAtEnd.h"
#include "RenameSeamWhile.h"
#include "SampleRenameFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

using namespace SampleRenameFixture;

// ---- the rule ----

TEST(RenameRule, ExamplesForOneZone)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    Named n;
    const qint64 z = n.add(QStringLiteral("Piano_C4_soft.WAV"));
    struct Case {
        const char* mask;
        const char* rplThis;
        const char* rplThat;
        const char* result;
    };
    const Case cases[] = {
        {"", "*", "sample_x%gr%_%nr%", "sample_x1_060.wav"},
        {"", "*", "sample_%nn%", "sample_c4.wav"},
        {"soft", "_soft", "_p", "Piano_C4_p.WAV"},
        {"loud", "_soft", "_p", ""},
        {"", "", "%gn%_", "Group 01_Piano_C4_soft.WAV"},
        {"", ".wav", ".flac", "Piano_C4_soft.flac"},
        {"PIANO", "c4", "%NN%", "Piano_c4_soft.WAV"},
        {"", "x", "y", "Piano_C4_soft.WAV"},
        {"", "*", "", ".wav"},
        {"", "*", "new.wav", "new.wav.wav"},
        {"", "", "", "Piano_C4_soft.WAV"},
        {"", "*.wav", "x", "x.wav"},
        {" ", "", "", ""},
        {"*", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rf_renamefile(n.ins, z, c.mask, c.rplThis, c.rplThat), QString::fromUtf8(c.result))
            << c.mask << " | " << c.rplThis << " | " << c.rplThat;
}

TEST(RenameRule, ExtensionsFoldersAndPlaceholders)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    Named n({"A", "B", "Violas", "D", "G %gr% %nr%", "F", "G", "H", "I", "Tenth"});
    struct Case {
        const char* name;
        qint64 key;
        qint64 group;
        const char* rplThis;
        const char* rplThat;
        const char* result;
    };
    const Case cases[] = {
        {"kick.mp3", 60, 0, "*", "", ""},
        {"x.aiff", 60, 0, "*", "n", "n"},
        {"PIANO.WAV", 60, 0, "*", "x", "x.wav"},
        {"a.Flac", 60, 0, "*", "x", "x.flac"},
        {"a.OGG", 60, 0, "*", "x", "x.ogg"},
        {"Vla/Vla_A3.aif", 57, 2, "*", "%gn%_%nr%", "Violas_057.aif"},
        {"Vla/Vla_A3.aif", 57, 2, "Vla", "Viola", "Viola/Viola_A3.aif"},
        {"take.wav.wav", 60, 0, ".wav", ".flac", "take.flac.flac"},
        {"my.wave.wav", 60, 0, ".wav", ".flac", "my.flace.flac"},
        {"a%nr%.wav", 61, 0, "zz", "y", "a061.wav"},
        {"x.wav", 60, 4, "*", "%gn%", "G 5 %nr%.wav"},
        {"x.wav", 0, 9, "*", "%nr%_%nn%_%Gr%", "000_c-1_10.wav"},
        {"x.wav", 127, 0, "*", "%NR%_%nn%", "127_g9.wav"},
        {"x.wav", 61, 0, "*", "%nn%", "c#4.wav"},
    };
    for (const Case& c : cases) {
        const qint64 z = n.add(QString::fromUtf8(c.name), c.key, c.group);
        EXPECT_EQ(rf_renamefile(n.ins, z, {}, c.rplThis, c.rplThat), QString::fromUtf8(c.result))
            << c.name << " | " << c.rplThis << " | " << c.rplThat;
    }
    RootkeyNameConv::FillNoteListAtStart(false);
    EXPECT_EQ(rf_renamefile(n.ins, n.add("x.wav", 60), {}, "*", "%nn%"), QStringLiteral("c3.wav"));
    RootkeyNameConv::FillNoteListAtStart(true);
    EXPECT_EQ(rf_renamefile(n.ins, 99, {}, "*", "x"), QString()) << "no such zone";
}

// ---- files that can be renamed ----

TEST(RenameFileCheck, ExistingWriteableFilesOnly)
{
    Disk d;
    const qint64 ok = d.addFile("a.wav");
    const qint64 missing = d.add("gone.wav", 60, 0, d.root);
    d.write("sub/x.wav");
    const qint64 folder = d.add("sub", 60, 0, d.root);
    const qint64 empty = d.add({});
    const qint64 relative = d.add("a.wav");
    EXPECT_TRUE(GibtEsDateiAufFestplatte(d.ins, ok));
    EXPECT_FALSE(GibtEsDateiAufFestplatte(d.ins, missing));
    EXPECT_FALSE(GibtEsDateiAufFestplatte(d.ins, folder));
    EXPECT_FALSE(GibtEsDateiAufFestplatte(d.ins, empty));
    EXPECT_FALSE(GibtEsDateiAufFestplatte(d.ins, relative)) << "a path relative to nothing known";
    EXPECT_FALSE(GibtEsDateiAufFestplatte(d.ins, 42));
}

TEST(RenameFileCheck, AWriteProtectedFileIsLeftAlone)
{
    Disk d;
    const qint64 a = d.addFile("a.wav");
    QFile::setPermissions(d.path("a.wav"), QFileDevice::ReadOwner);
    giveToAnotherUser(d.root);
    const auto seen = asAnotherUser([&] {
        const bool readable = QFileInfo(d.path("a.wav")).isReadable();
        const bool renamable = GibtEsDateiAufFestplatte(d.ins, a);
        const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
        const Result r = plan.refused() ? Result{} : applySampleRename(d.ins, plan);
        return std::tuple(readable, renamable, plan.refused(), r.notRenamed, d.name(a));
    });
    ASSERT_TRUE(seen);
    const auto& [readable, renamable, refused, notRenamed, name] = *seen;
    EXPECT_TRUE(readable) << "only the missing write permission holds the file back";
    EXPECT_FALSE(renamable);
    EXPECT_FALSE(refused);
    EXPECT_EQ(notRenamed.size(), 1) << notRenamed.join(u'\n').toStdString();
    EXPECT_EQ(name, QStringLiteral("a.wav"));
    EXPECT_EQ(d.read("a.wav"), QByteArray("a.wav"));
    EXPECT_FALSE(d.exists("b.wav"));
}

// ---- renaming ----

TEST(SampleRenameRun, OnDiskRenamesFilesAndZones)
{
    Disk d({"Group 01", "Other"});
    const qint64 a = d.addFile("a.wav", 60);
    const qint64 b = d.addFile("b.WAV", 62);
    const qint64 other = d.addFile("c.wav", 64, 1);
    const Result r = d.run(req({}, "*", "sample_x%gr%_%nr%"));
    EXPECT_EQ(r.filesRenamed, 2);
    EXPECT_TRUE(r.notRenamed.isEmpty()) << r.notRenamed.join(u'\n').toStdString();
    EXPECT_EQ(d.name(a), QStringLiteral("sample_x1_060.wav"));
    EXPECT_EQ(d.name(b), QStringLiteral("sample_x1_062.wav"));
    EXPECT_EQ(d.name(other), QStringLiteral("c.wav")) << "another group is out of scope";
    EXPECT_EQ(d.read("sample_x1_060.wav"), QByteArray("a.wav"));
    EXPECT_EQ(d.read("sample_x1_062.wav"), QByteArray("b.WAV"));
    EXPECT_FALSE(d.exists("a.wav"));
    EXPECT_FALSE(d.exists("b.WAV"));
    EXPECT_TRUE(d.exists("c.wav"));
}

TEST(SampleRenameRun, NamesOnlyLeavesTheDiskAlone)
{
    Disk d({"Group 01", "Other"});
    const qint64 a = d.addFile("a.wav");
    const qint64 missing = d.add("gone.wav", 60, 0, d.root);
    const qint64 other = d.addFile("c.wav", 60, 1);
    const Result r = d.run(req({}, ".wav", ".flac", true, true));
    EXPECT_EQ(r.filesRenamed, 0);
    EXPECT_EQ(r.zonesRenamed, 3);
    EXPECT_EQ(d.name(a), QStringLiteral("a.flac"));
    EXPECT_EQ(d.name(missing), QStringLiteral("gone.flac"));
    EXPECT_EQ(d.name(other), QStringLiteral("c.flac"));
    EXPECT_TRUE(d.exists("a.wav"));
    EXPECT_FALSE(d.exists("a.flac"));
}

TEST(SampleRenameRun, ClashesRefuseTheWholeRun)
{
    // Two files to one name.
    {
        Disk d;
        d.addFile("a.wav");
        d.addFile("b.wav");
        d.addFile("c.wav", 61);
        const Plan plan = planSampleRename(d.ins, req({}, "*", "same_%nr%"));
        ASSERT_TRUE(plan.refused());
        ASSERT_EQ(plan.clashes.size(), 1);
        EXPECT_TRUE(plan.clashes[0].contains(d.path("a.wav")));
        EXPECT_TRUE(plan.clashes[0].contains(d.path("b.wav")));
        EXPECT_EQ(applySampleRename(d.ins, plan).filesRenamed, 0) << "a refused plan does nothing";
        EXPECT_TRUE(d.exists("a.wav") && d.exists("b.wav") && d.exists("c.wav"));
        EXPECT_FALSE(d.exists("same_061.wav"));
        EXPECT_EQ(d.name(2), QStringLiteral("c.wav"));
    }
    // A new name another file already has, also one outside the instrument.
    {
        Disk d;
        d.addFile("a.wav");
        d.write("keep.wav", "other");
        const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "keep.wav"));
        ASSERT_TRUE(plan.refused());
        EXPECT_EQ(d.read("keep.wav"), QByteArray("other"));
        EXPECT_TRUE(d.exists("a.wav"));
    }
    // Zones sharing one file and names that stay are no clash.
    {
        Disk d({"Group 01", "Other"});
        const qint64 a1 = d.addFile("a.wav");
        const qint64 a2 = d.add("a.wav", 60, 0, d.root);
        const qint64 b = d.addFile("b_x.wav");
        const Result r = d.run(req({}, "a.wav", "z.wav"));
        EXPECT_EQ(r.filesRenamed, 1);
        EXPECT_EQ(d.name(a1), QStringLiteral("z.wav"));
        EXPECT_EQ(d.name(a2), QStringLiteral("z.wav"));
        EXPECT_EQ(d.name(b), QStringLiteral("b_x.wav"));
    }
}

TEST(SampleRenameRun, NewNamesNeverLeaveTheFolder)
{
    Disk d({"../../x", "Group 02"});
    d.write("sub/v.wav");
    const qint64 hostile = d.addFile("h.wav", 60, 0);
    const qint64 sub = d.add("sub/v.wav", 60, 0, d.root);
    const Result r = d.run(req({}, "*", "%gn%_%nr%"));
    EXPECT_EQ(r.filesRenamed, 0);
    EXPECT_EQ(r.notRenamed.size(), 2);
    EXPECT_EQ(d.name(hostile), QStringLiteral("h.wav"));
    EXPECT_EQ(d.name(sub), QStringLiteral("sub/v.wav"));
    EXPECT_TRUE(d.exists("h.wav"));
    EXPECT_TRUE(d.exists("sub/v.wav"));
    EXPECT_FALSE(QFileInfo::exists(d.root + "/../../x_060.wav"));

    // The folder part may stay as it is; a new one, ".", ".." or a NUL is refused.
    Disk e;
    e.write("sub/v.wav");
    const qint64 kept = e.add("sub/v.wav", 60, 0, e.root);
    EXPECT_EQ(e.run(req({}, "v.wav", "w.wav")).filesRenamed, 1);
    EXPECT_EQ(e.name(kept), QStringLiteral("sub/w.wav"));
    EXPECT_TRUE(e.exists("sub/w.wav"));
    for (const QString& bad : {QStringLiteral("sub/.."), QStringLiteral("sub/."), QStringLiteral("sub/"),
                               QStringLiteral("other/w.wav"), QStringLiteral("sub/a") + QChar(u'\0')}) {
        const Plan plan = planSampleRename(e.ins, req({}, "sub/w.wav", bad));
        EXPECT_TRUE(plan.moves.empty()) << bad.toStdString();
        EXPECT_EQ(plan.skipped.size(), 1) << bad.toStdString();
    }
}

TEST(SampleRenameRun, SharedFilesFollowTheirRename)
{
    Disk d({"Group 01", "Other"});
    const qint64 first = d.addFile("a.wav", 60, 0);
    const qint64 sameGroup = d.add("a.wav", 64, 0, d.root);
    const qint64 otherGroup = d.add("a.wav", 67, 1, d.root + "/");
    const qint64 unrelated = d.addFile("b.wav", 70, 1);
    const Result r = d.run(req({}, "*", "s_%nr%"));
    EXPECT_EQ(r.filesRenamed, 1);
    for (qint64 z : {first, sameGroup, otherGroup})
        EXPECT_EQ(d.name(z), QStringLiteral("s_060.wav")) << z;
    EXPECT_EQ(d.name(unrelated), QStringLiteral("b.wav"));
    EXPECT_TRUE(d.exists("s_060.wav"));
    EXPECT_FALSE(d.exists("s_064.wav"));
}

TEST(SampleRenameRun, RefusedRenamesKeepTheZoneName)
{
    // A file that cannot be renamed is listed; the zone keeps its name.
    {
        Disk d;
        const qint64 gone = d.add("gone.wav", 60, 0, d.root);
        const qint64 ok = d.addFile("a.wav");
        const Result r = d.run(req({}, ".wav", "_new.wav"));
        EXPECT_EQ(d.name(gone), QStringLiteral("gone.wav"));
        EXPECT_EQ(d.name(ok), QStringLiteral("a_new.wav"));
        ASSERT_EQ(r.notRenamed.size(), 1);
        EXPECT_TRUE(r.notRenamed[0].contains(QStringLiteral("gone.wav")));
    }
    // A name taken between plan and rename: never replaced.
    {
        Disk d;
        const qint64 a = d.addFile("a.wav");
        const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
        ASSERT_FALSE(plan.refused());
        d.write("b.wav", "late");
        const Result r = applySampleRename(d.ins, plan);
        EXPECT_EQ(r.filesRenamed, 0);
        EXPECT_EQ(r.notRenamed.size(), 1);
        EXPECT_EQ(d.name(a), QStringLiteral("a.wav"));
        EXPECT_EQ(d.read("b.wav"), QByteArray("late"));
        EXPECT_EQ(d.read("a.wav"), QByteArray("a.wav"));
    }
}

TEST(SampleRenameRun, AFolderThatRefusesTheRenameKeepsTheZoneName)
{
    Disk d;
    const RemovableAtEnd removable(d.root);
    d.write("ro/a.wav");
    const qint64 a = d.add("a.wav", 60, 0, d.path("ro"));
    const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
    ASSERT_FALSE(plan.refused());
    QFile::setPermissions(d.path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    giveToAnotherUser(d.root);
    const auto seen = asAnotherUser([&] {
        const bool found = QFileInfo::exists(d.path("ro/a.wav"));
        const Result r = applySampleRename(d.ins, plan);
        return std::tuple(found, r.filesRenamed, r.notRenamed, d.name(a));
    });
    QFile::setPermissions(d.path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(seen);
    const auto& [found, renamed, notRenamed, name] = *seen;
    EXPECT_TRUE(found) << "only the folder's missing write permission holds the file back";
    EXPECT_EQ(renamed, 0);
    ASSERT_EQ(notRenamed.size(), 1);
    EXPECT_TRUE(notRenamed[0].contains(QStringLiteral("(the rename was refused: "))) << notRenamed[0].toStdString();
    EXPECT_EQ(name, QStringLiteral("a.wav"));
    EXPECT_TRUE(d.exists("ro/a.wav"));
    EXPECT_FALSE(d.exists("ro/b.wav"));
}

TEST(SampleRenameRun, EachRefusedNameSaysWhy)
{
    struct Case {
        QString newName;
        const char* reason;
    };
    const Case cases[] = {
        {QStringLiteral("sub/piano\\v2.wav"),
         "the new name holds a backslash, which SFZ files read as a folder separator"},
        {QStringLiteral("sub/piano\nv2.wav"), "the new name holds a line break"},
        {QStringLiteral("sub/piano\rv2.wav"), "the new name holds a line break"},
        {QStringLiteral("sub/\tpiano.wav"), "the new name begins or ends with a blank, which SFZ files drop"},
        {QStringLiteral("sub/piano") + QChar(u'\0') + QStringLiteral(".wav"), "the new name holds a NUL character"},
        {QStringLiteral("sub/a b=c.wav"), "the new name would read back from an SFZ file as \"a\""},
        {QStringLiteral("sub/b<region>x.wav"), "the new name would read back from an SFZ file as \"b\""},
        {QStringLiteral("sub/*sine.wav"),
         "the new name begins with \"*\", which SFZ files read as a sound the player makes"},
        {QStringLiteral("sub/piano.wav "), "the new name begins or ends with a blank, which SFZ files drop"},
        {QStringLiteral("other/piano.wav"), "the new name would leave the file's folder"},
        {QStringLiteral("sub/.."), "the new name names no file"},
    };
    for (const Case& c : cases) {
        Disk d;
        d.write("sub/piano.wav");
        const qint64 z = d.add("sub/piano.wav", 60, 0, d.root);
        const Result r = d.run(req({}, "sub/piano.wav", c.newName));
        EXPECT_EQ(r.filesRenamed, 0) << c.reason;
        ASSERT_EQ(r.notRenamed.size(), 1) << c.reason;
        EXPECT_TRUE(r.notRenamed[0].startsWith(d.path("sub/piano.wav") + " -> ")) << r.notRenamed[0].toStdString();
        EXPECT_TRUE(r.notRenamed[0].endsWith(QStringLiteral(" (%1)").arg(QLatin1String(c.reason))))
            << r.notRenamed[0].toStdString();
        EXPECT_EQ(d.name(z), QStringLiteral("sub/piano.wav"));
        EXPECT_EQ(QDir(d.path("sub")).entryList(QDir::Files), QStringList({"piano.wav"}));
    }
}

TEST(SampleRenameRun, NamesOnlyRefuseWhatSfzTextCannotCarry)
{
    struct Case {
        QString newName;
        const char* reason;
    };
    const Case cases[] = {
        {QStringLiteral("sub\\piano.wav"),
         "the new name holds a backslash, which SFZ files read as a folder separator"},
        {QStringLiteral("pia\nno.wav"), "the new name holds a line break"},
        {QStringLiteral("piano.wav\t"), "the new name begins or ends with a blank, which SFZ files drop"},
        {QStringLiteral("a b=c.wav"), "the new name would read back from an SFZ file as \"a\""},
        {QStringLiteral("*sine.wav"),
         "the new name begins with \"*\", which SFZ files read as a sound the player makes"},
    };
    for (const Case& c : cases) {
        Named n;
        const qint64 kept = n.add(QStringLiteral("piano.wav"));
        const qint64 other = n.add(QStringLiteral("other.wav"));
        const Request r = req("piano", "piano.wav", c.newName, true);
        const Result result = applySampleRename(n.ins, planSampleRename(n.ins, r));
        EXPECT_EQ(result.zonesRenamed, 0) << c.reason;
        ASSERT_EQ(result.notRenamed.size(), 1) << c.reason;
        EXPECT_EQ(result.notRenamed[0], QStringLiteral("piano.wav -> %1 (%2)").arg(c.newName, QLatin1String(c.reason)));
        EXPECT_EQ(n.name(kept), QStringLiteral("piano.wav"));
        EXPECT_EQ(n.name(other), QStringLiteral("other.wav"));
    }
    // One generator may become another.
    {
        Named n;
        const qint64 sine = n.add(QStringLiteral("*sine"));
        EXPECT_EQ(applySampleRename(n.ins, planSampleRename(n.ins, req({}, "*sine", "*saw", true))).zonesRenamed, 1);
        EXPECT_EQ(n.name(sine), QStringLiteral("*saw"));
    }
    // A name SFZ text carries is taken, sub-folder and all; a folder
    // separator beside a "*" is written as a backslash, so that it makes no
    // comment mark.
    for (const char* carried : {"Soft/C#4 piano.wav", "Kit /*Soft.wav", "Drums*/Kick.wav"}) {
        Named n;
        const qint64 z = n.add(QStringLiteral("piano.wav"));
        const Request request = req({}, "piano.wav", carried, true);
        const Result r = applySampleRename(n.ins, planSampleRename(n.ins, request));
        EXPECT_EQ(r.zonesRenamed, 1) << carried;
        EXPECT_TRUE(r.notRenamed.isEmpty()) << carried;
        EXPECT_EQ(n.name(z), QLatin1String(carried));
        EXPECT_FALSE(n.ins.sampleFilesRenamedOnDisk) << "no file was renamed";
    }
}

TEST(SampleRenameRun, ARenameTheSystemRefusesGivesItsReason)
{
    // Too long a name for the file system, whatever the rights.
    Disk d;
    const qint64 a = d.addFile("a.wav");
    const QString longName = QString(300, u'x') + QStringLiteral(".wav");
    const Result r = d.run(req({}, "a.wav", longName));
    EXPECT_EQ(r.filesRenamed, 0);
    ASSERT_EQ(r.notRenamed.size(), 1);
    EXPECT_EQ(r.notRenamed[0], QStringLiteral("%1 -> %2 (the rename was refused: %3)")
                                   .arg(d.path("a.wav"), d.path(longName), qt_error_string(ENAMETOOLONG)));
    EXPECT_EQ(d.name(a), QStringLiteral("a.wav"));
    EXPECT_FALSE(d.ins.sampleFilesRenamedOnDisk);

    // A file renamed on disk marks the instrument.
    EXPECT_EQ(d.run(req({}, "a.wav", "b.wav")).filesRenamed, 1);
    EXPECT_TRUE(d.ins.sampleFilesRenamedOnDisk);
}

TEST(SampleRenameRun, TwoPathsToOneFileFollowItsRename)
{
    Disk d;
    d.write("real/a.wav", "sound");
    if (!QFile::link(d.path("real"), d.path("link")))
        GTEST_SKIP() << "no symbolic links here";
    const QByteArray real = QFile::encodeName(d.path("real/a.wav"));
    ASSERT_EQ(::link(real.constData(), QFile::encodeName(d.path("real/h.wav")).constData()), 0);
    QDir().mkpath(d.path("other"));
    ASSERT_EQ(::link(real.constData(), QFile::encodeName(d.path("other/h.wav")).constData()), 0);

    const qint64 first = d.add("a.wav", 60, 0, d.path("real"));
    const qint64 linkedFolder = d.add("a.wav", 62, 0, d.path("link"));
    const qint64 linkedInName = d.add("link/a.wav", 64, 0, d.root);
    const qint64 hardLink = d.add("h.wav", 65, 0, d.path("real"));
    const qint64 hardLinkElsewhere = d.add("h.wav", 67, 0, d.path("other"));
    const Result r = d.run(req({}, "*", "s_%nr%"));
    EXPECT_EQ(r.filesRenamed, 1);
    EXPECT_TRUE(r.notRenamed.isEmpty()) << r.notRenamed.join(u'\n').toStdString();
    for (qint64 z : {first, linkedFolder, hardLink})
        EXPECT_EQ(d.name(z), QStringLiteral("s_060.wav")) << z;
    EXPECT_EQ(d.name(linkedInName), QStringLiteral("link/s_060.wav"));
    EXPECT_EQ(d.name(hardLinkElsewhere), QStringLiteral("h.wav")) << "its own entry still reaches the file";
    EXPECT_EQ(d.read("real/s_060.wav"), QByteArray("sound"));
    EXPECT_FALSE(d.exists("real/a.wav"));
    EXPECT_FALSE(d.exists("real/s_062.wav"));
    EXPECT_EQ(d.ins.CheckIfFilesExist(false), 0) << "no zone is left on a missing file";
}

TEST(SampleRenameRun, AResultWithoutAFolderKeepsTheZonesFolder)
{
    Disk d({"A", "B", "Violas"});
    d.write("Vla/Vla_A3.aif", "viola");
    const qint64 z = d.add("Vla/Vla_A3.aif", 57, 2, d.root);
    const Request onDisk = [] {
        Request r = req({}, "*", "%gn%_%nr%");
        r.group = 2;
        return r;
    }();
    Request namesOnly = onDisk;
    namesOnly.namesOnly = true;

    const Plan names = planSampleRename(d.ins, namesOnly);
    ASSERT_EQ(names.nameChanges.size(), 1u);
    EXPECT_EQ(names.nameChanges[0].newName, QStringLiteral("Violas_057.aif")) << "names only: the rule's text";

    const Result r = d.run(onDisk);
    EXPECT_EQ(r.filesRenamed, 1);
    EXPECT_TRUE(r.notRenamed.isEmpty()) << r.notRenamed.join(u'\n').toStdString();
    EXPECT_EQ(d.name(z), QStringLiteral("Vla/Violas_057.aif"));
    EXPECT_EQ(d.read("Vla/Violas_057.aif"), QByteArray("viola"));
    EXPECT_FALSE(d.exists("Vla/Vla_A3.aif"));
    EXPECT_FALSE(d.exists("Violas_057.aif"));

    // A result that names a folder is taken as it stands: another one is refused.
    Request other = onDisk;
    other.replaceThis = QStringLiteral("Vla");
    other.withThis = QStringLiteral("Viola");
    const Plan refused = planSampleRename(d.ins, other);
    EXPECT_TRUE(refused.moves.empty());
    ASSERT_EQ(refused.skipped.size(), 1);
    EXPECT_TRUE(refused.skipped[0].endsWith(QStringLiteral("(the new name would leave the file's folder)")));
}

TEST(SampleRenameRun, ALinkElsewhereThatTheRenameBreaksIsListed)
{
    Disk d;
    d.write("real/a.wav", "sound");
    QDir().mkpath(d.path("other"));
    if (!QFile::link(d.path("real/a.wav"), d.path("other/alias.wav")))
        GTEST_SKIP() << "no symbolic links here";
    const qint64 first = d.add("a.wav", 60, 0, d.path("real"));
    const qint64 alias = d.add("alias.wav", 62, 1, d.path("other"));
    const Result r = d.run(req({}, "a.wav", "b.wav"));
    EXPECT_EQ(r.filesRenamed, 1);
    EXPECT_EQ(d.name(first), QStringLiteral("b.wav"));
    EXPECT_EQ(d.name(alias), QStringLiteral("alias.wav"));
    ASSERT_EQ(r.notRenamed.size(), 1);
    EXPECT_EQ(r.notRenamed[0], QStringLiteral("%1 (a link to %2, which was renamed)")
                                   .arg(d.path("other/alias.wav"), d.path("real/a.wav")));
}

// A link on the way to the file in a sticky folder that everyone may write,
// owned by another user than the folder's owner or the renamer: the file
// behind it is not renamed, as no writer writes it, and a link that is the
// last part of the name is not renamed in its place; the folder owner's link
// is followed. The link is the zone's folder, a part of its sample name, or
// the file's own entry.
TEST(SampleRenameRun, AnotherUsersLinkInAStickyFolderIsFollowedByNoRename)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make links of other users";
    constexpr uid_t kFolderOwner = 4243;
    struct Case {
        const char* what;
        const char* name;   // the zone's sample name
        const char* folder; // its folder, below the temporary one
        const char* link;   // in st, to `target`
        const char* target;
    };
    const Case cases[] = {
        {"the zone's folder", "a.wav", "st/dirlink", "dirlink", "secret"},
        {"in the sample name", "dirlink/a.wav", "st", "dirlink", "secret"},
        {"the file's own entry", "a.wav", "st", "a.wav", "secret/a.wav"},
    };
    for (const Case& c : cases) {
        for (const uid_t owner : {kAnotherUser, kFolderOwner}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", a link of " << owner);
            Disk d;
            d.write("secret/a.wav", "sound");
            ASSERT_TRUE(QDir().mkdir(d.path("st")));
            const QByteArray shared = QFile::encodeName(d.path("st"));
            ASSERT_EQ(::chown(shared.constData(), kFolderOwner, kFolderOwner), 0);
            ASSERT_EQ(::chmod(shared.constData(), 01777), 0);
            const QByteArray link = QFile::encodeName(d.path("st/") + QLatin1String(c.link));
            ASSERT_EQ(::symlink(QFile::encodeName(d.path(QLatin1String(c.target))).constData(), link.constData()), 0);
            ASSERT_EQ(::lchown(link.constData(), owner, owner), 0);
            const qint64 z = d.add(QString::fromUtf8(c.name), 60, 0, d.path(QString::fromUtf8(c.folder)));
            const QString from = d.path(QLatin1String(c.folder)) + u'/' + QLatin1String(c.name);
            const QString to = QString(from).replace(QLatin1String("a.wav"), QLatin1String("b.wav"));

            const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
            const Result r = applySampleRename(d.ins, plan);
            if (owner == kFolderOwner) {
                EXPECT_EQ(r.filesRenamed, 1) << r.notRenamed.join(u'\n').toStdString();
                EXPECT_EQ(d.read(to.mid(d.root.size() + 1)), QByteArray("sound"));
                continue;
            }
            EXPECT_EQ(r.filesRenamed, 0);
            EXPECT_EQ(d.read("secret/a.wav"), QByteArray("sound"));
            EXPECT_FALSE(d.exists("secret/b.wav"));
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), d.path(QLatin1String(c.target))) << "the link was moved";
            EXPECT_FALSE(QFileInfo(to).isSymLink());
            EXPECT_EQ(d.name(z), QString::fromUtf8(c.name));
            ASSERT_EQ(r.notRenamed.size(), 1);
            // Where the system itself follows no such link on the way, the plan left it out.
            if (!plan.moves.empty() || std::strcmp(c.link, "a.wav") == 0) {
                EXPECT_EQ(r.notRenamed[0], QStringLiteral("%1 -> %2 (the rename was refused: %3)")
                                               .arg(from, to, fileio::reasonClause(fileio::kLinkNotFollowed)));
            }
        }
    }
}

// Where the file behind such a link cannot be reached (the system may
// follow no such link, or it leads nowhere), the plan names the rule that
// holds the rename back; the folder owner's link that leads nowhere is a
// missing file.
TEST(SampleRenameRun, APlanNamesTheLinkNoWriterFollows)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make links of other users";
    constexpr uid_t kFolderOwner = 4243;
    for (const uid_t owner : {kAnotherUser, kFolderOwner}) {
        SCOPED_TRACE(::testing::Message() << "a link of " << owner);
        Disk d;
        ASSERT_TRUE(QDir().mkdir(d.path("st")));
        const QByteArray shared = QFile::encodeName(d.path("st"));
        ASSERT_EQ(::chown(shared.constData(), kFolderOwner, kFolderOwner), 0);
        ASSERT_EQ(::chmod(shared.constData(), 01777), 0);
        const QByteArray link = QFile::encodeName(d.path("st/a.wav"));
        ASSERT_EQ(::symlink(QFile::encodeName(d.path("gone.wav")).constData(), link.constData()), 0);
        ASSERT_EQ(::lchown(link.constData(), owner, owner), 0);
        d.add("a.wav", 60, 0, d.path("st"));
        const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
        EXPECT_TRUE(plan.moves.empty());
        const QString why = owner == kAnotherUser
            ? QStringLiteral("%1 -> %2 (the rename was refused: %3)")
                  .arg(d.path("st/a.wav"), d.path("st/b.wav"), fileio::reasonClause(fileio::kLinkNotFollowed))
            : QStringLiteral("%1 (missing, a folder or write-protected)").arg(d.path("st/a.wav"));
        EXPECT_EQ(plan.skipped, QStringList{why});
    }
}


TEST(RenameFileCheck, TheListsCheckAnswersAsTheSingleOne)
{
    Disk d;
    d.write("a.wav");
    d.write("sub/b.wav");
    d.write("ro/c.wav");
    QFile::setPermissions(d.path("ro/c.wav"), QFileDevice::ReadOwner);
    d.add("a.wav", 60, 0, d.root);
    d.add("b.wav", 60, 0, d.path("sub"));
    d.add("gone.wav", 60, 0, d.root);
    d.add("c.wav", 60, 0, d.path("ro"));
    d.add("sub", 60, 0, d.root);
    d.add("a.wav", 60, 0, d.path("nofolder"));
    d.add({});
    d.add("a.wav");
    d.add({}, 60, 0, d.root + "/sub/");
    d.add("sub/b.wav", 60, 0, d.root);
    d.add("a.wav", 60, 0, d.root + "/sub/..");
    RenameableFiles renameable(d.ins);
    for (qint64 i = -1; i <= qint64(d.ins.ZoneSamples.size()); ++i)
        EXPECT_EQ(renameable(i), GibtEsDateiAufFestplatte(d.ins, i)) << i;
    EXPECT_TRUE(renameable(0));
    EXPECT_TRUE(renameable(9));
    EXPECT_FALSE(renameable(2));
}
