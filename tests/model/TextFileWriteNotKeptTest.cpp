#include "model/TextFileWrite.h"

#include "fileio/FileMetadata.h"

#include "FileAttributes.h"
#include "FileSeams.h"
#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using AttributeSetRefused = SeamWhile<int(const QByteArray& attribute), fileio::setAttributeSetFailureForTesting>;

// A text saved over a file with an ACL: where the system refuses the new
// file that ACL, the user is told, after "written", what the new file lacks
// and how far its permissions were narrowed; where it keeps everything,
// nothing more is said.
TEST(TextFileWriteNotKept, WhatTheNewFileCouldNotKeepIsNamedAfterTheSave)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the ACL refused" : "all kept");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.sfz"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("<region> sample=a.wav\n") > 0);
        }
        QString whyNot;
        if (!setAclWithTool(path, QStringLiteral("u::rw-,u:4242:rw-,g::r--,m::rw-,o::-"), &whyNot))
            GTEST_SKIP() << whyNot.toStdString();
        std::optional<AttributeSetRefused> noAcl;
        if (refused)
            noAcl.emplace([](const QByteArray& name) { return name == "system.posix_acl_access" ? EPERM : 0; });
        ScriptedHost host;
        EXPECT_EQ(WriteTextFileSafely(path, QStringLiteral("<region> sample=b.wav\n"), host,
                                      QStringLiteral("The SFZ file could not be written.")),
                  TextFileWrite::Written);
        if (!refused) {
            EXPECT_EQ(host.messages, QStringList());
            continue;
        }
        EXPECT_EQ(host.messages,
                  QStringList{QStringLiteral("The file was written, but not everything of the old file was kept.")});
        EXPECT_EQ(host.messageExplanations,
                  QStringList{QDir::toNativeSeparators(path)
                              + QStringLiteral("\nThe new file does not have the old one's ACL. Its permissions are "
                                               "narrowed to r-- for the group and --- for others, so that no one "
                                               "may do more with it than with the old one.")});
        EXPECT_EQ(aclWithTool(path), QStringLiteral("user::rw-\ngroup::r--\nother::---"));
    }
}

} // namespace
