// The sample a rename makes again at its old name, by a user who may not
// give it all of its owner and group.
#include "model/SampleRename.h"

#include "formats/sfz/SfzNameReadBack.h"
#include "model/Instrument.h"

#include "AnotherUser.h"
#include "FileBytes.h"
#include "RenameSeamWhile.h"
#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

using namespace SampleRename;

namespace {

constexpr uid_t kSaver = 4247; // the sample's owner, of its own group 4247 alone

// By a hard link, another program's save over the new name right before
// the old name's removal leaves the sample no name, so the rename makes it
// again at its old name as a copy (as in SampleRenameTest). The owner of a
// 2775 sample whose group it is not in keeps the copy its own, with its
// mode, and the list names just the group as lost; in a group of its own
// it keeps all of them.
TEST(SampleRenameOwner, ASampleMadeAgainNamesJustTheGroupItsOwnerCouldNotGiveIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's group and rename as that user";
    struct Case {
        const char* what;
        gid_t group;
        QString lacks;
    };
    const Case cases[] = {
        {"a group the owner is not in", kAnotherUser, QStringLiteral(", which could not keep its group (group nogroup)")},
        {"the owner's own group", kSaver, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString a = dir.filePath(QStringLiteral("a.wav"));
        const QString b = dir.filePath(QStringLiteral("b.wav"));
        ASSERT_TRUE(store(a, "a.wav"));
        ASSERT_EQ(::chown(QFile::encodeName(a).constData(), kSaver, c.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 02775), 0);

        ScriptedHost host;
        Instrument ins(&host);
        ins.mapGroups.push_back(Instrument::defaultGroup());
        mp_Zones zone;
        zone.Samplename = QStringLiteral("a.wav");
        zone.pathtosample = dir.path();
        ins.ZoneSamples.push_back(zone);
        const auto renamed = asUser(kSaver, kSaver, [&] {
            Request request;
            request.carried = sfzSampleNameProblem;
            request.replaceThis = QStringLiteral("a.wav");
            request.withThis = QStringLiteral("b.wav");
            const Plan plan = planSampleRename(ins, request);
            const QByteArray theirs = QFile::encodeName(dir.filePath(QStringLiteral("theirs.new")));
            Result r;
            {
                const RenameSeamWhile seam({[&](RenameStep at, const QString&) {
                                                if (at == RenameStep::Removal && store(QFile::decodeName(theirs), "theirs"))
                                                    std::rename(theirs.constData(), QFile::encodeName(b).constData());
                                            },
                                            1});
                r = applySampleRename(ins, plan);
            }
            return r.notRenamed.join(u'\n');
        });
        ASSERT_TRUE(renamed);
        EXPECT_TRUE(renamed->endsWith(QStringLiteral("and the file is back at the old name as a copy%1)").arg(c.lacks)))
            << renamed->toStdString();
        EXPECT_EQ(bytesOf(a), QByteArray("a.wav"));
        EXPECT_EQ(bytesOf(b), QByteArray("theirs"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kSaver) << "the owner kept";
        EXPECT_EQ(st.st_gid, kSaver) << "the saver's own group where the file's is lost";
        EXPECT_EQ(st.st_mode & 07777, mode_t(02775));
    }
}

} // namespace
