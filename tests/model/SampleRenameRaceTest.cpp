// The sample rename while another program works on the same files.
#include "model/SampleRename.h"

#include "fileio/BackupCopies.h"
#include "fileio/FileId.h"
#include "fileio/FileMetadata.h"
#include "fileio/Reasons.h"
#include "fileio/ReplacementFile.h"

#include "AnotherUser.h"
#include "KilledSave.h"
#include "FileAttributes.h"
#include "FileSeams.h"
#include "QtPrint.h"
#include "RemovableAtEnd.h"
#include "RenameSeamWhile.h"
#include "SampleRenameFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

using namespace SampleRenameFixture;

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
