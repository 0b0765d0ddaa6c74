#include "model/SampleRename.h"

#include "fileio/BackupCopies.h"
#include "fileio/FileId.h"
#include "fileio/FileMetadata.h"
#include "fileio/Reasons.h"
#include "fileio/ReplacementFile.h"
#include "formats/sfz/SfzNameReadBack.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"

#include "AnotherUser.h"
#include "KilledSave.h"
#include "FileAttributes.h"
#include "FileSeams.h"
#include "QtPrint.h"
#include "RemovableAtEnd.h"
#include "RenameSeamWhile.h"
#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

using namespace SampleRename;

namespace {

// Groups named as given; zones added with a name, root key and group.
struct Named {
    ScriptedHost host;
    Instrument ins{&host};

    explicit Named(const QStringList& groups = {QStringLiteral("Group 01")})
    {
        for (const QString& n : groups) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = n;
            ins.mapGroups.push_back(g);
        }
    }
    qint64 add(const QString& name, qint64 rootKey = 60, qint64 group = 0, const QString& folder = {})
    {
        mp_Zones z;
        z.Samplename = name;
        z.RootKey = rootKey;
        z.GroupNumber = group;
        z.pathtosample = folder;
        ins.ZoneSamples.push_back(z);
        return static_cast<qint64>(ins.ZoneSamples.size()) - 1;
    }
    QString name(qint64 i) const { return ins.ZoneSamples[static_cast<size_t>(i)].Samplename; }
};

// Sample files in a temporary folder, zones pointing at them.
struct Disk : Named {
    QTemporaryDir dir;
    QString root = dir.path();

    explicit Disk(const QStringList& groups = {QStringLiteral("Group 01")}) : Named(groups) {}

    QString path(const QString& rel) const { return root + u'/' + rel; }
    void write(const QString& rel, const QByteArray& content = "data")
    {
        QDir().mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString& rel) const
    {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& rel) const { return QFileInfo::exists(path(rel)); }
    qint64 addFile(const QString& name, qint64 rootKey = 60, qint64 group = 0)
    {
        write(name, name.toUtf8());
        return add(name, rootKey, group, root);
    }
    Result run(const Request& r)
    {
        const Plan plan = planSampleRename(ins, r);
        EXPECT_FALSE(plan.refused()) << plan.clashes.join(u'\n').toStdString();
        return applySampleRename(ins, plan);
    }
};

Request req(const QString& mask, const QString& rplThis, const QString& rplThat, bool namesOnly = false,
            bool allGroups = false)
{
    Request r;
    r.carried = sfzSampleNameProblem;
    r.searchMask = mask;
    r.replaceThis = rplThis;
    r.withThis = rplThat;
    r.namesOnly = namesOnly;
    r.allGroups = allGroups;
    r.group = 0;
    return r;
}

} // namespace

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

// Another program at work right before the rename, after the look at the
// new name: a file it makes at the new name is never replaced, a file it
// puts at the old name is not renamed, and a folder it puts in place of the
// file's folder is not the one renamed in. So on each file system the tool
// meets: one with a rename that never replaces, one with hard links alone,
// one with neither (where only the look guards the new name).
TEST(SampleRenameRun, AnotherProgramRightBeforeTheRename)
{
    struct Case {
        const char* what;
        std::function<void(Disk&)> act; // none: a file is at the new name before the run
        std::function<void(Disk&, const Result&)> check;
        int lackingFrom; // the file systems it holds for: lacking below this
    };
    const auto notRenamed = [](Disk& d, const Result& r, const QString& why) {
        EXPECT_EQ(r.filesRenamed, 0);
        EXPECT_EQ(r.notRenamed, QStringList{QStringLiteral("%1 -> %2 (%3)")
                                                .arg(d.path("sub/a.wav"), d.path("sub/b.wav"), why)});
        EXPECT_EQ(d.name(0), QStringLiteral("a.wav"));
        EXPECT_FALSE(d.ins.sampleFilesRenamedOnDisk);
    };
    const Case cases[] = {
        {"a file at the new name before the run", nullptr,
         [&](Disk& d, const Result& r) {
             notRenamed(d, r, QStringLiteral("another file has this name"));
             EXPECT_EQ(d.read("sub/a.wav"), QByteArray("a.wav"));
             EXPECT_EQ(d.read("sub/b.wav"), QByteArray("late"));
         },
         3},
        {"a file made at the new name", [](Disk& d) { d.write("sub/b.wav", "late"); },
         [&](Disk& d, const Result& r) {
             notRenamed(d, r, QStringLiteral("the rename was refused: ") + qt_error_string(EEXIST));
             EXPECT_EQ(d.read("sub/a.wav"), QByteArray("a.wav"));
             EXPECT_EQ(d.read("sub/b.wav"), QByteArray("late"));
         },
         2},
        {"another file put at the old name",
         [](Disk& d) {
             d.write("sub/other.wav", "other");
             ASSERT_TRUE(::rename(QFile::encodeName(d.path("sub/other.wav")).constData(),
                                  QFile::encodeName(d.path("sub/a.wav")).constData()) == 0);
         },
         [&](Disk& d, const Result& r) {
             notRenamed(d, r, fileio::reasonClause(fileio::kReplacedMeanwhile));
             EXPECT_EQ(d.read("sub/a.wav"), QByteArray("other"));
             EXPECT_FALSE(d.exists("sub/b.wav"));
         },
         3},
        {"another folder put in place of the file's",
         [](Disk& d) {
             ASSERT_TRUE(QDir(d.root).rename("sub", "moved"));
             d.write("sub/a.wav", "other");
         },
         [](Disk& d, const Result& r) {
             EXPECT_EQ(r.filesRenamed, 1) << r.notRenamed.join(u'\n').toStdString();
             EXPECT_TRUE(r.notRenamed.isEmpty()) << r.notRenamed.join(u'\n').toStdString();
             EXPECT_EQ(d.read("moved/b.wav"), QByteArray("a.wav")) << "renamed in the folder the plan found";
             EXPECT_FALSE(d.exists("moved/a.wav"));
             EXPECT_EQ(d.read("sub/a.wav"), QByteArray("other"));
             EXPECT_FALSE(d.exists("sub/b.wav"));
         },
         3},
    };
    for (const Case& c : cases) {
        for (int lacking = 0; lacking < c.lackingFrom; ++lacking) {
            SCOPED_TRACE(::testing::Message() << c.what << ", lacking " << lacking);
            Disk d;
            d.write("sub/a.wav", "a.wav");
            d.add("a.wav", 60, 0, d.path("sub"));
            const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
            ASSERT_EQ(plan.moves.size(), 1u);
            if (!c.act)
                d.write("sub/b.wav", "late");
            int acts = 0;
            Result r;
            {
                const RenameSeamWhile seam({[&](RenameStep step, const QString& from) {
                                                EXPECT_EQ(from, d.path("sub/a.wav"));
                                                if (step == RenameStep::Rename && c.act && acts++ == 0)
                                                    c.act(d);
                                            },
                                            lacking});
                r = applySampleRename(d.ins, plan);
            }
            EXPECT_EQ(acts, c.act ? 1 : 0);
            c.check(d, r);
        }
    }
}

namespace {

// Another program's rename-save of `name`: a new file holding `bytes`
// renamed over it.
void renameSave(Disk& d, const char* name, const QByteArray& bytes)
{
    d.write("theirs.new", bytes);
    ASSERT_EQ(::rename(QFile::encodeName(d.path("theirs.new")).constData(),
                       QFile::encodeName(d.path(name)).constData()),
              0);
}

// a.wav renamed to b.wav, on a file system lacking what `lacking` says,
// while another program's `act` runs once, at `step`.
Result renameWhileAnotherActs(Disk& d, RenameStep step, int lacking, const std::function<void(Disk&)>& act)
{
    const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
    EXPECT_EQ(plan.moves.size(), 1u);
    int acts = 0;
    Result r;
    {
        const RenameSeamWhile seam({[&](RenameStep at, const QString&) {
                                        if (at == step && acts++ == 0)
                                            act(d);
                                    },
                                    lacking});
        r = applySampleRename(d.ins, plan);
    }
    EXPECT_EQ(acts, 1);
    return r;
}

// a.wav renamed to b.wav by a hard link, while another program renames a
// file of its own over `theirs` right after the link: once.
Result renameWhileAnotherTakesAName(Disk& d, const char* theirs)
{
    return renameWhileAnotherActs(d, RenameStep::Unlink, 1,
                                  [theirs](Disk& disk) { renameSave(disk, theirs, "other"); });
}

} // namespace

// By a hard link, the old name goes only while it holds the file linked:
// another program's file put there between the link and the removal stays,
// and the file keeps its new name.
TEST(SampleRenameRun, ByAHardLinkAnotherProgramsFileAtTheOldNameStays)
{
    Disk d;
    const qint64 a = d.addFile("a.wav");
    const Result r = renameWhileAnotherTakesAName(d, "a.wav");
    EXPECT_EQ(r.filesRenamed, 1);
    EXPECT_EQ(r.notRenamed, QStringList{QStringLiteral("%1 -> %2 (renamed, but another program put a file at the old "
                                                       "name meanwhile, which is left as it is)")
                                            .arg(d.path("a.wav"), d.path("b.wav"))});
    EXPECT_EQ(d.name(a), QStringLiteral("b.wav"));
    EXPECT_EQ(d.read("b.wav"), QByteArray("a.wav"));
    EXPECT_EQ(d.read("a.wav"), QByteArray("other"));
}

// By a hard link, another program's file renamed over the new name right
// after the link is that program's: it stays and is named as theirs, never
// as a second name of the sample, which keeps its old name.
TEST(SampleRenameRun, ByAHardLinkAnotherProgramsFileAtTheNewNameIsNamedAsTheirs)
{
    Disk d;
    const qint64 a = d.addFile("a.wav");
    const Result r = renameWhileAnotherTakesAName(d, "b.wav");
    EXPECT_EQ(r.filesRenamed, 0);
    ASSERT_EQ(r.notRenamed.size(), 1);
    EXPECT_TRUE(r.notRenamed[0].endsWith(
        QStringLiteral("; another program put a file at %1 meanwhile, which is left as it is)").arg(d.path("b.wav"))))
        << r.notRenamed[0].toStdString();
    EXPECT_FALSE(r.notRenamed[0].contains(QStringLiteral("second name")));
    EXPECT_EQ(d.name(a), QStringLiteral("a.wav"));
    EXPECT_EQ(d.read("a.wav"), QByteArray("a.wav"));
    EXPECT_EQ(d.read("b.wav"), QByteArray("other"));
}

// By a hard link, in a sticky folder of root's that everyone may write: the
// other user may link root's file there but remove neither name. The rename
// is refused with the system's reason, and the second name it leaves is named.
TEST(SampleRenameRun, ByAHardLinkASecondNameLeftBehindIsNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file another user may link but not remove";
    Disk d;
    ASSERT_EQ(::chmod(QFile::encodeName(d.root).constData(), 0755), 0);
    d.write("st/a.wav", "sound");
    ASSERT_EQ(::chmod(QFile::encodeName(d.path("st")).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(d.path("st/a.wav")).constData(), 0666), 0);
    const qint64 a = d.add("a.wav", 60, 0, d.path("st"));
    const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
    ASSERT_EQ(plan.moves.size(), 1u);
    const RenameSeamWhile seam({nullptr, 1});
    const auto seen = asAnotherUser([&] {
        const Result r = applySampleRename(d.ins, plan);
        return std::tuple(r.filesRenamed, r.notRenamed, d.name(a));
    });
    ASSERT_TRUE(seen);
    const auto& [renamed, notRenamed, name] = *seen;
    EXPECT_EQ(renamed, 0);
    EXPECT_EQ(notRenamed, QStringList{QStringLiteral("%1 -> %2 (the rename was refused: %3; %2 is left as a second "
                                                     "name of the file at the old name)")
                                          .arg(d.path("st/a.wav"), d.path("st/b.wav"), qt_error_string(EPERM))});
    EXPECT_EQ(name, QStringLiteral("a.wav"));
    EXPECT_EQ(d.read("st/a.wav"), QByteArray("sound"));
    EXPECT_EQ(fileio::FileId::ofPath(d.path("st/b.wav")), fileio::FileId::ofPath(d.path("st/a.wav")));
}

// Another program's rename-save of the old name in the last moment before
// the rename, or, by a hard link, before the old name's removal: its new
// file is never renamed away nor removed. Taken by the rename, it goes back
// to the old name and the sample is not renamed; a plain rename's last look
// finds it before; by a hard link the sample keeps its new name and their
// file stays at the old one.
TEST(SampleRenameRun, AnotherProgramsSaveAtTheOldNameInTheLastMomentStaysThere)
{
    struct Case {
        const char* what;
        RenameStep step;
        int lacking;
        bool renamed;
        bool taken; // not renamed: the rename took their file, which went back
    };
    const Case cases[] = {
        {"the rename that never replaces", RenameStep::BeforeRename, 0, false, true},
        {"a hard link", RenameStep::BeforeRemoval, 1, true, false},
        {"a plain rename", RenameStep::BeforeRename, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Disk d;
        const qint64 a = d.addFile("a.wav");
        const Result r =
            renameWhileAnotherActs(d, c.step, c.lacking, [](Disk& disk) { renameSave(disk, "a.wav", "theirs"); });
        EXPECT_EQ(d.read("a.wav"), QByteArray("theirs"));
        EXPECT_EQ(QDir(d.root).entryList(QDir::Files | QDir::Hidden),
                  c.renamed ? (QStringList{"a.wav", "b.wav"}) : QStringList{"a.wav"});
        if (c.renamed) {
            EXPECT_EQ(r.filesRenamed, 1);
            EXPECT_EQ(d.read("b.wav"), QByteArray("a.wav"));
            EXPECT_EQ(d.name(a), QStringLiteral("b.wav"));
            EXPECT_EQ(r.notRenamed, QStringList{QStringLiteral("%1 -> %2 (renamed, but another program put a file at "
                                                               "the old name meanwhile, which is left as it is)")
                                                    .arg(d.path("a.wav"), d.path("b.wav"))});
        } else {
            EXPECT_EQ(r.filesRenamed, 0);
            EXPECT_EQ(d.name(a), QStringLiteral("a.wav"));
            EXPECT_EQ(r.notRenamed,
                      QStringList{QStringLiteral("%1 -> %2 (%3%4)")
                                      .arg(d.path("a.wav"), d.path("b.wav"),
                                           fileio::reasonClause(fileio::kReplacedMeanwhile),
                                           c.taken ? QStringLiteral("; its file, which the rename took, is back at "
                                                                    "the old name")
                                                   : QString())});
        }
    }
}

// Another program's file at the new name in the last moment: made there
// before the rename, or, by a hard link, saved over the new name right
// before the old one's removal. The sample is never removed nor their file
// replaced: the sample keeps its old name, and the clash is named.
TEST(SampleRenameRun, AnotherProgramsFileAtTheNewNameInTheLastMomentKeepsTheSampleAtItsOldName)
{
    const auto made = [](Disk& d) { d.write("b.wav", "theirs"); };
    const auto renameSaved = [](Disk& d) { renameSave(d, "b.wav", "theirs"); };
    const QString refused = QStringLiteral("the rename was refused: ") + qt_error_string(EEXIST);
    const QString taken = fileio::reasonClause(fileio::kReplacedMeanwhile)
        + QStringLiteral("; another program put a file at %1 meanwhile, which is left as it is");
    struct Case {
        const char* what;
        RenameStep step;
        int lacking;
        std::function<void(Disk&)> act;
        QString why; // %1: the new name
    };
    const Case cases[] = {
        {"the rename that never replaces, a file made", RenameStep::BeforeRename, 0, made, refused},
        {"the rename that never replaces, a rename-save", RenameStep::BeforeRename, 0, renameSaved, refused},
        {"a hard link, a rename-save before the removal", RenameStep::BeforeRemoval, 1, renameSaved, taken},
        {"a plain rename, a file made", RenameStep::BeforeRename, 2, made, refused},
        {"a plain rename, a rename-save", RenameStep::BeforeRename, 2, renameSaved, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Disk d;
        const qint64 a = d.addFile("a.wav");
        const Result r = renameWhileAnotherActs(d, c.step, c.lacking, c.act);
        EXPECT_EQ(r.filesRenamed, 0);
        EXPECT_EQ(r.zonesRenamed, 0);
        EXPECT_EQ(r.notRenamed, QStringList{QStringLiteral("%1 -> %2 (%3)")
                                                .arg(d.path("a.wav"), d.path("b.wav"), c.why.arg(d.path("b.wav")))});
        EXPECT_EQ(d.name(a), QStringLiteral("a.wav"));
        EXPECT_FALSE(d.ins.sampleFilesRenamedOnDisk);
        EXPECT_EQ(d.read("a.wav"), QByteArray("a.wav"));
        EXPECT_EQ(d.read("b.wav"), QByteArray("theirs"));
        EXPECT_EQ(QDir(d.root).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.wav", "b.wav"}));
    }
}

// By a hard link, another program's save over the new name after its last
// look and before the old name's removal leaves the sample no name: it is
// made again at the old name from the open file, with its bytes and mode;
// where another program's file took the old name too, the copy stays
// beside them under its own name, which the report gives.
TEST(SampleRenameRun, ByAHardLinkASaveOverTheNewNameAtTheRemovalLosesNoSample)
{
    for (const bool oldNameTaken : {false, true}) {
        SCOPED_TRACE(oldNameTaken ? "the old name taken too" : "the old name free");
        Disk d;
        const qint64 a = d.addFile("a.wav");
        ASSERT_EQ(::chmod(QFile::encodeName(d.path("a.wav")).constData(), 0640), 0);
        const Result r = renameWhileAnotherActs(d, RenameStep::Removal, 1, [oldNameTaken](Disk& disk) {
            renameSave(disk, "b.wav", "theirs");
            if (oldNameTaken)
                disk.write("a.wav", "late");
        });
        EXPECT_EQ(r.filesRenamed, 0);
        EXPECT_EQ(d.name(a), QStringLiteral("a.wav"));
        EXPECT_EQ(d.read("b.wav"), QByteArray("theirs"));
        ASSERT_EQ(r.notRenamed.size(), 1);
        const QString start = QStringLiteral("%1 -> %2 (%3; another program put a file at %2 as the old name was "
                                             "removed, which is left as it is, ")
                                  .arg(d.path("a.wav"), d.path("b.wav"),
                                       fileio::reasonClause(fileio::kReplacedMeanwhile));
        QStringList left = QDir(d.root).entryList(QDir::Files | QDir::Hidden);
        if (!oldNameTaken) {
            EXPECT_EQ(r.notRenamed[0], start + QStringLiteral("and the file is back at the old name as a copy)"));
            EXPECT_EQ(left, (QStringList{"a.wav", "b.wav"}));
            EXPECT_EQ(d.read("a.wav"), QByteArray("a.wav"));
            EXPECT_EQ(QFileInfo(d.path("a.wav")).permissions(),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                          | QFileDevice::WriteUser | QFileDevice::ReadGroup);
            continue;
        }
        EXPECT_EQ(d.read("a.wav"), QByteArray("late"));
        left.removeAll(QStringLiteral("a.wav"));
        left.removeAll(QStringLiteral("b.wav"));
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(d.read(left[0]), QByteArray("a.wav"));
        EXPECT_EQ(r.notRenamed[0], start + QStringLiteral("and a file at the old name too: the file is left as a "
                                                          "copy at %1)")
                                               .arg(d.path(left[0])));
    }
}

// By a hard link, names of its own that the rename cannot remove again
// (the system refuses every removal): the old name moved aside and linked
// back, the new name's link moved aside, each stays a name of the sample,
// and the list names every one of them beside the new name it leaves.
TEST(SampleRenameRun, ByAHardLinkEveryNameOfItsOwnLeftIsNamed)
{
    Disk d;
    const qint64 a = d.addFile("a.wav");
    const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
    ASSERT_EQ(plan.moves.size(), 1u);
    Result r;
    {
        const RenameSeamWhile seam({nullptr, 1, [] { return EPERM; }});
        r = applySampleRename(d.ins, plan);
    }
    EXPECT_EQ(r.filesRenamed, 0);
    EXPECT_EQ(d.name(a), QStringLiteral("a.wav"));
    const QStringList asides = QDir(d.root).entryList({QStringLiteral(".zonaris-rename-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(asides.size(), 2) << QDir(d.root).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    for (const QString& name : asides)
        EXPECT_EQ(fileio::FileId::ofPath(d.path(name)), fileio::FileId::ofPath(d.path("a.wav")));
    ASSERT_EQ(r.notRenamed.size(), 1);
    EXPECT_TRUE(r.notRenamed[0].startsWith(
        QStringLiteral("%1 -> %2 (the rename was refused: %3; %2 is left as a second name of the file at the old name; ")
            .arg(d.path("a.wav"), d.path("b.wav"), qt_error_string(EPERM))))
        << r.notRenamed[0].toStdString();
    for (const QString& name : asides)
        EXPECT_TRUE(r.notRenamed[0].contains(QStringLiteral("; %1 is left as a second name of the file").arg(d.path(name))))
            << r.notRenamed[0].toStdString();
    EXPECT_EQ(r.notRenamed[0].count(QStringLiteral("is left as a second name")), 3);
}

// A rename by a hard link killed at its last step, the old name already
// moved aside: the sample is left at its new name and at that name of its
// own, a second hard link. The look for what killed saves left names it
// beside the sample, as a rename's, at the open of the file and of an
// instrument that plays it; a save of the file names it, and writes into
// the file itself, which both names then show.
TEST(SampleRenameRun, ASecondNameAKilledRenameLeftIsNamed)
{
    Disk d;
    d.addFile("a.wav");
    const Plan plan = planSampleRename(d.ins, req({}, "a.wav", "b.wav"));
    ASSERT_EQ(plan.moves.size(), 1u);
    ASSERT_TRUE(killWorkWhereItStops([&](const std::function<void()>& stop) {
        const RenameSeamWhile seam({[&stop](RenameStep at, const QString&) {
                                        if (at == RenameStep::Removal)
                                            stop();
                                    },
                                    1});
        applySampleRename(d.ins, plan);
    }));
    const QStringList asides = QDir(d.root).entryList({QStringLiteral(".zonaris-rename-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(asides.size(), 1);
    const QString aside = d.path(asides[0]);
    EXPECT_FALSE(d.exists("a.wav"));
    EXPECT_EQ(fileio::FileId::ofPath(aside), fileio::FileId::ofPath(d.path("b.wav")));

    const std::vector<fileio::LeftBehind> left = fileio::leftBeside(d.path("b.wav"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].kind, fileio::LeftBehind::Kind::RenameLink);
    EXPECT_EQ(left[0].path, aside);
    const fileio::LeftNotice notice = fileio::leftBehindNotice(QStringLiteral("b.wav"), left);
    EXPECT_EQ(notice.title, QStringLiteral("A rename of the file \"b.wav\" did not finish."));
    EXPECT_TRUE(notice.explanation.startsWith(aside + QStringLiteral(" is a second name of the file")))
        << notice.explanation.toStdString();
    EXPECT_TRUE(notice.explanation.contains(QStringLiteral("\"Optimize file structure\"")));
    const fileio::LeftNotice samples =
        fileio::leftBesideSamplesNotice(fileio::leftBesideEach(1, [&d](qsizetype) { return d.path("b.wav"); }));
    EXPECT_EQ(samples.title, QStringLiteral("Renames of samples of this instrument did not finish."));
    EXPECT_TRUE(samples.explanation.contains(aside)) << samples.explanation.toStdString();

    QString leftBehind;
    int code = -1;
    EXPECT_EQ(fileio::replaceFileWith(d.path("b.wav"), "saved", &leftBehind, &code), QString());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(leftBehind,
              QStringLiteral("a second name of it that a rename of it that did not finish left stays as %1").arg(aside));
    EXPECT_EQ(d.read(asides[0]), QByteArray("saved"));
}

// The sample made again at its old name keeps what the file had besides
// its bytes, as a save's new file does: an ACL that takes read from the
// group and gives it to a named user, a user attribute and its file
// capabilities; what the system refuses it is named in the list.
TEST(SampleRenameRun, ASampleMadeAgainAtItsOldNameKeepsItsAclAndAttributes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root sets file capabilities";
    const QString acl = QStringLiteral("u::rw-,u:4242:r--,g::---,m::r--,o::---");
    struct Case {
        const char* what;
        QByteArray refused; // the attribute the system refuses the copy; empty: none
        QString lacks;      // what the list says the copy could not keep
    };
    const Case cases[] = {
        {"all of it given", {}, {}},
        {"the attribute refused", "user.note", QStringLiteral("its extended attribute user.note")},
        {"the ACL refused", "system.posix_acl_access", QStringLiteral("its ACL")},
        {"the capabilities refused", "security.capability",
         QStringLiteral("its file capabilities (security.capability), which only an administrator may set")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Disk d;
        const qint64 a = d.addFile("a.wav");
        const QString path = d.path("a.wav");
        QString whyNot;
        if (!setAclWithTool(path, acl, &whyNot) || !setAttributeWithTool(path, "user.note", "kept", &whyNot)
            || !setCapabilitiesWithTool(path, "cap_net_raw+ep", &whyNot))
            GTEST_SKIP() << whyNot.toStdString();
        const QString aclBefore = aclWithTool(path);
        const mode_t modeBefore = QFileInfo(path).permissions();
        Result r;
        {
            const SeamWhile<int(const QByteArray&), fileio::setAttributeSetFailureForTesting> refuse(
                [&c](const QByteArray& name) { return name == c.refused ? EPERM : 0; });
            r = renameWhileAnotherActs(d, RenameStep::Removal, 1,
                                       [](Disk& disk) { renameSave(disk, "b.wav", "theirs"); });
        }
        EXPECT_EQ(d.name(a), QStringLiteral("a.wav"));
        EXPECT_EQ(d.read("a.wav"), QByteArray("a.wav"));
        EXPECT_EQ(d.read("b.wav"), QByteArray("theirs"));
        EXPECT_EQ(QDir(d.root).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.wav", "b.wav"}));
        ASSERT_EQ(r.notRenamed.size(), 1);
        EXPECT_TRUE(r.notRenamed[0].endsWith(
            QStringLiteral("and the file is back at the old name as a copy%1)")
                .arg(c.lacks.isEmpty() ? QString() : QStringLiteral(", which could not keep ") + c.lacks)))
            << r.notRenamed[0].toStdString();
        EXPECT_EQ(QFileInfo(path).permissions(), modeBefore);
        EXPECT_EQ(aclWithTool(path) == aclBefore, c.refused != "system.posix_acl_access") << aclWithTool(path).toStdString();
        EXPECT_EQ(attribute(path, "user.note") == QByteArray("kept"), c.refused != "user.note");
        EXPECT_EQ(capabilitiesWithTool(path) == QStringLiteral("cap_net_raw=ep"), c.refused != "security.capability")
            << capabilitiesWithTool(path).toStdString();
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
