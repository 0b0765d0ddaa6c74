#include "LockingProgram.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

LockingProgram::LockingProgram(const QString& path, Kind kind, bool exclusive)
{
    if (kind == Kind::Fcntl) {
        const QByteArray native = QFile::encodeName(path);
        // The lock is taken in the first round and held until the child ends.
        const auto lock = [native, exclusive](int) {
            const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
            lock.l_whence = SEEK_SET;
            return QByteArray(fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? "locked" : "failed");
        };
        m_child = std::make_unique<ProcessesInStep>(std::vector<std::function<QByteArray(int)>>{lock});
        const auto said = m_child->round();
        m_locked = said && (*said)[0] == "locked";
        EXPECT_TRUE(m_locked) << "the child could not lock " << path.toStdString();
        return;
    }
    // The command it runs says so once the lock is held, then waits for the
    // end of its input, which letGo() closes.
    m_flock.start(QStringLiteral("flock"), {exclusive ? QStringLiteral("-x") : QStringLiteral("-s"),
                                            QStringLiteral("-n"), path, QStringLiteral("-c"),
                                            QStringLiteral("echo locked; read line")});
    if (!m_flock.waitForStarted()) {
        ADD_FAILURE() << "flock cannot be run (" << m_flock.errorString().toStdString() << ")";
        return;
    }
    while (!m_flock.canReadLine() && m_flock.state() == QProcess::Running && m_flock.waitForReadyRead(10000)) {
    }
    m_locked = m_flock.canReadLine() && m_flock.readLine() == "locked\n";
    EXPECT_TRUE(m_locked) << "flock could not lock " << path.toStdString() << ": "
                          << m_flock.readAllStandardError().toStdString();
}

void LockingProgram::letGo()
{
    m_child.reset();
    if (m_flock.state() != QProcess::NotRunning) {
        m_flock.closeWriteChannel();
        if (!m_flock.waitForFinished(10000))
            ADD_FAILURE() << "flock did not end";
    }
    m_locked = false;
}
