#include "app/SingleInstance.h"

#include "fileio/FileIo.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The running editor answers each complete hand-over with this byte.
constexpr char kAck = 'k';

const QString kSocketName = QStringLiteral("zonaris-editor");

// A bare name lies in the temporary folder, as QLocalSocket puts it.
QByteArray socketPath(const QString& serverName)
{
    return QFile::encodeName(serverName.startsWith(u'/') ? serverName : QDir::tempPath() + u'/' + serverName);
}

bool isOwnSocket(const QString& serverName)
{
    struct stat st {};
    return ::lstat(socketPath(serverName).constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

// The file check cannot see who listens; the kernel can.
bool peerIsUser(qintptr descriptor)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

QString runtimeFolder()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (!folder.startsWith('/'))
        return {};
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return QFile::decodeName(folder);
}

// Anyone may make names in the temporary folder: a folder found there is used
// only when it is this user's own and closed to everyone else.
QString privateTempFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/zonaris-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    const bool made = ::mkdir(path.constData(), 0700) == 0;
    const fileio::UniqueFd fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return {};
    if (made)
        ::fchmod(fd.get(), 0700); // whatever the umask took away
    struct stat st {};
    const bool own = ::fstat(fd.get(), &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
    return own ? folder : QString();
}

} // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(serverName)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    QString folder = runtimeFolder();
    if (folder.isEmpty())
        folder = privateTempFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + kSocketName;
}

bool SingleInstance::handOver(const QStringList& files, int timeoutMs)
{
    // A socket of someone else would learn the paths, and by answering could
    // swallow every start.
    if (m_serverName.isEmpty() || !isOwnSocket(m_serverName))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(int(deadline.remainingTime())) || !peerIsUser(socket.socketDescriptor()))
        return false;
    QStringList absolute;
    for (const QString& file : files)
        absolute << (file.isEmpty() ? file : QFileInfo(file).absoluteFilePath());
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << absolute;
    }
    socket.write(payload);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    // Only an answer proves that an editor took the files; a stale socket
    // or a hung process does not.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    socket.getChar(&answer);
    socket.disconnectFromServer();
    return answer == kAck;
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    if (m_serverName.isEmpty())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    if (m_server->listen(m_serverName))
        return true;
    // A socket left behind by an editor that did not end cleanly.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.setVersion(QDataStream::Qt_6_0);
            in.startTransaction();
            QStringList files;
            in >> files;
            if (in.status() == QDataStream::ReadCorruptData) {
                socket->abort(); // not one of ours
                return;
            }
            if (!in.commitTransaction())
                return; // wait for the rest
            socket->putChar(kAck);
            socket->flush();
            emit documentsReceived(files);
        });
    }
}
