#include "fileio/BackupCopies.h"

#include "fileio/FileIo.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>

namespace fileio {

namespace {

const QByteArray kSuffix = QByteArrayLiteral(".zonaris-backup");

} // namespace

QByteArray backupName(const QByteArray& name, int n)
{
    const QByteArray number = n == 0 ? QByteArray() : '-' + QByteArray::number(n + 1);
    return name.left(NAME_MAX - kSuffix.size() - 2) + kSuffix + number;
}

QStringList backupsBeside(int folder, const QByteArray& folderPath, const QByteArray& name)
{
    QStringList found;
    for (int n = 0; n < kBackupNames; ++n) {
        const QByteArray copy = backupName(name, n);
        struct stat st {};
        if (::fstatat(folder, copy.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            found << QFile::decodeName(folderPath + '/' + copy);
    }
    return found;
}

QStringList backupsBeside(const QString& path)
{
    const QFileInfo file(QFileInfo(path).canonicalFilePath());
    if (file.filePath().isEmpty())
        return {};
    const QByteArray folderPath = QFile::encodeName(file.absolutePath());
    const UniqueFd folder(::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return {};
    return backupsBeside(folder.get(), folderPath == "/" ? QByteArray() : folderPath,
                         QFile::encodeName(file.fileName()));
}

QString backupsClause(const QStringList& copies)
{
    QStringList clauses;
    for (const QString& copy : copies)
        clauses << QStringLiteral("a copy of its old contents from a save into it that did not finish, which may "
                                  "have left the file torn, stays as %1")
                       .arg(copy);
    return clauses.join(QStringLiteral("; "));
}

} // namespace fileio
