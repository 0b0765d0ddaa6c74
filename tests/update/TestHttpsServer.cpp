#include "TestHttpsServer.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>

namespace {

// File names in args are relative to folder. When openssl exits with a code other than 0, error
// takes its stderr text.
bool run(const QString& folder, const QStringList& args, QString& error)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted(5000)) {
        error = QStringLiteral("the openssl command is missing");
        return false;
    }
    p.waitForFinished(30000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// An unreadable file gives an empty array and so a null certificate or key, which the constructor
// checks for.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TestCertificates::TestCertificates()
{
    const QString d = dir.path();
    {
        // The inner block closes the file, so its buffered text is on disk before openssl reads
        // it.
        QFile ext(dir.filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n");
    }
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    if (!run(d,
             QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                 QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                             QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=Zonaris test authority"),
                             QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                             QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
             error))
        return;
    // Makes only a key and a signing request. The next step signs it with the ca.key and ca.crt
    // written above.
    if (!run(d,
             QStringList{QStringLiteral("req")} + ec +
                 QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                             QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
             error))
        return;
    if (!run(d,
             {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
              QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
              QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.crt"),
              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
             error))
        return;
    ca = QSslCertificate(readFile(dir.filePath(QStringLiteral("ca.crt"))));
    server = QSslCertificate(readFile(dir.filePath(QStringLiteral("server.crt"))));
    serverKey = QSslKey(readFile(dir.filePath(QStringLiteral("server.key"))), QSsl::Ec);
    if (ca.isNull() || server.isNull() || serverKey.isNull())
        error = QStringLiteral("the certificates could not be read");
}

QSslConfiguration TestCertificates::clientTrustingCa() const
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.addCaCertificate(ca);
    return c;
}

TestHttpsServer::TestHttpsServer(const TestCertificates& certs)
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificate(certs.server);
    c.setPrivateKey(certs.serverKey);
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(c);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection())
            serve(s);
    });
    // Port 0 lets the system choose a free port, so port and url are useful only after this call.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString TestHttpsServer::url(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path);
}

void TestHttpsServer::serve(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto* request = new QByteArray;
    // The buffer collects data over several readyRead signals and is freed with its socket.
    connect(socket, &QObject::destroyed, socket, [request] { delete request; });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
        // A request can arrive in pieces, so nothing is answered before the blank line that ends
        // the headers.
        request->append(socket->readAll());
        if (!request->contains("\r\n\r\n"))
            return;
        // Counted before the silent check, so unanswered requests count too.
        ++requests;
        if (silent)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " Test\r\nContent-Type: text/plain\r\n" +
                            "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
                            "Connection: close\r\n\r\n" + body;
        socket->write(answer);
        // Pending data is still written before the socket closes; disconnected then deletes it.
        socket->disconnectFromHost();
    });
}
