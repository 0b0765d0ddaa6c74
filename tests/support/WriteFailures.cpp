#include "WriteFailures.h"

#include "fileio/FileIo.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace {
const QString kFiller = QStringLiteral(".filler");
}

FullDisk::FullDisk(qint64 bytes)
{
    if (geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_whyNot = QStringLiteral("no tmpfs could be mounted: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool FullDisk::fill(qint64 room)
{
    const QString filler = m_dir.filePath(kFiller);
    QFile f(filler);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (f.write(block) == block.size()) {
    }
    f.close();
    const qint64 full = QFileInfo(filler).size();
    const qint64 freed = (room + 4095) / 4096 * 4096;
    return full >= freed && QFile::resize(filler, full - freed);
}

FailingSync::FailingSync(std::function<bool(const QString& path)> fails, Which which, int error)
{
    struct Failed {
        std::mutex mutex;
        QSet<QString> paths;
    };
    fileio::setSyncFailureForTesting(
        [fails = std::move(fails), which, error, failed = std::make_shared<Failed>()](const QString& path) {
            if (!fails(path))
                return 0;
            const std::lock_guard lock(failed->mutex);
            const bool first = !failed->paths.contains(path);
            failed->paths.insert(path);
            return first || which == Every ? error : 0;
        });
}

FailingSync::~FailingSync()
{
    fileio::setSyncFailureForTesting({});
}

QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(folder.size() + 1);
        if (name == kFiller)
            continue;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            out.insert(name, "-> " + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            out.insert(name + u'/', {});
        } else {
            QFile f(path);
            out.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
        }
    }
    return out;
}
